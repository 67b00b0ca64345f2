/*
 * Plays queued buffers of timed MIDI events through a fluidsynth synthesizer, with one worker
 * thread per open stream. Callers' functions change the stream's state under its lock and wake the
 * worker; Run takes events from the front buffer, waits for each one's time, sends it to the
 * synthesizer and passes finished buffers to the callback. Time comes from the steady clock when
 * an audio driver plays, or from the count of rendered frames when the worker renders the sound
 * itself. Rendered sound goes to one capture shared by the whole process, and a closed stream's
 * synthesizer may be kept for the next one.
 */
#include "platform/midi/mmstream.h"

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "platform/midi/render.h"

namespace {

using Clock = std::chrono::steady_clock;

// Used when PENDRIK_SOUNDFONT is unset or empty.
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Microseconds per quarter note, which is 120 quarter notes a minute; with 96 ticks to the
// quarter, one tick lasts 500000 / 96 = 5208.33 microseconds.
constexpr DWORD kDefaultTempo = 500000;
constexpr DWORD kDefaultDivision = 96;
// Frames rendered at a time between events, so that a stop is seen soon.
constexpr int kRenderChunk = 256;

// --- The renderer's capture, one per process ----------------------------------

struct Renderer {
  // RecordEvent takes this lock while a stream's lock is held, so code that holds this one must
  // not take a stream's lock, or the two threads could block each other.
  std::mutex lock;
  bool chosen = false;  // by a call or by the environment
  midi::Output output = midi::Output::Device;
  std::string path;
  FILE* file = nullptr;
  // A limit in frames: 120 seconds at 22050 frames a second give 2646000.
  uint64_t maxFrames = 0;
  midi::RenderCapture capture;
  // Value of capture.frames when the WAV header was last rewritten; RenderFrames compares against
  // it to refresh the header about once per rendered second.
  uint64_t framesAtLastHeader = 0;
};

Renderer& TheRenderer() {
  static Renderer* r = new Renderer;  // lives as long as the process
  return *r;
}

// Lowest byte first, whatever the machine's own order: 22050 (0x5622) becomes 22 56 00 00.
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The 44-byte header of a 16-bit stereo WAV file holding `frames` frames.
void WriteWavHeader(FILE* f, uint64_t frames) {
  uint8_t h[44];
  // Four bytes a frame, so 22050 frames give 88200. The cap leaves room for the 36 added below,
  // which would otherwise wrap around in 32 bits.
  uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(frames * 4, 0xFFFFFF00u));
  memcpy(h, "RIFF", 4);
  PutLe32(h + 4, 36 + data);
  memcpy(h + 8, "WAVEfmt ", 8);
  PutLe32(h + 16, 16);
  h[20] = 1; h[21] = 0;  // PCM
  h[22] = 2; h[23] = 0;  // stereo
  PutLe32(h + 24, midi::kRenderRate);
  PutLe32(h + 28, midi::kRenderRate * 4);
  h[32] = 4; h[33] = 0;
  h[34] = 16; h[35] = 0;
  memcpy(h + 36, "data", 4);
  PutLe32(h + 40, data);
  long at = ftell(f);
  fseek(f, 0, SEEK_SET);
  fwrite(h, 1, sizeof h, f);
  // Goes back to the end of the samples so that the next write appends. In a new file the header
  // itself has left the position at 44, where the samples begin.
  if (at > 44) fseek(f, at, SEEK_SET);
  fflush(f);
}

// Called with the renderer's lock held.
void ChooseOutputLocked(Renderer& r, midi::Output output, const std::string& path, int maxSeconds) {
  // The old file gets its final header before the capture is reset below, because the frame count
  // comes from that capture.
  if (r.file) {
    WriteWavHeader(r.file, r.capture.frames);
    fclose(r.file);
    r.file = nullptr;
  }
  r.chosen = true;
  r.output = output;
  r.path = path;
  r.capture = midi::RenderCapture();
  r.framesAtLastHeader = 0;
  r.maxFrames = static_cast<uint64_t>(maxSeconds > 0 ? maxSeconds : midi::kDefaultRenderSeconds) *
                midi::kRenderRate;
  if (output == midi::Output::File) {
    // If the file cannot be opened, the output stays File and streams still render, but the
    // samples are only counted and measured, not stored.
    r.file = fopen(path.c_str(), "wb");
    if (r.file) WriteWavHeader(r.file, 0);
  }
}

