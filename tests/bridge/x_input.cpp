/*
 * Drives the mouse and keyboard by running xdotool as a child process, and reads window state from
 * the X server over GDK's own display connection. Waiting for a program or for time to pass
 * iterates the default GLib main context, so GTK goes on handling events meanwhile. The input
 * helpers build a single command chain and end in FinishProgram; the window queries share one
 * property reader.
 */
#include "tests/bridge/x_input.h"

#include <gtest/gtest.h>
#include <signal.h>

// Last: X11's macros clash with names of the headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace xinput {
namespace {

Display* XDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

}  // namespace

// Gives 0 for a widget that has no GdkWindow yet, which callers take as "no window".
XWindow XidOf(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  return window ? GDK_WINDOW_XID(window) : 0;
}

// A property of a window as the X server holds it: its format (8, 16 or
// 32, 0 when missing), its items (32-bit ones as longs) and their count.
struct Property {
  int format = 0;
  unsigned long count = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units whatever the format: 64 allows 64 cardinals, 1024 allows 4096
  // bytes of text. A longer property is cut there.
  Property(XWindow window, const char* name, long length) {
    Atom type;
    unsigned long after;
    if (XGetWindowProperty(XDisplay(), window, XInternAtom(XDisplay(), name, False), 0, length, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success || !data)
      format = 0;
  }
  ~Property() {
    if (data) XFree(data);
  }
};

std::vector<long> CardinalProperty(XWindow window, const char* name) {
  Property p(window, name, 64);
  // Xlib hands out 32-bit items as C longs, 8 bytes each on 64-bit Linux, so the data must be
  // stepped through as longs.
  if (p.format != 32) return {};
  const long* longs = reinterpret_cast<const long*>(p.data);
  return std::vector<long>(longs, longs + p.count);
}

std::string TextProperty(XWindow window, const char* name) {
  Property p(window, name, 1024);
  return p.format == 8 ? std::string(reinterpret_cast<const char*>(p.data), p.count) : std::string();
}

XWindow RootXWindow() { return DefaultRootWindow(XDisplay()); }

XWindow ActiveWindow() {
  std::vector<long> active = CardinalProperty(RootXWindow(), "_NET_ACTIVE_WINDOW");
  return active.empty() ? 0 : static_cast<XWindow>(active[0]);
}

bool WindowManagerRuns() { return !CardinalProperty(RootXWindow(), "_NET_SUPPORTING_WM_CHECK").empty(); }

bool Mapped(GtkWidget* toplevel) {
  XWindow xid = XidOf(toplevel);
  if (!xid) return false;
  XWindowAttributes attributes;
  // IsViewable also requires every ancestor to be mapped, so a window inside an unmapped frame
  // does not count.
  return XGetWindowAttributes(XDisplay(), xid, &attributes) && attributes.map_state == IsViewable;
}

void ScreenPoint(GtkWidget* widget, int x, int y, int* screenX, int* screenY) {
  int ox = 0, oy = 0;
  if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_get_origin(window, &ox, &oy);
  *screenX = ox + x;
  *screenY = oy + y;
}

Box OuterBox(GtkWidget* toplevel) {
  Box box;
  XWindow xid = XidOf(toplevel);
  if (!xid) return box;
  // Waits until the server has handled the requests sent so far, so the geometry read below
  // reflects them.
  XSync(XDisplay(), False);
  Window child;
  int x = 0, y = 0;
  // A window manager may put the window inside a frame, which makes its own x and y relative to
  // that frame; translating its corner gives root coordinates.
  XTranslateCoordinates(XDisplay(), xid, DefaultRootWindow(XDisplay()), 0, 0, &x, &y, &child);
  XWindowAttributes attributes;
  XGetWindowAttributes(XDisplay(), xid, &attributes);
  std::vector<long> edges = CardinalProperty(xid, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
  if (edges.size() < 4) edges.assign(4, 0);
  // With the client at (105, 130), 400 by 300, and extents 5, 5, 30, 5, the box starts at (100,
  // 100), measures 410 by 335 and has top 30.
  box.x = x - static_cast<int>(edges[0]);
  box.y = y - static_cast<int>(edges[2]);
  box.width = attributes.width + static_cast<int>(edges[0] + edges[1]);
  box.height = attributes.height + static_cast<int>(edges[2] + edges[3]);
  box.top = static_cast<int>(edges[2]);
  return box;
}

// Runs a program to its end while the main loop goes on (the reader keeps
// answering the window manager meanwhile).
struct Program {
  std::string name;
  GPid pid = 0;
  bool done = false;
  int status = 0;
};

Program* StartProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // These pointers borrow the strings in argv, which outlive the spawn call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  GPid pid;
  GError* error = nullptr;
  // Without DO_NOT_REAP_CHILD GLib would reap the child itself and the watch below could not
  // report its status.
  if (!g_spawn_async(nullptr, args.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                     nullptr, &pid, &error)) {
    ADD_FAILURE() << argv[0] << ": " << (error ? error->message : "");
    if (error) g_error_free(error);
    return nullptr;
  }
  // On the heap because the watch writes to it later, from the main loop. FinishProgram frees it,
  // so each started program needs exactly one such call.
  auto* program = new Program;
  program->name = argv[0];
  program->pid = pid;
  g_child_watch_add(pid, [](GPid child, gint status, gpointer data) {
    auto* p = static_cast<Program*>(data);
    p->status = status;
    p->done = true;
    g_spawn_close_pid(child);
  }, program);
  return program;
}

bool FinishProgram(Program* program) {
  if (!program) return false;
  // At most a minute: a program that never ends fails the test, named.
  bool expired = false;
  guint timer = g_timeout_add_seconds(
      60, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; }, &expired);
  while (!program->done && !expired) g_main_context_iteration(nullptr, TRUE);
  // A timer that has not fired still points at the local flag and must go before this function
  // returns; one that fired has removed itself.
  if (!expired) g_source_remove(timer);
  if (!program->done) {
    ADD_FAILURE() << "waited 60 s for " << program->name << " to end; it was killed";
    // Even after the kill the loop runs until the watch has fired, since its callback writes to
    // the object deleted below.
    kill(program->pid, SIGKILL);
    while (!program->done) g_main_context_iteration(nullptr, TRUE);
  }
  bool ok = g_spawn_check_wait_status(program->status, nullptr);
  delete program;
  return ok;
}

