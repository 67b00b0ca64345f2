// MIDI streams: buffers of timed events played on a General MIDI synthesizer
// (libfluidsynth with the TimGM6mb sound font), in the shape of the
// multimedia MIDI stream functions the component's player is written for.
//
// A stream is opened paused. The caller prepares headers, queues them with
// midiStreamOut and starts the stream with midiStreamRestart. Each buffer
// holds 12-byte events (delta ticks, stream id, event word); the stream
// plays them at their times and hands every buffer back through the
// callback (MOM_DONE), which runs on the stream's own thread. midiStreamStop
// and midiOutReset silence the synthesizer and hand back every queued buffer
// at once; their MOM_DONE callbacks follow on the stream's thread.
//
// No stream lock is held while a callback runs, so a callback may queue the
// next buffer. Closing waits for the stream's thread to deliver what it still
// has to deliver; a callback must not close its own stream.
//
// Where the sound goes: the audio driver that fluidsynth's settings choose,
// or, for tests and machines without a sound card, a renderer that writes
// the synthesizer's output to memory or to a WAV file (see render.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/base/wintypes.h"

typedef uint32_t MMRESULT;
typedef uintptr_t DWORD_PTR;

struct MidiStreamHandle;
typedef MidiStreamHandle* HMIDISTRM;
// The buffer functions take the stream's handle.
typedef MidiStreamHandle* HMIDIOUT;

// Results.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_UNPREPARED = 64;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;

// The one output device: the General MIDI synthesizer.
constexpr UINT MIDI_MAPPER = static_cast<UINT>(-1);

// midiStreamOpen flags: the callback is a function.
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

// Callback messages.
constexpr UINT MOM_OPEN = 0x3C7;
constexpr UINT MOM_CLOSE = 0x3C8;
constexpr UINT MOM_DONE = 0x3C9;       // parameter 1: the MIDIHDR handed back
constexpr UINT MOM_POSITIONCB = 0x3CA; // parameter 1: the MIDIHDR being played

// The callback: stream, message, the instance value given to midiStreamOpen,
// two message parameters.
typedef void (*MidiStreamCallback)(HMIDISTRM stream, UINT message, DWORD_PTR instance,
                                   DWORD_PTR param1, DWORD_PTR param2);

// Header flags.
constexpr DWORD MHDR_DONE = 0x1;
constexpr DWORD MHDR_PREPARED = 0x2;
constexpr DWORD MHDR_INQUEUE = 0x4;

// A buffer of events. lpData/dwBufferLength are set by the caller;
// dwBytesRecorded tells how many bytes hold events; dwOffset is where the
// stream is in the buffer while it plays it.
struct MIDIHDR {
  char* lpData = nullptr;
  DWORD dwBufferLength = 0;
  DWORD dwBytesRecorded = 0;
  DWORD_PTR dwUser = 0;
  DWORD dwFlags = 0;
  MIDIHDR* lpNext = nullptr;
  DWORD_PTR reserved = 0;
  DWORD dwOffset = 0;
};

// One event of a buffer: 12 bytes. A long event (MEVT_F_LONG) is followed by
// its parameter bytes, padded to a multiple of 4.
struct MIDIEVENT {
  DWORD dwDeltaTime;
  DWORD dwStreamID;
  DWORD dwEvent;
};

// Event word: type in the top byte (without the flag bits), parameter in the
// low 24 bits.
constexpr DWORD MEVT_F_SHORT = 0x00000000;
constexpr DWORD MEVT_F_LONG = 0x80000000;
constexpr DWORD MEVT_F_CALLBACK = 0x40000000;
constexpr uint8_t MEVT_SHORTMSG = 0x00;  // status | data1 << 8 | data2 << 16
constexpr uint8_t MEVT_TEMPO = 0x01;     // microseconds per quarter note
constexpr uint8_t MEVT_NOP = 0x02;
inline uint8_t MEVT_EVENTTYPE(DWORD e) { return static_cast<uint8_t>((e >> 24) & 0x3F); }
inline DWORD MEVT_EVENTPARM(DWORD e) { return e & 0x00FFFFFF; }

// midiStreamProperty.
constexpr DWORD MIDIPROP_SET = 0x80000000;
constexpr DWORD MIDIPROP_GET = 0x40000000;
constexpr DWORD MIDIPROP_TIMEDIV = 0x00000001;
constexpr DWORD MIDIPROP_TEMPO = 0x00000002;
struct MIDIPROPTIMEDIV {
  DWORD cbStruct;
  DWORD dwTimeDiv;  // ticks per quarter note (or SMPTE frames and ticks)
};
struct MIDIPROPTEMPO {
  DWORD cbStruct;
  DWORD dwTempo;  // microseconds per quarter note
};

// Opens a paused stream on `*deviceId` (MIDI_MAPPER or 0). Exactly one
// stream (cMidi 1). `callback` is a MidiStreamCallback when flags hold
// CALLBACK_FUNCTION; MOM_OPEN goes to it before this returns.
MMRESULT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD cMidi, DWORD_PTR callback,
                        DWORD_PTR instance, DWORD flags);
// Stops the stream, hands back its buffers (their MOM_DONE first), sends
// MOM_CLOSE and frees the stream.
MMRESULT midiStreamClose(HMIDISTRM stream);
MMRESULT midiStreamProperty(HMIDISTRM stream, uint8_t* property, DWORD flags);
// Queues a prepared buffer; it plays after the buffers queued before it.
MMRESULT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT size);
MMRESULT midiStreamRestart(HMIDISTRM stream);
// Silences the synthesizer, hands back every queued buffer and sets the
// stream's position to the start; the stream is paused.
MMRESULT midiStreamStop(HMIDISTRM stream);
MMRESULT midiOutReset(HMIDIOUT stream);
MMRESULT midiOutPrepareHeader(HMIDIOUT stream, MIDIHDR* header, UINT size);
// MIDIERR_STILLPLAYING while the buffer is queued.
MMRESULT midiOutUnprepareHeader(HMIDIOUT stream, MIDIHDR* header, UINT size);
