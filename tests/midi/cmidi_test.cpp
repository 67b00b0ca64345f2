// The hymn player: loading Standard MIDI Files, the stream buffers it
// builds, and playing, stopping and playing again, rendered to memory.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "component/CMIDI.h"
#include "platform/midi/render.h"
#include "tests/midi/midi_file.h"

using namespace midifile;

namespace {

// Switches the MIDI output to memory once, before the first test runs, so that no test needs a
// sound device and the tests can read back what was played.
class RenderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { midi::SetOutput(midi::Output::Memory); }
};
// Initialised before main, early enough for the environment to be known when the tests start.
// Google Test owns the object and deletes it, so nothing here may.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new RenderEnvironment);

// A player that keeps what its hooks receive.
class TestPlayer : public CMIDI {
 public:
  std::vector<MMRESULT> errors;
  std::vector<std::string> diagnostics;

 protected:
  void OnError(MMRESULT r) override { errors.push_back(r); }
  // Keeps a copy of the text, so the message can be compared after the call that reported it has
  // returned; the number passed with it is dropped.
  void OnDiagnostic(int, const char* text) override { diagnostics.push_back(text); }
};

// Waits (at most 10 s) until the capture satisfies `done`.
bool WaitForCapture(const std::function<bool(const midi::RenderCapture&)>& done) {
  // 2000 tries of 5 ms each. The tests take the capture again after this returns and still expect
  // the notes it waited for, so polling relies on TakeCapture not emptying the capture;
  // ClearCapture does that.
  for (int i = 0; i < 2000; ++i) {
    if (done(midi::TakeCapture())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Picks the notes that start, on whatever channel. The value holds the status in its low byte,
// then the note, then the velocity: 0x643C90 is note 60 at velocity 100 on channel 0. A note-on of
// velocity 0 means note off in MIDI, so it is left out.
std::vector<midi::RenderedEvent> NoteOns(const midi::RenderCapture& c) {
  std::vector<midi::RenderedEvent> out;
  for (const auto& e : c.events)
    if (e.type == MEVT_SHORTMSG && (e.value & 0xF0) == 0x90 && (e.value >> 16)) out.push_back(e);
  return out;
}

// Frames of `ticks` at a tempo, at the render rate.
uint64_t Frames(double ticks, double usPerQuarter, int division) {
  // Ticks times microseconds per quarter over ticks per quarter gives microseconds, which the rate
  // turns into frames, rounded to the nearest. For example, 480 ticks at 500000 and division 480
  // are 500000 microseconds, half of kRenderRate frames.
  return static_cast<uint64_t>(ticks * usPerQuarter / division * midi::kRenderRate / 1e6 + 0.5);
}

// Runs `f` on another thread; false when it has not finished within 20 s
// (a deadlock), so a hang fails the test instead of stopping the run.
bool FinishesInTime(std::function<void()> f) {
  auto done = std::async(std::launch::async, std::move(f));
  return done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

// Notes 60 and 64, each a quarter of 480 ticks at 500000 microseconds, so half a second each. One
// round is 960 ticks, or one second, with two note-ons; the looping and round limit tests count on
// these numbers.
Bytes SimpleTune() {
  return Header(0, 1, 480) +
         Track(Tempo(0, 500000) + Program(0, 0, 0) + NoteOn(0, 0, 60) + NoteOff(480, 0, 60) +
               NoteOn(0, 0, 64) + NoteOff(480, 0, 64) + EndOfTrack());
}

}  // namespace

// --- Loading -----------------------------------------------------------------------

struct LoadCase {
  const char* name;
  Bytes file;
  // What Create must return. For false, the test also demands that the player holds no stream and
  // no data afterwards.
  bool loads;
};

TEST(MidiLoad, AcceptsGoodFilesAndRefusesBrokenOnes) {
  const Bytes good = SimpleTune();
  const Bytes track = NoteOn(0, 0, 60) + NoteOff(96, 0, 60) + EndOfTrack();
  // The refused files mostly break one rule each, so a failure points at one check. A length of
  // 0xFFFFFFF0 catches a bounds test that adds it to a 32-bit offset, where the sum would wrap to
  // a small number. The meta event of length 0x7F promises 127 bytes and has one. A track of no
  // bytes is still accepted when another track has events.
  const LoadCase cases[] = {
      {"format 0", good, true},
      {"format 1, two tracks", Header(1, 2, 96) + Track(Tempo(0, 600000) + EndOfTrack()) + Track(track), true},
      {"running status", Header(0, 1, 96) + Track(NoteOn(0, 0, 60) + VarLen(10) + Raw({62, 100}) +
                                                  VarLen(10) + Raw({60, 0}) + EndOfTrack()), true},
      {"empty track beside a full one", Header(1, 2, 96) + Track("") + Track(track), true},
      {"empty data", "", false},
      {"not a MIDI file", "RIFF....WAVEfmt ", false},
      {"header length 7", "MThd" + Be32(7) + Raw({0, 0, 0, 1, 0, 96, 0}) + Track(track), false},
      {"header cut short", Bytes("MThd") + Be32(6) + Raw({0, 0, 0}), false},
      {"no tracks", Header(0, 0, 96), false},
      {"division 0", Header(0, 1, 0) + Track(track), false},
      {"missing MTrk", Header(0, 1, 96) + "MTrx" + Be32(static_cast<uint32_t>(track.size())) + track, false},
      {"fewer tracks than the header says", Header(1, 2, 96) + Track(track), false},
      {"track past the end", Header(0, 1, 96) + "MTrk" + Be32(1000) + track, false},
      {"track length near 4 GB", Header(0, 1, 96) + "MTrk" + Be32(0xFFFFFFF0u) + track, false},
      {"first delta cut short", Header(0, 1, 96) + Track(Raw({0x81, 0x80})), false},
      {"delta longer than four bytes", Header(0, 1, 96) + Track(Raw({0x81, 0x81, 0x81, 0x81, 0x01}) + track), false},
      {"data byte first (no running status)", Header(0, 1, 96) + Track(VarLen(0) + Raw({60, 100}) + EndOfTrack()), false},
      {"note cut short", Header(0, 1, 96) + Track(VarLen(0) + Raw({0x90, 60})), false},
      {"meta length past the end", Header(0, 1, 96) + Track(VarLen(0) + Raw({0xFF, 0x01, 0x7F, 'a'})), false},
      {"meta without type", Header(0, 1, 96) + Track(VarLen(0) + Raw({0xFF})), false},
      {"sysex length past the end", Header(0, 1, 96) + Track(VarLen(0) + Raw({0xF0, 0x7F, 1, 2})), false},
      {"system status 0xF2", Header(0, 1, 96) + Track(VarLen(0) + Raw({0xF2, 1, 2}) + EndOfTrack()), false},
      {"no delta after an event", Header(0, 1, 96) + Track(NoteOn(0, 0, 60)), false},
  };
  for (const LoadCase& c : cases) {
    // A new player for each case, so nothing left by one file can affect the next.
    TestPlayer player;
    bool loaded = player.Create(c.file.data(), static_cast<DWORD>(c.file.size()));
    EXPECT_EQ(loaded, c.loads) << c.name;
    if (!c.loads) {
      EXPECT_EQ(player.stream, nullptr) << c.name;
      EXPECT_EQ(player.data, nullptr) << c.name;
      // Later calls fail quietly.
      EXPECT_FALSE(player.Play()) << c.name;
      EXPECT_FALSE(player.Rewind()) << c.name;
    }
  }
}

TEST(MidiLoad, ReportsWhyAnEventCannotBeRead) {
  // The tracks end at different points of an event: 0x7F and 0x05 are whole lengths with too few
  // bytes behind them, while 0x81 and 0x85 have the continuation bit set, so the length itself is
  // unfinished.
  struct Case {
    Bytes track;
    const char* text;
  } cases[] = {
      {VarLen(0) + Raw({60, 100}) + EndOfTrack(), "Reference to missing running status."},
      {VarLen(0) + Raw({0xFF, 0x01, 0x7F}), "Meta event truncated"},
      {VarLen(0) + Raw({0xFF, 0x01, 0x81}), "Meta event truncated (length)"},
      {VarLen(0) + Raw({0xF0, 0x05, 1}), "SysEx event truncated"},
      {VarLen(0) + Raw({0xF0, 0x85}), "SysEx event truncated (length)"},
  };
  for (const Case& c : cases) {
    TestPlayer player;
    Bytes file = Header(0, 1, 96) + Track(c.track);
    EXPECT_FALSE(player.Create(file.data(), static_cast<DWORD>(file.size())));
    // Exactly one message is expected, so reading has to end at the first bad event. The assertion
    // also guards the index below.
    ASSERT_EQ(player.diagnostics.size(), 1u) << c.text;
    EXPECT_EQ(player.diagnostics[0], c.text);
  }
}

// --- Buffers -------------------------------------------------------------------------

TEST(MidiBuffers, EightyFiveEventsFillABufferAndTheNextStartsWithItsOwnDelta) {
  // A tempo and 89 notes at tick 0, then one 100 ticks later.
  Bytes events = Tempo(0, 500000);
  // The remainder keeps the notes between 40 and 79, inside MIDI's range of 0 to 127.
  for (int i = 0; i < 89; ++i) events += NoteOn(0, 0, 40 + i % 40);
  events += NoteOn(100, 0, 90) + EndOfTrack();
  Bytes file = Header(0, 1, 480) + Track(events);
  TestPlayer player;
  ASSERT_TRUE(player.Create(file.data(), static_cast<DWORD>(file.size())));
  // There are 1 + 89 + 1 = 91 events of 12 bytes: 85 in the first buffer and 6 in the second, so
  // the note at tick 100 is event 5 of the second.
  EXPECT_EQ(player.buffers[0].used, 85u * 12);
  EXPECT_EQ(player.buffers[1].used, 6u * 12);
  auto event = [&](int buffer, int i) {
    MIDIEVENT ev;
    // Copied rather than cast, because the buffer is plain bytes. The 12 bytes are the delta time,
    // the stream ID and the event; nothing beyond them is set in ev.
    memcpy(&ev, player.buffers[buffer].header.lpData + i * 12, 12);
    return ev;
  };
  EXPECT_EQ(MEVT_EVENTTYPE(event(0, 0).dwEvent), MEVT_TEMPO);
  EXPECT_EQ(MEVT_EVENTPARM(event(0, 0).dwEvent), 500000u);
  EXPECT_EQ(event(1, 0).dwDeltaTime, 0u);
  EXPECT_EQ(event(1, 5).dwDeltaTime, 100u);
  // 0x5A is note 90 and 0x90 a note-on for channel 0; the mask leaves the velocity out.
  EXPECT_EQ(event(1, 5).dwEvent & 0xFFFF, 0x5A90u);
}

TEST(MidiBuffers, SystemExclusiveAndOtherMetaEventsNeverReachTheStream) {
  Bytes file = Header(0, 1, 96) +
               Track(VarLen(0) + Raw({0xF0, 3, 0x7E, 0x7F, 0xF7}) + VarLen(0) + Raw({0xFF, 0x03, 2, 'h', 'i'}) +
                     NoteOn(0, 0, 60) + EndOfTrack());
  TestPlayer player;
  ASSERT_TRUE(player.Create(file.data(), static_cast<DWORD>(file.size())));
  // Of the three events before the end of the track only the note may remain, and it must come
  // first.
  ASSERT_EQ(player.buffers[0].used, 12u);
  MIDIEVENT ev;
  memcpy(&ev, player.buffers[0].header.lpData, 12);
  EXPECT_EQ(ev.dwEvent, 0x643C90u);
  EXPECT_EQ(player.allocatedBlocks, 0u);
}

// --- Playing -------------------------------------------------------------------------

TEST(MidiPlay, NotesSoundAtTheirTimesWithTempoChanges) {
  // Track 1 changes the tempo at tick 480; track 2 plays a note on every
  // quarter. Format 1 merges them, the earlier track first at equal times.
  Bytes conductor = Tempo(0, 500000) + Tempo(480, 250000) + EndOfTrack();
  // The last two notes lean on running status.
  Bytes melody = Program(0, 0, 0) + NoteOn(0, 0, 60) + NoteOff(480, 0, 60) + NoteOn(0, 0, 62) +
                 VarLen(480) + Raw({62, 0}) + VarLen(0) + Raw({64, 100}) + VarLen(480) + Raw({64, 0}) +
                 EndOfTrack(1000);
  Bytes file = Header(1, 2, 480) + Track(conductor) + Track(melody);
  // The capture is shared by all players, so notes of earlier tests have to go before the checks
  // by index below.
  midi::ClearCapture();
  TestPlayer player;
  ASSERT_TRUE(player.Create(file.data(), static_cast<DWORD>(file.size())));
  ASSERT_TRUE(player.Play());
  ASSERT_TRUE(WaitForCapture([](const midi::RenderCapture& c) { return NoteOns(c).size() >= 3; }));
  EXPECT_TRUE(player.Stop(false));
  midi::RenderCapture c = midi::TakeCapture();
  std::vector<midi::RenderedEvent> on = NoteOns(c);
  // At least three, not exactly three: the tune loops, and more notes may arrive before Stop takes
  // effect.
  ASSERT_GE(on.size(), 3u);
  EXPECT_EQ(on[0].frame, 0u);
  EXPECT_EQ(on[1].frame, Frames(480, 500000, 480));  // half a second
  // The second quarter runs at the new tempo, so the third note comes after 0.5 + 0.25 seconds.
  EXPECT_EQ(on[2].frame, Frames(480, 500000, 480) + Frames(480, 250000, 480));
  EXPECT_EQ((on[2].value >> 8) & 0x7F, 64u);  // running status honoured
  // The tempo change reached the stream at its time, before the note of that tick.
  bool tempoSeen = false;
  // Until the new tempo is met, no event may be the start of note 62 (0x3E), which shares its
  // tick. The opening tempo passes this check too, as 500000 ends in 0xA120. The break keeps later
  // rounds, where note 62 has already sounded, out of it.
  for (const auto& e : c.events) {
    if (e.type == MEVT_TEMPO && e.value == 250000) {
      tempoSeen = true;
      EXPECT_EQ(e.frame, on[1].frame);
      break;
    }
    EXPECT_NE(e.value & 0xFFFF, 0x3E90u) << "note before the tempo change";
  }
  EXPECT_TRUE(tempoSeen);
  EXPECT_GT(c.peak, 1000) << "the rendered music is silent";
  EXPECT_TRUE(player.errors.empty());
}

TEST(MidiPlay, AShortTuneLoopsFromTheBeginning) {
  Bytes file = SimpleTune();
  midi::ClearCapture();
  TestPlayer player;
  ASSERT_TRUE(player.Create(file.data(), static_cast<DWORD>(file.size())));
  ASSERT_TRUE(player.Play());
  // Five note-ons are two full rounds and the start of a third, which makes the indexes up to 4
  // valid.
  ASSERT_TRUE(WaitForCapture([](const midi::RenderCapture& c) { return NoteOns(c).size() >= 5; }));
  player.Stop(false);
  std::vector<midi::RenderedEvent> on = NoteOns(midi::TakeCapture());
  // 60, 64, 60, 64, 60: one second per round.
  EXPECT_EQ((on[2].value >> 8) & 0x7F, 60u);
  EXPECT_EQ(on[2].frame, Frames(960, 500000, 480));
  EXPECT_EQ(on[4].frame, 2 * Frames(960, 500000, 480));
}

TEST(MidiPlay, PlayStopAndReplayNeverHangAndStartFromTheBeginning) {
  Bytes file = SimpleTune();
  TestPlayer player;
  ASSERT_TRUE(player.Create(file.data(), static_cast<DWORD>(file.size())));
  // A failed ASSERT inside the lambda leaves only the lambda: the failure is recorded, but
  // FinishesInTime still returns true.
  ASSERT_TRUE(FinishesInTime([&] {
    for (int round = 0; round < 20; ++round) {
      // As the pop-up does for every hymn: rewind, stop with reopening, play.
      midi::ClearCapture();
      player.Rewind();
      // In the first round nothing has played yet, and stopping must succeed all the same.
      ASSERT_TRUE(player.Stop(true)) << round;
      ASSERT_TRUE(player.Play()) << round;
      // Waiting for the first note makes sure that Stop meets a player that is really running.
      ASSERT_TRUE(WaitForCapture([](const midi::RenderCapture& c) { return !NoteOns(c).empty(); }));
      std::vector<midi::RenderedEvent> on = NoteOns(midi::TakeCapture());
      EXPECT_EQ((on[0].value >> 8) & 0x7F, 60u) << round;
      // Stopped in the middle of a buffer or between two.
      if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(round));
      ASSERT_TRUE(player.Stop(true)) << round;
      EXPECT_FALSE(player.IsPlaying());
      // Stop(true) leaves an open stream for the next Play, whereas Stop(false) at the end leaves
      // none.
      EXPECT_NE(player.stream, nullptr);
    }
    // Play while playing stops and reopens first.
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(player.Stop(false));
    EXPECT_EQ(player.stream, nullptr);
  }));
  EXPECT_TRUE(player.errors.empty());
}

TEST(MidiPlay, ATuneWithoutNotesDoesNotSpin) {
  // A round of 96 ticks holds one tempo event and no note, so a player that looked for a note
  // before returning would never finish.
  Bytes file = Header(0, 1, 96) + Track(Tempo(0, 500000) + EndOfTrack(96));
  TestPlayer player;
  ASSERT_TRUE(player.Create(file.data(), static_cast<DWORD>(file.size())));
  ASSERT_TRUE(FinishesInTime([&] {
    ASSERT_TRUE(player.Play());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(player.Stop(true));
  }));
}

TEST(MidiPlay, TheDestructorStopsAPlayingPlayer) {
  Bytes file = SimpleTune();
  ASSERT_TRUE(FinishesInTime([&] {
    // Declared inside the lambda, so the destructor runs within the timed call, while the tune is
    // still playing.
    TestPlayer player;
    ASSERT_TRUE(player.Create(file.data(), static_cast<DWORD>(file.size())));
    ASSERT_TRUE(player.Play());
  }));
}

TEST(MidiPlay, ARoundLimitPlaysTheTuneThatOftenAndFallsSilent) {
  Bytes file = SimpleTune();  // two notes a round
  midi::ClearCapture();
  TestPlayer player;
  player.SetRoundLimit(3);
  ASSERT_TRUE(player.Create(file.data(), static_cast<DWORD>(file.size())));
  ASSERT_TRUE(player.Play());
  bool silent = false;
  for (int i = 0; i < 2000 && !silent; ++i) {
    // The first false ends the wait, so Sounding must hold from Play until the last round is over;
    // a gap would leave fewer notes in the capture.
    silent = !player.Sounding();
    if (!silent) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(silent);
  // Three rounds of two notes. The exact count catches both a round too many and a silence
  // reported too early.
  EXPECT_EQ(NoteOns(midi::TakeCapture()).size(), 6u);
  EXPECT_TRUE(player.Stop(false));
}
