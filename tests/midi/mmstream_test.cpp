// The stream layer: buffers handed back through the callback on the
// stream's own thread, stopping, and refused handles and headers.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/midi/mmstream.h"
#include "platform/midi/render.h"

namespace {

class RenderEnvironment : public ::testing::Environment {
 public:
  // Rendering into memory needs no sound card and lets a test read the events back with
  // TakeCapture.
  void SetUp() override { midi::SetOutput(midi::Output::Memory); }
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new RenderEnvironment);

// Filled by the callback and read by the test, which may run on different threads: the vectors are
// touched under the lock, and each message wakes a waiting test.
struct Recorder {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<UINT> messages;
  std::vector<MIDIHDR*> done;
  std::vector<std::thread::id> threads;
  HMIDISTRM stream = nullptr;
  MIDIHDR* requeue = nullptr;  // queued again from the callback once

  static void Callback(HMIDISTRM s, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR) {
    auto* r = reinterpret_cast<Recorder*>(instance);
    MIDIHDR* h = reinterpret_cast<MIDIHDR*>(p1);
    // Cleared before the header is queued, so its second return is only recorded. The queueing
    // comes before the lock is taken, so no call into the stream is made with it held.
    if (message == MOM_DONE && r->requeue == h) {
      r->requeue = nullptr;
      midiStreamOut(s, h, sizeof(MIDIHDR));
    }
    std::lock_guard<std::mutex> g(r->lock);
    r->messages.push_back(message);
    r->threads.push_back(std::this_thread::get_id());
    if (message == MOM_DONE) r->done.push_back(h);
    r->changed.notify_all();
  }
  bool WaitForDone(size_t n) {
    std::unique_lock<std::mutex> lk(lock);
    // The count is tested under the lock before any waiting, so buffers that came back earlier are
    // counted. A stream that never returns them fails the test after ten seconds instead of
    // hanging it.
    return changed.wait_for(lk, std::chrono::seconds(10), [&] { return done.size() >= n; });
  }
};

// A buffer of `count` notes, `delta` ticks apart.
struct Buffer {
  // The header points into these bytes, so a Buffer has to stay in place and outlive its time in
  // the queue.
  std::vector<char> bytes;
  MIDIHDR header;
  Buffer(int count, DWORD delta, int key) : bytes(count * 12) {
    for (int i = 0; i < count; ++i) {
      // Three DWORDs, 12 bytes: delta, stream number and the packed message. Key 60 packs as
      // 0x643C90, that is note-on for channel 0, the key, then velocity 100.
      MIDIEVENT ev{i ? delta : 0, 0, DWORD(0x90 | (key + i) << 8 | 100 << 16)};
      memcpy(bytes.data() + i * 12, &ev, 12);
    }
    header.lpData = bytes.data();
    header.dwBufferLength = header.dwBytesRecorded = static_cast<DWORD>(bytes.size());
  }
};

// The recorder's address goes along as the callback's instance value, so the recorder must outlive
// the stream.
HMIDISTRM Open(Recorder& r) {
  UINT device = MIDI_MAPPER;
  HMIDISTRM s = nullptr;
  EXPECT_EQ(midiStreamOpen(&s, &device, 1, reinterpret_cast<DWORD_PTR>(&Recorder::Callback),
                           reinterpret_cast<DWORD_PTR>(&r), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  r.stream = s;
  return s;
}

}  // namespace

TEST(MidiStream, BuffersComeBackInOrderOnTheStreamsThread) {
  Recorder r;
  HMIDISTRM s = Open(r);
  ASSERT_NE(s, nullptr);
  MIDIPROPTIMEDIV div{sizeof div, 96};
  ASSERT_EQ(midiStreamProperty(s, reinterpret_cast<uint8_t*>(&div), MIDIPROP_SET | MIDIPROP_TIMEDIV), MMSYSERR_NOERROR);
  Buffer a(3, 24, 60), b(2, 24, 70);
  ASSERT_EQ(midiStreamOut(s, &a.header, sizeof(MIDIHDR)), MIDIERR_UNPREPARED);
  ASSERT_EQ(midiOutPrepareHeader(s, &a.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(midiOutPrepareHeader(s, &b.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
  // The stream does not play until it is restarted, so both buffers are sure to be still queued
  // when the next two calls are refused.
  ASSERT_EQ(midiStreamOut(s, &a.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(midiStreamOut(s, &b.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
  EXPECT_EQ(midiStreamOut(s, &a.header, sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);
  EXPECT_EQ(midiOutUnprepareHeader(s, &a.header, sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);
  // Set before the restart, since the callback reads it without the lock.
  r.requeue = &a.header;  // the callback queues it once more
  // Drops what earlier tests rendered, so the events counted below are this test's own.
  midi::ClearCapture();
  ASSERT_EQ(midiStreamRestart(s), MMSYSERR_NOERROR);
  ASSERT_TRUE(r.WaitForDone(3));
  {
    std::lock_guard<std::mutex> g(r.lock);
    EXPECT_EQ(r.done[0], &a.header);
    EXPECT_EQ(r.done[1], &b.header);
    EXPECT_EQ(r.done[2], &a.header);
    EXPECT_EQ(r.messages.front(), MOM_OPEN);
    // Starts at 1 to leave out the open message; only what follows it has to come from another
    // thread.
    for (size_t i = 1; i < r.threads.size(); ++i) EXPECT_NE(r.threads[i], std::this_thread::get_id());
  }
  EXPECT_TRUE(a.header.dwFlags & MHDR_DONE);
  // Each buffer's first note comes with delta 0, the others 24 ticks (a
  // sixteenth at 120 per minute) after the one before.
  const int ticks[] = {0, 24, 48, 48, 72, 72, 96, 120};
  midi::RenderCapture c = midi::TakeCapture();
  // Three notes of a, two of b, then the three of a again.
  ASSERT_EQ(c.events.size(), 8u);
  // A tick lasts 500000 / 96 microseconds, so tick 24 falls at 125000 microseconds and tick 120 at
  // 625000, each rounded to the nearest frame.
  for (size_t i = 0; i < c.events.size(); ++i)
    EXPECT_EQ(c.events[i].frame,
              static_cast<uint64_t>(ticks[i] * (500000.0 / 96) * midi::kRenderRate / 1e6 + 0.5)) << i;
  EXPECT_EQ(midiOutUnprepareHeader(s, &a.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
  EXPECT_EQ(midiStreamClose(s), MMSYSERR_NOERROR);
  // Taken only after the close: the callback needs the same lock to record the close message, and
  // holding it here could deadlock.
  std::lock_guard<std::mutex> g(r.lock);
  EXPECT_EQ(r.messages.back(), MOM_CLOSE);
}

TEST(MidiStream, StopHandsBackEveryQueuedBuffer) {
  Recorder r;
  HMIDISTRM s = Open(r);
  // Far apart: still queued when the stop comes.
  Buffer a(2, 96 * 1000, 60), b(2, 96 * 1000, 70);
  midiOutPrepareHeader(s, &a.header, sizeof(MIDIHDR));
  midiOutPrepareHeader(s, &b.header, sizeof(MIDIHDR));
  midiStreamOut(s, &a.header, sizeof(MIDIHDR));
  midiStreamOut(s, &b.header, sizeof(MIDIHDR));
  ASSERT_EQ(midiStreamRestart(s), MMSYSERR_NOERROR);
  // Buffer a still has a note 96000 ticks ahead and b has not begun, so only the stop can bring
  // both back within the wait.
  ASSERT_EQ(midiStreamStop(s), MMSYSERR_NOERROR);
  ASSERT_TRUE(r.WaitForDone(2));
  EXPECT_FALSE(a.header.dwFlags & MHDR_INQUEUE);
  EXPECT_EQ(midiOutUnprepareHeader(s, &b.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
  EXPECT_EQ(midiStreamClose(s), MMSYSERR_NOERROR);
}

TEST(MidiStream, RefusesBadHandlesAndArguments) {
  // Not null, yet no open stream: the call has to recognise its own handles, not just test for
  // null.
  HMIDISTRM bogus = reinterpret_cast<HMIDISTRM>(static_cast<uintptr_t>(0x1234));
  MIDIHDR h;
  EXPECT_EQ(midiStreamRestart(nullptr), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(midiStreamStop(bogus), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(midiOutReset(nullptr), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(midiStreamOut(bogus, &h, sizeof h), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(midiStreamClose(nullptr), MMSYSERR_INVALHANDLE);
  UINT device = 7;
  HMIDISTRM s;
  EXPECT_EQ(midiStreamOpen(&s, &device, 1, 0, 0, 0), MMSYSERR_BADDEVICEID);
  // A failed open also clears the handle, so a caller is not left with an unset value.
  EXPECT_EQ(s, nullptr);
  device = MIDI_MAPPER;
  EXPECT_EQ(midiStreamOpen(&s, &device, 2, 0, 0, 0), MMSYSERR_INVALPARAM);
  ASSERT_EQ(midiStreamOpen(&s, &device, 1, 0, 0, 0), MMSYSERR_NOERROR);
  // A tick is the tempo divided by this number, so zero would give it no length.
  MIDIPROPTIMEDIV div{sizeof div, 0};
  EXPECT_EQ(midiStreamProperty(s, reinterpret_cast<uint8_t*>(&div), MIDIPROP_SET | MIDIPROP_TIMEDIV), MMSYSERR_INVALPARAM);
  MIDIPROPTEMPO tempo{sizeof tempo, 0};
  EXPECT_EQ(midiStreamProperty(s, reinterpret_cast<uint8_t*>(&tempo), MIDIPROP_GET | MIDIPROP_TEMPO), MMSYSERR_NOERROR);
  // The tempo of a stream on which none was set: 500000 microseconds a quarter, or 120 per minute.
  EXPECT_EQ(tempo.dwTempo, 500000u);
  // A header whose recorded bytes pass its length is refused.
  char bytes[12] = {};
  h.lpData = bytes;
  h.dwBufferLength = 12;
  h.dwBytesRecorded = 24;
  // Prepared first, so that the refusal below is about the sizes, 24 bytes recorded in a buffer of
  // 12, and not about an unprepared header.
  midiOutPrepareHeader(s, &h, sizeof h);
  EXPECT_EQ(midiStreamOut(s, &h, sizeof h), MMSYSERR_INVALPARAM);
  EXPECT_EQ(midiStreamClose(s), MMSYSERR_NOERROR);
  // Once closed, the handle counts as unknown, even though it was valid a moment before.
  EXPECT_EQ(midiStreamClose(s), MMSYSERR_INVALHANDLE);
}