void ChooseFromEnvironmentLocked(Renderer& r) {
  if (r.chosen) return;
  const char* env = getenv("PENDRIK_MIDI_RENDER");
  // An unset or empty variable settles on the default device, and marking the choice as made keeps
  // later opens from reading the environment again.
  if (!env || !*env) {
    r.chosen = true;
    return;
  }
  const char* seconds = getenv("PENDRIK_MIDI_RENDER_SECONDS");
  // Text that is no number reads as 0 and so falls back to the default length.
  int limit = seconds ? atoi(seconds) : 0;
  if (limit <= 0) limit = midi::kDefaultRenderSeconds;
  if (strcmp(env, "memory") == 0)
    ChooseOutputLocked(r, midi::Output::Memory, std::string(), limit);
  else
    ChooseOutputLocked(r, midi::Output::File, env, limit);
}

// The log functions belong to the whole process, so they are replaced once, before the first
// synthesizer is made; a null function drops the messages.
void SilenceFluidLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level)
      fluid_set_log_function(level, nullptr, nullptr);
  });
}

}  // namespace

// --- A stream ----------------------------------------------------------------

struct MidiStreamHandle {
  // Guards the playing state and the flags of queued headers. The worker gives it up while it
  // waits, renders or runs a callback, so whatever was read earlier must be checked again
  // afterwards.
  std::mutex lock;
  std::condition_variable wake;
  std::thread worker;

  // Set before the worker starts and not changed after that.
  MidiStreamCallback callback = nullptr;
  DWORD_PTR instance = 0;

  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_audio_driver_t* driver = nullptr;
  bool render = false;

  bool running = false;
  bool quit = false;
  // Changed by every stop, reset and pause: a wait for an event's time that
  // sees it change gives the event up.
  uint64_t generation = 0;
  // Holds the callers' own headers, not copies, so a header and its data must stay in place until
  // the stream hands them back.
  std::deque<MIDIHDR*> queue;
  std::deque<MIDIHDR*> returned;  // MOM_DONE still to be delivered

  DWORD division = kDefaultDivision;
  DWORD tempo = kDefaultTempo;
  uint8_t runningStatus = 0;

  // Stream time in microseconds of the last event played.
  double eventTime = 0;
  // Device output: the clock time of stream time 0, and the stream time at
  // which the stream was paused.
  Clock::time_point base;
  double pausedAt = 0;
  // Rendered output: frames rendered since the stream's start, and whether
  // a stop has asked the stream's thread to count from 0 again.
  uint64_t renderedFrames = 0;
  // Only the worker writes renderedFrames, and it does so without the stream's lock, so a stop
  // sets this flag instead of clearing the count under a chunk being rendered.
  bool restartClock = false;
};

