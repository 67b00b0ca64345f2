// The settings pane beside other writers of "bible.ini": a second reader
// that changed other settings meanwhile, and a writer that holds the file's
// lock while the pane writes.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "reader_process.h"
#include "reader_tree.h"

namespace reader {

namespace {

const char kBackgrounds[] = "0#FFFFF0,1#F0F8FF,2#FFF8E8,3#F0FFF0,4#FFFFF0,5#FFFFFF,6#FFFFCC,7#E0E0E0";

// A reader started by the test that is killed when the test ends early.
struct Started {
  pid_t pid = 0;
  ~Started() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// A setting's value typed as a person does: clicked, selected, typed over.
void TypeInto(const Box& value, const std::string& text) {
  Click(value);
  Xdo("key ctrl+a");
  Xdo("type '" + text + "'");
  Xdo("key Return");
}

}  // namespace

class SettingsWriters : public SettingsGrid {
 protected:
  // The steps of a reader in which the test changes one setting: it pauses
  // at `name`1, opens the pane, scrolls at `name`-grid, pauses at `name`2
  // for the click into the page and waits until the pane has written.
  std::vector<std::string> ChangeSteps(const std::string& name) {
    return Steps({Pause(name + "1"),
                  {"wait-dump group.right.flyout=1"},
                  {WatchStep(name + "-grid")},
                  Pause(name + "2"),
                  {"wait-dump settings.active=0", "wait-dump cfg.unsaved=", "wait-still"}});
  }
  // The input at those steps: the pane slid out by its button, the item's
  // value typed, then a click into the page.
  void ChangeSetting(const std::string& name, const std::string& item, const std::string& text) {
    auto first = Await(name + "1");
    Click(BoxOf(first[Pane(ID_PANE_SETTINGS, ".edgetool")]));
    Go(name + "1");
    Box value = ScrollTo(name + "-grid", item, 5);
    ASSERT_GT(value.w, 0) << item << " came into view";
    TypeInto(value, text);
    auto second = Await(name + "2");
    Click(BoxOf(second["page0.view00.rect"]));
    Go(name + "2");
  }
};

// Reader B has read the settings when reader A sets the background of
// 地名资料 to a blue; B then changes only the scroll speed. The blue stays:
// B writes only what it changed.
TEST_F(SettingsWriters, ASecondReaderKeepsTheColourTheFirstOneSet) {
  UseOwnDisplay();
  WriteIni(BaseIni(std::string("SCROLLSPEED=60\r\nCSSBGCOLOR=") + kBackgrounds + "\r\n"));
  // B waits while A runs: its steps may wait that long.
  Started b;
  b.pid = readerprocess::Start(root_, Steps({{"wait-loads 1"}, Pause("b0"), ChangeSteps("b"), {DumpStep("b3"), "close"}}),
                               "300");
  pid_ = b.pid;
  ASSERT_FALSE(Await("b0").empty()) << "reader B started";

  // Reader A, on top of B.
  pid_t a = Start(Steps({{"wait-loads 1"}, ChangeSteps("a"), {"close"}}));
  ChangeSetting("a", "bg.2", "(1,2,250)");
  ASSERT_EQ(Finish(a), 0);
  ASSERT_NE(Ini().find("CSSBGCOLOR=0#FFFFF0,1#F0F8FF,2#0102FA,3#F0FFF0,"), std::string::npos) << Ini();

  // Reader B, which still shows the old colour.
  pid_ = b.pid;
  Go("b0");
  ChangeSetting("b", "滚屏速度", "75");
  const int status = Finish(b.pid);
  b.pid = 0;
  ASSERT_EQ(status, 0);
  const std::string ini = Ini();
  EXPECT_NE(ini.find("SCROLLSPEED=75\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("CSSBGCOLOR=0#FFFFF0,1#F0F8FF,2#0102FA,3#F0FFF0,4#FFFFF0,5#FFFFFF,6#FFFFCC,7#E0E0E0\r\n"),
            std::string::npos)
      << "A's colour was kept: " << ini;
  auto b3 = Dump("b3");
  EXPECT_EQ(b3["cfg.failed"], "");
  EXPECT_EQ(b3["cfg.bg.2.value"], "(255,248,232)") << "B shows what it read at its start";
}

// While another program holds the lock of "bible.ini", the pane that writes
// three changed settings waits for it once, reports all three and keeps
// them changed.
TEST_F(SettingsWriters, AHeldLockIsWaitedForOnceForAllChangedSettings) {
  UseOwnDisplay();
  WriteIni(BaseIni("OPENDELAYTIME=100\r\nCLOSEDELAYTIME=100\r\nSCROLLSPEED=60\r\n"));
  pid_t reader = Start(Steps({{"wait-loads 1"},
                              Pause("h1"),
                              {"wait-dump group.right.flyout=1"},
                              {WatchStep("g1")},
                              {WatchStep("g2")},
                              {WatchStep("g3")},
                              {"wait-dump cfg.unsaved~滚屏速度,"},
                              Pause("h3"),
                              {"wait-dump settings.active=0", "wait-dump cfg.failed~SCROLLSPEED,"},
                              Pause("h4"),
                              {"close"}}));
  auto h1 = Await("h1");
  Click(BoxOf(h1[Pane(ID_PANE_SETTINGS, ".edgetool")]));
  Go("h1");
  const std::pair<const char*, const char*> edits[] = {
      {"打开迟延时间(ms)", "300"}, {"关闭迟延时间(ms)", "150"}, {"滚屏速度", "75"}};
  int watch = 1;
  for (const auto& [item, text] : edits) {
    Box value = ScrollTo("g" + std::to_string(watch++), item, 5);
    ASSERT_GT(value.w, 0) << item << " came into view";
    TypeInto(value, text);
  }
  auto h3 = Await("h3");
  EXPECT_EQ(h3["cfg.unsaved"], "打开迟延时间(ms),关闭迟延时间(ms),滚屏速度,");
  const std::string before = Ini();
  // Another program takes the lock as every writer of the file does.
  int held = ::open((root_ / "cfg" / "bible.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Click(BoxOf(h3["page0.view00.rect"]));
  Go("h3");
  auto h4 = Await("h4");
  std::string after = Ini();
  ::close(held);
  // Closing writes them once the lock is free.
  Go("h4");
  ASSERT_EQ(Finish(reader), 0);
  EXPECT_EQ(h4["locks.expired"], "1") << "one wait for the lock, however many settings changed";
  EXPECT_EQ(h4["cfg.failed"], "OPENDELAYTIME,CLOSEDELAYTIME,SCROLLSPEED,");
  EXPECT_EQ(h4["cfg.unsaved"], "打开迟延时间(ms),关闭迟延时间(ms),滚屏速度,") << "kept pending";
  EXPECT_NE(h4["status.text"].find("SCROLLSPEED"), std::string::npos) << h4["status.text"];
  EXPECT_EQ(after, before) << "nothing was written while the lock was held";
  EXPECT_NE(Ini().find("OPENDELAYTIME=300\r\nCLOSEDELAYTIME=150\r\nSCROLLSPEED=75\r\n"), std::string::npos)
      << Ini();
}

}  // namespace reader
