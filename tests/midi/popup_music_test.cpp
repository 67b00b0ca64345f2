// The pop-up's hymn music: "0102.mid" of cfg, from its beginning every time
// a dated table shows, stopped when the pop-up hides; rendered to memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "component/CMIDI.h"
#include "component/Forzvq.h"
#include "platform/midi/render.h"
#include "tests/midi/midi_file.h"

namespace {

// Each test gets its own temporary folder as the engine's root and captures MIDI output in memory,
// so what was played can be read back as events.
class PopupMusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    midi::SetOutput(midi::Output::Memory);
    char pattern[] = "/tmp/popup-music-XXXXXX";
    dir_ = mkdtemp(pattern);
    ASSERT_EQ(0, std::system(("mkdir -p " + dir_ + "/cfg").c_str()));
    Forzvq::ResetInstance(dir_.c_str());
  }
  void TearDown() override {
    Forzvq::Instance().StopPopupHymn();
    std::system(("rm -rf " + dir_).c_str());
  }
  void WriteHymn(const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written before the
    // engine looks; a second call replaces the first file.
    std::ofstream(dir_ + "/cfg/0102.mid", std::ios::binary) << bytes;
  }
  // Polls for up to 2000 x 5 ms, about ten seconds. The count restarts at each poll, and a note-on
  // with velocity 0 is left out because it means note-off.
  static bool WaitForNotes(size_t n) {
    for (int i = 0; i < 2000; ++i) {
      size_t count = 0;
      for (const auto& e : midi::TakeCapture().events)
        if (e.type == MEVT_SHORTMSG && (e.value & 0xF0) == 0x90 && (e.value >> 16)) ++count;
      if (count >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  static uint32_t FirstKey() {
    for (const auto& e : midi::TakeCapture().events)
      if (e.type == MEVT_SHORTMSG && (e.value & 0xF0) == 0x90) return (e.value >> 8) & 0x7F;
    return 0;
  }
  std::string dir_;
};

midifile::Bytes Tune() {
  using namespace midifile;
  Bytes t = Tempo(0, 500000);
  // Each note lasts 96 ticks, one quarter or 0.5 s at this tempo, so two notes leave the tune
  // unfinished.
  for (int key : {67, 69, 71, 72}) t += NoteOn(0, 0, key) + NoteOff(96, 0, key);
  return Header(0, 1, 96) + Track(t + EndOfTrack());
}

}  // namespace

// One test: the file's bytes stay with the process once loaded.
TEST_F(PopupMusicTest, AMissingFileIsTriedAgainAndEveryShowStartsFromTheBeginning) {
  Forzvq& engine = Forzvq::Instance();
  engine.StopPopupHymn();  // before any music: nothing happens
  engine.PlayPopupHymn();  // no file yet
  WriteHymn("MThd broken");
  engine.PlayPopupHymn();
  EXPECT_FALSE(CMIDI::Player().IsPlaying());
  WriteHymn(Tune());
  for (int show = 0; show < 3; ++show) {
    // Without this, the 67 of an earlier show would satisfy FirstKey even if this one resumed
    // mid-tune.
    midi::ClearCapture();
    engine.PlayPopupHymn();
    ASSERT_TRUE(WaitForNotes(2)) << show;
    EXPECT_EQ(67u, FirstKey()) << show;
    EXPECT_TRUE(CMIDI::Player().IsPlaying());
    engine.StopPopupHymn();
    EXPECT_FALSE(CMIDI::Player().IsPlaying());
  }
}
