/*
 * Runs the reader as a separate process in a folder of the test's own and keeps the test and the
 * reader's step script in lockstep through files in that folder. The settings are written first,
 * then Start hands over the steps; at each Pause the reader writes a dump of its state and waits,
 * the test reads it with Await, sends real input, and lets the reader go on with Go. Mouse and key
 * input all passes through Xdo, which returns only after the reader has dispatched it, so a Go
 * never overtakes the input before it. Finish collects the exit status, and TearDown ends whatever
 * still runs.
 */
#include "reader_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "dump_keys.h"
#include "input_taken.h"
#include "own_display.h"
#include "platform/text/files.h"
#include "reader_process.h"

namespace reader {

std::string ReadFile(const fs::path& path) {
  std::string bytes;
  files::ReadWhole(path.string(), bytes);
  return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The search includes the line break before the key, so SEARCH does not match inside a longer key
// that ends in it, and a key on the very first line is not found. A missing key and an empty value
// both give "".
std::string IniValue(const std::string& ini, const std::string& key) {
  size_t at = ini.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 2;
  // When the last line has no line end, find_first_of gives npos and substr takes the rest of the
  // text.
  return ini.substr(at, ini.find_first_of("\r\n", at) - at);
}

// Reads "x,y,w,h". Numbers the text does not supply leave those fields as Box initialises them, so
// a missing dump value gives no error here.
Box BoxOf(const std::string& text) {
  Box b;
  sscanf(text.c_str(), "%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h);
  return b;
}

// Splits at the first '=' only, so values may contain more of them; lines without one are skipped.
// When a key repeats, the last line wins.
DumpValues ParseDump(const std::string& text) {
  DumpValues values;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    // These keys occur once per menu or toolbar, so the name is moved into the key:
    // "menu=File:12,13" becomes "menu.File" with the value "12,13". OpenMenuOf relies on this
    // form.
    if (key == "menu" || key == "toolbar") {
      size_t colon = line.find(':', eq);
      values[key + "." + line.substr(eq + 1, colon - eq - 1)] = line.substr(colon + 1);
    } else {
      values[key] = line.substr(eq + 1);
    }
  }
  return values;
}

// Gives one line for comparing several values at once: with prefix "p." and fields a and b, where
// only p.a=1 exists, the text is "a=1 b missing".
std::string Fields(const DumpValues& d, const std::string& prefix, const std::vector<std::string>& fields) {
  std::string text;
  for (const std::string& field : fields) {
    auto found = d.find(prefix + field);
    text += (text.empty() ? "" : " ") + field +
            (found == d.end() ? " missing" : "=" + found->second);
  }
  return text;
}

// A failed assertion leaves only this function: the test is marked as failed, but the caller
// carries on with its next line.
void Xdo(const std::string& args) {
  // Bounded: "--sync" waits for good for what never comes.
  std::string command = "timeout 30 xdotool " + args;
  ASSERT_EQ(system(command.c_str()), 0) << command << " (124: not done within 30 s)";
  // xdotool has waited for the X server to take its input; the reader
  // answers once it has dispatched it.
  std::string waited = AwaitInputTaken();
  ASSERT_TRUE(waited.empty()) << "after \"" << command << "\" waited for " << waited;
}

// Does nothing when the item is already shown, so it can be called again on a later dump without
// clicking the title a second time.
void OpenMenuOf(DumpValues& d, int id) {
  if (!d["menuitem." + Id(id)].empty()) return;
  std::string title;
  // Commas are put around both the list and the id so that only whole ids match: 12 is not found
  // in "112,13", because ",112,13," has no ",12,".
  for (const auto& [key, ids] : d)
    if (key.rfind("menu.", 0) == 0 && ("," + ids).find("," + Id(id) + ",") != std::string::npos)
      title = key.substr(5);
  ASSERT_FALSE(d["menutitle." + title].empty()) << "no menu shows command " << id;
  Click(BoxOf(d["menutitle." + title]));
}

void ClickMenuItem(DumpValues& d, int id) {
  std::string item = "menuitem." + Id(id);
  ASSERT_FALSE(d[item].empty()) << item;
  Click(BoxOf(d[item]));
}

std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

void MoveTo(int x, int y) { Xdo("mousemove " + At(x, y)); }

void Click(const Box& b, int button) {
  // The pointer first goes one pixel to the side, so that it really moves onto the target, and the
  // window sees motion, even if it already stood there.
  Xdo("mousemove " + At(b.cx() + 1, b.cy()) + " mousemove " + At(b.cx(), b.cy()) + " click " +
      std::to_string(button));
}

void ClickAt(int x, int y, int button) { Click(Box{x, y, 0, 0}, button); }

// Moves in eight coarse steps to a point 24 px short of the target, then in twelve steps of 2 px.
// From x 100 to 300, nearX is 276: the coarse steps are 22 px each and the fine ones end exactly
// at 300. The full height is reached in the coarse part; with equal x there is no approach and the
// fine moves stay in place.
void Drag(int fromX, int fromY, int toX, int toY) {
  Xdo("mousemove " + At(fromX, fromY) + " mousedown 1");
  const int kSlow = 12;  // 2 px a step at the end
  int nearX = toX + (fromX > toX ? 2 * kSlow : fromX < toX ? -2 * kSlow : 0);
  for (int i = 1; i <= 8; ++i) MoveTo(fromX + (nearX - fromX) * i / 8, fromY + (toY - fromY) * i / 8);
  for (int i = 1; i <= kSlow; ++i) MoveTo(nearX + (toX - nearX) * i / kSlow, toY);
  Xdo("mouseup 1");
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

fs::path ShotPath(const std::string& name) { return fs::path(SHELL_TEST_OUT) / (name + ".png"); }

// An empty box saves the whole screen; otherwise "+repage" drops the crop's offset, so the picture
// starts at its own corner.
void Shot(const fs::path& file, const Box& box) {
  std::string crop = box.empty() ? std::string()
                                 : " -crop " + std::to_string(box.w) + "x" + std::to_string(box.h) + "+" +
                                       std::to_string(box.x) + "+" + std::to_string(box.y) + " +repage";
  std::string command = "import -window root" + crop + " '" + file.string() + "'";
  EXPECT_EQ(system(command.c_str()), 0) << command;
}

// Unlike ShotPath this adds no ".png": the name must carry its extension. The reader takes this
// shot itself, as a step of its script.
std::string ShotStep(const std::string& name) {
  return "shot-screen " + (fs::path(SHELL_TEST_OUT) / name).string();
}

std::vector<std::string> Steps(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void ReaderFixture::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps test programs running at the same time apart; a folder left under the
  // same name is removed before use.
  root_ = fs::temp_directory_path() / (prefix_ + std::string(info->name()) + "_" + std::to_string(getpid()));
  fs::remove_all(root_);
  fs::create_directories(root_ / "cfg");
}

void ReaderFixture::TearDown() {
  // The reader goes first, while its display still exists, then the window manager, and the X
  // server last. Each is reaped, so none stays behind as a zombie.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  for (pid_t* pid : {&wm_, &xvfb_}) {
    if (*pid <= 0) continue;
    kill(*pid, SIGTERM);
    waitpid(*pid, nullptr, 0);
    *pid = 0;
  }
  if (ownDisplay_) setenv("DISPLAY", savedDisplay_.c_str(), 1);
  // After a failure the folder is kept, with its dumps and settings, for looking into.
  if (HasFailure()) return;
  // The reader's web process ends after the reader and may still write its
  // last files into the tree: the removal is tried again until they are gone.
  std::error_code error;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The comma makes the loop depend on the error alone, which each removal sets afresh.
  while (fs::remove_all(root_, error), error && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(error) << "the test's folder " << root_ << " was still in use after 30 s: " << error.message();
}

void ReaderFixture::UseOwnDisplay(bool withWindowManager) {
  // A second call changes nothing, not even whether a window manager runs.
  if (ownDisplay_) return;
  std::string number = StartOwnDisplay(&xvfb_);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const char* old = getenv("DISPLAY");
  savedDisplay_ = old ? old : "";
  ownDisplay_ = true;
  // Set before the fork below, because openbox inherits its display from the environment.
  setenv("DISPLAY", (":" + number).c_str(), 1);
  if (!withWindowManager) return;
  wm_ = fork();
  if (wm_ == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The window manager has started when it announces itself on the root.
  ASSERT_TRUE(WaitFor([] { return Output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
                                  std::string::npos; },
                      120000))
      << "openbox did not announce itself on the display within 120 s";
}

void ReaderFixture::WriteIni(const std::string& text) { WriteFile(root_ / "cfg" / "bible.ini", text); }

std::string ReaderFixture::Ini() { return ReadFile(root_ / "cfg" / "bible.ini"); }

// Each line replaces the demo's line of the same key: "BOOKDEFAULT=1" looks for "BOOKDEFAULT=" at
// a line start and overwrites up to the carriage return, keeping the line end. A key the demo
// lacks fails the test, and nothing is written.
bool ReaderFixture::WriteDemoIni(const std::vector<std::string>& lines) {
  std::string ini = ReadFile(fs::path(DEMO_CFG_DIR) / "bible.ini");
  for (const std::string& line : lines) {
    size_t at = ini.find("\n" + line.substr(0, line.find('=') + 1));
    if (at == std::string::npos) {
      ADD_FAILURE() << "the demo settings have no " << line;
      return false;
    }
    ++at;
    ini.replace(at, ini.find('\r', at) - at, line);
  }
  WriteIni(ini);
  return true;
}

// Returns false when the demo files are not there or the registration fails. By default the texts
// are a link to the demo's own folder, so what is written there changes the demo; copyTexts gives
// the test a copy to alter.
bool ReaderFixture::WithComponent(bool copyTexts) {
  fs::path demo = DEMO_CFG_DIR;
  if (!fs::exists(demo / "zendorix.so") || !fs::exists(demo / "sys" / "veltaribook.txt")) return false;
  // A tree without its settings folder keeps it so.
  if (!fs::exists(root_ / "cfg")) return true;
  if (copyTexts)
    fs::copy(demo / "sys", root_ / "cfg" / "sys", fs::copy_options::recursive);
  else
    fs::create_directory_symlink(demo / "sys", root_ / "cfg" / "sys");
  for (const char* name : {"bible.css", "zvqpage.js"})
    if (fs::exists(demo / name)) fs::copy_file(demo / name, root_ / "cfg" / name);
  // The registration is directed to a registry inside the test's folder, so it goes away with that
  // folder.
  std::string command = "PENDRIK_REGISTRY='" + (root_ / "registry").string() + "' '" + (demo / "regsvr32").string() +
                        "' /s '" + (demo / "zendorix.so").string() + "'";
  return system(command.c_str()) == 0;
}

pid_t ReaderFixture::Start(const std::vector<std::string>& steps) {
  pid_ = readerprocess::Start(root_, steps, "60");
  return pid_;
}

int ReaderFixture::Finish(pid_t pid) {
  const int status = readerprocess::Finish(pid, std::chrono::seconds(150));
  // Forgotten once it has ended, so that TearDown does not signal a process id that may by then
  // belong to another process.
  if (pid == pid_) pid_ = 0;
  if (status == -1) ADD_FAILURE() << "waited 150 s for the reader to end; it was killed";
  const std::string failure = readerprocess::DriverFailure(root_);
  if (!failure.empty()) ADD_FAILURE() << "the reader's script: " << failure;
  return status;
}

DumpValues ReaderFixture::Dump(const std::string& name) { return ParseDump(ReadFile(root_ / name)); }

std::string ReaderFixture::DumpStep(const std::string& name) { return "dump " + (root_ / name).string(); }

std::vector<std::string> ReaderFixture::Pause(const std::string& name) {
  // A run before this one in the same folder may have left the pause's
  // files: the reader would pass it at once and the test act on an old dump.
  fs::remove(root_ / name);
  // Both files must go before Start: Pause is called while the steps are being built, not while
  // the reader runs.
  fs::remove(root_ / ("go-" + name));
  return {"wait-still", DumpStep(name), "wait-file " + (root_ / ("go-" + name)).string()};
}

bool ReaderFixture::ReaderEnded() const {
  if (pid_ <= 0) return false;
  // Asked without reaping it: Finish still reads its status.
  siginfo_t info{};
  // With WNOHANG, waitid also succeeds when the child still runs and then reports process id 0, so
  // the id is compared as well.
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

// Ends early when the reader dies. The file is looked for again after the wait, so a dump written
// just before the end still counts.
DumpValues ReaderFixture::Await(const std::string& name) {
  // The dump is written whole (renamed into place) or not at all.
  if (!WaitFor([&] { return fs::exists(root_ / name) || ReaderEnded(); }, 90000)) {
    ADD_FAILURE() << "waited 90 s for the reader's pause \"" << name << "\"; it was killed";
    // A reader that stopped answering is not waited for again at every
    // later pause of the test.
    if (pid_ > 0) kill(pid_, SIGKILL);
  } else if (!fs::exists(root_ / name))
    ADD_FAILURE() << "the reader ended before its pause \"" << name << "\"";
  return Dump(name);
}

void ReaderFixture::Go(const std::string& name) { std::ofstream(root_ / ("go-" + name)) << "go"; }

// The first wait gives up after 40 ticks, about 4 s, without failing the script; the second pause
// then lets ChooseFromMenu click the title again if the item is still not shown. The name and id
// must be the same in both calls.
std::vector<std::string> ReaderFixture::MenuSteps(const std::string& name, int id) {
  const std::string item = "wait-menuitem " + Id(id);
  return Steps({Pause(name + "1"), {item + " open 40"}, Pause(name + "2"), {item + " open", kMenuOpening},
                Pause(name + "3"), {item + " closed"}});
}

void ReaderFixture::ChooseFromMenu(const std::string& name, int id) {
  for (const char* step : {"1", "2"}) {
    auto d = Await(name + step);
    OpenMenuOf(d, id);
    Go(name + step);
  }
  auto d = Await(name + "3");
  ClickMenuItem(d, id);
  Go(name + "3");
}

// The caller adds the closing pause itself: name + "2" when page is 0, as OpenCustomize awaits it,
// or name + "3" for a page, as CustomizePage awaits it.
std::vector<std::string> ReaderFixture::CustomizeSteps(const std::string& name, int page) {
  std::vector<std::string> steps =
      Steps({Pause(name + "1"), {"wait-any-menu open"}, Pause(name + "-menu"), {"wait-customize open"}});
  if (page > 0) steps = Steps({steps, Pause(name + "2"), {"wait-dump customize.page=" + std::to_string(page)}});
  return steps;
}

// Opens the menu with a right click on the Back button; the pause in between holds the key back
// until the menu is open.
DumpValues ReaderFixture::OpenCustomize(const DumpValues& first, const std::string& name) {
  Click(BoxOf(first.count(ToolRect(ID_BACK)) ? first.at(ToolRect(ID_BACK)) : ""), 3);
  Go(name + "1");
  Await(name + "-menu");
  Xdo("key c");
  Go(name + "-menu");
  return Await(name + "2");
}

DumpValues ReaderFixture::CustomizePage(const DumpValues& first, const std::string& name, int page) {
  auto open = OpenCustomize(first, name);
  const std::string tab = "customize.tab" + std::to_string(page);
  EXPECT_FALSE(open[tab].empty()) << tab;
  Click(BoxOf(open[tab]));
  Go(name + "2");
  return Await(name + "3");
}

void ReaderFixture::Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace reader
