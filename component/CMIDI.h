// CMIDI: the player of the hymn tables' music. It parses a Standard MIDI
// File held in memory (format 0 or 1), turns its tracks into the event
// buffers of a MIDI stream and keeps two buffers going through the stream's
// callback, which runs on the stream's own thread. Once played, the music
// loops until it is stopped.
//
// The caller keeps the file's bytes alive while the player uses them.
// Create, Play, Stop and Rewind run on the caller's thread; the callback
// refills buffers only while the player runs, and the fill state is guarded
// so that the two threads never work on it at once. Every wait is bounded.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/midi/event.h"
#include "platform/midi/mmstream.h"

class CMIDI {
 public:
  CMIDI();
  virtual ~CMIDI();
  CMIDI(const CMIDI&) = delete;
  CMIDI& operator=(const CMIDI&) = delete;

  // Parses the file and opens the stream, filled and paused; true on success.
  // A file that is not a Standard MIDI File, or whose tracks reach past the
  // data, is refused and leaves no stream.
  bool Create(const void* data, DWORD length);
  // True when the stream runs.
  bool Play();
  // True when stopped (and, with reopen, opened again, filled and paused).
  bool Stop(bool reopen);
  // Every track back to its start; false without data or when a track's
  // first delta cannot be read.
  bool Rewind();

  bool IsPlaying() const { return playing != 0; }
  // True while playing and the stream still holds music (a player with a
  // round limit falls silent after its last round).
  bool Sounding();
  // How many times the tune plays before it ends; 0 (the default) loops
  // until stopped.
  void SetRoundLimit(DWORD limit) { roundLimit = limit; }

  // The one player of the process.
  static CMIDI& Player();

 protected:
  // Hooks; the player's own do nothing.
  virtual void OnError(MMRESULT result);
  virtual void OnDiagnostic(int track, const char* text);
  virtual void OnOpen();
  virtual void OnClose();
  virtual void OnBufferDone(MIDIHDR* header);
  virtual void OnPositionEvent(MIDIHDR* header);

 public:
  // --- Tables ------------------------------------------------------------
  struct Track {
    DWORD flags = 0;  // bit 0: finished
    DWORD length = 0;
    const uint8_t* start = nullptr;
    const uint8_t* read = nullptr;
    DWORD nextTime = 0;  // absolute ticks of the next event
    uint8_t runningStatus = 0;
  };
  enum : DWORD { kTrackFinished = 1 };

  struct StreamBuffer {
    MIDIHDR header;
    DWORD startOffset = 0;
    DWORD capacity = 0;
    DWORD used = 0;
    DWORD startTime = 0;
    DWORD spanExceeded = 0;
  };
  static constexpr DWORD kBufferSize = 1024;

  // Fill state flags.
  enum : DWORD { kAllEnded = 1, kReadError = 2, kEventPending = 4 };
  // FillStreamBuffer flags and results.
  enum : DWORD { kFillRestart = 1 };
  enum FillResult { kFillOk, kFillEnd, kFillError };
  enum AddResult { kAdded, kFull, kDropped };

  struct Event {
    DWORD time = 0;
    uint8_t status = 0;
    uint8_t data[2] = {0, 0};  // for a meta event data[0] is its type
    DWORD length = 0;
    uint8_t* bytes = nullptr;  // allocated data of system-exclusive and meta events
  };

  // --- Fields --------------------------------------------------------------
  DWORD dataLength = 0;
  const uint8_t* data = nullptr;
  DWORD format = 0;
  DWORD trackCount = 0;
  DWORD division = 0;
  DWORD playing = 0;
  HMIDISTRM stream = nullptr;
  DWORD playedOnce = 0;
  DWORD streamTime = 0;
  DWORD bufferSpan = 0;
  DWORD tempo = 0;
  DWORD sendTempo = 0;
  DWORD buffersPrepared = 0;
  DWORD currentBuffer = 0;
  UINT device = MIDI_MAPPER;
  DWORD returnedBuffers = 0;
  // 0 running, 100 stop requested, 200 stopped.
  DWORD state = 0;
  WaitEvent bufferReturn{"Wait For Buffer Return"};
  std::vector<Track> tracks;
  StreamBuffer buffers[2];
  DWORD fillFlags = 0;
  DWORD scanTrack = 0;
  DWORD chosenTrack = 0;
  DWORD earliestTime = 0;
  DWORD allocatedBlocks = 0;
  Event current;
  // Buffers the stream holds (queued and not yet handed back).
  DWORD queuedBuffers = 0;
  // Channel messages written into buffers so far.
  DWORD notesWritten = 0;
  // Rounds of the tune begun since the stream was filled, and the limit.
  DWORD rounds = 0;
  DWORD roundLimit = 0;

  static constexpr DWORD kRunning = 0, kStopRequested = 100, kStopped = 200;
  // The longest wait for the buffers to come back after a stop.
  static constexpr int kStopWaitMs = 2000;

  // --- Steps ---------------------------------------------------------------
  bool OpenStream();
  void FreeBuffers();
  FillResult FillStreamBuffer(DWORD flags, StreamBuffer& buffer);
  bool GetTrackEvent(Track& track, Event& event);
  bool ReadVarLen(Track& track, DWORD& out);
  AddResult AddEventToStreamBuffer(Event& event, StreamBuffer& buffer);
  static void StreamCallback(HMIDISTRM handle, UINT message, DWORD_PTR player, DWORD_PTR param1,
                             DWORD_PTR param2);

 private:
  // Parses and opens, under the fill lock.
  bool Load(const void* bytes, DWORD length);
  // Rewind with the fill lock held.
  bool RewindTracks();
  int TrackIndex(const Track& track) const;
  void FreeEventData(Event& event);
  bool QueueBuffer(StreamBuffer& buffer);
  // Guards the fill state, the tracks and the buffers between the caller's
  // thread and the stream's callback.
  std::mutex fillLock_;
};
