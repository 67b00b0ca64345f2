// A hymn page in a real view: "playstr.js" asks the component for the cfg
// path and starts the hymn player object, which renders the hymn's MIDI file
// from the midi folder into a WAV file (no sound card); the page's stop
// button stops it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/bridge/view_installation.h"
#include "tests/midi/midi_file.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An installation with the component and the player registered, a hymn in
// midi/ and the rendering going to a file. The web process inherits the
// working directory and the environment.
class HymnEnvironment : public viewtest::InstallationEnvironment {
 public:
  HymnEnvironment() : InstallationEnvironment("hymn-page") {}
  void Prepare() override {
    const std::filesystem::path cfg = install().cfg();
    std::filesystem::create_directories(install().root() / "midi");
    for (const std::string library : {viewtest::ComponentPath(), std::string(PLAYER_PATH)})
      std::filesystem::copy_file(library, cfg / std::filesystem::path(library).filename());
    using namespace midifile;
    Bytes tune = Tempo(0, 500000) + Program(0, 0, 0);
    for (int i = 0; i < 8; ++i) tune += NoteOn(0, 0, 60 + i) + NoteOff(96, 0, 60 + i);
    std::ofstream(install().root() / "midi" / "m001.MID", std::ios::binary)
        << Header(0, 1, 96) + Track(tune + EndOfTrack());
    setenv("PENDRIK_MIDI_RENDER", (install().root() / "render.wav").c_str(), 1);
    // The stream holds on to its music once this much has been rendered,
    // so the page is still playing when the test looks.
    setenv("PENDRIK_MIDI_RENDER_SECONDS", "3", 1);
  }
  std::vector<std::string> Libraries() const override {
    return {(install().cfg() / "zendorix.so").string(), (install().cfg() / "hymnplayer.so").string()};
  }
};

HymnEnvironment* const g_env =
    static_cast<HymnEnvironment*>(::testing::AddGlobalTestEnvironment(new HymnEnvironment));

// The largest absolute sample of the WAV file's data so far.
int Peak(const std::string& wav) {
  int peak = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    int v = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | (static_cast<uint8_t>(wav[i + 1]) << 8));
    peak = std::max(peak, std::abs(v));
  }
  return peak;
}

TEST(HymnPage, PlaysTheHymnFromTheMidiFolderAndStops) {
  BridgeHost& host = BridgeHost::Get();
  host.AddPage("M001.HTM", ReadFile(std::string(PAGES_DIR) + "/M001.HTM"));
  host.AddPage("PLAYSTR.JS", ReadFile(std::string(PAGES_DIR) + "/PLAYSTR.JS"), "text/javascript");
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "m001.htm"));

  ScriptResult r = host.RunScript(view, "document.getElementById('Player') ? hymnPlayer.URL : 'none'");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("M001.mid", r.value);
  // The midi folder stands for the last "cfg" of the path.
  r = host.RunScript(view, "hymnPath('D:\\\\cfgtools\\\\cfg\\\\', 'M017.htm') + '|' + hymnPath('D:\\\\Hymns\\\\cfg\\\\', 'a.mid')");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("D:\\cfgtools\\midi\\M017.htm|D:\\Hymns\\midi\\a.mid", r.value);

  const std::string wav = (g_env->install().root() / "render.wav").string();
  EXPECT_TRUE(host.RunUntil([&] { return Peak(ReadFile(wav)) > 1000; })) << "the rendered music is silent";
  r = host.RunScript(view, "String(hymnPlayer.Playing)");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("true", r.value);

  r = host.RunScript(view, "hymnStop(); String(hymnPlayer.Playing)");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("false", r.value);

  // A path that leaves the midi folder plays nothing.
  r = host.RunScript(view, "String(hymnPlayer.Play('..\\\\cfg\\\\..', 1)) + String(hymnPlayer.Play('', 1))");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("falsefalse", r.value);
  host.CloseView(view);
}

}  // namespace
