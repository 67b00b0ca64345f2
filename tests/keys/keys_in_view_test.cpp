// Keys and copying in real views: a map page builds its picture table and
// zooms it on "+", and the reader's copy command copies the selection.
// Runs under Xvfb over a small installation of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtk/gtk.h>

#include "tests/bridge/view_installation.h"

namespace {

namespace fs = std::filesystem;

// A small installation of its own: settings and the map of one page.
class Installation : public viewtest::InstallationEnvironment {
 public:
  Installation() : InstallationEnvironment("keys-view") {}
  void Prepare() override {
    fs::create_directories(install().cfg() / "pic");
    std::ofstream(install().cfg() / "bible.ini", std::ios::binary)
        << "[config]\r\nTUPER=1.0\r\nSCROLLSPEED=10\r\n[PPTMODE]\r\nMODE=0\r\n"
           "[MAPS]\r\nTU01=01A1=120,080;01A2=100,080;01B1=120,090;01B2=100,090\r\n";
  }
};

::testing::Environment* const g_installation = ::testing::AddGlobalTestEnvironment(new Installation);

// The key handler of the page script, and the map page's own call.
const char kMapPage[] =
    "<html><body><script>var fso = new ActiveXObject('zendorix.zvq');"
    "document.documentElement.onkeypress = function () { fso.pF10(); };"
    "fso.linkmap('01');</script></body></html>";

const char kTextPage[] =
    "<html><body><script>var fso = new ActiveXObject('zendorix.zvq');"
    "document.documentElement.onkeypress = function () { fso.pF10(); };</script>"
    "<div id=v><sup>1</sup>\xC6\xF0\xB3\xF5<br>\xC9\xF1</div></body></html>";  // 起初 神 in GBK

// A page longer than the view.
const char kLongPage[] =
    "<html><body style='margin:0'><script>var fso = new ActiveXObject('zendorix.zvq');"
    "document.documentElement.onkeypress = function () { fso.pF10(); };</script>"
    "<div style='height:3000px'>x</div></body></html>";

class KeysInView : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    host.AddPage("TU01.HTM", kMapPage);
    host.AddPage("text.htm", kTextPage);
    host.AddPage("long.htm", kLongPage);
    host.ClearMessages();
  }
  // Dispatches a key press on the page; "cancelled" when the component
  // cancelled it.
  std::string Press(WebKitWebView* view, const std::string& key, bool ctrl = false) {
    return Run(view, "document.documentElement.dispatchEvent(new KeyboardEvent('keypress', {key: '" + key +
                         "', ctrlKey: " + (ctrl ? "true" : "false") +
                         ", bubbles: true, cancelable: true})) ? 'done' : 'cancelled'");
  }

  // The reader's clipboard (UTF-8).
  static std::string Clipboard() {
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    std::string value = text ? text : "";
    g_free(text);
    return value;
  }
  static void SetClipboard(const char* text) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text, -1);
  }

  // Lets the page's own clock run for ms milliseconds.
  void Pause(WebKitWebView* view, int ms) {
    Run(view, "window.paused = false; setTimeout(function () { window.paused = true; }, " + std::to_string(ms) +
                  "); 0");
    ASSERT_TRUE(host.RunUntil([&] { return Run(view, "String(window.paused)") == "true"; }));
  }
};

const char kSizes[] =
    "Array.from(document.images, i => i.name + ':' + i.getAttribute('width') + 'x' + "
    "i.getAttribute('height')).join()";

TEST_F(KeysInView, AMapPageZoomsItsPicturesOnPlusAndMinus) {
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "TU01.HTM"));
  EXPECT_EQ("01A1:120x80,01A2:100x80,01B1:120x90,01B2:100x90", Run(view, kSizes));
  EXPECT_EQ("2", Run(view, "document.querySelectorAll('tr').length"));
  // The pictures are asked for under the page's own address.
  EXPECT_EQ("pic/tu01A1.jpg", Run(view, "document.images[0].getAttribute('src')"));
  // The keys change the sizes only: the picture names keep their case.
  EXPECT_EQ("cancelled", Press(view, "+"));
  EXPECT_EQ("01A1:132x88,01A2:110x88,01B1:132x99,01B2:110x99", Run(view, kSizes));
  EXPECT_EQ("cancelled", Press(view, "-"));
  EXPECT_EQ("01A1:118x79,01A2:99x79,01B1:118x89,01B2:99x89", Run(view, kSizes));
  host.CloseView(view);
}

TEST_F(KeysInView, TheCopyCommandAndCtrlCCopyTheSelectionAsPlainText) {
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "text.htm"));
  SetClipboard("before");
  Run(view, "getSelection().selectAllChildren(document.getElementById('v')); 0");
  // Verse numbers stay behind; the line break becomes CR LF.
  const std::string copied = "\xE8\xB5\xB7\xE5\x88\x9D\r\n\xE7\xA5\x9E";  // 起初 CR LF 神
  EXPECT_EQ(copied, Run(view, "fso.FixResult('COPY()')"));
  // The reader's clipboard gives text with the line ends of the system.
  const std::string pasted = "\xE8\xB5\xB7\xE5\x88\x9D\n\xE7\xA5\x9E";
  EXPECT_TRUE(host.RunUntil([&] { return Clipboard() == pasted; })) << ::testing::PrintToString(Clipboard());

  // Ctrl+C copies too, and the component leaves the key to the page.
  SetClipboard("before");
  Run(view,
      "var r = document.createRange(); r.selectNode(document.getElementById('v').lastChild);"
      "getSelection().removeAllRanges(); getSelection().addRange(r); 0");
  EXPECT_EQ("done", Press(view, "c", true));
  EXPECT_TRUE(host.RunUntil([&] { return Clipboard() == "\xE7\xA5\x9E"; })) << ::testing::PrintToString(Clipboard());
  host.CloseView(view);
}

TEST_F(KeysInView, SpaceScrollsToThePageEndWhereAutoScrollStopsByItself) {
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "long.htm"));
  const char kEnd[] = "String(scrollY + innerHeight >= document.documentElement.scrollHeight)";
  const char kNearEnd[] = "scrollTo(0, document.documentElement.scrollHeight - innerHeight - 30); 0";
  Run(view, kNearEnd);
  EXPECT_EQ("cancelled", Press(view, " "));
  ASSERT_TRUE(host.RunUntil([&] { return Run(view, kEnd) == "true"; }));
  // Many periods later the timer has seen that the page no longer moves and
  // stopped: the next space starts it again, and the page moves once more.
  Pause(view, 300);
  Run(view, kNearEnd);
  EXPECT_EQ("cancelled", Press(view, " "));
  ASSERT_TRUE(host.RunUntil([&] { return Run(view, kEnd) == "true"; }));
  host.CloseView(view);
}

TEST_F(KeysInView, SpaceAgainStopsAutoScroll) {
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "long.htm"));
  Run(view, "scrollTo(0, 0); 0");
  EXPECT_EQ("cancelled", Press(view, " "));
  ASSERT_TRUE(host.RunUntil([&] { return std::atoi(Run(view, "String(scrollY)").c_str()) >= 3; }));
  EXPECT_EQ("cancelled", Press(view, " "));
  std::string stopped = Run(view, "String(scrollY)");
  Pause(view, 300);
  EXPECT_EQ(stopped, Run(view, "String(scrollY)"));
  host.CloseView(view);
}

}  // namespace
