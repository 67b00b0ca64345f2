// Hymn pages in a real view, as the reader carries them: the notation is
// drawn in the product's notation font; "playstr.js" asks the component for
// the cfg path and starts the hymn player object on the hymn's MIDI file from
// the midi folder (rendered into a WAV file, no sound card), and the page's
// stop button stops it; the MIDI file, read by the player's own MIDI reader,
// plays the notes the notation shows.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "component/CMIDI.h"
#include "platform/midi/render.h"
#include "tests/bridge/view_installation.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An installation with the component and the player registered, the demo's
// hymns in midi/, the fonts the demo's setup installed and the player's
// rendering going to a file. The web process inherits the working
// folder and the environment.
class HymnEnvironment : public viewtest::InstallationEnvironment {
 public:
  HymnEnvironment() : InstallationEnvironment("hymn-page") {}
  void Prepare() override {
    const fs::path cfg = install().cfg();
    for (const std::string library : {viewtest::ComponentPath(), std::string(PLAYER_PATH)})
      fs::copy_file(library, cfg / fs::path(library).filename());
    fs::copy(fs::path(DEMO_DIR) / "midi", install().root() / "midi");
    // The fonts and the font configuration as the demo's setup left them.
    setenv("XDG_DATA_HOME", (fs::path(DEMO_SETUP_HOME) / "share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fs::path(DEMO_SETUP_HOME) / ".config").c_str(), 1);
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

// Serves the page set's pages a hymn page uses.
void ServeHymn(BridgeHost& host, const std::string& page) {
  host.AddPage(page, ReadFile(fs::path(PAGE_SET_DIR) / page));
  host.AddPage("PLAYSTR.JS", ReadFile(fs::path(PAGE_SET_DIR) / "PLAYSTR.JS"), "text/javascript");
}

using HymnPage = viewtest::ViewTest;

// The largest absolute sample of the WAV file's data so far.
int Peak(const std::string& wav) {
  int peak = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    int v = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | (static_cast<uint8_t>(wav[i + 1]) << 8));
    peak = std::max(peak, std::abs(v));
  }
  return peak;
}

TEST_F(HymnPage, PlaysTheHymnFromTheMidiFolderAndStops) {
  ServeHymn(host, "M001.HTM");
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "m001.htm"));

  EXPECT_EQ("M001.mid", Run(view, "document.getElementById('Player') ? hymnPlayer.URL : 'none'"));
  // The midi folder stands for the last "cfg" of the path.
  EXPECT_EQ("D:\\cfgtools\\midi\\M017.htm|D:\\Hymns\\midi\\a.mid",
            Run(view, "hymnPath('D:\\\\cfgtools\\\\cfg\\\\', 'M017.htm') + '|' + "
                            "hymnPath('D:\\\\Hymns\\\\cfg\\\\', 'a.mid')"));

  const std::string wav = (g_env->install().root() / "render.wav").string();
  EXPECT_TRUE(host.RunUntil([&] { return Peak(ReadFile(wav)) > 1000; }))
      << "the rendered music is silent: peak " << Peak(ReadFile(wav)) << " in " << ReadFile(wav).size() << " bytes";
  EXPECT_EQ("true", Run(view, "String(hymnPlayer.Playing)"));
  EXPECT_EQ("false", Run(view, "hymnStop(); String(hymnPlayer.Playing)"));

  // A path that leaves the midi folder plays nothing.
  EXPECT_EQ("falsefalse", Run(view, "String(hymnPlayer.Play('..\\\\cfg\\\\..', 1)) + "
                                          "String(hymnPlayer.Play('', 1))"));
  host.CloseView(view);
}

TEST_F(HymnPage, NotationIsDrawnInTheNotationFont) {
  ServeHymn(host, "M073.HTM");
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "M073.HTM"));
  EXPECT_EQ("JianPu", Run(view, "getComputedStyle(document.getElementsByTagName('i')[0]).fontFamily"));
  // Measured in the notation line's own style: the beam and octave-dot
  // letters take no room (they draw over the digit before them), which no
  // other font does, and a digit takes its cell of 0.56 em.
  std::string widths = Run(view,
      "var i = document.getElementsByTagName('i')[0];"
      "var probe = i.cloneNode(false); i.parentNode.appendChild(probe);"
      "probe.textContent = 'qwhklmnLMN'; var marks = probe.getBoundingClientRect().width;"
      "probe.textContent = '1111111111'; var digits = probe.getBoundingClientRect().width;"
      "probe.parentNode.removeChild(probe);"
      "marks + '|' + digits / 10 / parseFloat(getComputedStyle(i).fontSize)");
  EXPECT_EQ("0", widths.substr(0, widths.find('|'))) << widths;
  EXPECT_NEAR(0.56, std::atof(widths.substr(widths.find('|') + 1).c_str()), 0.01) << widths;
  EXPECT_TRUE(host.WritePng(view, std::string(SCREENSHOT_DIR) + "/hymn_page_M073.png"));
  host.CloseView(view);
}

