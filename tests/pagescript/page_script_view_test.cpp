// The page script of the built-in pages (ZVQPAGE.JS) in real views, with the
// real mouse (xdotool): the verse block under the mouse is tinted with the
// reading colour and cleared when the mouse leaves it, the right button is
// cancelled before the page hears of it and opens no context menu, and a
// page with a single "bar" link fails silently where two are placed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/bridge/view_installation.h"
#include "tests/bridge/x_input.h"
#include "tests/render/files.h"

namespace {

using namespace xinput;
namespace fs = std::filesystem;

class Demo : public viewtest::InstallationEnvironment {
 public:
  Demo() : InstallationEnvironment("pagescript-view") {}
  void Prepare() override { install().CopyWholeDemo(); }
};

::testing::Environment* const g_demo = ::testing::AddGlobalTestEnvironment(new Demo);

// A verse block, blank space below it, and the page's "bar" links (GBK).
std::string Page(int bars, bool script = true) {
  std::string page = "<html><head>";
  if (script) page += "<script src=\"zvqpage.js\"></script>";
  page += "</head><body style='margin:20px'>"
          "<p><span id=BGCLR style='font-size:24px'>\xC6\xF0\xB3\xF5\xC9\xF1\xB4\xB4\xD4\xEC\xCC\xEC\xB5\xD8</span></p>"
          "<p id=blank style='height:1500px'>&nbsp;</p>";
  for (int i = 0; i < bars; ++i) page += "<a id=bar href='#' style='position:absolute'>&lt;</a>";
  return page + "<script>window.rightDowns = 0; window.leftDowns = 0;"
                "window.addEventListener('mousedown', function (e) {"
                "  if (e.button == 2) rightDowns++; else if (e.button == 0) leftDowns++; });</script>"
                "</body></html>";
}

class PageScriptInView : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WindowManagerRuns()) << "no window manager runs on this display";
    host.AddPage("ZVQPAGE.JS", render_files::ReadBytes(fs::path(PAGE_SET_DIR) / "ZVQPAGE.JS"), "text/javascript");
    host.AddPage("onebar.htm", Page(1));
    host.AddPage("twobars.htm", Page(2));
    host.AddPage("bare.htm", Page(0, false));
    MoveTo(1279, 1023);
  }
  WebKitWebView* Shown(const std::string& page) {
    WebKitWebView* view = OpenView(page);
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    EXPECT_TRUE(host.RunUntil([&] { return Mapped(top); }));
    EXPECT_TRUE(Activate(top));
    menus_ = 0;
    g_signal_connect(view, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                          WebKitHitTestResult*, gpointer count) -> gboolean {
                       ++*static_cast<int*>(count);
                       return TRUE;  // no menu on the screen
                     }),
                     &menus_);
    return view;
  }
  // The middle of an element on the screen.
  void Middle(WebKitWebView* view, const std::string& id, int* x, int* y) {
    std::string at = Run(view, "var r = document.getElementById('" + id +
                                   "').getBoundingClientRect(); Math.round(r.left + 20) + ',' + "
                                   "Math.round(r.top + Math.min(r.height / 2, 20))");
    size_t comma = at.find(',');
    ASSERT_NE(std::string::npos, comma) << at;
    ScreenPoint(GTK_WIDGET(view), std::stoi(at), std::stoi(at.substr(comma + 1)), x, y);
  }
  std::string Tint(WebKitWebView* view, const std::string& id) {
    return Run(view, "document.getElementById('" + id + "').style.backgroundColor");
  }
  // The reading colour as the browser writes a style's colour.
  std::string ReadingColour(WebKitWebView* view) {
    std::string hex = Run(view, "fso.FixResult('GetRdClr')");
    EXPECT_EQ(7u, hex.size()) << hex;
    if (hex.size() != 7) return hex;
    unsigned rgb = std::stoul(hex.substr(1), nullptr, 16);
    char text[32];
    std::snprintf(text, sizeof text, "rgb(%u, %u, %u)", rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return text;
  }

  int menus_ = 0;
};