namespace {

// Open streams, so that a stale or foreign handle is refused, not followed.
std::mutex g_streamsLock;
// Never deleted, so the set is still there for calls made while the process shuts down.
std::set<MidiStreamHandle*>& Streams() {
  static std::set<MidiStreamHandle*>* s = new std::set<MidiStreamHandle*>;
  return *s;
}

// Compares the pointer's value only and does not read through it, so a handle that was already
// freed can be looked up.
bool IsOpen(MidiStreamHandle* s) {
  std::lock_guard<std::mutex> g(g_streamsLock);
  return s && Streams().count(s) != 0;
}

// Quarter-note division: tempo 500000 and division 96 give 5208.33. SMPTE division 0xE728: the
// high byte is -25, so 25 frames of 40 ticks make 1000 ticks a second and the result is 1000. A
// result of 0 makes events due at once.
double MicrosecondsPerTick(const MidiStreamHandle& s) {
  if (s.division & 0x8000) {
    // SMPTE: frames per second (negative high byte) times ticks per frame.
    int fps = -static_cast<int8_t>((s.division >> 8) & 0xFF);
    int ticks = s.division & 0xFF;
    if (fps <= 0 || ticks <= 0) return 0;
    return 1e6 / (static_cast<double>(fps) * ticks);
  }
  DWORD div = s.division ? s.division : kDefaultDivision;
  return static_cast<double>(s.tempo) / div;
}

void SendShortMessage(MidiStreamHandle& s, DWORD message) {
  uint8_t status = message & 0xFF;
  uint8_t d1 = (message >> 8) & 0x7F;
  uint8_t d2 = (message >> 16) & 0x7F;
  if (status < 0x80) {
    // Running status: the bytes move up by one.
    if (!s.runningStatus) return;
    // After a note-on status 0x90, the message 0x403C arrives as status 0x3C and d1 0x40; the
    // shift turns it into key 0x3C with velocity 0x40.
    d2 = d1;
    d1 = status & 0x7F;
    status = s.runningStatus;
  } else if (status < 0xF0) {
    s.runningStatus = status;
  } else {
    // Leaves runningStatus as it was.
    return;  // system messages do not reach the synthesizer
  }
  int ch = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(s.synth, ch, d1); break;
    case 0x90:
      // By MIDI convention a note-on with velocity 0 ends the note.
      if (d2) fluid_synth_noteon(s.synth, ch, d1, d2);
      else fluid_synth_noteoff(s.synth, ch, d1);
      break;
    case 0xA0: fluid_synth_key_pressure(s.synth, ch, d1, d2); break;
    case 0xB0: fluid_synth_cc(s.synth, ch, d1, d2); break;
    case 0xC0: fluid_synth_program_change(s.synth, ch, d1); break;
    case 0xD0: fluid_synth_channel_pressure(s.synth, ch, d1); break;
    // The bend has 14 bits, low seven first: d1 0 and d2 0x40 give 8192, the centre.
    case 0xE0: fluid_synth_pitch_bend(s.synth, ch, d1 | (d2 << 7)); break;
  }
}

void RecordEvent(MidiStreamHandle& s, uint8_t type, uint32_t value) {
  if (!s.render) return;
  Renderer& r = TheRenderer();
  std::lock_guard<std::mutex> g(r.lock);
  // The frame is the count rendered so far, so the event is first heard in the frame that comes
  // next.
  r.capture.events.push_back({r.capture.frames, type, value});
}

// Renders `frames` frames of this stream's synthesizer into the capture.
// False when the capture is full.
bool RenderFrames(MidiStreamHandle& s, int frames) {
  int16_t buffer[kRenderChunk * 2];
  // Both channels share one buffer: left starts at 0, right at 1, each stepping by 2. `frames`
  // must not exceed kRenderChunk, which WaitUntil ensures by clamping.
  fluid_synth_write_s16(s.synth, frames, buffer, 0, 2, buffer, 1, 2);
  Renderer& r = TheRenderer();
  std::lock_guard<std::mutex> g(r.lock);
  // Checked after rendering, so a full capture drops this chunk. A chunk that starts below the
  // limit is kept whole, and the capture can end up to 255 frames past it.
  if (r.capture.frames >= r.maxFrames) return false;
  for (int i = 0; i < frames * 2; ++i) r.capture.peak = std::max(r.capture.peak, std::abs(int(buffer[i])));
  if (r.output == midi::Output::Memory)
    r.capture.samples.insert(r.capture.samples.end(), buffer, buffer + frames * 2);
  if (r.file) {
    fwrite(buffer, sizeof(int16_t), frames * 2, r.file);
    // Refreshing the header along the way keeps a file readable, short by about a second at most,
    // if the process ends without closing the stream.
    if (r.capture.frames + frames - r.framesAtLastHeader >= midi::kRenderRate) {
      WriteWavHeader(r.file, r.capture.frames + frames);
      r.framesAtLastHeader = r.capture.frames + frames;
    }
  }
  r.capture.frames += frames;
  s.renderedFrames += frames;
  return true;
}

// Moves every queued buffer to the returned list. Lock held.
void ReturnQueued(MidiStreamHandle& s) {
  for (MIDIHDR* h : s.queue) {
    // The flags change now, before MOM_DONE is delivered, so midiOutUnprepareHeader already
    // accepts the buffer in between.
    h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    s.returned.push_back(h);
  }
  s.queue.clear();
}