TEST_F(HymnPage, EachCharacterStandsUnderItsNote) {
  // A page with the notation style rule and the page with font elements.
  for (const char* page : {"M073.HTM", "S300.HTM"}) {
    SCOPED_TRACE(page);
    ServeHymn(host, page);
    WebKitWebView* view = host.NewView();
    ASSERT_TRUE(host.LoadPage(view, page));
    // For every sung character: the distance between its centre and the
    // centre of the digit of the note above it, and whether that note is
    // upright; then the number of characters.
    std::string report = Run(view,
        "(function() { var worst = 0, slanted = 0, sung = 0;"
        "function centre(node) { var r = document.createRange(); r.setStart(node, 0); r.setEnd(node, 1);"
        "  var b = r.getBoundingClientRect(); return b.left + b.width / 2; }"
        "var tables = document.querySelectorAll('table.m');"
        "for (var t = 0; t < tables.length; ++t) {"
        "  var notes = tables[t].rows[0].cells;"
        "  for (var r = 1; r < tables[t].rows.length; ++r) {"
        "    var cells = tables[t].rows[r].cells;"
        "    for (var k = 1; k < cells.length; ++k) {"
        "      if (!cells[k].firstChild) continue;"
        "      var digit = notes[k].getElementsByTagName('i')[0];"
        "      if (!/[1-7]/.test(digit.textContent.charAt(0))) return 'a character under ' + digit.textContent;"
        "      ++sung;"
        "      if (getComputedStyle(digit).fontStyle != 'normal') ++slanted;"
        "      worst = Math.max(worst, Math.abs(centre(cells[k].firstChild) - centre(digit.firstChild)));"
        "    }"
        "  }"
        "}"
        "return (worst <= 2 ? 'aligned' : 'off by ' + worst) + ' ' + slanted + ' ' + (sung > 20); })()");
    EXPECT_EQ("aligned 0 true", report);
    EXPECT_TRUE(host.WritePng(view, std::string(SCREENSHOT_DIR) + "/hymn_page_" + page + ".png"));
    host.CloseView(view);
  }
}

TEST_F(HymnPage, BackAndForwardGlyphsShowAsArrows) {
  host.AddPage("ONLINEHELP.HTM", ReadFile(fs::path(PAGE_SET_DIR) / "ONLINEHELP.HTM"));
  WebKitWebView* view = OpenView("ONLINEHELP.HTM");
  // The arrows of the "wingdings 3" face are 0.9 em wide; the letters Å
  // and Æ of any text font are narrower.
  std::string widths = Run(view,
      "var out = [], fs = document.getElementsByTagName('font');"
      "for (var k = 0; k < fs.length; ++k)"
      "  out.push(fs[k].textContent.charCodeAt(0) + ':' +"
      "    (Math.abs(fs[k].getBoundingClientRect().width / parseFloat(getComputedStyle(fs[k]).fontSize)"
      "              - 0.9) < 0.04));"
      "out.join(' ')");
  EXPECT_EQ("197:true 198:true", widths);
  EXPECT_TRUE(host.WritePng(view, std::string(SCREENSHOT_DIR) + "/onlinehelp_arrows.png"));
  host.CloseView(view);
}

// ---- the notes the notation shows ----------------------------------------

struct Note {
  int pitch;  // semitones above the key note
  int start;  // in sixteenths from the start of the tune
};

// The notes of the shown notation lines in a key. A digit takes a beat, a
// beam letter halves it (q once, w twice), a dot adds half, a dash a beat;
// octave dots: h and k up one and two octaves, l m n down one, L M N two.
std::vector<Note> ShownNotes(const std::vector<std::string>& lines) {
  static const int kScale[] = {0, 2, 4, 5, 7, 9, 11};
  std::vector<Note> notes;
  int at = 0, length = 0, degree = -1, octave = 0;
  auto flush = [&] {
    if (degree > 0) notes.push_back({kScale[degree - 1] + 12 * octave, at});
    if (degree >= 0) at += length;
    degree = -1;
  };
  for (const std::string& line : lines)
    for (char c : line) {
      if (c >= '0' && c <= '7') {
        flush();
        degree = c - '0';
        length = 4;
        octave = 0;
      } else if (c == 'q' || c == 'w') {
        length = c == 'q' ? 2 : 1;
      } else if (c == 'h' || c == 'k') {
        octave = c == 'h' ? 1 : 2;
      } else if (c == 'l' || c == 'm' || c == 'n') {
        octave = -1;
      } else if (c == 'L' || c == 'M' || c == 'N') {
        octave = -2;
      } else if (c == '.') {
        length += length / 2;
      } else if (c == '-') {
        length += 4;
      }
    }
  flush();
  return notes;
}

