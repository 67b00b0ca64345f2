// Uninstalling: the question, what goes and what stays.
#include <gtest/gtest.h>

#include <linux/fs.h>
#include <sys/ioctl.h>

#include "run_kalvex.h"

namespace {

using reg::Hive;

// An installation with the root's side entries, a link out of the tree and
// sentinels around it.
void MakeInstallation(const fx::Installation& inst) {
  inst.Write("bible.ini", "[config]\r\n");
  inst.Write("sys/veltaribook.txt", "01001:=\r\n$1a\r\n");
  inst.AddComponent();
  fx::WriteFile(inst.root() + "/midi/001.mid", "m");
  fx::WriteFile(inst.root() + "/oskel.txt", "o");
  fx::WriteFile(inst.root() + "/kalvex.exe", "k");
  fx::WriteFile(inst.root() + "/" + u8"Veltari圣经.chm", "h");
  // The one entry in the root that an uninstall must leave alone.
  fx::WriteFile(inst.root() + "/pendrik", "the reader");
  fx::WriteFile(inst / "outside/keep.txt", "sentinel");
  fx::WriteFile(inst / "outside/sub/keep2.txt", "sentinel");
  // Two links to the same outside folder, one within cfg and one beside it. The uninstall must
  // remove the links themselves; following either would delete the sentinels.
  symlink((inst / "outside").c_str(), (inst.cfg() + "/pic").c_str());
  symlink((inst / "outside").c_str(), (inst.root() + "/update").c_str());
  chmod((inst.cfg() + "/sys/veltaribook.txt").c_str(), 0444);
  // Removing a file needs write permission on its folder, so an ordinary user can't empty sys
  // until its mode is changed. The mode of the text above doesn't matter for that.
  chmod((inst.cfg() + "/sys").c_str(), 0555);
}

void ExpectOutsideKept(const fx::Installation& inst) {
  EXPECT_EQ(fx::ReadFile(inst / "outside/keep.txt"), "sentinel");
  EXPECT_EQ(fx::ReadFile(inst / "outside/sub/keep2.txt"), "sentinel");
  EXPECT_EQ(fx::ReadFile(inst.root() + "/pendrik"), "the reader");
}

TEST(Uninstall, AnsweredNoOrNotAtAll) {
  // The empty string is an end of input with no answer at all. Of the answers tried in these tests
  // only "y" uninstalls, so a slip of the keyboard costs nothing.
  for (const char* input : {"n\n", "", "c\n", "maybe\n"}) {
    SCOPED_TRACE(input);
    fx::Installation inst;
    MakeInstallation(inst);
    ASSERT_EQ(inst.Run({"-q"}).status, 0);
    inst.ClearCalls();
    fx::RunResult r = inst.Run({"-uninstall"}, input);
    // Calling it off is no failure.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[WARNING]"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(u8"您已撤消了卸载操作!"), std::string::npos) << r.err;
    EXPECT_TRUE(fx::Exists(inst.cfg() + "/bible.ini"));
    EXPECT_TRUE(fx::Exists(inst.root() + "/oskel.txt"));
    EXPECT_TRUE(inst.HasKey(Hive::CurrentUser, "Software\\zendorix"));
    // Nothing may be unregistered before the answer is known.
    EXPECT_EQ(inst.Calls(), "");
    ExpectOutsideKept(inst);
  }
}

TEST(Uninstall, AnsweredYes) {
  struct Case {
    const char* name;
    // Starting in cfg makes the tool delete the folder it was started in.
    bool insideCfg;
    const char* lang;
    const char* caption;
  };
  const Case cases[] = {
      {"from the root, English", false, "C", "[WARNING]"},
      {"from cfg, simplified", true, "zh_CN.UTF-8", u8"[请慎操作，一切后果自负。]"},
      {"from the root, traditional", false, "zh_TW.UTF-8", u8"[請慎操作，一切後果自負。]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx::Installation inst;
    MakeInstallation(inst);
    ASSERT_EQ(inst.Run({"-q"}).status, 0);
    inst.ClearCalls();
    // The option is also taken with a slash and in capitals. With -q the question is still put, as
    // the caption below shows, so the "y" is needed.
    fx::RunResult r = inst.Run({"/UNINSTALL", "-q"}, "y\n", c.lang, c.insideCfg ? inst.cfg() : "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.caption), std::string::npos) << r.err;
    EXPECT_EQ(inst.Calls(), "unregister " + inst.RealCfg() + "/zendorix.so\n");
    EXPECT_FALSE(fx::Exists(inst.cfg()));
    for (const std::string& gone : std::vector<std::string>{
             "midi", "update", "oskel.txt", "kalvex.exe", u8"Veltari圣经.chm"})
      EXPECT_FALSE(fx::Exists(inst.root() + "/" + gone)) << gone;
    ExpectOutsideKept(inst);
    EXPECT_FALSE(inst.HasKey(Hive::CurrentUser, "Software\\zendorix"));
    EXPECT_FALSE(inst.HasKey(Hive::ClassesRoot, "zendorix.zvq"));
  }
}

TEST(Uninstall, ClosingTextWhenNotQuiet) {
  fx::Installation inst;
  MakeInstallation(inst);
  // No setup has run before this, so the uninstall must also cope with an installation that was
  // never registered.
  fx::RunResult r = inst.Run({"-uninstall"}, "y\n", "zh_CN.UTF-8");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(u8"如果您在Veltari圣经的系统里存有任何个人资料"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(u8"已经完成卸载!"), std::string::npos) << r.err;
  EXPECT_FALSE(fx::Exists(inst.cfg()));
}

// Makes a file immutable while it lives (where the file system and the
// user's rights allow it).
class Immutable {
 public:
  // The file must exist already, as Set only opens it and never creates it.
  explicit Immutable(const std::string& path) : path_(path) { done_ = Set(true); }
  ~Immutable() {
    // Clears only a flag that was set here. In the test below the object is declared after the
    // installation and so is destroyed before it, which makes the file removable again in time.
    if (done_) Set(false);
  }
  bool done() const { return done_; }

 private:
  bool Set(bool on) {
    // Reading rights are enough for these calls, and an immutable file can't be opened for
    // writing, so clearing the flag depends on this mode.
    int fd = open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      // The flags are read first and one bit is changed, so the file's other flags survive.
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
  }
  std::string path_;
  bool done_ = false;
};

TEST(Uninstall, ReportsWhatStays) {
  fx::Installation inst;
  MakeInstallation(inst);
  inst.Write("usr/locked.txt", "locked");
  Immutable locked(inst.cfg() + "/usr/locked.txt");
  // Setting the flag takes a special privilege and a file system that knows it; without them there
  // is nothing to test.
  if (!locked.done()) GTEST_SKIP() << "no immutable files here";
  fx::RunResult r = inst.Run({"-uninstall"}, "y\n");
  // One file that can't be deleted makes the run fail, but the rest still goes: sys and the root's
  // side entries are removed, and the file left over is named.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err.find(u8"已经完成卸载!"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(inst.cfg() + "/usr/locked.txt"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(u8"卸载未能全部完成"), std::string::npos) << r.err;
  EXPECT_FALSE(fx::Exists(inst.cfg() + "/sys"));
  EXPECT_FALSE(fx::Exists(inst.root() + "/oskel.txt"));
  ExpectOutsideKept(inst);
}

}  // namespace
