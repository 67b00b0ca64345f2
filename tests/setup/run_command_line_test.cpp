// Every command-line form of cfg/kalvex.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/text/files.h"
#include "run_kalvex.h"

namespace {

using fx::ChapterEntry;
using fx::Entry;
using reg::Hive;

const std::string kOutline = "one\r\nt=2<key:k>\r\n";
const std::string kBiblefix = "a=1\r\nb=2\r\n";
const std::string kUserText = "01001:=\n$1x\r\n";

void MakeInstallation(const fx::Installation& inst) {
  inst.Write("bible.ini", "[config]\r\nEQUATEFILE=\r\n");
  inst.Write("sys/outline.txt", kOutline);
  inst.Write("sys/biblefix.txt", kBiblefix);
  inst.Write("usr/kjv.txt", kUserText);
  inst.AddComponent();
}

enum Registration { kNone, kRegisterOnly, kUnregisterAndRegister, kUnregisterOnly };

struct Form {
  const char* name;
  std::vector<std::string> args;
  const char* output;          // expected in standard error ("" for nothing at all)
  int status;
  Registration calls;          // what happened to the registered component
  bool keyKept;                // the installation key is still there
  std::vector<std::pair<std::string, std::string>> files;  // cfg files after the run
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

class CommandLine : public ::testing::TestWithParam<Form> {};

TEST_P(CommandLine, Form) {
  const Form& f = GetParam();
  fx::Installation inst;
  MakeInstallation(inst);
  // Registered before, as after an earlier setup.
  ASSERT_EQ(inst.Run({"-q", "usr"}).status, 0);
  inst.ClearCalls();
  kx::RemoveFile(inst.cfg() + "/sys/outline.inx");
  kx::RemoveFile(inst.cfg() + "/sys/biblefix.inx");
  kx::RemoveFile(inst.cfg() + "/usr/kjv.inx");

  fx::RunResult r;
  switch (f.args.size()) {  // the helper takes an initializer list
    case 1: r = inst.Run({f.args[0]}); break;
    case 2: r = inst.Run({f.args[0], f.args[1]}); break;
    case 3: r = inst.Run({f.args[0], f.args[1], f.args[2]}); break;
    case 4: r = inst.Run({f.args[0], f.args[1], f.args[2], f.args[3]}); break;
    default: FAIL();
  }
  EXPECT_EQ(r.status, f.status) << r.err;
  if (*f.output) EXPECT_NE(r.err.find(f.output), std::string::npos) << r.err;
  else EXPECT_EQ(r.err, "");
  std::string lib = inst.RealCfg() + "/zendorix.so";
  std::string calls;
  if (f.calls == kUnregisterAndRegister || f.calls == kUnregisterOnly)
    calls += "unregister " + lib + "\n";
  if (f.calls == kRegisterOnly || f.calls == kUnregisterAndRegister) calls += "register " + lib + "\n";
  EXPECT_EQ(inst.Calls(), calls);
  EXPECT_EQ(inst.HasKey(Hive::CurrentUser, "Software\\zendorix"), f.keyKept);
  for (const auto& file : f.files) EXPECT_EQ(inst.Read(file.first), file.second) << file.first;
}

const std::string kOutlineNumbered = Entry("001", 0) + Entry("002", 5) + Entry("", 17);
const std::string kOutlineByEq = Entry("t", 17) + Entry("", 17);
const std::string kOutlineByEqLine = Entry("t", 5) + Entry("", 17);
const std::string kOutlineTagged = Entry("k", 5) + Entry("", 17);
const std::string kOnlyEnd = Entry("", 17);
const std::string kBiblefixByEq = Entry("a", 5) + Entry("b", 10) + Entry("", 10);
const std::string kUserByEq = ChapterEntry(1001, 8) + Entry("", kUserText.size());
const std::string kUserOnlyEnd = Entry("", kUserText.size());
const std::string kUserByChapter = ChapterEntry(1001, 8) + Entry("", kUserText.size());

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLine,
    ::testing::Values(
        Form{"help", {"-h"}, u8"用法:\t\t\t\t  \nKalvex [-h|-u|", 0, kNone, true, {}},
        Form{"help slash capitals", {"/HELP"}, u8"用法:", 0, kNone, true, {}},
        Form{"help question", {"-?"}, u8"-buildinx\t\t建立指定文件名的索引表", 0, kNone, true, {}},
        Form{"help quiet", {"-h", "/Q"}, "", 0, kNone, true, {}},
        Form{"unregister", {"-u"}, u8"已注销", 0, kUnregisterOnly, false, {}},
        Form{"unregister slash quiet", {"/U", "-Q"}, "", 0, kUnregisterOnly, false, {}},
        Form{"clearreg", {"-CLEARREG"}, u8"已注销", 0, kUnregisterOnly, false, {}},
        Form{"quiet full setup", {"-q"}, "", 0, kUnregisterAndRegister, true,
             {{"sys/outline.inx", kOutlineNumbered}, {"usr/kjv.inx", kUserByChapter}}},
        Form{"short tail: setup without unregistering", {"abc"}, "May I Special", 0,
             kRegisterOnly, true, {{"sys/outline.inx", kOutlineNumbered}}},
        Form{"single index with key", {"-buildinx", "sys\\outline", "="}, u8"已建立索引", 0, kNone,
             true, {{"sys/outline.inx", kOutlineByEq}}},
        Form{"single index by line", {"-BuildInx", "-line", "sys\\outline"}, u8"已建立索引", 0,
             kNone, true, {{"sys/outline.inx", kOutlineNumbered}}},
        Form{"single index, key by line", {"-buildinx", "sys/outline", "-line", "="}, u8"已建立索引", 0, kNone,
             true, {{"sys/outline.inx", kOutlineByEqLine}}},
        Form{"single index, tag key in capitals", {"-buildinx", "sys\\outline", "<KEY:"},
             u8"已建立索引", 0, kNone, true, {{"sys/outline.inx", kOutlineTagged}}},
        Form{"list with key", {"sys\\biblefix", "usr\\kjv", "-="}, u8"已建立索引", 0, kNone, true,
             {{"sys/biblefix.inx", kBiblefixByEq}, {"usr/kjv.inx", kUserByEq}}},
        Form{"list with the default key", {"sys\\outline", "usr\\kjv"}, u8"已建立索引", 0, kNone,
             true, {{"sys/outline.inx", kOnlyEnd}, {"usr/kjv.inx", kUserOnlyEnd}}},
        Form{"list by line", {"sys\\outline", "-l"}, u8"已建立索引", 0, kNone, true,
             {{"sys/outline.inx", kOutlineNumbered}}},
        Form{"help followed by a name is a list", {"-help", "sys\\outline"}, u8"已建立索引", 0,
             kNone, true, {{"sys/outline.inx", kOnlyEnd}}},
        // Nothing the tool knows: the usage, and the run fails.
        Form{"unknown option alone", {"-zzzzz"}, u8"用法:", 1, kNone, true, {}},
        Form{"short unknown option", {"-zz"}, u8"用法:", 1, kNone, true, {}},
        Form{"single index without a name", {"-buildinx"}, u8"用法:", 1, kNone, true, {}},
        Form{"name outside cfg refused", {"-buildinx", "..\\sys\\outline"}, u8"文件名无效", 1,
             kNone, true, {}},
        Form{"rooted name refused", {"/etc/passwd", "usr\\kjv"}, u8"文件名无效", 1, kNone, true,
             {{"usr/kjv.inx", kUserOnlyEnd}}},
        Form{"missing text reported", {"sys\\nothing", "-="}, u8"文本文件不存在", 1, kNone, true,
             {}},
        // Corrections asked for and no errata file: the message, and the run fails.
        Form{"errata without a file", {"-correct"}, "The correct file is not exist!", 1, kNone,
             true, {}},
        Form{"import without a file", {"-import"}, "The import file is not exist!", 1, kNone,
             true, {}}),
    [](const ::testing::TestParamInfo<Form>& info) {
      std::string n;
      for (char c : std::string(info.param.name)) n += isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

TEST(CommandLineImport, PathTakenVerbatim) {
  fx::Installation inst;
  MakeInstallation(inst);
  // A blank and "-q" inside the path stay part of it.
  fx::WriteFile(inst / "My Texts/a-q.txt", "x\t1\t1\t1\tone\n");
  fx::RunResult r = inst.Run({"/IMPORT", inst / "My Texts/a-q.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(u8"已成功地导入了指定文件！"), std::string::npos) << r.err;
  EXPECT_EQ(inst.Read("usr/a-q.txt"), "01001:=\n$1one\r\n");
  EXPECT_EQ(inst.Read("usr/a-q.inx"), ChapterEntry(1001, 8) + Entry("", 15));
  EXPECT_EQ(inst.Read("bible.ini"), "[config]\r\nEQUATEFILE=usr\\a-q\r\n");
}

TEST(CommandLineImport, PathThatLooksLikeAnOption) {
  fx::Installation inst;
  MakeInstallation(inst);
  fx::WriteFile(inst.root() + "/-Odd.TXT", "x\t1\t1\t1\tone\n");
  fx::RunResult r = inst.Run({"-import", "-Odd.TXT"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(inst.Read("usr/-odd.txt"), "01001:=\n$1one\r\n");
}

// A broken character at the end of a settings line does not swallow its
// line end: the import lists its text and every other line stays.
TEST(CommandLineImport, ABrokenCharacterKeepsTheNextLine) {
  fx::Installation inst;
  MakeInstallation(inst);
  inst.Write("bible.ini", "[config]\r\nEQUATEFILE=usr\\kjv\xB0\r\nWRITER=me\r\n");
  fx::WriteFile(inst.root() + "/niv.txt", "x\t1\t1\t1\tone\n");
  fx::RunResult r = inst.Run({"-q", "-import", "niv.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(inst.Read("bible.ini"), "[config]\r\nEQUATEFILE=usr\\kjv\xB0,usr\\niv\r\nWRITER=me\r\n");
}

// A file that is not GBK text is refused before anything is written: the
// run fails and says so, and no user text, index or listing is left.
TEST(CommandLineImport, AFileThatIsNotGbkIsRefused) {
  struct Case {
    const char* name;
    std::string verse;
    bool imported;
  } cases[] = {
      // UTF-8: an emoji, a character beyond the basic plane, the euro sign.
      {"UTF-8 beyond GBK", "\xF0\x9F\x98\x80 \xF0\xAB\x88\x9F \xE2\x82\xAC", false},
      // UTF-8 Chinese, whose bytes also pair up as GBK characters.
      {"UTF-8 Chinese", "\xE8\xB5\xB7\xE5\x88\x9D\xE7\xA5\x9E\xE5\x88\x9B", false},
      {"UTF-8 after a byte-order mark", "\xEF\xBB\xBF\xE7\xA5\x9E\xE5\x88\x9B", false},
      {"a byte 0xFF", "a\xFF" "b", false},
      {"a lead byte before a blank", "a\xD6 b", false},
      {"a lead byte before a digit", "a\xD6" "1", false},
      // GBK: "起初神创造天地", the euro sign of code page 936 and a character
      // whose bytes also read as a short UTF-8 sequence ("一").
      {"GBK", "\xC6\xF0\xB3\xF5\xC9\xF1\xB4\xB4\xD4\xEC\xCC\xEC\xB5\xD8", true},
      {"GBK with 0x80", "\x80 5", true},
      {"GBK that is also short UTF-8", "\xD2\xBB", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx::Installation inst;
    MakeInstallation(inst);
    fx::WriteFile(inst.root() + "/niv.txt", "x\t1\t1\t1\t" + c.verse + "\n");
    fx::RunResult r = inst.Run({"-q", "-import", "niv.txt"});
    if (c.imported) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(inst.Read("usr/niv.txt"), "01001:=\n$1" + c.verse + "\r\n");
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(u8"导入文件不是GBK编码的文本"), std::string::npos) << r.err;
    EXPECT_FALSE(fx::Exists(inst.cfg() + "/usr/niv.txt"));
    EXPECT_FALSE(fx::Exists(inst.cfg() + "/usr/niv.inx"));
    EXPECT_EQ(inst.Read("bible.ini"), "[config]\r\nEQUATEFILE=\r\n");
  }
}

// An import that cannot have the settings file's lock (another process
// holds it for longer than the tool waits) fails and leaves nothing behind.
TEST(CommandLineImport, RefusedAtTheLockLeavesNothing) {
  fx::Installation inst;
  MakeInstallation(inst);
  fx::WriteFile(inst.root() + "/niv.txt", "x\t1\t1\t1\tone\n");
  fx::RunResult r;
  {
    files::Lock held(inst.cfg() + "/bible.ini");
    ASSERT_TRUE(held.Held());
    r = inst.Run({"-q", "-import", "niv.txt"});
  }
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(u8"设置文件正被其他程序修改"), std::string::npos) << r.err;
  EXPECT_FALSE(fx::Exists(inst.cfg() + "/usr/niv.txt"));
  EXPECT_FALSE(fx::Exists(inst.cfg() + "/usr/niv.inx"));
  EXPECT_EQ(fx::Names(inst.cfg() + "/usr"), std::vector<std::string>{"kjv.txt"});
  EXPECT_EQ(inst.Read("bible.ini"), "[config]\r\nEQUATEFILE=\r\n");
  // With the lock free again the same import goes through.
  r = inst.Run({"-q", "-import", "niv.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(inst.Read("bible.ini"), "[config]\r\nEQUATEFILE=usr\\niv\r\n");
}

// Under a file-size limit the tool is not killed by the signal: the write
// fails and is reported like a full disk.
TEST(CommandLineImport, AFileSizeLimitIsReportedLikeAFullDisk) {
  fx::Installation inst;
  MakeInstallation(inst);
  std::string lines;
  for (int verse = 1; verse <= 200; ++verse)
    lines += "x\t1\t1\t" + std::to_string(verse) + "\tsome words of this verse\n";
  fx::WriteFile(inst.root() + "/big.txt", lines);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  limit.rlim_cur = 2048;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  fx::RunResult r = inst.Run({"-import", "big.txt"});
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(u8"无法写入文件"), std::string::npos) << r.err;
  EXPECT_FALSE(kx::IsRegularFile(inst.cfg() + "/usr/big.txt"));
}

// A section that runs past its text's end fails the run, and the errata
// file is not taken as applied.
TEST(CommandLineCorrect, AFailingSectionFailsTheRun) {
  fx::Installation inst;
  MakeInstallation(inst);
  const std::string biblefix = inst.Read("sys/biblefix.txt");
  inst.Write("correct.txt", "[biblefix]\r\n99,a,b\r\n");
  fx::RunResult r = inst.Run({"-q", "-correct"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("99,a,b"), std::string::npos) << r.err;
  EXPECT_EQ(inst.Read("sys/biblefix.txt"), biblefix);
  EXPECT_EQ(inst.Read("correct.applied"), "");
}

TEST(CommandLineCorrect, RebuildsWhatTheErrataChanged) {
  fx::Installation inst;
  MakeInstallation(inst);
  const std::string bible = "01001:=\r\n$1old\r\n";
  inst.Write("sys/veltaribook.txt", bible);
  ASSERT_EQ(inst.Run({"-q"}).status, 0);
  ASSERT_EQ(inst.Read("sys/hgbk.txt"), "01001=#1old\n");
  inst.Write("correct.txt", "[veltaribook]\r\n2,old,new text\r\n[biblefix]\r\n1,a,aa\r\n");
  fx::RunResult r = inst.Run({"-correct"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(u8"已成功的按堪误表修正了相关文件！"), std::string::npos) << r.err;
  EXPECT_EQ(inst.Read("sys/veltaribook.txt"), "01001:=\r\n$1new text\r\n");
  EXPECT_EQ(inst.Read("sys/hgbk.txt"), "01001=#1newtext\n");
  EXPECT_EQ(inst.Read("sys/hgbk.inx"), ChapterEntry(1001, 0) + Entry("", 16));
  EXPECT_EQ(inst.Read("sys/biblefix.inx"), Entry("aa", 0) + Entry("b", 6) + Entry("", 11));
  // Once applied, neither -correct nor a setup applies it again.
  r = inst.Run({"-correct"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(inst.Run({"-q"}).status, 0);
  EXPECT_EQ(inst.Read("sys/biblefix.txt"), "aa=1\r\nb=2\r\n");
  EXPECT_EQ(inst.Read("sys/veltaribook.txt"), "01001:=\r\n$1new text\r\n");
}

}  // namespace
