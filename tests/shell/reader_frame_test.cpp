// The reader's main window under a window manager (openbox on an X display
// of the test's own), driven by real input (xdotool): the window comes back
// where it was left, toolbars never overlap and re-wrap when the window
// grows, 隐藏 on a tab closes that pane alone, and a colour chosen in the
// settings pane's dialog is written. The reader's test script only waits,
// dumps its state and lets the test send its input between dumps.
#include <cstdio>
#include <string>

#include "dump_keys.h"
#include "reader_fixture.h"

namespace reader {
namespace {

// An installation tree with the demo settings, on a display of its own
// with openbox.
class ReaderFrame : public ReaderFixture {
 protected:
  ReaderFrame() : ReaderFixture("reader_frame_") {}
  void SetUp() override {
    ReaderFixture::SetUp();
    UseOwnDisplay(true);
    std::string ini = ReadFile(fs::path(DEMO_CFG_DIR) / "bible.ini");
    // The window at 1024 by 768 unless a test places it.
    size_t placement = ini.find("[WINDOWPLACEMENT]");
    if (placement != std::string::npos) ini.erase(placement, ini.find('[', placement + 1) - placement);
    WriteIni(ini);
    Place(0, 0, 1024, 768);
  }
  void Place(int left, int top, int right, int bottom) {
    std::string ini = Ini();
    size_t placement = ini.find("[WINDOWPLACEMENT]");
    if (placement != std::string::npos) ini.erase(placement);
    WriteIni(ini + "[WINDOWPLACEMENT]\r\nLEFT=" + std::to_string(left) + "\r\nTOP=" + std::to_string(top) +
             "\r\nRIGHT=" + std::to_string(right) + "\r\nBOTTOM=" + std::to_string(bottom) + "\r\n");
  }
  // Waits until a window of that name shows; its position, or false.
  bool AwaitWindow(const std::string& name, int* x, int* y) {
    return WaitFor(
        [&] {
          std::string geometry =
              Output("xdotool search --onlyvisible --name '^" + name + "$' getwindowgeometry 2>/dev/null");
          size_t at = geometry.find("Position:");
          return at != std::string::npos && sscanf(geometry.c_str() + at, "Position: %d,%d", x, y) == 2;
        },
        10000);
  }
};

}  // namespace

// Under a window manager the window opens where it was closed, and closing
// it writes that place again.
TEST_F(ReaderFrame, WindowComesBackWhereItWasLeft) {
  Place(300, 200, 1100, 800);
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 10"}, Pause("w1"), {"settle 5"}}));
  auto w1 = Await("w1");
  Box frame = BoxOf(w1["frame.rect"]);
  EXPECT_EQ(300, frame.x) << w1["frame.rect"];
  EXPECT_EQ(200, frame.y) << w1["frame.rect"];
  // Closed by the window manager's key, as a user closes it.
  Xdo("key alt+F4");
  Go("w1");
  ASSERT_EQ(Finish(reader), 0);
  std::string ini = Ini();
  EXPECT_EQ("300", IniValue(ini, "LEFT")) << ini.substr(ini.find("[WINDOWPLACEMENT]"));
  EXPECT_EQ("200", IniValue(ini, "TOP"));
  EXPECT_EQ("1100", IniValue(ini, "RIGHT"));
  EXPECT_EQ("800", IniValue(ini, "BOTTOM"));
}

// A colour chosen through the "..." dialog of the settings pane is written
// to "bible.ini" once the page takes the focus, as a colour typed into the
// grid is.
TEST_F(ReaderFrame, ColourChosenInTheDialogIsWrittenWhenThePageTakesTheFocus) {
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("s1"),
                              {"settle 5"},
                              Pause("s2"),
                              {"settle 3"},
                              Pause("s3"),
                              {"settle 5", ShotStep("settings_colour_chosen.png")},
                              Pause("s4"),
                              {"settle 5"},
                              {DumpStep("s5"), "close"}}));
  auto s1 = Await("s1");
  ASSERT_FALSE(s1[Pane(ID_PANE_SETTINGS, ".edgetool")].empty()) << "the settings pane sits at the right edge";
  Click(BoxOf(s1[Pane(ID_PANE_SETTINGS, ".edgetool")]));
  Go("s1");
  auto s2 = Await("s2");
  // The first colour of the info window's backgrounds.
  ASSERT_FALSE(s2["cfg.bg.0.valuerect"].empty()) << "the colour is in view";
  Box value = BoxOf(s2["cfg.bg.0.valuerect"]);
  Click(value);  // selects the item and opens its editor
  Go("s2");
  auto s3 = Await("s3");
  // The editor's "..." button at the right end of the value.
  Xdo("mousemove " + At(value.right() - 8, value.cy()) + " click 1");
  int dx = 0, dy = 0;
  bool opened = AwaitWindow("Choose colour", &dx, &dy);
  Shot(ShotPath("settings_colour_dialog"));
  ASSERT_TRUE(opened) << "the colour dialog opened";
  // The colour typed by its name into the dialog, and chosen.
  Xdo("mousemove " + At(dx + 367, dy + 135) + " click --repeat 3 1");
  Xdo("key ctrl+a");
  Xdo("type '#102030'");
  Xdo("key Return");
  Xdo("key alt+s");
  Go("s3");
  auto s4 = Await("s4");
  EXPECT_NE(s4["cfg.unsaved"].find("bg.0,"), std::string::npos) << "changed in the grid";
  Click(BoxOf(s4["page0.view00.rect"]));
  Go("s4");
  ASSERT_EQ(Finish(reader), 0);
  auto s5 = Dump("s5");
  EXPECT_EQ("0#102030", IniValue(Ini(), "CSSBGCOLOR").substr(0, 8)) << IniValue(Ini(), "CSSBGCOLOR");
  EXPECT_EQ(s5["cfg.unsaved"], "");
}

