// The reader as a user meets it: started in an installation tree of the
// test's own with the demo Bible text, on the display the test runs on
// (with_window_manager.sh gives it one with a window manager). The test
// sends real X input (xdotool) and reads what the X server shows: the
// reader's windows, their captions and where they lie, and screenshots.
// The reader's test script only sets scenes up and reports state ("dump").
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace reader {

namespace fs = std::filesystem;

// A rectangle "x,y,w,h" on the screen.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  int cx() const { return x + w / 2; }
  int cy() const { return y + h / 2; }
  bool empty() const { return w <= 0 || h <= 0; }
};
Box BoxOf(const std::string& text);

// A top-level window on the screen, as the window manager manages it.
struct ShownWindow {
  unsigned long xid = 0;
  std::string name;  // _NET_WM_NAME (UTF-8)
  Box box;           // the client area on the screen
  bool utility = false;
  bool minimised = false;
};
// The windows the window manager shows now (not minimised ones unless
// asked), in its order.
std::vector<ShownWindow> ShownWindows(bool withMinimised = false);
// The shown pop-ups (utility windows) of the reader.
std::vector<ShownWindow> ShownPopups();

// Real input through the X server.
void Xdo(const std::string& args);
void MoveTo(int x, int y);
void ClickAt(int x, int y);
// The text after "#" of an address, percent escapes decoded (the scenes
// pass what a page holds back this way).
std::string HashText(const std::string& address);
// The caption of the reader's main window as the window manager shows it.
std::string MainCaption();
// A screenshot of a part of the screen to `file` (PNG).
void Shot(const fs::path& file, const Box& box);
// Pixels that differ between two pictures of the same size (-1 when they
// cannot be compared).
long DifferentPixels(const fs::path& a, const fs::path& b);

class Session : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The demo settings with [config] lines ("KEY=value") replaced.
  void WriteDemoIni(const std::vector<std::string>& lines);
  // The component, the demo texts and the page files in the tree; false
  // when the build has no component.
  bool WithComponent();
  // Starts the reader with the script and returns at once.
  void Start(const std::vector<std::string>& steps);
  // Waits for the reader to end; its exit status (-1 when it had to be
  // killed).
  int Finish();

  // Script steps: dump the state to `name` and wait until the test says Go.
  std::vector<std::string> Pause(const std::string& name);
  std::string DumpStep(const std::string& name);
  // The dump `name` of the running reader (empty when it never came).
  std::map<std::string, std::string> Await(const std::string& name);
  void Go(const std::string& name);

  // Waits up to `ms` for the condition; its last value.
  template <typename F>
  bool WaitFor(F condition, int ms = 5000) {
    for (int waited = 0;; waited += 50) {
      if (condition()) return true;
      if (waited >= ms) return false;
      Sleep(50);
    }
  }
  static void Sleep(int ms);

  // A picture for a person to look at, in the build's test folder.
  fs::path ShotPath(const std::string& name) const;

  fs::path root_;
  pid_t pid_ = 0;
};

}  // namespace reader
