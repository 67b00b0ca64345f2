/*
 * Plays a MIDI file by merging its tracks into one time-ordered event stream. Create goes through
 * Load to OpenStream, which fills the two buffers and queues them on the paused stream; Play
 * restarts it, and while it plays a returned buffer reaches OnBufferDone, which tries to refill
 * and requeue. Within a fill, GetTrackEvent parses the earliest track's next event and
 * AddEventToStreamBuffer encodes it, with `current` holding over an event that found no room.
 * fillLock_ covers this shared state but is released around the calls that stop, reset or close
 * the stream, because the callback takes the same lock.
 */
#include "component/CMIDI.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// The 12-byte event of a stream buffer.
void WriteStreamEvent(CMIDI::StreamBuffer& buffer, DWORD delta, DWORD word) {
  MIDIEVENT ev{delta, 0, word};
  memcpy(buffer.header.lpData + buffer.startOffset + buffer.used, &ev, sizeof ev);
  buffer.used += sizeof ev;
}

}  // namespace

CMIDI::CMIDI() = default;

CMIDI::~CMIDI() {
  Stop(false);
  FreeBuffers();
  FreeEventData(current);
}

CMIDI& CMIDI::Player() {
  static CMIDI player;
  return player;
}

void CMIDI::OnError(MMRESULT) {}
void CMIDI::OnDiagnostic(int, const char*) {}
void CMIDI::OnOpen() {}
void CMIDI::OnClose() {}
void CMIDI::OnPositionEvent(MIDIHDR*) {}

int CMIDI::TrackIndex(const Track& track) const {
  return tracks.empty() ? -1 : static_cast<int>(&track - tracks.data());
}

void CMIDI::FreeEventData(Event& event) {
  if (event.bytes) {
    free(event.bytes);
    event.bytes = nullptr;
    if (allocatedBlocks) --allocatedBlocks;
  }
}

// --- Loading --------------------------------------------------------------------

bool CMIDI::Create(const void* bytes, DWORD length) {
  if (stream) Stop(false);
  if (Load(bytes, length)) return true;
  // No stream and no borrowed bytes are kept by a player that cannot play.
  HMIDISTRM closing;
  {
    std::lock_guard<std::mutex> g(fillLock_);
    FreeBuffers();
    closing = stream;
    stream = nullptr;
    data = nullptr;
    dataLength = 0;
    tracks.clear();
  }
  if (closing) midiStreamClose(closing);
  return false;
}

bool CMIDI::Load(const void* bytes, DWORD length) {
  std::lock_guard<std::mutex> g(fillLock_);
  data = nullptr;
  dataLength = 0;
  tracks.clear();
  const auto* p = static_cast<const uint8_t*>(bytes);
  if (!p || length < 14 || memcmp(p, "MThd", 4) != 0 || Be32(p + 4) != 6) return false;
  format = Be16(p + 8);
  trackCount = Be16(p + 10);
  division = Be16(p + 12);
  // Nothing to play in a file without tracks.
  if (trackCount == 0 || division == 0) return false;
  tracks.assign(trackCount, Track());
  // Positions are 64-bit, so a chunk length near 4 GB cannot wrap the bounds checks. The tracks
  // point into the caller's bytes; nothing is copied.
  uint64_t pos = 14;
  for (Track& t : tracks) {
    if (pos + 8 > length || memcmp(p + pos, "MTrk", 4) != 0) {
      tracks.clear();
      return false;
    }
    uint64_t len = Be32(p + pos + 4);
    if (pos + 8 + len > length) {
      tracks.clear();
      return false;
    }
    t.start = t.read = p + pos + 8;
    t.length = static_cast<DWORD>(len);
    pos += 8 + len;
    if (len == 0) {
      t.flags = kTrackFinished;
    } else if (!ReadVarLen(t, t.nextTime)) {
      tracks.clear();
      return false;
    }
  }
  data = p;
  dataLength = length;
  streamTime = 0;
  return OpenStream();
}

// Seven bits per byte, high group first, the top bit meaning that more follows: 81 48 gives 1 *
// 128 + 72 = 200. A value cut off by the track's end, or whose fourth byte still asks for more,
// fails and leaves out untouched.
bool CMIDI::ReadVarLen(Track& track, DWORD& out) {
  if (track.flags & kTrackFinished) return false;
  const uint8_t* end = track.start + track.length;
  DWORD value = 0;
  // At most four bytes, as the file format allows.
  for (int i = 0; i < 4; ++i) {
    if (track.read >= end) return false;
    uint8_t b = *track.read++;
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      out = value;
      return true;
    }
  }
  return false;
}

