/*
 * Reads the desktop back through Xlib and builds the script steps that pass a page's content out
 * through its address. The window queries share one display connection and start from the window
 * manager's own client list, so pop-ups and the main caption are filtered views of a single
 * snapshot. Page steps write an escaped hash, which HashText turns back into text. Pictures are
 * compared by running ImageMagick, and StillShot repeats that until two shots in a row agree.
 */
#include "reader_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

// Last: X11's macros clash with names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace reader {
namespace {

Display* XDisplay() {
  // Opened on the first call and kept for the whole process; a null result is kept too, so a
  // failed opening is not tried again.
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

// The 32-bit items of a window property.
std::vector<long> Cardinals(Window window, const char* name) {
  Atom type;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> items;
  // The length 1024 counts 4-byte units, so at most 1024 items are read. A missing property comes
  // back with format 0 and gives an empty list.
  if (XGetWindowProperty(XDisplay(), window, XInternAtom(XDisplay(), name, False), 0, 1024, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib hands over format 32 data as an array of C longs, even where a long has 64 bits;
    // reading it as 32-bit integers would split the items.
    const long* longs = reinterpret_cast<const long*>(data);
    items.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return items;
}

std::string Text(Window window, const char* name) {
  Atom type;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(XDisplay(), window, XInternAtom(XDisplay(), name, False), 0, 1024, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && format == 8)
    text.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return text;
}

bool Holds(const std::vector<long>& items, const char* atom) {
  long wanted = static_cast<long>(XInternAtom(XDisplay(), atom, False));
  for (long item : items)
    if (item == wanted) return true;
  return false;
}

}  // namespace

std::vector<ShownWindow> ShownWindows(bool withMinimised) {
  std::vector<ShownWindow> shown;
  Display* display = XDisplay();
  if (!display) return shown;
  XSync(display, False);
  for (long id : Cardinals(DefaultRootWindow(display), "_NET_CLIENT_LIST")) {
    Window xid = static_cast<Window>(id);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xid, &attributes)) continue;
    ShownWindow w;
    w.xid = xid;
    w.minimised = Holds(Cardinals(xid, "_NET_WM_STATE"), "_NET_WM_STATE_HIDDEN");
    // A minimised window is usually unmapped, so it passes here only when the caller asked for
    // such windows.
    if (attributes.map_state != IsViewable && !(withMinimised && w.minimised)) continue;
    if (w.minimised && !withMinimised) continue;
    w.name = Text(xid, "_NET_WM_NAME");
    const std::vector<long> types = Cardinals(xid, "_NET_WM_WINDOW_TYPE");
    w.utility = Holds(types, "_NET_WM_WINDOW_TYPE_UTILITY") || Holds(types, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    w.minimisable = Holds(Cardinals(xid, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_MINIMIZE");
    Window child;
    // The attributes' x and y are relative to the parent, which may be the window manager's frame;
    // translating the client's own origin gives its place on the screen.
    XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &w.box.x, &w.box.y, &child);
    w.box.w = attributes.width;
    w.box.h = attributes.height;
    shown.push_back(w);
  }
  return shown;
}

bool HasKeyboardFocus(unsigned long xid) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(XDisplay(), &focus, &revert);
  // The focus may sit on a window inside the top-level one.
  for (Window w = focus; w != 0 && w != PointerRoot;) {
    if (w == xid) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(XDisplay(), w, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    // The parent is the root: w was the outermost window and has already been compared.
    if (parent == root) return false;
    w = parent;
  }
  return false;
}

std::vector<ShownWindow> ShownPopups() {
  std::vector<ShownWindow> popups;
  for (const ShownWindow& w : ShownWindows())
    if (w.utility) popups.push_back(w);
  return popups;
}

std::string HashText(const std::string& address) {
  size_t hash = address.find('#');
  std::string text = hash == std::string::npos ? std::string() : address.substr(hash + 1);
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // Each escape gives one byte, so %E5%88%9B becomes the three UTF-8 bytes of 创. A cut-off
    // escape at the end, such as "%2", is kept as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

std::string TextStep() {
  return "js (function f(){if(document.readyState!='complete'){setTimeout(f,50);return;}"
         "location.hash='text-'+encodeURIComponent(document.body.innerText.substr(0,2000));})();";
}

std::string ElementStep(const std::string& tag, const std::string& text, const std::string& action) {
  // The text must equal the element's whole innerText. It goes unescaped into a single-quoted
  // script string, so it must hold no single quote, and `action` must end its last statement
  // because "return;" follows directly. Fifty retries 100 ms apart make the five seconds.
  return "js (function f(n){var a=document.getElementsByTagName('" + tag +
         "');for(var i=0;i<a.length;i++){if(a[i].innerText=='" + text + "'){var e=a[i];" + action +
         "return;}}if(n>0)setTimeout(function(){f(n-1);},100);else location.hash='missing';})(50);";
}

std::string MainCaption() {
  // Width tells the main window from smaller ones: the first non-utility window wider than 600
  // pixels counts.
  for (const ShownWindow& w : ShownWindows())
    if (!w.utility && w.box.w > 600) return w.name;
  return "";
}

long DifferentPixels(const fs::path& a, const fs::path& b) {
  // ImageMagick prints the count of differing pixels on standard error.
  std::string command = "compare -metric AE '" + a.string() + "' '" + b.string() + "' null: 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char text[128] = {0};
  size_t n = fread(text, 1, sizeof text - 1, pipe);
  pclose(pipe);
  text[n] = 0;
  char* end = nullptr;
  // Read as a double because large counts can be printed like 1.5e+06, where an integer parse
  // would stop at 1.
  double count = strtod(text, &end);
  return end == text ? -1 : static_cast<long>(count);
}

bool StillShot(const fs::path& file, const Box& box, int ms) {
  fs::path next = file.string() + ".next.png";
  Shot(file, box);
  for (auto start = std::chrono::steady_clock::now();
       std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms);) {
    Shot(next, box);
    // A failed comparison gives -1 and so counts as still changing.
    bool still = DifferentPixels(file, next) == 0;
    // The newer shot replaces the older, so each round compares neighbours and `file` ends up with
    // the latest picture, also on a timeout.
    fs::rename(next, file);
    if (still) return true;
  }
  return false;
}

void Session::SetUp() {
  ReaderFixture::SetUp();
  ASSERT_NE(XDisplay(), nullptr) << "no display";
}

}  // namespace reader
