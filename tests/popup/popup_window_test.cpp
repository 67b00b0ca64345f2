// The pop-up as the user meets it under a window manager: a framed window
// with its title in the caption, shown beside the page without taking the
// focus, kept open once clicked, moved, resized and closed with the mouse.
// The mouse is real X input (xdotool); what the window shows is read from
// the X server. Runs on a display of its own with a window manager
// (add_view_test's OWN_DISPLAY), 1920 pixels wide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/bridge/view_installation.h"
#include "tests/bridge/x_input.h"

namespace {

using namespace xinput;

// A copy of the demo installation whose pop-ups close a little more slowly
// than the demo's, so that the test's mouse reaches them in time.
class WindowEnvironment : public viewtest::InstallationEnvironment {
 public:
  WindowEnvironment() : InstallationEnvironment("popup-window") {}
  void Prepare() override {
    install().CopyWholeDemo();
    std::string path = (install().cfg() / "bible.ini").string();
    std::ifstream in(path, std::ios::binary);
    std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string from = "CLOSEDELAYTIME=200";
    size_t p = ini.find(from);
    ASSERT_NE(std::string::npos, p);
    ini.replace(p, from.size(), "CLOSEDELAYTIME=1500");
    std::ofstream(path, std::ios::binary) << ini;
  }
};

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

webhost::PopupInfo ShownPopup() {
  for (const webhost::PopupInfo& popup : webhost::Popups())
    if (popup.visible) return popup;
  return webhost::PopupInfo{};
}


const char kHoverPage[] =
    "<html><body style='margin:40px'><p>see <a href=\"01001\">\xb4\xb4" "1:3</a></p>"
    "<p style='height:400px'>&nbsp;</p></body><script>"
    "var fso = new ActiveXObject('zendorix.zvq');"
    "document.onmouseover = function () { fso.MouseOver(); };"
    "document.onmouseout = function () { fso.MouseOut(); };</script></html>";

class PopupWindowTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WindowManagerRuns()) << "no window manager runs on this display";
    host.AddPage("hover.htm", kHoverPage);
    view_ = OpenView("hover.htm");
    page_ = gtk_widget_get_toplevel(GTK_WIDGET(view_));
    ASSERT_TRUE(host.RunUntil([&] { return Mapped(page_); }));
    Pause(300);
  }
  void TearDown() override {
    host.CloseView(view_);
    host.RunUntil([&] { return webhost::Popups().empty(); });
    MoveTo(1919, 1079);
  }

  // Puts the real pointer on the link and waits for its preview.
  webhost::PopupInfo HoverLink() {
    MoveTo(1919, 1079);
    Pause(300);
    std::string at = Run(view_, "var r = document.getElementsByTagName('a')[0].getBoundingClientRect();"
                                "Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2)");
    size_t comma = at.find(',');
    EXPECT_NE(std::string::npos, comma) << at;
    if (comma == std::string::npos) return {};
    int x = 0, y = 0;
    ScreenPoint(GTK_WIDGET(view_), std::stoi(at), std::stoi(at.substr(comma + 1)), &x, &y);
    EXPECT_TRUE(MoveTo(x, y));
    std::string text;
    host.RunUntil([&] {
      webhost::PopupInfo popup = ShownPopup();
      if (!popup.view || !Mapped(popup.toplevel)) return false;
      text = Run(popup.view, "document.body ? document.body.innerText : ''");
      return text.find("\u795e\u8bf4") != std::string::npos;  // "神说" (verse 3)
    });
    EXPECT_NE(std::string::npos, text.find("\u795e\u8bf4")) << text;
    Pause(300);  // the window manager frames it
    return ShownPopup();
  }

  bool StaysShown(const webhost::PopupInfo& popup, int ms) {
    Pause(ms);
    return ShownPopup().window == popup.window && Mapped(popup.toplevel);
  }

  WebKitWebView* view_ = nullptr;
  GtkWidget* page_ = nullptr;
};

TEST_F(PopupWindowTest, PreviewShowsFramedWithItsTitleWithoutTakingTheFocus) {
  XWindow pageWindow = ActiveWindow();
  webhost::PopupInfo popup = HoverLink();
  ASSERT_TRUE(popup.toplevel);
  Screenshot(VIEW_TEST_OUT, "popup-preview");
  XWindow xid = XidOf(popup.toplevel);
  // The caption the window manager draws holds the reference.
  EXPECT_EQ("\u521b1:3", TextProperty(xid, "_NET_WM_NAME"));
  Box box = OuterBox(popup.toplevel);
  EXPECT_GT(box.top, 0) << "no caption";
  // Half the width of this 1920-pixel screen, frame included, from the start.
  EXPECT_EQ(960, box.width);
  EXPECT_EQ(480, box.x);
  EXPECT_LE(box.bottom(), 1080);
  // The page keeps the focus.
  EXPECT_NE(0u, pageWindow);
  EXPECT_EQ(pageWindow, ActiveWindow());
  // Moving onto its caption without clicking leaves it to its close delay.
  ASSERT_TRUE(MoveTo(box.x + box.width / 3, box.y + box.top / 2));
  EXPECT_TRUE(host.RunUntil([&] { return !ShownPopup().view; }));
  EXPECT_FALSE(Mapped(popup.toplevel));
}

