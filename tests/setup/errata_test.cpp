// Corrections of the system texts from correct.txt.
#include <gtest/gtest.h>

#include "fixture.h"
#include "kalvex.h"

namespace {

class Errata : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGlobals();
    ResetRunState();
    gCfgPath.Assign((dir.path() + "/").c_str());
  }
  std::string Text(const char* name) { return fx::ReadFile(dir / (std::string("sys/") + name)); }
  fx::TempDir dir;
};

TEST_F(Errata, Cases) {
  struct Case {
    const char* name;
    std::string errata;
    std::string biblefix;  // before
    std::string outline;   // before
    std::string biblefixAfter;
    std::string outlineAfter;
    std::vector<std::string> changed;
    bool fails = false;  // reported, and the run fails
  };
  const std::string fix = "a\r\nb\r\n\r\nold old\r\ne";
  const std::string outline = "a\r\nb\r\n";
  const Case cases[] = {
      {"first occurrence in the numbered line; empty lines counted, then dropped",
       "[biblefix]\r\n4,old,new\r\n", fix, outline, "a\r\nb\r\nnew old\r\ne\r\n", outline,
       {"sys\\biblefix"}},
      {"last line", "[biblefix]\r\n5,e,E\r\n", fix, outline, "a\r\nb\r\nold old\r\nE\r\n", outline,
       {"sys\\biblefix"}},
      {"nothing matches: the text stays byte for byte", "[biblefix]\r\n2,zzz,y\r\n", fix, outline,
       fix, outline, {}},
      {"two corrections of one line and an empty old text", "[biblefix]\r\n2,b,c\r\n2,c,d,e\r\n2,,>\r\n",
       fix, outline, "a\r\n>d,e\r\nold old\r\ne\r\n", outline, {"sys\\biblefix"}},
      {"out of order ends the processing; the section's text stays as it was",
       "[biblefix]\r\n4,old,new\r\n1,a,z\r\n[outline]\r\n1,a,z\r\n", fix, outline, fix, outline, {},
       true},
      {"beyond the last line ends the processing",
       "[biblefix]\r\n9,a,z\r\n[outline]\r\n1,a,z\r\n", fix, outline, fix, outline, {}, true},
      {"sections before a failing one are applied",
       "[outline]\r\n1,a,z\r\n[biblefix]\r\n1,a,y\r\n9,a,z\r\n", fix, outline, fix, "z\r\nb\r\n",
       {"sys\\outline"}, true},
      {"lines ending in LF alone", "[biblefix]\n1,a,z\n", fix, outline, "z\r\nb\r\nold old\r\ne\r\n",
       outline, {"sys\\biblefix"}},
      {"two sections", "[biblefix]\r\n1,a,z\r\n[outline]\r\n2,b,y\r\n", fix, outline,
       "z\r\nb\r\nold old\r\ne\r\n", "a\r\ny\r\n", {"sys\\biblefix", "sys\\outline"}},
      {"lines before the first section and lines without two commas are ignored",
       "1,a,z\r\n[outline]\r\nnote\r\n1,a\r\n2,b,y", fix, outline, fix, "a\r\ny\r\n",
       {"sys\\outline"}},
      {"a section of a missing text ends the processing", "[nothing]\r\n1,a,z\r\n[outline]\r\n1,a,z\r\n",
       fix, outline, fix, outline, {}, true},
      {"a section that is no plain name is refused and ends the processing",
       "[..\\biblefix]\r\n1,a,z\r\n[outline]\r\n1,a,z\r\n", fix, outline, fix, outline, {}, true},
      {"sections before a missing text are applied", "[outline]\r\n1,a,z\r\n[nothing]\r\n1,a,z\r\n"
       "[biblefix]\r\n1,a,z\r\n", fix, outline, fix, "z\r\nb\r\n", {"sys\\outline"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRunState();
    gCfgPath.Assign((dir.path() + "/").c_str());
    fx::WriteFile(dir / "correct.txt", c.errata);
    fx::WriteFile(dir / "sys/biblefix.txt", c.biblefix);
    fx::WriteFile(dir / "sys/outline.txt", c.outline);
    // A marker left by the case before could make a section count as applied: an errata file that
    // begins with the marked text is taken up behind it.
    kx::RemoveFile(dir / "correct.applied");
    std::vector<std::string> changed;
    ApplyCorrections(&changed);
    // The closing message is the same for the cases that fail, so a failure shows in gFailures and
    // not here.
    EXPECT_STREQ(gMessage.GetBuffer(), "已成功的按堪误表修正了相关文件！");
    EXPECT_EQ(Text("biblefix.txt"), c.biblefixAfter);
    EXPECT_EQ(Text("outline.txt"), c.outlineAfter);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(!gFailures.empty(), c.fails);
    EXPECT_FALSE(fx::Exists(dir / "sys/biblefix.tex"));
    EXPECT_FALSE(fx::Exists(dir / "sys/outline.tex"));
    // No copy is left beside the texts; only the writers' lock file stays.
    std::vector<std::string> names;
    // The length is tested first because size() - 5 would wrap around for a shorter name and
    // compare would throw.
    for (const std::string& name : fx::Names(dir / "sys"))
      if (name.size() < 5 || name.compare(name.size() - 5, 5, ".lock") != 0) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"biblefix.txt", "outline.txt"}));
  }
}