// Waits until stream time `due` (microseconds). False when the wait was
// interrupted (stop, pause, close) or the capture is full. Lock held on
// entry and exit.
bool WaitUntil(MidiStreamHandle& s, std::unique_lock<std::mutex>& lk, double due) {
  uint64_t generation = s.generation;
  // The generation catches a stop followed by a restart before this thread wakes: `running` would
  // be true again, yet the awaited event belongs to a buffer already given back.
  auto interrupted = [&] { return s.quit || s.generation != generation || !s.running; };
  if (!s.render) {
    auto when = s.base + std::chrono::microseconds(static_cast<int64_t>(due));
    // A time already past returns at once, so a stream that ran out of buffers catches up with its
    // timeline instead of shifting it.
    s.wake.wait_until(lk, when, interrupted);
    return !interrupted();
  }
  for (;;) {
    if (interrupted()) return false;
    double now = s.renderedFrames * 1e6 / midi::kRenderRate;
    // Half a frame of tolerance places the event at the nearest frame. Due at 5208.33 microseconds
    // from 0, `missing` is 115.34 cut to 115; after those frames `now` is 5215.42 and the wait
    // ends.
    if (now + 1e6 / midi::kRenderRate / 2 > due) return true;
    int64_t missing = static_cast<int64_t>((due - now) * midi::kRenderRate / 1e6 + 0.5);
    int frames = static_cast<int>(std::clamp<int64_t>(missing, 1, kRenderChunk));
    // Unlocked for each chunk of at most 256 frames, about 11.6 ms of sound, so that a stop can
    // get in between.
    lk.unlock();
    bool rendered = RenderFrames(s, frames);
    lk.lock();
    if (!rendered) {
      // Full capture: wait as a starved stream does.
      s.wake.wait(lk, interrupted);
      return false;
    }
  }
}

// The callback may stop the stream or queue buffers, so the caller must not rely on the queue or a
// header it looked at before this call. Run goes back to the top of its loop.
void Deliver(MidiStreamHandle& s, std::unique_lock<std::mutex>& lk, UINT message, MIDIHDR* h) {
  MidiStreamCallback cb = s.callback;
  DWORD_PTR instance = s.instance;
  lk.unlock();
  if (cb) cb(&s, message, instance, reinterpret_cast<DWORD_PTR>(h), 0);
  lk.lock();
}

// Each pass looks at the state afresh under the lock and does one thing: delivers a returned
// buffer, sleeps, retires a finished buffer or plays one event.
void Run(MidiStreamHandle* stream) {
  MidiStreamHandle& s = *stream;
  std::unique_lock<std::mutex> lk(s.lock);
  for (;;) {
    if (s.restartClock) {
      s.renderedFrames = 0;
      s.restartClock = false;
    }
    // Comes before the test of `quit`, so a closing stream hands back every buffer before its
    // thread ends.
    if (!s.returned.empty()) {
      MIDIHDR* h = s.returned.front();
      s.returned.pop_front();
      Deliver(s, lk, MOM_DONE, h);
      continue;
    }
    if (s.quit) break;
    if (!s.running || s.queue.empty()) {
      // Needs no condition of its own, since the loop tests everything again after any wakeup.
      s.wake.wait(lk);
      continue;
    }
    MIDIHDR* h = s.queue.front();
    DWORD used = std::min(h->dwBytesRecorded, h->dwBufferLength);
    // Two plain events fill 24 bytes: offsets 0 and 12 play, and at 24 the buffer is finished. A
    // tail shorter than one event is ignored.
    if (h->dwOffset + sizeof(MIDIEVENT) > used || !h->lpData) {
      s.queue.pop_front();
      h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
      s.returned.push_back(h);
      continue;
    }
    MIDIEVENT ev;
    // Copied out because the caller's bytes need not be aligned for a MIDIEVENT.
    memcpy(&ev, h->lpData + h->dwOffset, sizeof ev);
    DWORD size = sizeof ev;
    if (ev.dwEvent & MEVT_F_LONG) {
      // Rounds the parameter length up to a multiple of 4: 5 bytes take 8, so the whole event
      // takes 20. The parameter bytes are skipped, not sent, but the event's delta time still
      // counts.
      uint64_t parm = (MEVT_EVENTPARM(ev.dwEvent) + 3u) & ~3u;
      if (h->dwOffset + sizeof ev + parm > used) {
        h->dwOffset = used;  // a broken buffer ends here
        // The next pass finds no room for another event and returns the buffer.
        continue;
      }
      size += static_cast<DWORD>(parm);
    }
    double due = s.eventTime + ev.dwDeltaTime * MicrosecondsPerTick(s);
    // After an interrupted wait `h` may already be back with the caller, so it must not be
    // touched; the offset moves only once the event's time has come.
    if (!WaitUntil(s, lk, due)) continue;
    // Takes the planned time, not the clock's, so late wakeups do not add up over a song.
    s.eventTime = due;
    h->dwOffset += size;
    if (!(ev.dwEvent & MEVT_F_LONG)) {
      uint8_t type = MEVT_EVENTTYPE(ev.dwEvent);
      if (type == MEVT_SHORTMSG) {
        SendShortMessage(s, MEVT_EVENTPARM(ev.dwEvent));
        // Recorded after sending and before any further rendering, so the event and the frame
        // count match.
        RecordEvent(s, MEVT_SHORTMSG, MEVT_EVENTPARM(ev.dwEvent));
      } else if (type == MEVT_TEMPO && MEVT_EVENTPARM(ev.dwEvent)) {
        // Applies from the next event on, as each due time is worked out from the previous
        // event's. A tempo of 0 was filtered out above, since it would leave ticks without length.
        s.tempo = MEVT_EVENTPARM(ev.dwEvent);
        RecordEvent(s, MEVT_TEMPO, s.tempo);
      }
    }
    if (ev.dwEvent & MEVT_F_CALLBACK) Deliver(s, lk, MOM_POSITIONCB, h);
  }
}