TEST_F(PopupWindowTest, ClickedPopupStaysAndMovesResizesAndClosesWithTheMouse) {
  webhost::PopupInfo popup = HoverLink();
  ASSERT_TRUE(popup.toplevel);
  Box box = OuterBox(popup.toplevel);
  ASSERT_GT(box.top, 0) << "no caption";
  // A click on the caption activates it: it stays past the close delay.
  ASSERT_TRUE(ClickAt(box.x + box.width / 3, box.y + box.top / 2));
  EXPECT_TRUE(StaysShown(popup, 2500));
  EXPECT_EQ(XidOf(popup.toplevel), ActiveWindow());

  // Dragged by its caption.
  ASSERT_TRUE(Drag(box.x + box.width / 3, box.y + box.top / 2, box.x + box.width / 3 - 200,
                   box.y + box.top / 2 + 90));
  Box moved = OuterBox(popup.toplevel);
  EXPECT_EQ(box.x - 200, moved.x);
  EXPECT_EQ(box.y + 90, moved.y);
  EXPECT_EQ(box.width, moved.width);

  // Resized by its lower right corner.
  ASSERT_TRUE(Drag(moved.right() - 2, moved.bottom() - 2, moved.right() + 118, moved.bottom() + 78));
  Box resized = OuterBox(popup.toplevel);
  EXPECT_EQ(moved.x, resized.x);
  EXPECT_EQ(moved.y, resized.y);
  EXPECT_NEAR(moved.width + 120, resized.width, 4);
  EXPECT_NEAR(moved.height + 80, resized.height, 4);
  EXPECT_TRUE(ShownPopup().view);
  Screenshot(VIEW_TEST_OUT, "popup-moved-resized");

  // Closed by the close box at the caption's right end.
  ASSERT_TRUE(ClickAt(resized.right() - resized.top / 2 - 2, resized.y + resized.top / 2));
  EXPECT_TRUE(host.RunUntil([&] { return !ShownPopup().view; }));
  EXPECT_FALSE(Mapped(popup.toplevel));

  // The next preview comes in the same window, at its own place again.
  webhost::PopupInfo again = HoverLink();
  EXPECT_EQ(popup.window, again.window);
  Box shown = OuterBox(again.toplevel);
  EXPECT_EQ(box.x, shown.x);
  EXPECT_EQ(box.width, shown.width);
}

}  // namespace

namespace {

// Answers the reader's colour dialog with real input once it shows: a
// shell script of xdotool commands, which finds the middle of the dialog's
// "Select" button in $SELECT_X and $SELECT_Y. Watches from the main loop,
// which runs inside the dialog.
class ColourDialogInput {
 public:
  explicit ColourDialogInput(std::string script) : script_(std::move(script)) {
    timer_ = g_timeout_add(200, &ColourDialogInput::Watch, this);
  }
  ~ColourDialogInput() {
    if (timer_) g_source_remove(timer_);
  }
  // Waits for the input to end; false when it never started or failed.
  bool Finish() { return program_ && FinishProgram(program_); }

 private:
  static gboolean Watch(gpointer data) {
    auto* self = static_cast<ColourDialogInput*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !self->program_; w = w->next) {
      if (!GTK_IS_COLOR_CHOOSER_DIALOG(w->data) || !Mapped(GTK_WIDGET(w->data))) continue;
      if (!gtk_window_is_active(GTK_WINDOW(w->data))) continue;
      GtkWidget* select = gtk_dialog_get_widget_for_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
      GtkAllocation box;
      gtk_widget_get_allocation(select, &box);
      int x = 0, y = 0;
      ScreenPoint(select, box.x + box.width / 2, box.y + box.height / 2, &x, &y);
      self->program_ = StartProgram({"sh", "-c", "SELECT_X=" + std::to_string(x) + "; SELECT_Y=" +
                                                     std::to_string(y) + "; sleep 0.3; " + self->script_});
    }
    g_list_free(windows);
    if (!self->program_) return G_SOURCE_CONTINUE;
    self->timer_ = 0;
    return G_SOURCE_REMOVE;
  }

  std::string script_;
  guint timer_ = 0;
  Program* program_ = nullptr;
};

// The colour dialog that getcfg opens for "CSSBGCOLOR=" and two characters,
// answered by the keyboard and the mouse: the colour typed in its editor
// and taken with "Select" becomes the item and is written; Escape keeps the
// item.
TEST_F(PopupWindowTest, TheColourDialogAsksTheReaderAndItsChoiceIsWritten) {
  // Should the input go astray, the dialog is cancelled instead of waiting
  // for good.
  guint rescue = g_timeout_add_seconds(20, [](gpointer) -> gboolean {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
      if (GTK_IS_COLOR_CHOOSER_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
  }, nullptr);
  {
    ColourDialogInput input(
        "xdotool key ctrl+a; xdotool type '#336699'; xdotool key Return; sleep 0.3; "
        "import -window root '" + std::string(VIEW_TEST_OUT) + "/colour-dialog.png'; "
        "xdotool mousemove $SELECT_X $SELECT_Y sleep 0.3 click 1");
    EXPECT_EQ("#336699", Run(view_, "fso.getcfg('CSSBGCOLOR=1x')"));
    EXPECT_TRUE(input.Finish());
  }
  EXPECT_EQ("#336699", Run(view_, "fso.getcfg('CSSBGCOLOR=1')"));
  {
    ColourDialogInput input("xdotool key Escape");
    EXPECT_EQ("#336699", Run(view_, "fso.getcfg('CSSBGCOLOR=1x')"));
    EXPECT_TRUE(input.Finish());
  }
  g_source_remove(rescue);
}

}  // namespace
