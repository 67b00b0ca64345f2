// Reading files whole, replacing them whole, and the one rule for names
// below a root: what writers rely on when the disk or the file misbehaves.
#include "platform/text/files.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/text/paths.h"
#include "platform/text/profile.h"
#include "temp_folder.h"
#include "tests/read_faults.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* e = readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
  closedir(dir);
  return names;
}

// Read faults: what the next reads of a file named "bible.ini"
// do. Other files read normally.
enum class Fault { kNone, kErrorAtOnce, kErrorAfterSome, kEndTooEarly };
Fault g_fault = Fault::kNone;
int g_reads = 0;

ssize_t FaultyRead(int fd, void* buffer, size_t count, const std::string& path) {
  if (path.size() < 9 || path.compare(path.size() - 9, 9, "bible.ini") != 0) return ::read(fd, buffer, count);
  int call = g_reads++;
  switch (g_fault) {
    case Fault::kErrorAtOnce:
      errno = EIO;
      return -1;
    case Fault::kErrorAfterSome:
      if (call == 0) return ::read(fd, buffer, count < 8 ? count : 8);
      errno = EIO;
      return -1;
    case Fault::kEndTooEarly:
      if (call == 0) return ::read(fd, buffer, count < 8 ? count : 8);
      return 0;
    default:
      return ::read(fd, buffer, count);
  }
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = temp.path();
    ini = folder + "/bible.ini";
  }
  void TearDown() override { read_faults::SetReadFunction(nullptr); }
  TempFolder temp;
  std::string folder, ini;
};

const char kSettings[] = "[config]\r\nWRITER=demo\r\nEQUATEFILE=usr\\kjv\r\nREADMODEL=1\r\n";

TEST_F(Files, AProfileWriteOnAFileItCannotReadWholeWritesNothing) {
  read_faults::SetReadFunction(FaultyRead);
  for (Fault fault : {Fault::kErrorAtOnce, Fault::kErrorAfterSome, Fault::kEndTooEarly}) {
    SCOPED_TRACE(static_cast<int>(fault));
    Write(ini, kSettings);
    g_fault = fault;
    g_reads = 0;
    EXPECT_FALSE(WritePrivateProfileStringA("config", "USEGBK", "1", ini.c_str()));
    EXPECT_EQ(Read(ini), kSettings);
    // No copy is left; only the (empty) lock file of writers stays.
    EXPECT_EQ(Names(folder), (std::set<std::string>{"bible.ini", "bible.ini.lock"}));
  }
  // Read whole, the same write is made and keeps the other lines.
  g_fault = Fault::kNone;
  EXPECT_TRUE(WritePrivateProfileStringA("config", "USEGBK", "1", ini.c_str()));
  EXPECT_EQ(Read(ini), std::string(kSettings) + "USEGBK=1\r\n");
}

