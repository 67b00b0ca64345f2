// Preview pop-ups in the running reader under a window manager, driven by
// the real pointer and keys: a pop-up goes when the pointer has left it,
// with the pop-up it was opened from, and never shows while the reader is
// minimised; the page under a pop-up is painted again when it goes.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "reader_session.h"

namespace reader {
namespace {

// Tree records of the Bible table.
constexpr int kPentateuch = 2;  // 摩西五经, the page 五经总论
constexpr int kGenesis = 3;

// A scene step: the link (tag A) or name element whose text is `text` is
// pinned at a known place of the page view (40,60; 160 x 40), so that the
// test knows where to point. The address's hash tells whether it was found.
std::string PinStep(const std::string& tag, const std::string& text) {
  return ElementStep(tag, text,
                     "var s=e.style;s.position='fixed';s.left='40px';s.top='60px';s.display='block';"
                     "s.width='160px';s.height='40px';s.zIndex=99;location.hash='pinned';");
}

// A pop-up the pointer is in stays past its close delay; this is longer.
constexpr int kPastTheCloseDelayMs = 1200;

// Where the pinned element lies on the screen.
int PinX(const Box& view) { return view.x + 120; }
int PinY(const Box& view) { return view.y + 80; }

// Colours in a picture (ImageMagick's count; 0 when it cannot be read).
long ColoursIn(const fs::path& picture) {
  std::string command = "convert '" + picture.string() + "' -format %k info: 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0;
  char text[64] = {0};
  size_t n = fread(text, 1, sizeof text - 1, pipe);
  pclose(pipe);
  text[n] = 0;
  return std::strtol(text, nullptr, 10);
}

// Waits until the pop-up shows its text, as a user does before acting in
// it: its picture holds the many shades of drawn characters and has stopped
// changing. False when it did not within `ms`.
bool ShowsItsText(const ShownWindow& popup, const fs::path& shot, int ms = 20000) {
  for (auto start = std::chrono::steady_clock::now();
       std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms);) {
    if (StillShot(shot, popup.box) && ColoursIn(shot) > 16) return true;
  }
  return false;
}

class ReaderPopups : public Session {
 protected:
  // Starts the reader on a page of the Bible tree with an element pinned;
  // the page view's place on the screen.
  Box StartOn(int record, const std::string& tag, const std::string& text) {
    std::vector<std::string> steps = {"wait-loads 1", "tree 1 " + std::to_string(record), "wait-loads 2",
                                      PinStep(tag, text), "wait-address #pinned"};
    for (const std::string& step : Pause("scene.txt")) steps.push_back(step);
    steps.push_back("close");
    Start(steps);
    auto d = Await("scene.txt");
    EXPECT_NE(d["page0.address"].find("#pinned"), std::string::npos) << d["page0.address"];
    frame_ = std::stoul(d["frame.xid"].empty() ? "0" : d["frame.xid"], nullptr, 16);
    return BoxOf(d["page0.view00.rect"]);
  }
  void End() {
    Go("scene.txt");
    EXPECT_EQ(Finish(), 0);
  }
  // Points at the pinned element until its preview shows: the one pop-up
  // shown (none: a failure, and an empty window).
  ShownWindow Preview(const Box& view, const std::string& of) {
    MoveTo(PinX(view) - 10, PinY(view));
    MoveTo(PinX(view), PinY(view));
    bool shown = WaitFor([] { return ShownPopups().size() == 1; });
    EXPECT_TRUE(shown) << "the preview of " << of << " shows";
    return shown ? ShownPopups()[0] : ShownWindow{};
  }
  // The reader on 五经总论 (the page view's place in view_) with the preview
  // of its link 创1:1 shown.
  ShownWindow PreviewOnPentateuch() {
    if (!WithComponent()) {
      ADD_FAILURE() << "no component";
      return ShownWindow{};
    }
    WriteDemoIni({});
    view_ = StartOn(kPentateuch, "A", "创1:1");
    return view_.empty() ? ShownWindow{} : Preview(view_, "创1:1");
  }
  unsigned long frame_ = 0;
  Box view_;
};

TEST_F(ReaderPopups, PopupGoesWhenThePointerLeavesItForThePage) {
  ShownWindow popup = PreviewOnPentateuch();
  ASSERT_NE(popup.xid, 0u);
  const Box& view = view_;
  EXPECT_NE(popup.name.find("创1:1"), std::string::npos) << popup.name;
  // Into the pop-up, where the user reads on: it stays.
  MoveTo(popup.box.cx(), popup.box.y + 8);
  MoveTo(popup.box.cx() + 20, popup.box.cy());
  Sleep(kPastTheCloseDelayMs);
  EXPECT_EQ(ShownPopups().size(), 1u) << "the pop-up under the pointer stays";
  // Out again, onto a plain part of the page, with one move.
  MoveTo(view.x + view.w - 40, view.y + view.h - 40);
  EXPECT_TRUE(WaitFor([] { return ShownPopups().empty(); }, 3000)) << "the pop-up the pointer left goes";
  Shot(ShotPath("popup_left"), Box{0, 0, 1280, 1024});
  End();
}

TEST_F(ReaderPopups, PopupOffersNoMinimiseBox) {
  ShownWindow popup = PreviewOnPentateuch();
  ASSERT_NE(popup.xid, 0u);
  Shot(ShotPath("popup_frame"), Box{0, 0, 1280, 1024});
  // Minimising it would take the reader along: the window manager offers
  // none (it frames the pop-up without a minimise box).
  EXPECT_FALSE(popup.minimisable) << "the pop-up has a minimise box";
  End();
}

TEST_F(ReaderPopups, NestedPopupGoesWithThePopupItWasOpenedFrom) {
  ASSERT_TRUE(WithComponent());
  WriteDemoIni({});
  Box view = StartOn(kGenesis, "A", "4");
  ASSERT_FALSE(view.empty());
  ClickAt(PinX(view), PinY(view));
  ASSERT_TRUE(WaitFor([] { return ShownPopups().size() == 1; })) << "chapter 4 opens in a pop-up";
  ShownWindow first = ShownPopups()[0];
  ASSERT_TRUE(ShowsItsText(first, ShotPath("popup_chapter4"))) << "the pop-up shows chapter 4's text";
  // The user takes the pop-up and opens a link in it with the keys.
  ClickAt(first.box.x + first.box.w - 30, first.box.y + first.box.h - 30);
  ASSERT_TRUE(WaitFor([&] { return HasKeyboardFocus(first.xid); }, 20000))
      << "the pop-up takes the keyboard after the click";
  Xdo("key Tab");
  Xdo("key Tab");
  Xdo("key Return");
  // Its page loads before it shows, which takes a while on a busy machine.
  ASSERT_TRUE(WaitFor([] { return ShownPopups().size() == 2; }, 20000)) << "a pop-up opens from the pop-up";
  Shot(ShotPath("popup_nested"), Box{0, 0, 1280, 1024});
  Xdo("key Escape");
  EXPECT_TRUE(WaitFor([] { return ShownPopups().empty(); }, 3000))
      << "Escape closes the pop-up and the one opened from it; still shown: " << ShownPopups().size();
  End();
}

TEST_F(ReaderPopups, NoPopupShowsWhileTheReaderIsMinimised) {
  ASSERT_TRUE(WithComponent());
  WriteDemoIni({"OPENDELAYTIME=1500"});
  Box view = StartOn(kPentateuch, "A", "创1:1");
  ASSERT_FALSE(view.empty());
  ASSERT_NE(frame_, 0u);
  MoveTo(PinX(view) - 10, PinY(view));
  MoveTo(PinX(view), PinY(view));
  // The open delay runs on while the user minimises the reader, and ends.
  Xdo("windowminimize " + std::to_string(frame_));
  Sleep(1500 + kWhatMustNotComeMs);
  EXPECT_TRUE(ShownPopups().empty()) << "a pop-up shows alone on the desktop";
  Shot(ShotPath("popup_minimised"), Box{0, 0, 1280, 1024});
  // Back from the task bar: no preview left over either.
  Xdo("windowactivate --sync " + std::to_string(frame_));
  Xdo("mousemove 1200 1000");
  Sleep(kWhatMustNotComeMs);
  EXPECT_TRUE(ShownPopups().empty());
  End();
}

TEST_F(ReaderPopups, AreaThePopupCoveredIsPaintedAgain) {
  ASSERT_TRUE(WithComponent());
  WriteDemoIni({});
  Box view = StartOn(kPentateuch, "A", "创1:1");
  ASSERT_FALSE(view.empty());
  // The page as it is, with the pointer off it.
  MoveTo(5, 1000);
  Box page{view.x, view.y + 100, view.w, view.h - 100};
  ASSERT_TRUE(StillShot(ShotPath("repaint_before"), page));
  ASSERT_NE(Preview(view, "创1:1").xid, 0u);
  Shot(ShotPath("repaint_popup"), Box{0, 0, 1280, 1024});
  MoveTo(5, 1000);
  ASSERT_TRUE(WaitFor([] { return ShownPopups().empty(); }, 3000));
  StillShot(ShotPath("repaint_after"), page);
  long changed = DifferentPixels(ShotPath("repaint_before"), ShotPath("repaint_after"));
  EXPECT_GE(changed, 0);
  EXPECT_LT(changed, 50) << "the page where the pop-up was is not painted again";
  End();
}

}  // namespace
}  // namespace reader
