/*
 * Checks reading and writing of ini files through the Windows profile calls, and through
 * ProfileReader and ProfileUpdate, which work on a whole file at a time. Tests write raw bytes
 * with Write, go through the calls, and compare the complete file with Read, so a changed line
 * break or space shows up as well as a wrong value. Two tests fork: one to make a write fail under
 * a file size limit, the other to let two processes write the same file at once.
 */
#include "platform/text/profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_folder.h"

namespace {

// SetUp picks the path but creates no file, so a test that skips Write starts with a missing one.
class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = temp.path();
    path = folder + "/bible.ini";
  }
  // Binary mode keeps the line breaks exactly as given. The file is replaced, and closed by the
  // end of the statement.
  void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The default "?" tells a missing entry from an empty value, which comes back as "". The
  // returned count has to leave out the closing zero, which the comparison with the string's size
  // checks.
  std::string Get(const char* section, const char* key, const char* def = "?") {
    char buffer[256];
    DWORD n = GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, path.c_str());
    EXPECT_EQ(n, std::string(buffer).size());
    return std::string(buffer, n);
  }
  TempFolder temp;
  std::string folder, path;
};

// The text holds the awkward cases on purpose: a key given twice, a quote that isn't closed,
// spaces inside section brackets, a section that appears again in other case, and a last line
// without a line break.
const char kIni[] =
    "; settings\r\n"
    "[config]\r\n"
    "BOOKPAGE=01001\r\n"
    "  Quoted = \"a b\" \r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "empty=\r\n"
    "blank =   \r\n"
    "Name=中文\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "\r\n"
    "[ Other ]\r\n"
    "BOOKPAGE=02001\r\n"
    "[CONFIG]\r\n"
    "late=yes\r\n"
    "last=no newline";

TEST_F(Profile, Reads) {
  Write(kIni);
  // The earlier of two equal keys wins, and "late" is found although it stands in the second
  // [CONFIG] block. Quotes are removed just as a pair, so the half-open one stays in the value.
  struct Case { const char* section; const char* key; const char* value; } cases[] = {
      {"config", "BOOKPAGE", "01001"}, {"CONFIG", "bookpage", "01001"},
      {"config", "quoted", "a b"}, {"config", "single", "x"}, {"config", "half", "\"open"},
      {"config", "empty", ""}, {"config", "blank", ""}, {"config", "name", "中文"},
      {"config", "dup", "first"}, {"other", "BOOKPAGE", "02001"}, {"config", "late", "yes"},
      {"config", "last", "no newline"}, {"config", "missing", "?"}, {"nowhere", "BOOKPAGE", "?"},
      {"config", "; settings", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key), c.value) << c.section << "/" << c.key;
  // A default loses its trailing spaces too, and a null default acts as an empty one.
  EXPECT_EQ(Get("config", "missing", "def  "), "def");
  EXPECT_EQ(Get("config", "missing", nullptr), "");

  char small[4];
  // Four bytes hold three characters and the closing zero, so "01001" is cut to "010" and the
  // result is 3.
  EXPECT_EQ(GetPrivateProfileStringA("config", "bookpage", "", small, sizeof small, path.c_str()), 3u);
  EXPECT_STREQ(small, "010");

  char list[256];
  // A null section lists the section names, each followed by a zero: 7 + 6 + 7 = 20 bytes. A
  // repeated section is listed again in its own spelling.
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, path.c_str());
  EXPECT_EQ(std::string(list, n), std::string("config\0Other\0CONFIG\0", 20));
  n = GetPrivateProfileStringA("other", nullptr, "", list, sizeof list, path.c_str());
  // The count of 9 covers the name and its zero. Reading one byte more shows the second zero that
  // ends the list.
  EXPECT_EQ(std::string(list, n + 1), std::string("BOOKPAGE\0\0", 10));
}

