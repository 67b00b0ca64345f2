"""Numbered musical notation: the tunes' source lines, the text the hymn pages
show in the notation font, and the notes the MIDI files play.

A source line is written as a person writes numbered notation on one line
(see hymn_tunes.txt): degree, octave marks, beam marks, dot. The shown line
keeps the digits, the dashes, the dots and the bar lines, and writes each
mark as a letter the notation font draws over the digit before it:

    q  one beam under the note          w  two beams
    h  one octave dot above             k  two octave dots above
    l  one octave dot below             L  two dots below
    m, M  the same under one beam       n, N  the same under two beams
    ]  the closing bar line
"""
import re

# Semitones above the key note of the degrees 1 to 7.
SCALE = [0, 2, 4, 5, 7, 9, 11]

# The key note of "1=X" as a MIDI note number, kept between G3 and F#4 so
# that every tune sits in a singable range.
KEY_NOTES = {"C": 60, "#C": 61, "bD": 61, "D": 62, "bE": 63, "E": 64, "F": 65, "#F": 66,
             "bG": 66, "G": 55, "bA": 56, "A": 57, "bB": 58, "B": 59}

# One beat (a quarter note) in quarters of a beat.
BEAT = 4

TOKEN = re.compile(r"(?P<note>[0-7])(?P<octave>'+|,+)?(?P<beam>_|=)?(?P<dot>\.)?"
                   r"|(?P<dash>-)|(?P<bar>\|\|?)|(?P<space> +)")


class Note:
    """One written note: its degree (0 a rest), octave shift and length in
    quarters of a beat (dashes after it included)."""

    def __init__(self, degree, octave, length):
        self.degree = degree
        self.octave = octave
        self.length = length

    def pitch(self, key_note):
        """The MIDI note number in a key, or None for a rest."""
        if self.degree == 0:
            return None
        return key_note + SCALE[self.degree - 1] + 12 * self.octave


def key_note(key):
    """The MIDI note of the key "1=X"."""
    m = re.fullmatch(r"1=([#b]?[A-G])", key)
    if not m or m.group(1) not in KEY_NOTES:
        raise ValueError(f"unknown key {key!r}")
    return KEY_NOTES[m.group(1)]


def parse_line(source):
    """(shown text, notes) of one source line of notation."""
    shown = []
    notes = []
    pos = 0
    source = source.strip()
    while pos < len(source):
        m = TOKEN.match(source, pos)
        if not m:
            raise ValueError(f"cannot read the notation at {source[pos:]!r}")
        pos = m.end()
        if m.group("note"):
            degree = int(m.group("note"))
            marks = m.group("octave") or ""
            octave = len(marks) if marks.startswith("'") else -len(marks)
            beams = {"": 0, "_": 1, "=": 2}[m.group("beam") or ""]
            length = BEAT >> beams
            if m.group("dot"):
                length += length // 2
            notes.append(Note(degree, octave, length))
            shown.append(m.group("note") + "qw"[beams - 1] * (beams > 0) + octave_marks(octave, beams)
                         + (m.group("dot") or ""))
        elif m.group("dash"):
            if not notes:
                raise ValueError("a dash before any note")
            notes[-1].length += BEAT
            shown.append("-")
        elif m.group("bar"):
            shown.append("|" if m.group("bar") == "|" else "]")
        else:
            shown.append(" ")
    return "".join(shown), notes


def octave_marks(octave, beams):
    """The letters of the octave dots of a note with `beams` beams."""
    if octave > 0:
        return "hk"[min(octave, 2) - 1]
    if octave < 0:
        return ("lmn" if octave == -1 else "LMN")[beams]
    return ""


def sung(notes):
    """How many syllables a line of notes carries: one per note, not rests."""
    return sum(1 for n in notes if n.degree)
