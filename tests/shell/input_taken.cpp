#include "input_taken.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

// Last: X11's macros clash with names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace reader {
namespace {

// A connection to the display the test runs on now (tests switch between
// displays of their own).
Display* CurrentDisplay() {
  static Display* display = nullptr;
  static std::string name;
  const char* now = getenv("DISPLAY");
  if (display && name == (now ? now : "")) return display;
  if (display) XCloseDisplay(display);
  name = now ? now : "";
  display = XOpenDisplay(nullptr);
  return display;
}

bool g_failed = false;
int IgnoreErrors(Display*, XErrorEvent*) {
  g_failed = true;
  return 0;
}

// The one 32-bit item of a window's property; false when there is none (or
// no such window).
bool Cardinal(Display* display, Window window, const char* name, long* value) {
  Atom type;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  g_failed = false;
  auto old = XSetErrorHandler(IgnoreErrors);
  int status = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False,
                                  AnyPropertyType, &type, &format, &count, &after, &data);
  XSync(display, False);
  XSetErrorHandler(old);
  bool found = status == Success && !g_failed && data && format == 32 && count == 1;
  if (found) *value = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return found;
}

}  // namespace

std::string AwaitInputTaken(int ms) {
  Display* display = CurrentDisplay();
  if (!display) return "";
  Window root = DefaultRootWindow(display);
  long frame = 0;
  if (!Cardinal(display, root, "_PENDRIK_TEST_DRIVER", &frame)) return "";
  // Numbers of this test program alone, so that no answer to another is
  // taken; 31 bits, as a 32-bit property keeps them.
  static long number = 0;
  long ping = ((static_cast<long>(getpid()) & 0x7ff) << 20) | (++number & 0xfffff);
  XChangeProperty(display, root, XInternAtom(display, "_PENDRIK_TEST_PING", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&ping), 1);
  XSync(display, False);
  for (auto start = std::chrono::steady_clock::now();;) {
    long pong = 0;
    XWindowAttributes attributes;
    g_failed = false;
    auto old = XSetErrorHandler(IgnoreErrors);
    bool alive = XGetWindowAttributes(display, static_cast<Window>(frame), &attributes) != 0;
    XSync(display, False);
    XSetErrorHandler(old);
    if (!alive || g_failed) return "";  // the reader has ended
    if (Cardinal(display, static_cast<Window>(frame), "_PENDRIK_TEST_PONG", &pong) && pong == ping) return "";
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(ms))
      return "the reader to take in the input sent (it never answered ping " + std::to_string(ping) + ")";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace reader
