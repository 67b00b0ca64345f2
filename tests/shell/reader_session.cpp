#include "reader_session.h"
#include "reader_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// Last: X11's macros clash with names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace reader {
namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

Display* XDisplay() {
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
  if (XGetWindowProperty(XDisplay(), window, XInternAtom(XDisplay(), name, False), 0, 1024, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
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

Box BoxOf(const std::string& text) {
  Box b;
  sscanf(text.c_str(), "%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h);
  return b;
}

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
    if (attributes.map_state != IsViewable && !(withMinimised && w.minimised)) continue;
    if (w.minimised && !withMinimised) continue;
    w.name = Text(xid, "_NET_WM_NAME");
    w.utility = Holds(Cardinals(xid, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_UTILITY");
    Window child;
    XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &w.box.x, &w.box.y, &child);
    w.box.w = attributes.width;
    w.box.h = attributes.height;
    shown.push_back(w);
  }
  return shown;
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
    if (text[i] == '%' && i + 2 < text.size()) {
      decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

std::string MainCaption() {
  for (const ShownWindow& w : ShownWindows())
    if (!w.utility && w.box.w > 600) return w.name;
  return "";
}

void Xdo(const std::string& args) {
  std::string command = "xdotool " + args;
  ASSERT_EQ(system(command.c_str()), 0) << command;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void MoveTo(int x, int y) { Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y)); }

void ClickAt(int x, int y) {
  Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

void Shot(const fs::path& file, const Box& box) {
  std::string command = "import -window root -crop " + std::to_string(box.w) + "x" + std::to_string(box.h) +
                        "+" + std::to_string(box.x) + "+" + std::to_string(box.y) + " +repage '" +
                        file.string() + "'";
  ASSERT_EQ(system(command.c_str()), 0) << command;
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
  double count = strtod(text, &end);
  return end == text ? -1 : static_cast<long>(count);
}

void Session::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  root_ = fs::temp_directory_path() / ("reader_" + std::string(info->name()) + "_" + std::to_string(getpid()));
  fs::remove_all(root_);
  fs::create_directories(root_ / "cfg");
  ASSERT_NE(XDisplay(), nullptr) << "no display";
}

void Session::TearDown() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  if (!HasFailure()) fs::remove_all(root_);
}

void Session::WriteDemoIni(const std::vector<std::string>& lines) {
  std::string ini = ReadFile(fs::path(DEMO_CFG_DIR) / "bible.ini");
  for (const std::string& line : lines) {
    size_t at = ini.find("\n" + line.substr(0, line.find('=') + 1));
    ASSERT_NE(at, std::string::npos) << line;
    ++at;
    ini.replace(at, ini.find('\r', at) - at, line);
  }
  std::ofstream(root_ / "cfg" / "bible.ini", std::ios::binary) << ini;
}

bool Session::WithComponent() {
  fs::path demo = DEMO_CFG_DIR;
  if (!fs::exists(demo / "zendorix.so") || !fs::exists(demo / "sys" / "veltaribook.txt")) return false;
  if (!fs::exists(root_ / "cfg")) return true;
  // Copies, not links: the component opens no file whose real path lies
  // outside the installation folder.
  fs::copy(demo / "sys", root_ / "cfg" / "sys", fs::copy_options::recursive);
  for (const char* name : {"bible.css", "zvqpage.js"})
    if (fs::exists(demo / name)) fs::copy_file(demo / name, root_ / "cfg" / name);
  std::string command = "PENDRIK_REGISTRY='" + (root_ / "registry").string() + "' '" +
                        (demo / "regsvr32").string() + "' /s '" + (demo / "zendorix.so").string() + "'";
  return system(command.c_str()) == 0;
}

void Session::Start(const std::vector<std::string>& steps) { pid_ = readerprocess::Start(root_, steps, "30"); }

int Session::Finish() {
  const int status = readerprocess::Finish(pid_, std::chrono::seconds(120));
  pid_ = 0;
  return status;
}

std::string Session::DumpStep(const std::string& name) { return "dump " + (root_ / name).string(); }

std::vector<std::string> Session::Pause(const std::string& name) {
  return {DumpStep(name), "wait-file " + (root_ / ("go-" + name)).string()};
}

std::map<std::string, std::string> Session::Await(const std::string& name) {
  std::map<std::string, std::string> values;
  for (int i = 0; i < 1800 && !fs::exists(root_ / name); ++i) {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = 0;
      break;
    }
    Sleep(50);
  }
  std::istringstream in(ReadFile(root_ / name));
  for (std::string line; std::getline(in, line);) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

void Session::Go(const std::string& name) { std::ofstream(root_ / ("go-" + name)) << "go"; }

void Session::Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

fs::path Session::ShotPath(const std::string& name) const { return fs::path(SHELL_TEST_OUT) / (name + ".png"); }

}  // namespace reader