TEST_F(Files, AProfileWriteOnAnUnreadableFileWritesNothing) {
  // Permissions do not stop the superuser; a folder in the file's place
  // cannot be read either.
  ASSERT_EQ(mkdir(ini.c_str(), 0755), 0);
  EXPECT_FALSE(WritePrivateProfileStringA("config", "USEGBK", "1", ini.c_str()));
  struct stat info;
  ASSERT_EQ(stat(ini.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  rmdir(ini.c_str());
  if (geteuid() != 0) {
    Write(ini, kSettings);
    chmod(ini.c_str(), 0200);
    EXPECT_FALSE(WritePrivateProfileStringA("config", "USEGBK", "1", ini.c_str()));
    chmod(ini.c_str(), 0644);
    EXPECT_EQ(Read(ini), kSettings);
  }
}

TEST_F(Files, ReadWholeTellsMissingFromUnreadable) {
  std::string bytes = "x";
  EXPECT_EQ(files::ReadWhole(folder + "/none", bytes), files::ReadStatus::kMissing);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(files::ReadWhole(folder, bytes), files::ReadStatus::kFailed);
  Write(ini, kSettings);
  EXPECT_EQ(files::ReadWhole(ini, bytes), files::ReadStatus::kOk);
  EXPECT_EQ(bytes, kSettings);
  read_faults::SetReadFunction(FaultyRead);
  g_fault = Fault::kEndTooEarly;
  g_reads = 0;
  EXPECT_EQ(files::ReadWhole(ini, bytes), files::ReadStatus::kFailed);
  EXPECT_EQ(bytes, "");
}

TEST_F(Files, ACopyLeftByAKilledWriterGoesWithTheNextWrite) {
  Write(ini, kSettings);
  // A writer killed between making its copy and renaming it.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    files::Replacement out(ini);
    out.Write("[config]\r\nhalf");
    raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Read(ini), kSettings);
  EXPECT_EQ(Names(folder).size(), 2u);
  // A file of the user's that only looks similar, and a copy that a living
  // writer holds, stay.
  Write(ini + ".backup", "mine");
  Write(ini + ".new-mine", "mine too");
  files::Replacement living(ini);
  ASSERT_TRUE(living.IsOpen());
  EXPECT_TRUE(WritePrivateProfileStringA("config", "USEGBK", "1", ini.c_str()));
  std::set<std::string> left = Names(folder);
  std::set<std::string> expected = {"bible.ini", "bible.ini.backup", "bible.ini.new-mine", "bible.ini.lock",
                                    living.TemporaryPath().substr(folder.size() + 1)};
  EXPECT_EQ(left, expected);
  living.Discard();
  EXPECT_EQ(Names(folder).size(), 4u);
}

// Whether another process could take the lock of path now.
bool AnotherProcessCanLock(const std::string& path) {
  pid_t child = fork();
  if (child == 0) {
    int fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Files, ALockTakenAgainByItsHolderIsHeldUntilTheOuterOneGoes) {
  Write(ini, kSettings);
  {
    files::Lock outer(ini);
    ASSERT_TRUE(outer.Held());
    {
      // The same file under another spelling, without any wait: a nested
      // writer never waits for its own process.
      files::Lock inner(folder + "/./bible.ini", 0);
      EXPECT_TRUE(inner.Held());
      EXPECT_TRUE(WritePrivateProfileStringA("config", "USEGBK", "1", ini.c_str()));
    }
    EXPECT_FALSE(AnotherProcessCanLock(ini));
  }
  EXPECT_TRUE(AnotherProcessCanLock(ini));
  EXPECT_EQ(Read(ini), "[config]\r\nWRITER=demo\r\nEQUATEFILE=usr\\kjv\r\nREADMODEL=1\r\nUSEGBK=1\r\n");
}

// Whether a writer waits in the queue of path's lock (its place there is a
// lock of the lock file's first byte).
bool SomeoneQueues(const std::string& path) {
  int fd = open((path + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 1;
  bool queued = fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
  close(fd);
  return queued;
}

// A writer that lets the lock go and comes straight back for it finds the
// one that was waiting ahead of it: a writer in a loop starves nobody.
TEST_F(Files, AWriterComingBackForTheLockFindsTheWaiterAheadOfIt) {
  Write(ini, kSettings);
  auto first = std::make_unique<files::Lock>(ini);
  ASSERT_TRUE(first->Held());
  // The second writer waits in a thread of its own (an open file of its own,
  // as another process has).
  std::atomic<bool> secondHeld{false};
  std::thread second([&] {
    files::Lock lock(ini, 60000);
    secondHeld = lock.Held();
  });
  bool queued = false;
  for (int i = 0; i < 500 && !(queued = SomeoneQueues(ini)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(queued) << "the second writer never queued for the lock";
  first.reset();
  {
    files::Lock again(ini, 0);
    EXPECT_FALSE(again.Held()) << "the first writer came back before the one waiting";
  }
  second.join();
  EXPECT_TRUE(secondHeld);
}

// A waiter gives up only when nobody took the lock for its whole wait: a
// queue of writers that moves (each holding the lock a short time, together
// longer than the wait) is waited through.
TEST_F(Files, AWaiterBehindAQueueThatMovesKeepsWaiting) {
  Write(ini, kSettings);
  const int wait = 1500;
  auto first = std::make_unique<files::Lock>(ini);
  ASSERT_TRUE(first->Held());
  // The second writer queues first and holds the lock for a whole wait.
  std::thread second([&] {
    files::Lock lock(ini, 60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  });
  bool queued = false;
  for (int i = 0; i < 500 && !(queued = SomeoneQueues(ini)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(queued) << "the second writer never queued for the lock";
  // The third waits behind it: half a wait for the first writer, a whole
  // one for the second.
  std::atomic<bool> thirdHeld{false};
  std::thread third([&] {
    files::Lock lock(ini, wait);
    thirdHeld = lock.Held();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(wait / 2));
  first.reset();
  second.join();
  third.join();
  EXPECT_TRUE(thirdHeld) << "the third writer gave up while the queue moved";
}

TEST_F(Files, LinksAreNeverWrittenThrough) {
  std::string outside = folder + "/outside.txt";
  Write(outside, "keep");
  // A link where a stale copy would stand is not followed when it goes...
  ASSERT_EQ(symlink(outside.c_str(), (ini + ".new-abcdef").c_str()), 0);
  Write(ini, kSettings);
  EXPECT_TRUE(files::ReplaceWhole(ini, "[config]\r\n"));
  EXPECT_EQ(Read(outside), "keep");
  // ...and modes are changed on files, never through links.
  std::string link = folder + "/index.inx";
  ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
  chmod(outside.c_str(), 0644);
  EXPECT_FALSE(files::ChangeMode(link, 0, 0222));
  struct stat info;
  ASSERT_EQ(stat(outside.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_TRUE(files::ChangeMode(outside, 0, 0222));
  ASSERT_EQ(stat(outside.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

TEST_F(Files, AReplacementKeepsTheOldModeOrTakesTheOneGiven) {
  Write(ini, kSettings);
  chmod(ini.c_str(), 0640);
  EXPECT_TRUE(files::ReplaceWhole(ini, "a"));
  struct stat info;
  ASSERT_EQ(stat(ini.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_TRUE(files::ReplaceWhole(ini, "b", 0444));
  ASSERT_EQ(stat(ini.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  EXPECT_EQ(Read(ini), "b");
  // A folder that does not exist gets no file, and says so.
  EXPECT_FALSE(files::ReplaceWhole(folder + "/none/x.ini", "c"));
}

TEST(ContainedNames, Table) {
  struct Case {
    const char* name;
    bool contained;
  } cases[] = {
      {"bible.css", true},
      {"pic\\map1.gif", true},
      {"pic/map1.gif", true},
      {"\xD6\xD0\xCE\xC4\\x", true},    // GBK names
      {"\x81\x5C", true},                // 0x5C as a second byte is no separator
      {"..\\..\\secret.txt", false},
      {"pic\\..\\..\\etc\\hostname", false},
      {"pic/../bible.ini", false},
      {"..", false},
      {".", false},
      {"./x", false},
      {"a\\\\b", false},
      {"a//b", false},
      {"pic\\", false},
      {"/etc/hostname", false},
      {"\\etc\\hostname", false},
      {"C:\\x", false},
      {"", false},
      {"a..b", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsContainedName(c.name), c.contained) << c.name;
  EXPECT_FALSE(IsContainedName(static_cast<const char*>(nullptr)));
}

TEST(ContainedNames, ResolvedBelowTheRootOnly) {
  TempFolder temp;
  const std::string root = temp.path() + "/cfg";
  mkdir(root.c_str(), 0755);
  mkdir((root + "/Pic").c_str(), 0755);
  Write(root + "/Pic/Map1.GIF", "gif");
  Write(temp.path() + "/secret.txt", "secret");
  symlink((temp.path() + "/secret.txt").c_str(), (root + "/Pic/leak.gif").c_str());
  symlink(temp.path().c_str(), (root + "/up").c_str());
  symlink((root + "/Pic/Map1.GIF").c_str(), (root + "/same.gif").c_str());
  struct Case {
    const char* name;
    std::string native;  // empty: refused
  } cases[] = {
      {"pic\\map1.gif", root + "/Pic/Map1.GIF"},
      {"PIC/MAP1.gif", root + "/Pic/Map1.GIF"},
      {"pic\\new.gif", root + "/Pic/new.gif"},  // not there yet: may be made
      {"same.gif", root + "/same.gif"},          // a link that stays inside
      {"pic\\leak.gif", ""},
      {"up\\secret.txt", ""},
      {"up", ""},
      {"..\\secret.txt", ""},
      {"pic\\..\\..\\secret.txt", ""},
  };
  for (const Case& c : cases) {
    std::string native = "junk";
    EXPECT_EQ(ResolveContained(root, c.name, native), !c.native.empty()) << c.name;
    EXPECT_EQ(native, c.native) << c.name;
  }
}

}  // namespace