TEST_F(Profile, ReadsIntegers) {
  Write("[n]\nplain=42\nneg=-7\ntail=12px\nword=abc\nempty=\n");
  // Digits count up to the first other character, so "12px" gives 12, and a word without digits
  // gives 0. An empty value gives the default, just as a missing key does.
  struct Case { const char* key; int value; } cases[] = {
      {"plain", 42}, {"neg", -7}, {"tail", 12}, {"word", 0}, {"empty", 5}, {"none", 5}};
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("n", c.key, 5, path.c_str())), c.value) << c.key;
}

TEST_F(Profile, AReaderAnswersForTheFileAsItWasRead) {
  Write("[config]\r\nUSEGBK=1\r\nPPTFAMILY= \"Noto Sans\" \r\n");
  // The reader keeps the contents it found when it was made, so the second Write doesn't reach it.
  // The plain call at the end opens the file afresh and sees 0.
  const ProfileReader reader(path.c_str());
  Write("[config]\r\nUSEGBK=0\r\n");
  EXPECT_EQ(1u, reader.GetInt("Config", "usegbk", 7));
  EXPECT_EQ(7u, reader.GetInt("config", "NOSUCHKEY", 7));
  char buffer[16];
  EXPECT_EQ(9u, reader.GetString("config", "PPTFAMILY", "", buffer, sizeof buffer));
  EXPECT_STREQ("Noto Sans", buffer);
  EXPECT_EQ(0u, GetPrivateProfileIntA("config", "USEGBK", 7, path.c_str()));
}

// Several values written as one: one lock, one read, one new file; the
// values read back as single writes would leave them; an update that
// changes nothing leaves the file alone.
TEST_F(Profile, AnUpdateWritesItsValuesOnce) {
  Write("[config]\r\nA=1\r\nLIST=x,y\r\n");
  struct stat before {}, after {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  {
    // The block ends the update's life before the file is examined and a second update is made.
    ProfileUpdate update(path.c_str());
    ASSERT_TRUE(update.Ready());
    std::string list;
    EXPECT_TRUE(update.Get("CONFIG", "list", list));
    EXPECT_EQ(list, "x,y");
    // Starts as "?" to show that a failed Get empties the string instead of leaving it alone.
    std::string none = "?";
    EXPECT_FALSE(update.Get("config", "NONE", none));
    EXPECT_EQ(none, "");
    EXPECT_TRUE(update.Set("config", "A", "2"));
    EXPECT_TRUE(update.Set("config", "LIST", (list + ",z").c_str()));
    // The value is cut at its first line break, so "C=4" can't become a line of its own. The
    // missing section is added at the end of the file.
    EXPECT_TRUE(update.Set("new", "B", "3\r\nC=4"));
    // A refused name returns false without spoiling the update: the other values are still
    // committed.
    EXPECT_FALSE(update.Set("config", "bad=key", "5"));
    EXPECT_EQ(Read(), "[config]\r\nA=1\r\nLIST=x,y\r\n") << "nothing is written before the commit";
    EXPECT_TRUE(update.Commit());
  }
  EXPECT_EQ(Read(), "[config]\r\nA=2\r\nLIST=x,y,z\r\n[new]\r\nB=3\r\n");
  // Taken again because the commit put a new file in place. The inode from here is the one that
  // the update without changes has to keep.
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  {
    ProfileUpdate update(path.c_str());
    EXPECT_TRUE(update.Set("config", "A", "2"));
    EXPECT_TRUE(update.Commit());
  }
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "the same values again are not written";
}

TEST_F(Profile, MissingFileGivesTheDefault) {
  EXPECT_EQ(Get("config", "x", "dflt"), "dflt");
  EXPECT_EQ(GetPrivateProfileIntA("config", "x", 9, path.c_str()), 9u);
}

TEST_F(Profile, WritesChangeOnlyTheirValue) {
  Write(kIni);
  std::string before = kIni;
  // Each row works on the result of the rows before it. Spaces around a value stay: "blank =   "
  // becomes "blank =1   ", with the value directly after the equals sign. Quotes around an old
  // value go with it.
  struct Case { const char* section; const char* key; const char* value; std::string from, to; } cases[] = {
      {"CONFIG", "bookpage", "19150", "BOOKPAGE=01001", "BOOKPAGE=19150"},
      {"config", "QUOTED", "z", "  Quoted = \"a b\" \r\n", "  Quoted = z \r\n"},
      {"config", "empty", "now", "empty=\r\n", "empty=now\r\n"},
      {"config", "blank", "1", "blank =   \r\n", "blank =1   \r\n"},
      {"config", "last", "x", "last=no newline", "last=x"},
      {"config", "dup", "one", "dup=first", "dup=one"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, path.c_str()));
    // The expected text gets the same single replacement as the file, so a change anywhere else in
    // the file fails the comparison.
    size_t at = before.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    before.replace(at, c.from.size(), c.to);
    EXPECT_EQ(Read(), before) << c.key;
    EXPECT_EQ(Get(c.section, c.key), c.value);
  }
}

