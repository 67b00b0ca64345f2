#include "input_echo.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/window.h>

// Last: X11's macros clash with names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace testhook {
namespace {

Display* g_display = nullptr;
Window g_frame = 0;
Atom g_ping = 0, g_pong = 0;

// Runs once the events queued before the ping are dispatched, and the
// layout and drawing they asked for done: an idle source of this priority
// waits for all of them. (Not a lower one: the toolkit's own idle work,
// asked for again and again by a busy window, would keep it waiting.)
gboolean Answer(gpointer) {
  Atom type;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(g_display, DefaultRootWindow(g_display), g_ping, 0, 1, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 1) {
    long number = *reinterpret_cast<long*>(data);
    XChangeProperty(g_display, g_frame, g_pong, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&number), 1);
    XFlush(g_display);
  }
  if (data) XFree(data);
  return G_SOURCE_REMOVE;
}

GdkFilterReturn OnRootEvent(GdkXEvent* native, GdkEvent*, gpointer) {
  auto* event = static_cast<XEvent*>(native);
  if (event->type == PropertyNotify && event->xproperty.atom == g_ping)
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, Answer, nullptr, nullptr);
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void StartInputEcho(wxWindow* frame) {
  GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
  if (!window || !GDK_IS_X11_WINDOW(window)) return;
  g_display = GDK_WINDOW_XDISPLAY(window);
  g_frame = GDK_WINDOW_XID(window);
  g_ping = XInternAtom(g_display, "_PENDRIK_TEST_PING", False);
  g_pong = XInternAtom(g_display, "_PENDRIK_TEST_PONG", False);
  GdkWindow* root = gdk_get_default_root_window();
  gdk_window_set_events(root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(root, OnRootEvent, nullptr);
  long frameId = static_cast<long>(g_frame);
  XChangeProperty(g_display, DefaultRootWindow(g_display), XInternAtom(g_display, "_PENDRIK_TEST_DRIVER", False),
                  XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&frameId), 1);
  XFlush(g_display);
}

}  // namespace testhook
