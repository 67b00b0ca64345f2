// The index builder's four key rules, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixture.h"
#include "kalvex.h"

namespace {

using fx::ChapterEntry;
using fx::Entry;

// Builds indexes for small texts and compares them byte for byte with hand-counted entries. An
// entry is a key, "=" and a four-byte offset, lowest byte first; the last has an empty key and the
// length of the text. The key string passed to BuildIndex picks the rule, and byLine shifts the
// offset or turns on line numbering. Other tests cover the index as a file: its mode, its
// replacement, links and letter case.
class IndexBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGlobals();
    ResetRunState();
    gCfgPath.Assign((dir.path() + "/").c_str());
  }
  std::string Build(const std::string& name, const std::string& text, int byLine,
                    const char* key) {
    fx::WriteFile(dir / (name + ".txt"), text);
    TextString n(name.c_str());
    EXPECT_TRUE(BuildIndex(n, byLine, TextString(key)));
    return fx::ReadFile(dir / (name + ".inx"));
  }
  fx::TempDir dir;
};

TEST_F(IndexBuilder, Rules) {
  struct Case {
    const char* name;
    std::string file;
    std::string text;
    int byLine;
    const char* key;
    std::string index;
  };
  const std::string bible = "01001:=\r\n$1a\r\n$2b\r\n01002:=\r\n$1c\r\n";
  // The lines start at 0, 12 and 29 and the text ends at 39. The tag k0 at the very start of its
  // line gives no entry, and k2 without ">" ends at the line end.
  const std::string tagged = "a<key:k1>x\r\n<key:k0>at zero\r\nb<key:k2\r\n";
  // The heading with its own key still counts, so the third one is 003 and not 002.
  const std::string headings = "<h1>one\r\n<h1><key:X>two\r\n<h1>three\r\n";
  // Five-digit keys are packed: 01002 becomes 1002 - 1000 = 2 in two bytes, low byte first,
  // followed by ":". Other keys stay as text.
  const Case cases[] = {
      {"chapter separator, offsets after the key lines", "sys/veltaribook", bible, 0, ":=",
       ChapterEntry(1001, 9) + ChapterEntry(1002, 28) + Entry("", 33)},
      {"main Bible text keeps its rule whatever is asked", "sys/veltaribook", bible, 1, "<h1>",
       ChapterEntry(1001, 9) + ChapterEntry(1002, 28) + Entry("", 33)},
      {"user text, separator with line starts", "usr/kjv", bible, 1, ":=",
       ChapterEntry(1001, 0) + ChapterEntry(1002, 19) + Entry("", 33)},
      {"seven-character key keeps its colon", "sys/jjj", "0100000:=\r\nx\r\n", 0, ":=",
       Entry("0100000:", 11) + Entry("", 14)},
      {"short key and a line that begins with the separator", "sys/jjj",
       "abc:=\r\n:=no\r\n", 0, ":=", Entry("abc", 7) + Entry("", 13)},
      {"corpus lines with =", "sys/hgbk", "01001=#1a\n01002=#1b\n", 1, "=",
       ChapterEntry(1001, 0) + ChapterEntry(1002, 10) + Entry("", 20)},
      {"tag rule, line start", "sys/t1", tagged, 0, "<key:",
       Entry("k1", 0) + Entry("k2", 29) + Entry("", 39)},
      {"tag rule, next line", "sys/t1", tagged, 1, "<key:",
       Entry("k1", 12) + Entry("k2", 39) + Entry("", 39)},
      {"heading rule numbers and keys", "sys/hiddenmanna", headings, 1, "<h1>",
       Entry("001", 0) + Entry("X", 9) + Entry("003", 25) + Entry("", 36)},
      {"numbered lines", "sys/outline", "a\r\n\r\nb", 1, "",
       Entry("001", 0) + Entry("002", 3) + Entry("003", 5) + Entry("", 6)},
      {"numbered lines without the line flag", "sys/outline", "a\r\nb\r\n", 0, "",
       Entry("", 6)},
      {"empty text", "sys/biblefix", "", 1, "=", Entry("", 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Build(c.file, c.text, c.byLine, c.key), c.index);
  }
}

TEST_F(IndexBuilder, RunningNumberWrapsAfter999) {
  std::string text;
  for (int i = 0; i < 1001; ++i) text += "x\n";
  std::string index = Build("sys/livewheel", text, 1, "");
  // A numbered entry takes 3 + 1 + 4 = 8 bytes and the closing one 1 + 4 = 5, so entry i starts at
  // i * 8.
  ASSERT_EQ(index.size(), 1001u * 8 + 5);
  EXPECT_EQ(index.substr(998 * 8, 8), Entry("999", 998 * 2));
  EXPECT_EQ(index.substr(999 * 8, 8), Entry("000", 999 * 2));
  EXPECT_EQ(index.substr(1000 * 8, 8), Entry("001", 1000 * 2));
}

TEST_F(IndexBuilder, IndexIsReadOnlyAndReplacedWhole) {
  Build("sys/biblefix", "a=1\r\nb=2\r\n", 1, "=");
  struct stat st;
  ASSERT_EQ(stat((dir / "sys/biblefix.inx").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  // The second index is shorter than the first, so a leftover tail of the old one would show.
  EXPECT_EQ(Build("sys/biblefix", "c=3\r\n", 1, "="), Entry("c", 0) + Entry("", 5));
}

TEST_F(IndexBuilder, MissingTextKeepsTheOldIndex) {
  fx::WriteFile(dir / "sys/yjgs.inx", "old");
  // A missing text is no error here: the call succeeds and the old index is just made read-only.
  EXPECT_TRUE(BuildIndex(TextString("sys\\yjgs"), 0, TextString(":=")));
  EXPECT_EQ(fx::ReadFile(dir / "sys/yjgs.inx"), "old");
  struct stat st;
  ASSERT_EQ(stat((dir / "sys/yjgs.inx").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
}

// Links planted in the places of an index, of its new copy or of its text are
// never followed: the files they lead to keep their bytes and modes.
TEST_F(IndexBuilder, LinksAreNeverFollowed) {
  fx::TempDir elsewhere;
  const std::string outside = elsewhere / "outside.txt";
  fx::WriteFile(outside, "01001:=\r\nsecret\r\n");
  // The mode is set outright so that the comparison at the end does not depend on the umask.
  chmod(outside.c_str(), 0644);
  kx::MakeFolders(dir / "sys");
  // A missing text: only the index is made read-only, never through a link.
  symlink(outside.c_str(), (dir / "sys/yjgs.inx").c_str());
  EXPECT_TRUE(BuildIndex(TextString("sys\\yjgs"), 0, TextString(":=")));
  // The old fixed name of a new index is no more used.
  fx::WriteFile(dir / "usr/kjv.txt", "01001:=\r\n$1a\r\n");
  symlink(outside.c_str(), (dir / "usr/kjv.inx.new").c_str());
  EXPECT_TRUE(BuildIndex(TextString("usr\\kjv"), 0, TextString(":=")));
  // A text that leads outside the installation is not indexed.
  symlink(outside.c_str(), (dir / "usr/leak.txt").c_str());
  // Unlike a missing text, a text reached through a link to the outside makes the call fail.
  EXPECT_FALSE(BuildIndex(TextString("usr\\leak"), 0, TextString(":=")));
  EXPECT_FALSE(fx::Exists(dir / "usr/leak.inx"));
  struct stat st;
  ASSERT_EQ(stat(outside.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(fx::ReadFile(outside), "01001:=\r\nsecret\r\n");
}

TEST_F(IndexBuilder, NamesMatchFilesWithoutRegardToCase) {
  fx::WriteFile(dir / "Sys/Outline.TXT", "a\n");
  EXPECT_TRUE(BuildIndex(TextString("sys\\outline"), 1, TextString("")));
  // The index goes into the existing folder Sys, but its own name is spelled as asked for.
  EXPECT_EQ(fx::ReadFile(dir / "Sys/outline.inx"), Entry("001", 0) + Entry("", 2));
}

}  // namespace
