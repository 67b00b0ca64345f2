"""Standard MIDI Files of one melody: format 0, one track, a church organ on
channel 0 at full volume, each note held for its whole written length."""
import struct

DIVISION = 96  # ticks per quarter note
ORGAN = 19     # General MIDI program 20, the church organ
VELOCITY = 112


def var_len(value):
    """A variable-length quantity."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def melody(name, tempo_bpm, notes, key_note):
    """The file's bytes. `notes` are notation.Note objects, lengths in
    quarters of a beat; rests are silent time."""
    tick = DIVISION // 4
    events = []  # (delta, bytes)
    title = name.encode("ascii")
    events.append((0, b"\xff\x03" + var_len(len(title)) + title))
    events.append((0, b"\xff\x51\x03" + struct.pack(">I", 60000000 // tempo_bpm)[1:]))
    events.append((0, bytes([0xC0, ORGAN])))
    events.append((0, bytes([0xB0, 7, 127])))  # full channel volume
    pending = 0
    for note in notes:
        pitch = note.pitch(key_note)
        if pitch is None:
            pending += note.length * tick
            continue
        events.append((pending, bytes([0x90, pitch, VELOCITY])))
        events.append((note.length * tick, bytes([0x80, pitch, 0])))
        pending = 0
    events.append((pending, b"\xff\x2f\x00"))
    track = b"".join(var_len(delta) + data for delta, data in events)
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, DIVISION)
            + b"MTrk" + struct.pack(">I", len(track)) + track)
