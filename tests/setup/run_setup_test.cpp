// Full setup runs of cfg/kalvex on a small installation.
#include <gtest/gtest.h>

#include "run_kalvex.h"

namespace {

using fx::After;
using fx::At;
using fx::ChapterEntry;
using fx::Entry;
using reg::Hive;

// One block that isn't a chapter, then two chapters. The marks in verse 1 and the bold tags in
// verse 2 are there to be stripped when the corpus is made.
const std::string kBible =
    "010002j:=\r\n'e创世记'f_\r\n01001:=\r\n$1起初`1神创造天地。'0注'1\r\n$2地是<b>空虚</b>混沌。\r\n"
    "01002:=\r\n$1天地万物都造齐了。\r\n";
// Each chapter becomes one line: "$" turns into "#", the verses are joined, the note between '0
// and '1 goes with its text, while the words inside <b> stay. The block 010002j gets no line.
const std::string kCorpusLine1 = "01001=#1起初神创造天地。#2地是空虚混沌。\n";
const std::string kCorpusLine2 = "01002=#1天地万物都造齐了。\n";
const std::string kBiblefix = "a=甲\r\nb=乙\r\nc=丙\r\n";
// Two corrections of line 2; the second puts "X" in front, so applying the
// file twice would show.
const std::string kErrata = "[biblefix]\r\n2,乙,乙乙\r\n2,,X\r\n";
const std::string kBiblefixCorrected = "a=甲\r\nXb=乙乙\r\nc=丙\r\n";
const std::string kOutline = "one\r\ntwo\r\n";
const std::string kManna = "<h1>day1\r\ntext\r\n<h1><key:d2>day2\r\n";
const std::string kNotes = "01001:=\r\nnote\r\n";
const std::string kUserText = "01001:=\n$1In the beginning\r\n";

void MakeInstallation(const fx::Installation& inst) {
  // The user text is named with a backslash and no extension; its index is expected at
  // usr/kjv.inx.
  inst.Write("bible.ini", "[config]\r\nREADMODEL=0\r\nEQUATEFILE=usr\\kjv\r\n");
  inst.Write("sys/veltaribook.txt", kBible);
  inst.Write("sys/biblefix.txt", kBiblefix);
  inst.Write("sys/outline.txt", kOutline);
  inst.Write("sys/hiddenmanna.txt", kManna);
  inst.Write("sys/orcjbj.txt", kNotes);
  inst.Write("usr/kjv.txt", kUserText);
  inst.Write("correct.txt", kErrata);
  inst.Write("SimYou.ttf", "youyuan v2");
  inst.Write("AWEMA.TTF", "awema");
  inst.Write("jianpu2.5.1.ttf", "jianpu");
  inst.AddComponent();
}

// Holds after the first setup and after a repeated one alike, so it must not check anything that
// differs between them, such as the call log.
void ExpectLaidOut(const fx::Installation& inst) {
  EXPECT_EQ(inst.Read("sys/hgbk.txt"), kCorpusLine1 + kCorpusLine2);
  // Each entry points to the start of its chapter's line, and a last entry without a name holds
  // the file size, which marks where the last chapter ends.
  EXPECT_EQ(inst.Read("sys/hgbk.inx"),
            ChapterEntry(1001, 0) + ChapterEntry(1002, kCorpusLine1.size()) +
                Entry("", kCorpusLine1.size() + kCorpusLine2.size()));
  // Unlike the corpus index, these offsets skip the heading line and point at the text below it.
  EXPECT_EQ(inst.Read("sys/veltaribook.inx"),
            Entry("010002j:", After(kBible, "010002j:=\r\n")) +
                ChapterEntry(1001, After(kBible, "01001:=\r\n")) +
                ChapterEntry(1002, After(kBible, "01002:=\r\n")) + Entry("", kBible.size()));
  EXPECT_EQ(inst.Read("sys/biblefix.txt"), kBiblefixCorrected);
  // The offsets belong to the corrected text, so the corrections must come before the indexing. In
  // UTF-8 "a=甲\r\n" takes 7 bytes and "Xb=乙乙\r\n" 11, which puts c at 18; from the uncorrected
  // text it would be 14.
  EXPECT_EQ(inst.Read("sys/biblefix.inx"),
            Entry("a", 0) + Entry("Xb", At(kBiblefixCorrected, "Xb")) +
                Entry("c", At(kBiblefixCorrected, "c=")) + Entry("", kBiblefixCorrected.size()));
  // Plain lines are named by their number; "one\r\n" and "two\r\n" take 5 bytes each, hence 0, 5
  // and the end at 10.
  EXPECT_EQ(inst.Read("sys/outline.inx"), Entry("001", 0) + Entry("002", 5) + Entry("", 10));
  // The first heading has no key and is named by its number, the second by its key d2. Both
  // offsets point at the <h1> itself.
  EXPECT_EQ(inst.Read("sys/hiddenmanna.inx"),
            Entry("001", 0) + Entry("d2", At(kManna, "<h1><key:")) + Entry("", kManna.size()));
  EXPECT_EQ(inst.Read("sys/orcjbj.inx"), ChapterEntry(1001, 9) + Entry("", kNotes.size()));
  // This heading ends in a bare line feed, so the text starts at 8, not at 9 as in the notes
  // above; both line endings have to be understood.
  EXPECT_EQ(inst.Read("usr/kjv.inx"), ChapterEntry(1001, 8) + Entry("", kUserText.size()));
  // Texts that the installation doesn't have get no index and don't make the setup fail.
  for (const char* missing : {"livewheel", "revoree", "jjj", "yjgs"})
    EXPECT_FALSE(fx::Exists(inst.cfg() + "/sys/" + missing + ".inx")) << missing;
  EXPECT_FALSE(fx::Exists(inst.cfg() + "/sys/biblefix.tex"));
  // Fonts.
  EXPECT_EQ(fx::ReadFile(inst.fonts() + "/SimYou.ttf"), "youyuan v2");
  EXPECT_EQ(fx::ReadFile(inst.fonts() + "/AWEMA.TTF"), "awema");
  EXPECT_EQ(fx::ReadFile(inst.fonts() + "/jianpu2.5.1.ttf"), "jianpu");
  // MakeInstallation leaves this font out, so nothing may appear in its place.
  EXPECT_FALSE(fx::Exists(inst.fonts() + "/WINGDNG3.TTF"));
  // Installation key and registration.
  EXPECT_EQ(inst.Value(Hive::CurrentUser, "Software\\zendorix"), inst.cfg() + "/");
  std::string clsid = inst.Value(Hive::ClassesRoot, "zendorix.zvq\\CLSID");
  EXPECT_EQ(inst.Value(Hive::ClassesRoot, "CLSID\\" + clsid + "\\InprocServer32"),
            inst.RealCfg() + "/zendorix.so");
}

TEST(FullSetup, LaysOutTheInstallation) {
  fx::Installation inst;
  MakeInstallation(inst);
  // An older copy of the first font is replaced without a question.
  fx::WriteFile(inst.fonts() + "/SimYou.ttf", "youyuan v1");
  fx::RunResult r = inst.Run({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("May I Special Attention, Please\ncan run pendrik quickly"),
            std::string::npos)
      << r.err;
  ExpectLaidOut(inst);
  // Compares the whole log, so a second registration would show.
  EXPECT_EQ(inst.Calls(), "register " + inst.RealCfg() + "/zendorix.so\n");
}

TEST(FullSetup, SecondRunAppliesNothingTwice) {
  fx::Installation inst;
  MakeInstallation(inst);
  ASSERT_EQ(inst.Run({"-q"}).status, 0);
  // Leaves only the calls of the second run to compare.
  inst.ClearCalls();
  fx::RunResult r = inst.Run({});
  EXPECT_EQ(r.status, 0) << r.err;
  ExpectLaidOut(inst);
  // The registered copy is unregistered first, then registered again.
  std::string lib = inst.RealCfg() + "/zendorix.so";
  EXPECT_EQ(inst.Calls(), "unregister " + lib + "\nregister " + lib + "\n");
}

TEST(FullSetup, MissingOrEmptyCorpusIsRebuilt) {
  fx::Installation inst;
  MakeInstallation(inst);
  // An empty corpus counts as a missing one.
  inst.Write("sys/hgbk.txt", "");
  ASSERT_EQ(inst.Run({"-q"}).status, 0);
  EXPECT_EQ(inst.Read("sys/hgbk.txt"), kCorpusLine1 + kCorpusLine2);
  // An existing corpus is kept while the Bible text is unchanged.
  inst.Write("sys/hgbk.txt", "01001=#1kept\n");
  ASSERT_EQ(inst.Run({"-q"}).status, 0);
  // The line couldn't have come from kBible, so finding it shows that the file wasn't made anew.
  EXPECT_EQ(inst.Read("sys/hgbk.txt"), "01001=#1kept\n");
}

TEST(FullSetup, WithoutBibleTextNoCorpusIsMade) {
  fx::Installation inst;
  inst.Write("bible.ini", "[config]\r\n");
  inst.AddComponent();
  fx::RunResult r = inst.Run({"-q"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Not even an empty file is left, and the run still counts as a success.
  EXPECT_FALSE(fx::Exists(inst.cfg() + "/sys/hgbk.txt"));
}

TEST(FullSetup, MissingComponentIsReported) {
  fx::Installation inst;
  inst.Write("bible.ini", "[config]\r\n");
  fx::RunResult r = inst.Run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(u8"组件文件不存在"), std::string::npos) << r.err;
  // The closing text belongs to a successful setup only.
  EXPECT_EQ(r.err.find("May I Special"), std::string::npos) << r.err;
}

TEST(FullSetup, ClosingTextInEachLocale) {
  struct Case {
    const char* lang;
    const char* text;
  };
  const Case cases[] = {
      {"zh_CN.UTF-8", u8"特别提示\n可以快速启动Veltari圣经"},
      {"zh_TW.UTF-8", u8"特別提示\n快速啟動Veltari聖經"},
      {"en_US.UTF-8", "May I Special Attention, Please\ncan run pendrik quickly"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    fx::Installation inst;
    MakeInstallation(inst);
    fx::RunResult r = inst.Run({}, "", c.lang);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
  }
}

TEST(FindingCfg, FromTheFolderTheRegistryOrNowhere) {
  fx::Installation inst;
  MakeInstallation(inst);
  // Started inside cfg.
  fx::RunResult r = inst.Run({"-h"}, "", "C", inst.cfg());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(u8"用法:"), std::string::npos);
  // Even asking for help from inside cfg writes the installation key; the next start depends on
  // it.
  EXPECT_EQ(inst.Value(Hive::CurrentUser, "Software\\zendorix"), inst.cfg() + "/");
  // Started elsewhere: the installation key names cfg.
  kx::MakeFolders(inst / "elsewhere/CFG");
  // This folder has the name of cfg in capitals but is empty, and the help still has to come.
  r = inst.Run({"-h"}, "", "C", inst / "elsewhere/CFG");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(u8"用法:"), std::string::npos);
  // Without the key there is nothing to work on.
  ASSERT_EQ(inst.Run({"-u", "-q"}).status, 0);
  r = inst.Run({"-h"}, "", "C", inst / "elsewhere");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(u8"Veltari圣经系统文件丢失，\n或结构被破坏，\n您只能重新安装本系统！"),
            std::string::npos)
      << r.err;
  // A failed start must not write the key that -u has just removed.
  EXPECT_FALSE(inst.HasKey(Hive::CurrentUser, "Software\\zendorix"));
  // Quiet, the message goes to standard error all the same, as a failure.
  r = inst.Run({"-Q"}, "", "C", inst / "elsewhere");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("[Duskmere]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(u8"您只能重新安装本系统"), std::string::npos) << r.err;
}

}  // namespace