// 隐藏 in the menu of one tab closes that pane alone: its group stays with
// its other pane, and the pane, shown again from the 面版 menu, comes back as
// a tab of its group.
TEST_F(ReaderFrame, HideOnATabClosesThatPaneAlone) {
  pid_t reader = Start(Steps({{"wait-loads 1", WaitPane(ID_PANE_NOTES), "settle 5"},
                              Pause("h1"),
                              {"wait-menu open", "settle 2"},
                              Pause("h2"),
                              {"wait-menu closed", "settle 5", ShotStep("hide_one_pane.png")},
                              Pause("h3"),
                              {"settle 5"},
                              {DumpStep("h4"), "close"}}));
  auto h1 = Await("h1");
  EXPECT_EQ(h1[Pane(ID_PANE_NOTES, ".shown")], "1");
  ASSERT_FALSE(h1[Pane(ID_PANE_NOTES, ".tab")].empty()) << "the notes tab of the bottom group";
  ASSERT_FALSE(h1[Pane(ID_PANE_RESULTS, ".tab")].empty()) << "the search results tab of the bottom group";
  Click(BoxOf(h1[Pane(ID_PANE_NOTES, ".tab")]), 3);
  Go("h1");
  auto h2 = Await("h2");
  EXPECT_EQ(h2["panemenu.pane"], Id(ID_PANE_NOTES));
  Xdo("key h");  // "隐藏&H"
  Go("h2");
  auto h3 = Await("h3");
  EXPECT_EQ(h3[Pane(ID_PANE_NOTES, ".shown")], "0");
  EXPECT_EQ(h3[Pane(ID_PANE_NOTES, ".tab")], "") << "its tab is gone";
  EXPECT_EQ(h3["group.bottom.shown"], "1") << "the group stays";
  EXPECT_EQ(h3[Pane(ID_PANE_RESULTS, ".shown")], "1") << "with the search results";
  EXPECT_FALSE(h3[Pane(ID_PANE_RESULTS, ".tab")].empty());
  // 面版 → 读经笔记: the sixth command of the menu.
  Xdo("key alt+v");
  Xdo("key Down Down Down Down Down Return");
  Go("h3");
  ASSERT_EQ(Finish(reader), 0);
  auto h4 = Dump("h4");
  EXPECT_EQ(h4[Pane(ID_PANE_NOTES, ".shown")], "1");
  ASSERT_FALSE(h4[Pane(ID_PANE_NOTES, ".tab")].empty());
  ASSERT_FALSE(h4[Pane(ID_PANE_RESULTS, ".tab")].empty());
  EXPECT_LT(BoxOf(h4[Pane(ID_PANE_RESULTS, ".tab")]).x, BoxOf(h4[Pane(ID_PANE_NOTES, ".tab")]).x) << "back in its place";
}

