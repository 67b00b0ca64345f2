// The fixture of every window test: an installation tree of the test's own
// under the temporary folder, the test build of the reader started in it
// with a script of steps (reader_process.h), the state dumps the script
// writes, and real X input (xdotool) sent between them. The script only
// sets scenes up, waits for conditions and reports state; what is under test
// is the input the test sends.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace reader {

namespace fs = std::filesystem;

// A dump of the reader's state: one value a key.
using DumpValues = std::map<std::string, std::string>;

std::string ReadFile(const fs::path& path);
// Writes the bytes, making the folders the file lies in.
void WriteFile(const fs::path& path, const std::string& bytes);
// The value of a key of a settings text (empty when none).
std::string IniValue(const std::string& ini, const std::string& key);

// A rectangle "x,y,w,h" on the screen.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  int cx() const { return x + w / 2; }
  int cy() const { return y + h / 2; }
  int right() const { return x + w; }
  int bottom() const { return y + h; }
  bool empty() const { return w <= 0 || h <= 0; }
  bool Overlaps(const Box& o) const {
    return !empty() && !o.empty() && x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
};
Box BoxOf(const std::string& text);

// The keys and values of a dump's text. A menu's and a toolbar's lines
// ("menu=TITLE:ids") are keyed "menu.TITLE" and "toolbar.NAME".
DumpValues ParseDump(const std::string& text);
// Some values of a dump read by name: the keys `prefix` + field, as
// "field=value" joined by blanks ("field missing" for a key not there).
std::string Fields(const DumpValues& d, const std::string& prefix, const std::vector<std::string>& fields);

// Real input through the X server, as a user gives it.
void Xdo(const std::string& args);
// A point as "x y" for xdotool.
std::string At(int x, int y);
void MoveTo(int x, int y);
// A click in the box; the pointer comes from a pixel beside the point, so
// that the window under it sees it move there even when it rests there
// already (a window shown under the pointer is told nothing else).
void Click(const Box& b, int button = 1);
void ClickAt(int x, int y, int button = 1);
// The menu bar as a user uses it, from a dump: a click on the title of the
// menu that holds the command (unless its item shows already), and a click
// on the command's item in the open menu.
void OpenMenuOf(DumpValues& d, int id);
void ClickMenuItem(DumpValues& d, int id);
// Presses the left button at `from`, moves to `to` and releases: quickly
// most of the way, then slowly over the last pixels, as a hand aims.
void Drag(int fromX, int fromY, int toX, int toY);
// What a command prints (xdotool's and xprop's answers).
std::string Output(const std::string& command);

// A picture for a person to look at, in the build's test folder.
fs::path ShotPath(const std::string& name);
// A screenshot of a part of the screen (all of it when `box` is empty) to
// `file` (PNG), taken by the test.
void Shot(const fs::path& file, const Box& box = Box{});
// The script step that takes a screenshot of the whole screen to the
// picture `name` (menus and floating frames are windows of their own).
std::string ShotStep(const std::string& name);

// The script's fixed pauses, where no state tells that the wait is over,
// named by what they wait for. Everything else waits on a condition:
// "wait-still" (what a dump shows is the same at two ticks running),
// "wait-dump KEY=VALUE" (also "KEY!=VALUE", "KEY~TEXT", "KEY"), and the
// steps that wait for loads, titles, scripts, panes, menus and dialogs.
//
// A menu just opened takes no click in its first half second: GTK tells a
// press on its title dragged onto an item from a click so.
inline const std::string kMenuOpening = "settle 6";
// What must not happen (a second load, a title sent late, a pop-up) is given
// the time it would take to come.
inline const std::string kWhatMustNotCome = "settle 20";

// Script steps in parts, joined.
std::vector<std::string> Steps(std::initializer_list<std::vector<std::string>> parts);

class ReaderFixture : public ::testing::Test {
 protected:
  // The tree is named after the test, with `prefix` before it.
  explicit ReaderFixture(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override;
  void TearDown() override;

  // A display of the test's own for real input: no window of a test running
  // beside it can cover the reader or take the pointer. With a window
  // manager (openbox) when asked.
  void UseOwnDisplay(bool withWindowManager = false);

  void WriteIni(const std::string& text);
  std::string Ini();
  // The demo settings (book names, messages) with some lines ("KEY=value")
  // replaced; false (and a failure) when a key is not there.
  bool WriteDemoIni(const std::vector<std::string>& lines);
  // The component registered and the demo Bible text in the tree, when the
  // build has them. The texts are linked, or copied when the component must
  // open them (it opens no file whose real path lies outside the tree).
  bool WithComponent(bool copyTexts = false);
  fs::path Program() const { return root_ / "pendrik"; }
  fs::path Documents() const { return root_ / "home" / "Documents"; }

  // Starts the reader with the script and returns at once: the test sends
  // its input while the script waits for the files the test makes.
  pid_t Start(const std::vector<std::string>& steps);
  // Waits for the reader to end; its exit status (-1 when it had to be
  // killed). Without an argument: the reader started last.
  int Finish(pid_t pid);
  int Finish() { return Finish(pid_); }
  // Runs the reader with the script; its exit status.
  int Run(const std::vector<std::string>& steps) { return Finish(Start(steps)); }

  // The state dump `name` written by the "dump" step.
  DumpValues Dump(const std::string& name);
  std::string DumpStep(const std::string& name);
  // The steps that dump the state to `name` once it is still and then wait
  // until the test has sent its input (Go). Files of an earlier pause of
  // that name are removed.
  std::vector<std::string> Pause(const std::string& name);
  // Waits for the dump `name` of the running reader; empty, and a failure
  // naming the pause, when it never came (or the reader ended first).
  DumpValues Await(const std::string& name);
  void Go(const std::string& name);

  // A command chosen in the menu bar by clicks: its menu opened by a click
  // on the title (again when a click came too early to open it), then its
  // item clicked. The script's steps, whose pauses are named after `name`,
  // and the input at them.
  std::vector<std::string> MenuSteps(const std::string& name, int id);
  void ChooseFromMenu(const std::string& name, int id);

  // The customize dialog opened as a user opens it: a right click on the
  // Back button of a toolbar, then 自定义&C... chosen by its key in the menu.
  // The script's steps: the dump `name`1, the menu open, the dialog open;
  // with a page (1 命令, 2 键盘, 3 选项) then the dump `name`2 and the page
  // shown. The test's pause follows: `name`2, or `name`3 after a page.
  std::vector<std::string> CustomizeSteps(const std::string& name, int page = 0);
  // The input at those steps, from the first dump; the dump of the pause
  // that follows them.
  DumpValues OpenCustomize(const DumpValues& first, const std::string& name);
  DumpValues CustomizePage(const DumpValues& first, const std::string& name, int page);

  // Waits up to `ms` for the condition; its last value.
  template <typename F>
  static bool WaitFor(F condition, int ms = 5000) {
    for (int waited = 0;; waited += 50) {
      if (condition()) return true;
      if (waited >= ms) return false;
      Sleep(50);
    }
  }
  static void Sleep(int ms);

  fs::path root_;
  pid_t pid_ = 0;  // the reader started last, while it runs

 private:
  bool ReaderEnded() const;

  std::string prefix_;
  pid_t xvfb_ = 0, wm_ = 0;
  bool ownDisplay_ = false;
  std::string savedDisplay_;
};

}  // namespace reader