TEST_F(Profile, WritesAddAndRemove) {
  Write("[a]\r\nk=1\r\n\r\n[b]\r\nm=2");
  // A new key goes after the last filled line of its section, ahead of the blank line that parts
  // it from the next.
  ASSERT_TRUE(WritePrivateProfileStringA("a", "new", "v", path.c_str()));
  EXPECT_EQ(Read(), "[a]\r\nk=1\r\nnew=v\r\n\r\n[b]\r\nm=2");
  // The file ends without a line break here, so "m=2" has to get one before the new line can
  // follow.
  ASSERT_TRUE(WritePrivateProfileStringA("b", "n", "3", path.c_str()));
  EXPECT_EQ(Read(), "[a]\r\nk=1\r\nnew=v\r\n\r\n[b]\r\nm=2\r\nn=3\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("c", "x", "中", path.c_str()));
  EXPECT_EQ(Read(), "[a]\r\nk=1\r\nnew=v\r\n\r\n[b]\r\nm=2\r\nn=3\r\n[c]\r\nx=中\r\n");
  // A null value removes the key. A null key, as in the next call, removes the section with its
  // header, and the blank line before it stays.
  ASSERT_TRUE(WritePrivateProfileStringA("a", "k", nullptr, path.c_str()));
  EXPECT_EQ(Read(), "[a]\r\nnew=v\r\n\r\n[b]\r\nm=2\r\nn=3\r\n[c]\r\nx=中\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("b", nullptr, nullptr, path.c_str()));
  EXPECT_EQ(Read(), "[a]\r\nnew=v\r\n\r\n[c]\r\nx=中\r\n");
  // With everything null the call succeeds and leaves the contents as they are.
  ASSERT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str()));

  // Names and values cannot add lines of their own.
  const std::string kept = Read();
  EXPECT_FALSE(WritePrivateProfileStringA("a]\r\n[b", "k", "v", path.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("a", "k=x", "v", path.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("a", "k\r\nz", "v", path.c_str()));
  // Empty names name no entry.
  EXPECT_FALSE(WritePrivateProfileStringA("", "", "v", path.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("", "k", "v", path.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("a", "", "v", path.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("", nullptr, nullptr, path.c_str()));
  EXPECT_EQ(Read(), kept);
  // Unlike a bad name, a value with line breaks is accepted, but just the part before the first
  // break is stored.
  ASSERT_TRUE(WritePrivateProfileStringA("a", "new", "1\r\n[evil]\r\nk=2", path.c_str()));
  EXPECT_EQ(Read(), "[a]\r\nnew=1\r\n\r\n[c]\r\nx=中\r\n");

  // A missing file is created by the write, but a missing folder isn't, and the call then returns
  // false.
  std::string fresh = folder + "/fresh.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "v", fresh.c_str()));
  char value[8];
  GetPrivateProfileStringA("S", "K", "", value, sizeof value, fresh.c_str());
  EXPECT_STREQ(value, "v");
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", (folder + "/no/such/dir.ini").c_str()));
}

TEST_F(Profile, ALoneCarriageReturnEndsALine) {
  struct Case {
    std::string file;
    const char *section, *key;
    std::string after;  // after writing key=v
  } cases[] = {
      {"[config]\r\nA=0\r\nWRITER=demo\r", "config", "NEW", "[config]\r\nA=0\r\nWRITER=demo\r\nNEW=v\r\n"},
      {"[config]\r\nWRITER=demo\r", "other", "NEW", "[config]\r\nWRITER=demo\r\n[other]\r\nNEW=v\r\n"},
      {"[config]\rWRITER=demo\r[b]\rX=1", "config", "NEW", "[config]\rWRITER=demo\rNEW=v\r\n[b]\rX=1"},
      {"[config]\rWRITER=demo\r[b]\rX=1", "b", "X", "[config]\rWRITER=demo\r[b]\rX=v"},
      {"[config]\nWRITER=demo\r", "config", "NEW", "[config]\nWRITER=demo\rNEW=v\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Write(c.file);
    // Read before and after the write, because a CR that didn't end the line would turn up in the
    // value.
    EXPECT_EQ(Get("config", "WRITER"), "demo");
    ASSERT_TRUE(WritePrivateProfileStringA(c.section, c.key, "v", path.c_str()));
    EXPECT_EQ(Read(), c.after);
    EXPECT_EQ(Get("config", "WRITER"), "demo");
    EXPECT_EQ(Get(c.section, c.key), "v");
  }
}

TEST_F(Profile, FailedWriteKeepsTheFile) {
  std::string big(100000, 'x');
  Write("[a]\r\nk=1\r\n");
  // The child may write files of at most 1,000 bytes: the new file cannot be
  // written in full, and the old one must stay as it was.
  pid_t child = fork();
  if (child == 0) {
    // By default this signal ends a process that writes past its limit. Ignored, it lets the write
    // fail with an error that the code under test has to handle.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit leaves out the exit handlers and the stream buffers copied from the parent. The codes
    // are turned round: 1 stands for a write that claimed success.
    _exit(WritePrivateProfileStringA("a", "k", big.c_str(), path.c_str()) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
  EXPECT_EQ(Read(), "[a]\r\nk=1\r\n");
  // No temporary file is left behind (the writers' lock file stays).
  EXPECT_EQ(std::system(("test $(ls " + folder + " | grep -v '^bible.ini.lock$' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(Profile, WritersInTwoProcessesKeepBothChanges) {
  Write("[a]\r\n");
  const int kEach = 40;
  pid_t child = fork();
  if (child == 0) {
    bool ok = true;
    // The write stands to the left of "&& ok", so it runs even after an earlier failure. The child
    // reports through its exit status, since its own test results wouldn't reach the parent.
    for (int i = 0; i < kEach; ++i)
      ok = WritePrivateProfileStringA("a", ("child" + std::to_string(i)).c_str(), "1", path.c_str()) && ok;
    _exit(ok ? 0 : 1);
  }
  for (int i = 0; i < kEach; ++i)
    EXPECT_TRUE(WritePrivateProfileStringA("a", ("parent" + std::to_string(i)).c_str(), "1", path.c_str()));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // A write based on contents read before the other process's change would drop a key, so all 80
  // have to be there.
  for (int i = 0; i < kEach; ++i) {
    EXPECT_EQ(GetPrivateProfileIntA("a", ("child" + std::to_string(i)).c_str(), 0, path.c_str()), 1u) << i;
    EXPECT_EQ(GetPrivateProfileIntA("a", ("parent" + std::to_string(i)).c_str(), 0, path.c_str()), 1u) << i;
  }
}

TEST_F(Profile, FileNameInWindowsFormWithAnyCase) {
  mkdir((folder + "/Cfg").c_str(), 0755);
  std::ofstream(folder + "/Cfg/Bible.INI", std::ios::binary) << "[config]\r\nX=1\r\n";
  std::string windows = folder + "\\cfg\\bible.ini";
  EXPECT_EQ(GetPrivateProfileIntA("config", "x", 0, windows.c_str()), 1u);
  ASSERT_TRUE(WritePrivateProfileStringA("config", "x", "2", windows.c_str()));
  // Opened by its exact name on disk, which shows that the write went into the existing file and
  // not into a new one in lower case.
  std::ifstream in(folder + "/Cfg/Bible.INI", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[config]\r\nX=2\r\n");
}

}  // namespace