// A synthesizer of a closed stream, kept with its sound font for the next
// stream of the same output, since the player closes and opens its stream
// whenever it stops.
struct ParkedSynth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  bool render = false;
};
std::mutex g_parkLock;
ParkedSynth g_parked;

bool TakeParkedSynth(MidiStreamHandle* s) {
  std::lock_guard<std::mutex> g(g_parkLock);
  // The kind of output must match, because a synthesizer for rendering was set up with the sample
  // rate kRenderRate.
  if (!g_parked.synth || g_parked.render != s->render) return false;
  s->settings = g_parked.settings;
  s->synth = g_parked.synth;
  // Emptying the slot passes ownership to the stream, so two streams cannot share one synthesizer.
  g_parked = ParkedSynth();
  return true;
}

void DestroySynth(MidiStreamHandle* s) {
  // The driver goes first, because its audio thread draws sound from the synthesizer.
  if (s->driver) delete_fluid_audio_driver(s->driver);
  s->driver = nullptr;
  if (s->synth) {
    std::lock_guard<std::mutex> g(g_parkLock);
    // There is one slot; when it is taken, this synthesizer is deleted below.
    if (!g_parked.synth) {
      // Clears notes, programs and controllers so that the next stream does not inherit them.
      fluid_synth_system_reset(s->synth);
      g_parked = {s->settings, s->synth, s->render};
      s->synth = nullptr;
      s->settings = nullptr;
    }
  }
  // The synthesizer uses its settings, so it is deleted before them. Both pointers are null here
  // if the pair was parked.
  if (s->synth) delete_fluid_synth(s->synth);
  if (s->settings) delete_fluid_settings(s->settings);
  s->synth = nullptr;
  s->settings = nullptr;
}

// Silences the synthesizer, returns the queue and goes back to the start.
// Lock held.
void StopLocked(MidiStreamHandle& s) {
  s.running = false;
  ++s.generation;
  ReturnQueued(s);
  s.eventTime = 0;
  s.pausedAt = 0;
  s.runningStatus = 0;
  s.restartClock = true;
  // Channel -1 means all channels.
  fluid_synth_all_sounds_off(s.synth, -1);
  s.wake.notify_all();
}

}  // namespace

// --- The functions ---------------------------------------------------------------

