// The pop-up as the user meets it under a window manager: a framed window
// with its title in the caption, shown beside the page without taking the
// focus, kept open once clicked, moved, resized and closed with the mouse.
// The mouse is real X input (xdotool); what the window shows is read from
// the X server. Runs on a display of its own with a window manager
// (with_window_manager.sh), 1920 pixels wide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/bridge/view_installation.h"

// Last: X11's macros clash with names of the headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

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

Display* XDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

Window XidOf(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  return window ? GDK_WINDOW_XID(window) : 0;
}

// A property of a window as the X server holds it (the bytes, or for a
// 32-bit format the values as longs).
std::vector<long> CardinalProperty(Window window, const char* name) {
  std::vector<long> values;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(XDisplay(), window, XInternAtom(XDisplay(), name, False), 0, 64, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

std::string TextProperty(Window window, const char* name) {
  std::string text;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(XDisplay(), window, XInternAtom(XDisplay(), name, False), 0, 1024, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && format == 8)
    text.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return text;
}

// The window the window manager calls active.
Window ActiveWindow() {
  std::vector<long> active = CardinalProperty(DefaultRootWindow(XDisplay()), "_NET_ACTIVE_WINDOW");
  return active.empty() ? 0 : static_cast<Window>(active[0]);
}

// A window's outer rectangle on the screen, frame included.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  int top = 0;  // the frame's top edge (the caption)
  int right() const { return x + width; }
  int bottom() const { return y + height; }
};

Box OuterBox(GtkWidget* toplevel) {
  Box box;
  Window xid = XidOf(toplevel);
  if (!xid) return box;
  XSync(XDisplay(), False);
  Window child;
  int x = 0, y = 0;
  XTranslateCoordinates(XDisplay(), xid, DefaultRootWindow(XDisplay()), 0, 0, &x, &y, &child);
  XWindowAttributes attributes;
  XGetWindowAttributes(XDisplay(), xid, &attributes);
  std::vector<long> edges = CardinalProperty(xid, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
  if (edges.size() < 4) edges.assign(4, 0);
  box.x = x - static_cast<int>(edges[0]);
  box.y = y - static_cast<int>(edges[2]);
  box.width = attributes.width + static_cast<int>(edges[0] + edges[1]);
  box.height = attributes.height + static_cast<int>(edges[2] + edges[3]);
  box.top = static_cast<int>(edges[2]);
  return box;
}

// Runs a program to its end while the main loop goes on (the reader keeps
// answering the window manager meanwhile).
bool RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  GPid pid;
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, args.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                     nullptr, &pid, &error)) {
    ADD_FAILURE() << argv[0] << ": " << (error ? error->message : "");
    if (error) g_error_free(error);
    return false;
  }
  struct Exit {
    bool done = false;
    int status = 0;
  } exit;
  g_child_watch_add(pid, [](GPid child, gint status, gpointer data) {
    auto* e = static_cast<Exit*>(data);
    e->status = status;
    e->done = true;
    g_spawn_close_pid(child);
  }, &exit);
  while (!exit.done) g_main_context_iteration(nullptr, TRUE);
  return g_spawn_check_exit_status(exit.status, nullptr);
}

// Real pointer input: xdotool's commands, run as one chain.
bool Mouse(const std::vector<std::string>& commands) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), commands.begin(), commands.end());
  return RunProgram(argv);
}

// (Moves wait a moment instead of xdotool's --sync, which waits for good
// when the pointer is already there.)
bool MoveTo(int x, int y) { return Mouse({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2"}); }

bool ClickAt(int x, int y) {
  return Mouse({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "click", "1"});
}

// Presses at one point, moves in steps to another and releases there.
bool Drag(int x, int y, int toX, int toY) {
  std::vector<std::string> chain{"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2",
                                 "mousedown", "1", "sleep", "0.2"};
  for (int step = 1; step <= 5; ++step) {
    chain.insert(chain.end(), {"mousemove", std::to_string(x + (toX - x) * step / 5),
                               std::to_string(y + (toY - y) * step / 5), "sleep", "0.1"});
  }
  chain.insert(chain.end(), {"sleep", "0.2", "mouseup", "1", "sleep", "0.3"});
  return Mouse(chain);
}

// A picture of the whole screen, kept beside the test program for a person
// to look at.
void Screenshot(const std::string& name) {
  RunProgram({"import", "-window", "root", std::string(POPUP_SHOT_DIR) + "/" + name + ".png"});
}

// Lets the main loop run for a while.
void Pause(int ms) {
  bool done = false;
  g_timeout_add(ms, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; }, &done);
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

webhost::PopupInfo ShownPopup() {
  for (const webhost::PopupInfo& popup : webhost::Popups())
    if (popup.visible) return popup;
  return webhost::PopupInfo{};
}

bool Mapped(GtkWidget* toplevel) {
  Window xid = XidOf(toplevel);
  if (!xid) return false;
  XWindowAttributes attributes;
  return XGetWindowAttributes(XDisplay(), xid, &attributes) && attributes.map_state == IsViewable;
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
    ASSERT_FALSE(CardinalProperty(DefaultRootWindow(XDisplay()), "_NET_SUPPORTING_WM_CHECK").empty())
        << "no window manager runs on this display";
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
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view_)), &x, &y);
    size_t comma = at.find(',');
    EXPECT_NE(std::string::npos, comma) << at;
    if (comma == std::string::npos) return {};
    EXPECT_TRUE(MoveTo(x + std::stoi(at), y + std::stoi(at.substr(comma + 1))));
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
  Window pageWindow = ActiveWindow();
  webhost::PopupInfo popup = HoverLink();
  ASSERT_TRUE(popup.toplevel);
  Screenshot("popup-preview");
  Window xid = XidOf(popup.toplevel);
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
  Screenshot("popup-moved-resized");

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
