// Hymn pages on a machine without a sound device: the player's ▶, clicked
// with the real mouse, says beside the buttons that no MIDI output is
// available, as the page does when it first tries to play; the pages that
// share playstr.js and M01.HTM with its own player alike.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/bridge/view_installation.h"
#include "tests/bridge/x_input.h"

namespace {

namespace fs = std::filesystem;
using namespace xinput;

// An installation with the component and the player registered and the
// demo's hymns, where the synthesizer finds no sound device: the sound
// library reads an empty configuration, which names none.
class NoSoundDevice : public viewtest::InstallationEnvironment {
 public:
  NoSoundDevice() : InstallationEnvironment("hymn-output") {}
  void Prepare() override {
    const fs::path cfg = install().cfg();
    for (const std::string library : {viewtest::ComponentPath(), std::string(PLAYER_PATH)})
      fs::copy_file(library, cfg / fs::path(library).filename());
    fs::copy(fs::path(DEMO_DIR) / "midi", install().root() / "midi");
    std::ofstream(install().root() / "no-devices.conf") << "\n";
    setenv("ALSA_CONFIG_PATH", (install().root() / "no-devices.conf").c_str(), 1);
    unsetenv("PENDRIK_MIDI_RENDER");
  }
  std::vector<std::string> Libraries() const override {
    return {(install().cfg() / "zendorix.so").string(), (install().cfg() / "hymnplayer.so").string()};
  }
};

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new NoSoundDevice);

class HymnWithoutSound : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WindowManagerRuns()) << "no window manager runs on this display";
    for (const char* page : {"M001.HTM", "M01.HTM", "PLAYSTR.JS"})
      host.AddPage(page, viewtest::ReadFile(fs::path(PAGE_SET_DIR) / page),
                   std::string(page).find(".JS") != std::string::npos ? "text/javascript" : "text/html");
    MoveTo(1279, 1023);
  }
  // Opens the page, and presses ▶ once what the page first said is cleared.
  void PressPlay(const char* page);
  std::string Note(WebKitWebView* view) {
    return Run(view, "var n = document.getElementById('PlayerNote'); n ? n.innerText : 'none'");
  }
};

TEST_F(HymnWithoutSound, PlaySaysThatNoMidiOutputIsAvailable) {
  for (const char* page : {"M001.HTM", "M01.HTM"}) {
    SCOPED_TRACE(page);
    PressPlay(page);
  }
}

void HymnWithoutSound::PressPlay(const char* page) {
  WebKitWebView* view = OpenView(page);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  ASSERT_TRUE(host.RunUntil([&] { return Mapped(top); }));
  ASSERT_TRUE(Activate(top));
  // "没有MIDI输出设备，不能播放。"
  const std::string said = "\xE6\xB2\xA1\xE6\x9C\x89MIDI\xE8\xBE\x93\xE5\x87\xBA"
                           "\xE8\xAE\xBE\xE5\xA4\x87\xEF\xBC\x8C\xE4\xB8\x8D\xE8\x83\xBD\xE6\x92\xAD\xE6\x94\xBE\xE3\x80\x82";
  // The page tried at once and said so.
  EXPECT_EQ(said, Note(view));
  EXPECT_EQ("true", Run(view, "String(hymnPlayer.NoOutput)"));
  // The note cleared, ▶ is pressed.
  Run(view, "var n = document.getElementById('PlayerNote'); if (n) n.innerText = ''; 0");
  std::string at = Run(view, "var r = document.querySelector('#Player input').getBoundingClientRect();"
                             "Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2)");
  size_t comma = at.find(',');
  ASSERT_NE(std::string::npos, comma) << at;
  int x = 0, y = 0;
  ScreenPoint(GTK_WIDGET(view), std::stoi(at), std::stoi(at.substr(comma + 1)), &x, &y);
  ASSERT_TRUE(ClickAt(x, y));
  EXPECT_TRUE(host.RunUntil([&] { return Note(view) == said; })) << Note(view);
  Screenshot(VIEW_TEST_OUT, std::string("hymn-no-midi-output-") + page);
  host.CloseView(view);
}

}  // namespace