// A section that cannot be applied is reported; the errata file is marked
// applied only up to it, and a corrected file is taken up again there.
TEST_F(Errata, AFailingSectionIsTakenUpAgainOnceMended) {
  const std::string first = "[outline]\r\n1,a,z\r\n";
  fx::WriteFile(dir / "sys/outline.txt", "a\r\nb\r\n");
  fx::WriteFile(dir / "sys/biblefix.txt", "a\r\nb\r\n");
  fx::WriteFile(dir / "correct.txt", first + "[biblefix]\r\n2,b,c\r\n9,a,z\r\n");
  ApplyCorrections();
  ASSERT_EQ(gFailures.size(), 1u);
  EXPECT_NE(gFailures[0].find("9,a,z"), std::string::npos);
  EXPECT_EQ(Text("outline.txt"), "z\r\nb\r\n");
  // A section takes effect whole or not at all: 2,b,c matches, yet b is still here because 9,a,z
  // lies past the end of the two lines.
  EXPECT_EQ(Text("biblefix.txt"), "a\r\nb\r\n");
  EXPECT_EQ(fx::ReadFile(dir / "correct.applied"), first);
  // The same file fails the same way and changes nothing more.
  ResetRunState();
  gCfgPath.Assign((dir.path() + "/").c_str());
  ApplyCorrections();
  EXPECT_EQ(gFailures.size(), 1u);
  EXPECT_EQ(Text("outline.txt"), "z\r\nb\r\n");
  // Mended, the run starts with the failed section: the first is not
  // applied twice.
  ResetRunState();
  gCfgPath.Assign((dir.path() + "/").c_str());
  // The file still begins with the bytes kept in correct.applied, which lets the run go on behind
  // them.
  fx::WriteFile(dir / "correct.txt", first + "[biblefix]\r\n2,b,c\r\n");
  ApplyCorrections();
  EXPECT_TRUE(gFailures.empty());
  EXPECT_EQ(Text("outline.txt"), "z\r\nb\r\n");
  EXPECT_EQ(Text("biblefix.txt"), "a\r\nc\r\n");
  EXPECT_EQ(fx::ReadFile(dir / "correct.applied"), fx::ReadFile(dir / "correct.txt"));
}

// A refused or missing section is reported and is not marked applied,
// nor is anything after it; the sections before it are.
TEST_F(Errata, AFailingSectionIsNotMarkedApplied) {
  struct Case {
    std::string before, failing, after;
    const char* reported;
  };
  // In the second and third rows the last section would change a text if it were reached, so the
  // unchanged lines prove the stop. The name a\b is refused although its section holds no
  // correction.
  const Case cases[] = {
      {"", "[../x]\r\n1,a,b\r\n", "[gone]\r\n1,a,b\r\n", "../x"},
      {"[outline]\r\n1,a,z\r\n", "[gone]\r\n1,a,b\r\n", "[outline]\r\n2,b,c\r\n", "gone"},
      {"[outline]\r\n1,a,z\r\n", "[a\\b]\r\n", "[biblefix]\r\n1,a,z\r\n", "a\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    ResetRunState();
    gCfgPath.Assign((dir.path() + "/").c_str());
    fx::WriteFile(dir / "sys/outline.txt", "a\r\nb\r\n");
    fx::WriteFile(dir / "sys/biblefix.txt", "a\r\nb\r\n");
    kx::RemoveFile(dir / "correct.applied");
    fx::WriteFile(dir / "correct.txt", c.before + c.failing + c.after);
    ApplyCorrections();
    // Exactly one report: in the first row the [gone] section after the refused one would add a
    // second if the run went on.
    ASSERT_EQ(gFailures.size(), 1u);
    EXPECT_NE(gFailures[0].find(c.reported), std::string::npos) << gFailures[0];
    EXPECT_EQ(fx::ReadFile(dir / "correct.applied"), c.before);
    EXPECT_EQ(Text("outline.txt"), c.before.empty() ? "a\r\nb\r\n" : "z\r\nb\r\n");
    EXPECT_EQ(Text("biblefix.txt"), "a\r\nb\r\n");
  }
}

TEST_F(Errata, MissingFile) {
  ApplyCorrections();
  EXPECT_STREQ(gMessage.GetBuffer(), "The correct file is not exist!");
  // A missing errata file is told by the message alone and adds no failure.
  EXPECT_TRUE(gFailures.empty());
}

TEST_F(Errata, AppliedOnce) {
  // An empty old text matches however often it is applied, so a second application would show as
  // ">>a".
  fx::WriteFile(dir / "correct.txt", "[outline]\r\n1,,>\r\n");
  fx::WriteFile(dir / "sys/outline.txt", "a\r\nb\r\n");
  std::vector<std::string> changed;
  ApplyCorrections(&changed);
  EXPECT_EQ(Text("outline.txt"), ">a\r\nb\r\n");
  changed.clear();
  ApplyCorrections(&changed);
  EXPECT_EQ(Text("outline.txt"), ">a\r\nb\r\n");
  EXPECT_TRUE(changed.empty());
  // A changed errata file is applied.
  fx::WriteFile(dir / "correct.txt", "[outline]\r\n2,b,c\r\n");
  ApplyCorrections(&changed);
  // The new errata works on the text as already corrected, so the ">" of the first one stays.
  EXPECT_EQ(Text("outline.txt"), ">a\r\nc\r\n");
}

}  // namespace
