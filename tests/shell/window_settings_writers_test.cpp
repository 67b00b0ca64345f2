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

// Reader B has read the settings when reader A sets the background of
// 地名资料 to a blue; B then changes only the scroll speed. The blue stays:
// B writes only what it changed.
TEST_F(SettingsGrid, ASecondReaderKeepsTheColourTheFirstOneSet) {
  UseOwnDisplay();
  WriteIni(BaseIni(std::string("SCROLLSPEED=60\r\nCSSBGCOLOR=") + kBackgrounds + "\r\n"));
  // B waits while A runs: its steps may wait that long.
  Started b;
  b.pid = readerprocess::Start(root_,
                               Steps({{"wait-loads 1"},
                                      Pause("b1"),
                                      Pause("b2"),
                                      {"wait-dump group.right.flyout=1"},
                                      {WatchStep("bg")},
                                      Pause("b3"),
                                      {"wait-dump settings.active=0", "wait-dump cfg.unsaved=", "wait-still"},
                                      {DumpStep("b4"), "close"}}),
                               "300");
  pid_ = b.pid;
  ASSERT_FALSE(Await("b1").empty()) << "reader B started";

  // Reader A, on top of B.
  pid_t a = Start(Steps({{"wait-loads 1"},
                         Pause("a1"),
                         {"wait-dump group.right.flyout=1"},
                         {WatchStep("ag")},
                         Pause("a3"),
                         {"wait-dump settings.active=0", "wait-dump cfg.unsaved=", "wait-still"},
                         {"close"}}));
  auto a1 = Await("a1");
  Click(BoxOf(a1[Pane(ID_PANE_SETTINGS, ".edgetool")]));
  Go("a1");
  Box colour = ScrollTo("ag", "bg.2", 5);
  ASSERT_GT(colour.w, 0) << "地名资料's background came into view in A";
  TypeInto(colour, "(1,2,250)");
  auto a3 = Await("a3");
  Click(BoxOf(a3["page0.view00.rect"]));
  Go("a3");
  ASSERT_EQ(Finish(a), 0);
  ASSERT_NE(Ini().find("CSSBGCOLOR=0#FFFFF0,1#F0F8FF,2#0102FA,3#F0FFF0,"), std::string::npos) << Ini();

  // Reader B, which still shows the old colour.
  pid_ = b.pid;
  Go("b1");
  auto b2 = Await("b2");
  Click(BoxOf(b2[Pane(ID_PANE_SETTINGS, ".edgetool")]));
  Go("b2");
  Box speed = ScrollTo("bg", "滚屏速度", 5);
  ASSERT_GT(speed.w, 0) << "滚屏速度 came into view in B";
  TypeInto(speed, "75");
  auto b3 = Await("b3");
  Click(BoxOf(b3["page0.view00.rect"]));
  Go("b3");
  const int status = Finish(b.pid);
  b.pid = 0;
  ASSERT_EQ(status, 0);
  const std::string ini = Ini();
  EXPECT_NE(ini.find("SCROLLSPEED=75\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("CSSBGCOLOR=0#FFFFF0,1#F0F8FF,2#0102FA,3#F0FFF0,4#FFFFF0,5#FFFFFF,6#FFFFCC,7#E0E0E0\r\n"),
            std::string::npos)
      << "A's colour was kept: " << ini;
  auto b4 = Dump("b4");
  EXPECT_EQ(b4["cfg.failed"], "");
  EXPECT_EQ(b4["cfg.bg.2"].substr(0, 14), "(255,248,232);") << "B shows what it read at its start";
}

// While another program holds the lock of "bible.ini", the pane that writes
// three changed settings waits for it once, reports all three and keeps
// them changed.
TEST_F(SettingsGrid, AHeldLockIsWaitedForOnceForAllChangedSettings) {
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