namespace {

// The rectangles of a dump whose keys begin with `prefix` and end with
// ".rect" (those not on the screen are left out).
std::map<std::string, Box> Rects(const std::map<std::string, std::string>& dump, const std::string& prefix) {
  std::map<std::string, Box> rects;
  for (const auto& [key, value] : dump)
    if (key.compare(0, prefix.size(), prefix) == 0 && key.size() > 5 && key.substr(key.size() - 5) == ".rect" &&
        !value.empty())
      rects[key] = BoxOf(value);
  return rects;
}

// No box of a toolbar covers a button, and every box shown lies on a bar;
// no two bars overlap, and each ends within the window.
void ExpectToolbarsApart(const std::map<std::string, std::string>& dump) {
  auto bars = Rects(dump, "bar.");
  Box client = BoxOf(dump.count("frame.client") ? dump.at("frame.client") : "");
  for (const auto& [bar, box] : bars)
    EXPECT_LE(box.right(), client.right()) << bar << " " << dump.at(bar) << " ends past the window";
  auto tools = Rects(dump, "tool");
  auto controls = Rects(dump, "control");
  for (const auto& [name, control] : controls) {
    for (const auto& [tool, box] : tools)
      EXPECT_FALSE(control.Overlaps(box)) << name << " " << dump.at(name) << " covers " << tool << " " << dump.at(tool);
    bool onABar = false;
    for (const auto& [bar, box] : bars)
      onABar = onABar || (control.x >= box.x && control.right() <= box.right() && control.y >= box.y &&
                          control.bottom() <= box.bottom());
    EXPECT_TRUE(onABar) << name << " " << dump.at(name) << " lies on no bar";
  }
  for (auto a = bars.begin(); a != bars.end(); ++a)
    for (auto b = std::next(a); b != bars.end(); ++b)
      EXPECT_FALSE(a->second.Overlaps(b->second)) << a->first << " and " << b->first;
}

}  // namespace

// Labels turned on in the customize dialog make the buttons wider at once:
// the boxes of the toolbars move with them and cover no button.
TEST_F(ReaderFrame, ButtonLabelsLeaveNoBoxOverAButton) {
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("l1"),
                              {"wait-customize open", "settle 3"},
                              Pause("l2"),
                              {"settle 3"},
                              Pause("l3"),
                              {"wait-customize closed", "settle 10", ShotStep("toolbar_labels.png")},
                              {DumpStep("l4"), "close"}}));
  auto l1 = Await("l1");
  ExpectToolbarsApart(l1);
  ASSERT_FALSE(l1[ToolRect(ID_BACK)].empty());
  OpenCustomizeDialog(l1);
  Go("l1");
  auto l2 = Await("l2");
  ASSERT_FALSE(l2["customize.tab3"].empty());
  Click(BoxOf(l2["customize.tab3"]));  // 选项
  Go("l2");
  auto l3 = Await("l3");
  ASSERT_FALSE(l3["customize.labels"].empty());
  Click(BoxOf(l3["customize.labels"]));  // 按钮显示文字标签
  Click(BoxOf(l3["customize.ok"]));
  Go("l3");
  ASSERT_EQ(Finish(reader), 0);
  auto l4 = Dump("l4");
  ASSERT_FALSE(l4[ToolRect(ID_FRAME_MANNA)].empty());
  EXPECT_GT(BoxOf(l4[ToolRect(ID_FRAME_MANNA)]).w, BoxOf(l1[ToolRect(ID_FRAME_MANNA)]).w) << "the label shows";
  ExpectToolbarsApart(l4);
}

// A layout saved in a narrow window keeps the bars' own rows: when the
// window grows, bars wrapped onto a second row go back onto one.
TEST_F(ReaderFrame, ToolbarsWrappedInANarrowWindowGoBackOntoOneRowWhenItGrows) {
  ASSERT_EQ(Finish(Start({"wait-loads 1", "settle 5", DumpStep("n1"), "close"})), 0);
  auto n1 = Dump("n1");
  EXPECT_EQ(n1["bar.标准栏.row"], "0");
  EXPECT_EQ(n1["bar.网页栏.row"], "1") << "wrapped at 1024 pixels";
  ExpectToolbarsApart(n1);
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("n2"),
                              {"settle 10", ShotStep("toolbars_widened.png")},
                              {DumpStep("n3"), "close"}}));
  auto n2 = Await("n2");
  EXPECT_EQ(n2["bar.网页栏.row"], "1");
  // Maximised by a double click on its caption, the window is 1280 wide.
  Box frame = BoxOf(n2["frame.rect"]);
  Xdo("mousemove " + At(frame.cx(), frame.y + 8) + " click --repeat 2 1");
  Go("n2");
  ASSERT_EQ(Finish(reader), 0);
  auto n3 = Dump("n3");
  EXPECT_EQ(1280, BoxOf(n3["frame.rect"]).w) << n3["frame.rect"];
  for (const char* bar : {"标准栏", "网页栏", "风格栏"})
    EXPECT_EQ(n3[std::string("bar.") + bar + ".row"], "0") << bar;
  ExpectToolbarsApart(n3);
}

}  // namespace reader