// The file of that name in a folder, matched without regard to case.
fs::path FindInFolder(const fs::path& folder, const std::string& name) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0) return entry.path();
  return fs::path();
}

// The notes the player sends to the synthesizer for one round of the file:
// (MIDI note, start in sixteenths). A file holding every stanza of a hymn
// plays for minutes: rendering keeps up to ten of them and takes up to a
// minute and a half.
std::vector<std::pair<int, double>> PlayedNotes(const std::string& bytes) {
  midi::SetOutput(midi::Output::Memory, std::string(), 600);
  CMIDI player;
  player.SetRoundLimit(1);
  std::vector<std::pair<int, double>> out;
  if (!player.Create(bytes.data(), static_cast<DWORD>(bytes.size())) || !player.Play()) return out;
  for (int i = 0; i < 18000 && player.Sounding(); ++i) g_usleep(5000);
  player.Stop(false);
  double tempo = 500000;
  for (const midi::RenderedEvent& e : midi::TakeCapture().events) {
    if (e.type == MEVT_TEMPO) tempo = e.value & 0xFFFFFF;
    bool noteOn = e.type == MEVT_SHORTMSG && (e.value & 0xF0) == 0x90 && ((e.value >> 16) & 0x7F);
    if (!noteOn) continue;
    double quarters = e.frame / (tempo / 1e6 * midi::kRenderRate);
    out.push_back({static_cast<int>((e.value >> 8) & 0x7F), quarters * 4});
  }
  return out;
}

TEST_F(HymnPage, TheMidiFilePlaysTheNotesTheNotationShows) {
  // The first group, the page that plays another hymn's file, the page with
  // its own player, the page with font elements, a page whose stanzas share
  // one music (played once a stanza), and tunes with every kind of mark.
  const char* const pages[] = {"M001.HTM", "M17.HTM", "M073.HTM", "M01.HTM", "S300.HTM", "M066.HTM"};
  for (const char* page : pages) {
    SCOPED_TRACE(page);
    ServeHymn(host, page);
    WebKitWebView* view = host.NewView();
    ASSERT_TRUE(host.LoadPage(view, page));
    // The player's URL and the lines, read from the page as shown.
    std::string shown = Run(view,
        "var parts = [hymnPlayer ? hymnPlayer.URL : 'no player', hymnUrl,"
        " document.getElementsByTagName('b')[0].textContent];"
        "var is = document.getElementsByTagName('i');"
        "for (var k = 0; k < is.length; ++k) parts.push(is[k].textContent);"
        "parts.join('\\n')");
    host.CloseView(view);
    std::istringstream in(shown);
    std::string name, url, heading, line;
    std::getline(in, name);
    std::getline(in, url);
    std::getline(in, heading);
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    ASSERT_FALSE(lines.empty()) << shown;
    // The URL names the file in the midi folder beside cfg (M01.HTM's own
    // player names it relative to the page).
    if (std::string(page) == "M01.HTM")
      EXPECT_EQ("midi/" + name, url);
    else
      EXPECT_EQ(g_env->install().root().string() + "\\midi\\" + name, url);
    fs::path file = FindInFolder(g_env->install().root() / "midi", name);
    ASSERT_FALSE(file.empty()) << name;

    std::vector<Note> notes = ShownNotes(lines);
    std::vector<std::pair<int, double>> played = PlayedNotes(ReadFile(file));
    ASSERT_EQ(notes.size(), played.size()) << name;
    // The key "1=X" fixes the key note's pitch class; the octave is the
    // player's choice, the same for the whole tune.
    static const char* const kNames[] = {"C", "#C", "D", "bE", "E", "F", "#F", "G", "bA", "A", "bB", "B"};
    std::string key = heading.substr(2, heading.find(' ') - 2);
    int keyClass = -1;
    for (int k = 0; k < 12; ++k)
      if (key == kNames[k]) keyClass = k;
    ASSERT_GE(keyClass, 0) << heading;
    int base = played[0].first - notes[0].pitch;
    EXPECT_EQ(keyClass, base % 12) << heading;
    for (size_t k = 0; k < notes.size(); ++k) {
      EXPECT_EQ(base + notes[k].pitch, played[k].first) << "note " << k;
      EXPECT_NEAR(notes[k].start, played[k].second, 0.05) << "note " << k;
    }
  }
}

}  // namespace
