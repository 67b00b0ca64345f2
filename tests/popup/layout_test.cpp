// Where the pop-up goes: the quadrant of the cursor, the width from
// MAXWINDOWWIDTH, the height fitted to the content, and the screen's edges.
#include <gtest/gtest.h>

#include "tests/popup/popup_fixture.h"

namespace popup_test {
namespace {

// Checks the rectangle that ShowInPopup gives the pop-up window against the in-memory reader of
// the fixture. Each row of the table sets a screen, a cursor and a content height, and one
// parameterized test runs the rows through the engine and compares quadrant and edges. Two further
// tests cover content that ends above the reported height, and slide mode, where the settings fix
// the rectangle.
struct Placement {
  const char* name;
  int maxWidthPercent;  // MAXWINDOWWIDTH in percent
  POINT screen;
  POINT cursor;
  int contentHeight;
  // 1 is upper left, 2 upper right, 3 lower left, 4 lower right.
  int quadrant;
  // Below the cursor the top is y + 16; above it the bottom is y - 24, so 700 gives 676 and a 160
  // high window starts at 516.
  RECT expected;
};

// FIXHIGHT is 8, so a document 100 pixels high gives a window of 160.
const Placement kPlacements[] = {
    {"LowerRightEndsAboveTheCursor", 50, {1280, 1024}, {900, 700}, 100, 4, {320, 516, 960, 676}},
    {"UpperRightHangsBelowTheCursor", 50, {1280, 1024}, {900, 100}, 100, 2, {320, 116, 960, 276}},
    {"UpperLeft", 50, {1280, 1024}, {100, 100}, 100, 1, {320, 116, 960, 276}},
    {"LowerLeft", 50, {1280, 1024}, {100, 700}, 100, 3, {320, 516, 960, 676}},
    {"OnTheCentreLineCountsAsLowerRight", 50, {1280, 1024}, {640, 512}, 100, 4, {320, 328, 960, 488}},
    {"BelowTheCursorStopsAboveTheScreenEnd", 50, {1280, 1024}, {900, 100}, 2000, 2, {320, 116, 960, 984}},
    {"AboveTheCursorStartsNoHigherThan16", 50, {1280, 1024}, {900, 700}, 2000, 4, {320, 16, 960, 676}},
    {"NoWidthGivesHalfTheScreenAnd640", 0, {1280, 1024}, {100, 100}, 100, 1, {640, 116, 1280, 276}},
    {"NoWidthOnANarrowScreenStaysOnIt", 0, {1024, 768}, {100, 100}, 100, 1, {384, 116, 1024, 276}},
};

// PopupTest is already a gtest fixture, so only the parameter interface is added.
class LayoutTest : public PopupTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(LayoutTest, TextPopupTakesItsPlace) {
  const Placement& p = GetParam();
  // Needs a two-digit percent: 50 becomes 0.50, but 5 would become 0.5, a half.
  std::string width = p.maxWidthPercent ? "0." + std::to_string(p.maxWidthPercent) : "0";
  // Install rebuilds the engine and resets its element's screen to 1280x1024, so the engine's
  // values are set after it.
  Install("MAXWINDOWWIDTH=" + width + "\r\nFIXHIGHT=8\r\n");
  reader.screen = p.screen;
  reader.cursor = p.cursor;
  // Copied into the document when the window is created, so it must be set before the pop-up is
  // shown.
  reader.contentHeight = p.contentHeight;
  engine->element.screenWidth = p.screen.x;
  engine->element.screenHeight = p.screen.y;
  engine->maxPopupWidth = p.screen.x * p.maxWidthPercent / 100;
  engine->pageHtml.Assign("<b>x</b>");
  engine->ShowInPopup(engine->pageHtml);
  // The fourth entry holds the quadrant, not an edge.
  EXPECT_EQ(p.quadrant, engine->popupRect[3]);
  FakePopup& popup = reader.Only();
  EXPECT_TRUE(popup.shown);
  EXPECT_EQ(p.expected.left, popup.rect.left);
  EXPECT_EQ(p.expected.top, popup.rect.top);
  EXPECT_EQ(p.expected.right, popup.rect.right);
  EXPECT_EQ(p.expected.bottom, popup.rect.bottom);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutTest, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupTest, HeightFollowsTheContentNotTheWindowItFills) {
  Install("MAXWINDOWWIDTH=0.5\r\nFIXHIGHT=8\r\n");
  reader.cursor = POINT{100, 100};
  reader.contentHeight = 500;  // the body reports the window's height
  reader.contentEnd = 40;      // where the content really ends
  engine->maxPopupWidth = 640;
  engine->pageHtml.Assign("<b>x</b>");
  engine->ShowInPopup(engine->pageHtml);
  FakePopup& popup = reader.Only();
  EXPECT_EQ(116, popup.rect.top);
  // The end mark wins: 116 + 108 = 224, where the reported 500 would give 676.
  EXPECT_EQ(116 + 40 + 8 + 8 + 52, popup.rect.bottom);
  EXPECT_NE(std::string::npos, reader.Body().find("<div id=pendrikPopupEnd></div>"));
}

TEST_F(PopupTest, SlideModeCoversTheSlideRectangleAndTakesTheWheel) {
  // Install writes its own PPTMODE section with MODE=0 after this one, so the test relies on the
  // first section counting.
  Install("MAXWINDOWWIDTH=0.5\r\n",
          "[PPTMODE]\r\nMODE=1\r\nPPTLEFT=10\r\nPPTTOP=20\r\nPPTWIDTH=400\r\nPPTHEIGHT=300\r\n"
          "PPTSUB=8\r\nPPTMIN=48\r\nPPTMAX=136\r\nPPTFTSIZE=128\r\nPPTBGC=255\r\nPPTFWC=16777215\r\n");
  engine->maxPopupWidth = 640;
  engine->pageHtml.Assign("z<a href=01001>x</a><img src=a.jpg><sup id=1>k</sup>y");
  engine->ShowInPopup(engine->pageHtml);
  FakePopup& popup = reader.Only();
  EXPECT_EQ(10, popup.rect.left);
  EXPECT_EQ(20, popup.rect.top);
  EXPECT_EQ(410, popup.rect.right);
  EXPECT_EQ(320, popup.rect.bottom);
  EXPECT_TRUE(popup.wheel);
  std::string body = reader.Body();
  EXPECT_EQ(std::string::npos, body.find("<a")) << body;
  EXPECT_EQ(std::string::npos, body.find("<img")) << body;
  EXPECT_EQ(std::string::npos, body.find("sup")) << body;
  // The link loses its tag but keeps its text x, while the note goes together with its k.
  EXPECT_NE(std::string::npos, body.find("zxy")) << body;
  // The slide style: red background, white type, the starting size; the
  // wheel changes the size by PPTSUB within PPTMIN and PPTMAX.
  ASSERT_FALSE(popup.document.scripts.empty());
  std::string script = Utf16ToGbk(popup.document.scripts.back());
  EXPECT_EQ(0u, script.find("fns=128;lh=\"140%\";")) << script;
  // The low byte is red, so 255 becomes #ff0000.
  EXPECT_NE(std::string::npos, script.find("o.color=\"#ffffff\";o.backgroundColor=\"#ff0000\"")) << script;
  // The high word is the signed wheel delta: 0xFF88 is -120, which enlarges 128 by 8 to 136, the
  // maximum.
  popup.spec.proc(popup.spec.context, reader.popups.begin()->first, WM_MOUSEWHEEL, WPARAM{0xFF88} << 16, 0);
  EXPECT_EQ(136, engine->popupView->fontSize);
  popup.spec.proc(popup.spec.context, reader.popups.begin()->first, WM_MOUSEWHEEL, WPARAM{120} << 16, 0);
  EXPECT_EQ(128, engine->popupView->fontSize);
}

}  // namespace
}  // namespace popup_test