TEST_F(PageScriptInView, TheVerseUnderTheMouseIsTintedAndClearedWhenTheMouseLeaves) {
  WebKitWebView* view = Shown("onebar.htm");
  const std::string colour = ReadingColour(view);
  int x = 0, y = 0, bx = 0, by = 0;
  Middle(view, "BGCLR", &x, &y);
  Middle(view, "blank", &bx, &by);
  ASSERT_TRUE(MoveTo(x, y));
  EXPECT_TRUE(host.RunUntil([&] { return Tint(view, "BGCLR") == colour; })) << Tint(view, "BGCLR");
  Screenshot(VIEW_TEST_OUT, "verse-tinted");
  ASSERT_TRUE(MoveTo(bx, by));
  EXPECT_TRUE(host.RunUntil([&] { return Tint(view, "BGCLR").empty(); })) << Tint(view, "BGCLR");
  // Blank space is never tinted, and no id changes.
  EXPECT_EQ("", Tint(view, "blank"));
  EXPECT_EQ("1,1", Run(view, "document.querySelectorAll('[id=BGCLR]').length + ',' + "
                             "document.querySelectorAll('[id=blank]').length"));
  host.CloseView(view);
}

TEST_F(PageScriptInView, TheRightButtonIsCancelledAndOpensNoContextMenu) {
  WebKitWebView* view = Shown("onebar.htm");
  int x = 0, y = 0;
  Middle(view, "BGCLR", &x, &y);
  ASSERT_TRUE(ClickAt(x, y, 3));
  Pause(500);
  EXPECT_EQ(0, menus_);
  // The press never got past the document; the left button does.
  EXPECT_EQ("0", Run(view, "String(rightDowns)"));
  ASSERT_TRUE(ClickAt(x, y, 1));
  EXPECT_TRUE(host.RunUntil([&] { return Run(view, "String(leftDowns)") == "1"; }));
  host.CloseView(view);

  // Without the page script the same click opens the browser's menu.
  view = Shown("bare.htm");
  Middle(view, "BGCLR", &x, &y);
  ASSERT_TRUE(ClickAt(x, y, 3));
  EXPECT_TRUE(host.RunUntil([&] { return menus_ == 1; }));
  EXPECT_EQ("1", Run(view, "String(rightDowns)"));
  host.CloseView(view);
}

TEST_F(PageScriptInView, ASingleBarFailsSilentlyWhereTwoArePlaced) {
  WebKitWebView* two = Shown("twobars.htm");
  EXPECT_TRUE(host.RunUntil([&] {
    return Run(two, "bar[0].style.left == (document.body.clientWidth - 30) + 'px' && "
                    "bar[1].style.left == (document.body.clientWidth - 15) + 'px'") == "true";
  })) << Run(two, "bar[0].style.left + ' ' + bar[1].style.left");
  host.CloseView(two);

  WebKitWebView* one = Shown("onebar.htm");
  int x = 0, y = 0;
  Middle(one, "blank", &x, &y);
  // The wheel scrolls the page, and fix runs on every scroll.
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "click", "5",
                       "sleep", "0.1", "click", "5"}));
  EXPECT_TRUE(host.RunUntil([&] { return Run(one, "String(document.scrollingElement.scrollTop > 0)") == "true"; }));
  Pause(300);
  EXPECT_EQ("", Run(one, "bar.style.left + bar.style.top"));
  // The error went no further: the page still tints its verse.
  Run(one, "scrollTo(0, 0); 0");
  const std::string colour = ReadingColour(one);
  Middle(one, "BGCLR", &x, &y);
  ASSERT_TRUE(MoveTo(x, y));
  EXPECT_TRUE(host.RunUntil([&] { return Tint(one, "BGCLR") == colour; }));
  host.CloseView(one);
}

}  // namespace