MMRESULT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD cMidi, DWORD_PTR callback,
                        DWORD_PTR instance, DWORD flags) {
  if (!stream) return MMSYSERR_INVALPARAM;
  *stream = nullptr;
  if (!deviceId || cMidi != 1) return MMSYSERR_INVALPARAM;
  // MIDI_MAPPER and 0 both name the one device.
  if (*deviceId != MIDI_MAPPER && *deviceId != 0) return MMSYSERR_BADDEVICEID;
  if (flags != 0 && flags != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;

  SilenceFluidLog();
  midi::Output output;
  {
    Renderer& r = TheRenderer();
    std::lock_guard<std::mutex> g(r.lock);
    ChooseFromEnvironmentLocked(r);
    // Copied under the renderer's lock, so this stream keeps its kind of output even if SetOutput
    // is called later.
    output = r.output;
  }
  auto* s = new (std::nothrow) MidiStreamHandle;
  if (!s) return MMSYSERR_NOMEM;
  s->render = output != midi::Output::Device;
  // Without CALLBACK_FUNCTION, finished buffers are marked MHDR_DONE but nobody is called.
  s->callback = flags == CALLBACK_FUNCTION ? reinterpret_cast<MidiStreamCallback>(callback) : nullptr;
  s->instance = instance;
  if (!TakeParkedSynth(s)) {
    s->settings = new_fluid_settings();
    if (s->settings) {
      if (s->render) fluid_settings_setnum(s->settings, "synth.sample-rate", midi::kRenderRate);
      s->synth = new_fluid_synth(s->settings);
    }
    const char* font = getenv("PENDRIK_SOUNDFONT");
    // Loading the font is the costly step that a parked synthesizer avoids; that one keeps the
    // font it was made with, whatever the variable says now.
    if (!s->synth || fluid_synth_sfload(s->synth, font && *font ? font : kSoundFont, 1) == FLUID_FAILED) {
      if (s->synth) delete_fluid_synth(s->synth);
      if (s->settings) delete_fluid_settings(s->settings);
      delete s;
      return MMSYSERR_NODRIVER;
    }
  }
  if (!s->render) {
    s->driver = new_fluid_audio_driver(s->settings, s->synth);
    if (!s->driver) {
      DestroySynth(s);  // the synthesizer waits for the next try
      delete s;
      return MMSYSERR_NODRIVER;
    }
  }
  {
    std::lock_guard<std::mutex> g(g_streamsLock);
    Streams().insert(s);
  }
  // The stream is not running yet, so the worker sleeps until midiStreamRestart.
  s->worker = std::thread(Run, s);
  *stream = s;
  // Runs on the caller's thread, after the handle has been stored, so the callback can already use
  // it.
  if (s->callback) s->callback(s, MOM_OPEN, s->instance, 0, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamClose(HMIDISTRM stream) {
  {
    std::lock_guard<std::mutex> g(g_streamsLock);
    if (!stream || !Streams().count(stream)) return MMSYSERR_INVALHANDLE;
    // The stream's own thread cannot wait for itself.
    if (stream->worker.get_id() == std::this_thread::get_id()) return MMSYSERR_ERROR;
    // Taking the handle out first makes a second close, or any later call with it, fail with
    // MMSYSERR_INVALHANDLE.
    Streams().erase(stream);
  }
  MidiStreamHandle& s = *stream;
  {
    std::lock_guard<std::mutex> g(s.lock);
    StopLocked(s);
    // Set under the same hold of the lock as the stop, so the worker sees the returned buffers and
    // the order to end together.
    s.quit = true;
    s.wake.notify_all();
  }
  // The thread delivers the buffers it still holds, then ends.
  s.worker.join();
  // The worker has ended, so MOM_CLOSE follows the last MOM_DONE and arrives on the closing
  // thread.
  if (s.callback) s.callback(&s, MOM_CLOSE, s.instance, 0, 0);
  if (s.render) {
    Renderer& r = TheRenderer();
    std::lock_guard<std::mutex> g(r.lock);
    // Brings the header up to the exact length. The file stays open, and a later rendered stream
    // continues after this sound.
    if (r.file) WriteWavHeader(r.file, r.capture.frames);
  }
  DestroySynth(&s);
  delete &s;
  return MMSYSERR_NOERROR;
}

// A new tempo or division counts from the next due time that Run works out; an event already being
// waited for keeps its time.
MMRESULT midiStreamProperty(HMIDISTRM stream, uint8_t* property, DWORD flags) {
  if (!IsOpen(stream)) return MMSYSERR_INVALHANDLE;
  if (!property) return MMSYSERR_INVALPARAM;
  bool set = flags & MIDIPROP_SET, get = flags & MIDIPROP_GET;
  // Refuses both flags together as well as neither.
  if (set == get) return MMSYSERR_INVALFLAG;
  DWORD which = flags & ~(MIDIPROP_SET | MIDIPROP_GET);
  std::lock_guard<std::mutex> g(stream->lock);
  if (which == MIDIPROP_TIMEDIV) {
    auto* p = reinterpret_cast<MIDIPROPTIMEDIV*>(property);
    if (p->cbStruct != sizeof(MIDIPROPTIMEDIV)) return MMSYSERR_INVALPARAM;
    if (get) {
      p->dwTimeDiv = stream->division;
    } else {
      // 16 bits hold either form: ticks per quarter note, or SMPTE with bit 15 set.
      if (p->dwTimeDiv == 0 || p->dwTimeDiv > 0xFFFF) return MMSYSERR_INVALPARAM;
      stream->division = p->dwTimeDiv;
    }
    return MMSYSERR_NOERROR;
  }
  if (which == MIDIPROP_TEMPO) {
    auto* p = reinterpret_cast<MIDIPROPTEMPO*>(property);
    if (p->cbStruct != sizeof(MIDIPROPTEMPO)) return MMSYSERR_INVALPARAM;
    if (get) {
      p->dwTempo = stream->tempo;
    } else {
      if (p->dwTempo == 0) return MMSYSERR_INVALPARAM;
      stream->tempo = p->dwTempo;
    }
    return MMSYSERR_NOERROR;
  }
  return MMSYSERR_INVALPARAM;
}

MMRESULT midiOutPrepareHeader(HMIDIOUT stream, MIDIHDR* header, UINT size) {
  if (!IsOpen(stream)) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(MIDIHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> g(stream->lock);
  // Only marks the header; midiStreamOut refuses one without the mark.
  header->dwFlags |= MHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT stream, MIDIHDR* header, UINT size) {
  if (!IsOpen(stream)) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> g(stream->lock);
  // The worker still reads a queued header, so it must not be released yet.
  if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
  header->dwFlags &= ~MHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT size) {
  if (!IsOpen(stream)) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(MIDIHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> g(stream->lock);
  if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
  if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
  if (header->dwBytesRecorded > header->dwBufferLength) return MMSYSERR_INVALPARAM;
  // Clearing the old done mark and the offset lets a buffer that came back be queued again and
  // play from its first event.
  header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
  header->dwOffset = 0;
  stream->queue.push_back(header);
  stream->wake.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamRestart(HMIDISTRM stream) {
  if (!IsOpen(stream)) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> g(stream->lock);
  // A running stream is left alone, since moving `base` would shift the time of every event still
  // to come.
  if (!stream->running) {
    stream->running = true;
    stream->base = Clock::now() - std::chrono::microseconds(static_cast<int64_t>(stream->pausedAt));
    stream->wake.notify_all();
  }
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamStop(HMIDISTRM stream) {
  if (!IsOpen(stream)) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> g(stream->lock);
  StopLocked(*stream);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDIOUT stream) {
  return midiStreamStop(stream);
}

// --- Output choice --------------------------------------------------------------

namespace midi {

void SetOutput(Output output, const std::string& path, int maxSeconds) {
  Renderer& r = TheRenderer();
  std::lock_guard<std::mutex> g(r.lock);
  ChooseOutputLocked(r, output, path, maxSeconds);
}

RenderCapture TakeCapture() {
  Renderer& r = TheRenderer();
  std::lock_guard<std::mutex> g(r.lock);
  return r.capture;
}

void ClearCapture() {
  Renderer& r = TheRenderer();
  std::lock_guard<std::mutex> g(r.lock);
  // The limit in maxFrames stays, so the emptied capture can again take its full length.
  r.capture = RenderCapture();
  r.framesAtLastHeader = 0;
  if (r.file) {
    fclose(r.file);
    // Opening for writing cuts the file to nothing, so the old samples go along with the old
    // count.
    r.file = fopen(r.path.c_str(), "wb");
    if (r.file) WriteWavHeader(r.file, 0);
  }
}

}  // namespace midi