// Parses one event at track.read, then reads the delta behind it, so that nextTime already tells
// FillStreamBuffer when the track is due again. A false result may leave the read position in the
// middle of an event. event.length counts the status byte for channel messages but only the data
// bytes for the others.
bool CMIDI::GetTrackEvent(Track& track, Event& event) {
  FreeEventData(event);
  event = Event();
  const uint8_t* end = track.start + track.length;
  if ((track.flags & kTrackFinished) || track.read >= end) return false;
  const int index = TrackIndex(track);
  uint8_t b = *track.read;
  auto needsTwo = [](uint8_t status) {
    return (status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0;
  };
  // Copies the `len` data bytes that follow in the track into the event.
  auto takeBytes = [&](DWORD len, const char* truncated) {
    if (len > static_cast<DWORD>(end - track.read)) {
      OnDiagnostic(index, truncated);
      return false;
    }
    event.bytes = static_cast<uint8_t*>(malloc(len ? len : 1));
    if (!event.bytes) {
      OnDiagnostic(index, "Out of memory during malloc call");
      return false;
    }
    ++allocatedBlocks;
    memcpy(event.bytes, track.read, len);
    track.read += len;
    return true;
  };
  // A byte below 0x80 is already data: the status of the track's last channel message applies
  // again. After 90 3C 40, the bytes 3E 40 are another note-on.
  if (b < 0x80) {
    if (!track.runningStatus) {
      OnDiagnostic(index, "Reference to missing running status.");
      return false;
    }
    event.status = track.runningStatus;
    event.data[0] = b;
    ++track.read;
    event.length = 2;
    if (needsTwo(event.status)) {
      if (track.read >= end) return false;
      event.data[1] = *track.read++;
      event.length = 3;
    }
  } else if (b < 0xF0) {
    track.runningStatus = b;
    event.status = b;
    ++track.read;
    int count = needsTwo(b) ? 2 : 1;
    if (end - track.read < count) return false;
    for (int i = 0; i < count; ++i) event.data[i] = *track.read++;
    event.length = 1 + count;
  } else if (b == 0xF0 || b == 0xF7) {
    event.status = b;
    ++track.read;
    DWORD len;
    if (!ReadVarLen(track, len)) {
      OnDiagnostic(index, "SysEx event truncated (length)");
      return false;
    }
    if (!takeBytes(len, "SysEx event truncated")) return false;
    event.length = len;
  } else if (b == 0xFF) {
    event.status = b;
    ++track.read;
    if (track.read >= end) {
      OnDiagnostic(index, "Meta event truncated (length)");
      return false;
    }
    event.data[0] = *track.read++;
    DWORD len;
    if (!ReadVarLen(track, len)) {
      OnDiagnostic(index, "Meta event truncated (length)");
      return false;
    }
    if (len && !takeBytes(len, "Meta event truncated")) return false;
    event.length = len;
    if (event.data[0] == 0x2F) track.flags |= kTrackFinished;
  } else {
    return false;
  }
  // The event takes the time read before it; the delta that follows moves nextTime on, for example
  // from 96 by 200 to 296.
  event.time = track.nextTime;
  if (!(track.flags & kTrackFinished)) {
    DWORD delta;
    if (!ReadVarLen(track, delta)) return false;
    track.nextTime += delta;
  }
  return true;
}

bool CMIDI::Rewind() {
  std::lock_guard<std::mutex> g(fillLock_);
  return RewindTracks();
}

// Reading the first deltas again restores the positions Load left. streamTime must return to 0
// with them, or events of the new round would lie before it and get a delta of 0.
bool CMIDI::RewindTracks() {
  if (!data) return false;
  for (Track& t : tracks) {
    t.read = t.start;
    t.runningStatus = 0;
    t.nextTime = 0;
    t.flags = 0;
    if (t.length == 0)
      t.flags = kTrackFinished;
    else if (!ReadVarLen(t, t.nextTime))
      return false;
  }
  streamTime = 0;
  return true;
}

// --- Stream buffers ---------------------------------------------------------------

CMIDI::AddResult CMIDI::AddEventToStreamBuffer(Event& event, StreamBuffer& buffer) {
  // kFull leaves the event and streamTime unchanged, so that the caller can offer the same event
  // to the next buffer. kAdded and kDropped free the event's bytes.
  if (buffer.used == 0) buffer.startTime = streamTime;
  // The span is measured up to the last event written. The first event offered past it may still
  // go in and sets spanExceeded; the next one closes the buffer.
  if (static_cast<uint64_t>(streamTime) > static_cast<uint64_t>(buffer.startTime) + bufferSpan) {
    if (!buffer.spanExceeded) {
      buffer.spanExceeded = 1;
    } else {
      buffer.spanExceeded = 0;
      return kFull;
    }
  }
  // A dropped event does not move streamTime, so the next delta covers its gap: after a write at
  // 100 and a drop at 150, an event at 200 gets 100.
  const DWORD delta = event.time > streamTime ? event.time - streamTime : 0;
  DWORD word;
  DWORD newTempo = 0;
  if (event.status < 0xF0) {
    word = (DWORD(MEVT_SHORTMSG) << 24) | event.status | (DWORD(event.data[0]) << 8) |
           (event.length > 2 ? DWORD(event.data[1]) << 16 : 0);
  } else if (event.status == 0xFF && event.data[0] == 0x51 && event.length >= 3 && event.bytes) {
    // Three bytes of microseconds per quarter note: 07 A1 20 is 500000. Zero is dropped, since the
    // span below is divided by the tempo.
    newTempo = (DWORD(event.bytes[0]) << 16) | (DWORD(event.bytes[1]) << 8) | event.bytes[2];
    if (newTempo == 0) {
      FreeEventData(event);
      return kDropped;
    }
    word = (DWORD(MEVT_TEMPO) << 24) | newTempo;
  } else {
    // System-exclusive and other meta events never reach the device.
    FreeEventData(event);
    return kDropped;
  }
  // A tempo owed since Play goes in front of the event, and room for both is tested together, so
  // the pair is never split: with 12-byte events, 16 bytes left would take one event but not both.
  const DWORD tempoNeeds = sendTempo && tempo ? sizeof(MIDIEVENT) : 0;
  if (buffer.capacity - buffer.used < tempoNeeds + sizeof(MIDIEVENT)) return kFull;
  if (tempoNeeds) {
    WriteStreamEvent(buffer, 0, (DWORD(MEVT_TEMPO) << 24) | tempo);
    sendTempo = 0;
  }
  WriteStreamEvent(buffer, delta, word);
  if (!newTempo) ++notesWritten;
  if (newTempo) {
    tempo = newTempo;
    // Ticks in 60 milliseconds, rounded down: division 480 at tempo 500000 gives 480 * 60000 /
    // 500000 = 57.
    bufferSpan = static_cast<DWORD>(static_cast<uint64_t>(division) * 60000 / tempo);
  }
  streamTime = event.time;
  FreeEventData(event);
  return kAdded;
}

// Merges the tracks until the buffer is full or every track has finished. kFillOk covers both, and
// the buffer may then be empty, so callers look at used as well. A read error stays in fillFlags
// and fails later calls until a restart.
CMIDI::FillResult CMIDI::FillStreamBuffer(DWORD flags, StreamBuffer& buffer) {
  buffer.used = 0;
  if (flags & kFillRestart) {
    fillFlags = 0;
    FreeEventData(current);
    current = Event();
    scanTrack = chosenTrack = earliestTime = 0;
  }
  if (flags & kFillRestart) rounds = 1;
  if (fillFlags & kAllEnded) {
    // With a limit of 2, the first end finds rounds at 1 and rewinds, the second finds 2 and ends.
    // Before the first Play there is no further round.
    if (!playedOnce || (roundLimit && rounds >= roundLimit)) return kFillEnd;
    // A played tune starts again.
    ++rounds;
    fillFlags &= ~kAllEnded;
    if (!RewindTracks()) fillFlags |= kReadError;
  }
  if (fillFlags & kReadError) return kFillError;
  if (fillFlags & kEventPending) {
    fillFlags &= ~kEventPending;
    if (current.status == 0xFF && current.data[0] == 0x2F) {
      FreeEventData(current);
    } else if (AddEventToStreamBuffer(current, buffer) == kFull) {
      fillFlags |= kEventPending;
      return kFillOk;
    }
  }
  for (;;) {
    bool found = false;
    for (scanTrack = 0; scanTrack < tracks.size(); ++scanTrack) {
      const Track& t = tracks[scanTrack];
      if (t.flags & kTrackFinished) continue;
      // The strict comparison gives ties to the lower track index: due times 96, 48, 48 choose
      // track 1.
      if (!found || t.nextTime < earliestTime) {
        found = true;
        chosenTrack = scanTrack;
        earliestTime = t.nextTime;
      }
    }
    if (!found) {
      fillFlags |= kAllEnded;
      return kFillOk;
    }
    if (!GetTrackEvent(tracks[chosenTrack], current)) {
      fillFlags |= kReadError;
      return kFillError;
    }
    if (current.status == 0xFF && current.data[0] == 0x2F) {
      FreeEventData(current);
      continue;
    }
    if (AddEventToStreamBuffer(current, buffer) == kFull) {
      fillFlags |= kEventPending;
      return kFillOk;
    }
  }
}

bool CMIDI::QueueBuffer(StreamBuffer& buffer) {
  buffer.header.dwBytesRecorded = buffer.used;
  MMRESULT r = midiStreamOut(stream, &buffer.header, sizeof(MIDIHDR));
  if (r != MMSYSERR_NOERROR) {
    OnError(r);
    return false;
  }
  ++queuedBuffers;
  return true;
}

// Called with the fill lock held.
bool CMIDI::OpenStream() {
  MMRESULT r;
  if (!stream) {
    r = midiStreamOpen(&stream, &device, 1, reinterpret_cast<DWORD_PTR>(&CMIDI::StreamCallback),
                       reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (r != MMSYSERR_NOERROR) {
      stream = nullptr;
      OnError(r);
      return false;
    }
  }
  // The file's division has to be set while the stream is stopped, so it is done before any buffer
  // is queued.
  MIDIPROPTIMEDIV property{sizeof(MIDIPROPTIMEDIV), division};
  r = midiStreamProperty(stream, reinterpret_cast<uint8_t*>(&property),
                         MIDIPROP_SET | MIDIPROP_TIMEDIV);
  if (r != MMSYSERR_NOERROR) {
    OnError(r);
    return false;
  }
  returnedBuffers = 0;
  queuedBuffers = 0;
  bool ended = false;
  for (int i = 0; i < 2; ++i) {
    StreamBuffer& b = buffers[i];
    if (!b.header.lpData) {
      b.header.lpData = new (std::nothrow) char[kBufferSize];
      if (!b.header.lpData) return false;
    }
    b.header.dwBufferLength = kBufferSize;
    b.startOffset = 0;
    b.capacity = kBufferSize;
    b.startTime = 0;
    b.spanExceeded = 0;
    b.used = 0;
    // Both buffers are prepared, so that either can be queued later even
    // when the music ended before the second was filled.
    if (!buffersPrepared) {
      r = midiOutPrepareHeader(stream, &b.header, sizeof(MIDIHDR));
      if (r != MMSYSERR_NOERROR) {
        OnError(r);
        return false;
      }
    }
    if (ended) continue;
    FillResult fill = FillStreamBuffer(i == 0 ? kFillRestart : 0, b);
    if (fill == kFillEnd) {
      ended = true;
      continue;
    }
    if (fill == kFillError) return false;
    if (b.used == 0) continue;
    if (!QueueBuffer(b)) break;
  }
  // When both buffers are queued, buffer 0 comes back first. OnBufferDone goes by this index and
  // does not look at the header it receives.
  currentBuffer = 0;
  buffersPrepared = 1;
  return true;
}

void CMIDI::FreeBuffers() {
  if (buffersPrepared) {
    for (StreamBuffer& b : buffers) {
      // A prepared header has to be unprepared on the still open stream before its memory goes.
      // Resetting it below makes OpenStream allocate afresh.
      MMRESULT r = midiOutUnprepareHeader(stream, &b.header, sizeof(MIDIHDR));
      if (r != MMSYSERR_NOERROR) OnError(r);
    }
    buffersPrepared = 0;
  }
  for (StreamBuffer& b : buffers) {
    delete[] b.header.lpData;
    b.header = MIDIHDR();
  }
}

// --- Playing ----------------------------------------------------------------------

bool CMIDI::Play() {
  if (playing) Stop(true);
  std::lock_guard<std::mutex> g(fillLock_);
  state = kRunning;
  // The next event a refill writes is then preceded by the tempo, if one is known.
  if (!playedOnce) sendTempo = 1;
  MMRESULT r = midiStreamRestart(stream);
  if (r != MMSYSERR_NOERROR) {
    OnError(r);
    return false;
  }
  playing = 1;
  playedOnce = 1;
  return true;
}

bool CMIDI::Stop(bool reopen) {
  bool stopped;
  {
    std::lock_guard<std::mutex> g(fillLock_);
    stopped = !playing && state == kStopped;
    if (!stopped) {
      // Playing and state change before the driver is touched, so a buffer that comes back from
      // here on is counted but not refilled.
      playing = 0;
      // No buffer out: nothing to wait for. A signal left from an earlier
      // stop must not end this one's wait.
      state = queuedBuffers ? kStopRequested : kStopped;
      bufferReturn.Reset();
    }
  }
  if (!stopped) {
    MMRESULT r = midiStreamStop(stream);
    if (r != MMSYSERR_NOERROR) {
      OnError(r);
      return false;
    }
    // The reset hands the queued buffers back through MOM_DONE; OnBufferDone counts them down, 2
    // to 1 to 0, and signals at 0. It needs the lock, which must therefore be free here.
    r = midiOutReset(stream);
    if (r != MMSYSERR_NOERROR) {
      OnError(r);
      return false;
    }
    bool wait;
    {
      std::lock_guard<std::mutex> g(fillLock_);
      wait = state != kStopped;
    }
    bool returned = !wait || bufferReturn.Wait(kStopWaitMs);
    std::lock_guard<std::mutex> g(fillLock_);
    // A driver that keeps its buffers counts as stopped.
    if (!returned) state = kStopped;
    if (state != kStopped) return true;
  }
  HMIDISTRM closing;
  {
    // Once the lock is had, no callback is refilling: later ones see the
    // player stopped and leave the buffers alone.
    std::lock_guard<std::mutex> g(fillLock_);
    state = kRunning;
    FreeBuffers();
    closing = stream;
    stream = nullptr;
  }
  // Not under the lock: closing waits for the stream's thread, which may
  // still be delivering a callback.
  MMRESULT r = midiStreamClose(closing);
  if (r != MMSYSERR_NOERROR) OnError(r);
  if (!reopen) return true;
  std::lock_guard<std::mutex> g(fillLock_);
  if (!playedOnce && !RewindTracks()) return false;
  return OpenStream();
}

bool CMIDI::Sounding() {
  std::lock_guard<std::mutex> g(fillLock_);
  // OnBufferDone stops queueing once the rounds are used up, so the count falls to 0 while playing
  // stays set.
  return playing && queuedBuffers > 0;
}

void CMIDI::StreamCallback(HMIDISTRM, UINT message, DWORD_PTR player, DWORD_PTR param1, DWORD_PTR) {
  auto* self = reinterpret_cast<CMIDI*>(player);
  if (!self) return;
  auto* header = reinterpret_cast<MIDIHDR*>(param1);
  switch (message) {
    case MOM_OPEN: self->OnOpen(); break;
    case MOM_CLOSE: self->OnClose(); break;
    case MOM_DONE: self->OnBufferDone(header); break;
    case MOM_POSITIONCB: self->OnPositionEvent(header); break;
  }
}

void CMIDI::OnBufferDone(MIDIHDR*) {
  std::lock_guard<std::mutex> g(fillLock_);
  if (state == kStopped) return;
  ++returnedBuffers;
  if (queuedBuffers) --queuedBuffers;
  if (state == kStopRequested) {
    // Every buffer the stream held has come back.
    if (queuedBuffers == 0) {
      state = kStopped;
      bufferReturn.Set();
    }
    return;
  }
  if (!playing || !stream) return;
  // The buffers are refilled in turn. currentBuffer flips only after a refill went to QueueBuffer,
  // so a refill given up below leaves the same buffer next in line.
  StreamBuffer& b = buffers[currentBuffer];
  b.startOffset = 0;
  b.capacity = kBufferSize;
  b.startTime = 0;
  b.used = 0;
  b.spanExceeded = 0;
  const DWORD notesBefore = notesWritten;
  if (FillStreamBuffer(0, b) != kFillOk) return;
  // A refill without a note (a tune without notes) is not queued, so the
  // stream does not spin on buffers that take no time.
  if (b.used == 0 || notesWritten == notesBefore) return;
  QueueBuffer(b);
  currentBuffer ^= 1;
  --returnedBuffers;
}