bool RunProgram(const std::vector<std::string>& argv) { return FinishProgram(StartProgram(argv)); }

bool Xdotool(const std::vector<std::string>& commands) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), commands.begin(), commands.end());
  return RunProgram(argv);
}

// (Moves wait a moment instead of xdotool's --sync, which waits for good
// when the pointer is already there.)
bool MoveTo(int x, int y) { return Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2"}); }

bool ClickAt(int x, int y, int button) {
  return Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "click", std::to_string(button)});
}

bool Keys(const std::vector<std::string>& names) {
  std::vector<std::string> chain;
  // {"plus", "ctrl+c"} becomes key plus sleep 0.1 key ctrl+c sleep 0.1, all in one xdotool run.
  for (const std::string& name : names) chain.insert(chain.end(), {"key", name, "sleep", "0.1"});
  return Xdotool(chain);
}

bool Activate(GtkWidget* toplevel) {
  gtk_window_present(GTK_WINDOW(toplevel));
  // Up to 100 tries 50 ms apart, about five seconds. Both the root window's property and GTK's own
  // state must agree, and GTK learns of the focus only while Pause runs the loop.
  for (int i = 0; i < 100; ++i) {
    if (ActiveWindow() == XidOf(toplevel) && gtk_window_is_active(GTK_WINDOW(toplevel))) return true;
    Pause(50);
  }
  return false;
}

bool Drag(int x, int y, int toX, int toY) {
  std::vector<std::string> chain{"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2",
                                 "mousedown", "1", "sleep", "0.2"};
  // Multiplying before dividing makes the fifth step land exactly on the target: from 10 to 32 the
  // x values are 14, 18, 23, 27, 32.
  for (int step = 1; step <= 5; ++step) {
    chain.insert(chain.end(), {"mousemove", std::to_string(x + (toX - x) * step / 5),
                               std::to_string(y + (toY - y) * step / 5), "sleep", "0.1"});
  }
  chain.insert(chain.end(), {"sleep", "0.2", "mouseup", "1", "sleep", "0.3"});
  return Xdotool(chain);
}

void Screenshot(const std::string& folder, const std::string& name) {
  RunProgram({"import", "-window", "root", folder + "/" + name + ".png"});
}

void Pause(int ms) {
  bool done = false;
  // The timer also wakes the blocking iteration, so the loop ends even when no other event
  // arrives.
  g_timeout_add(ms, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; }, &done);
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace xinput
