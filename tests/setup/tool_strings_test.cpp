// The shared string classes as the setup tool uses them, and the tool's own
// rules for empty texts and for running out of memory.
#include "tool_strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/ChapterCodes.h"
#include "common/StringList.h"
#include "common/TextString.h"

namespace {

std::string Bytes(const TextString& s) { return std::string(s.GetBuffer(), s.GetLength()); }

// The index table as the index builder makes it.
TEST(SetupStrings, IndexTable) {
  TextString table(65536, nullptr, 4096);
  EXPECT_EQ(table.GetLength(), 0);
  EXPECT_GE(table.GetCapacity(), 65536);
  table.Append("\x01\x00:=\0\0\0\0", 8);
  EXPECT_EQ(table.GetLength(), 8);
  EXPECT_EQ(std::string(table.GetBuffer(), 8), std::string("\x01\x00:=\0\0\0\0", 8));
}

TEST(SetupStrings, SearchingAsTheToolDoes) {
  TextString tabs("x\ta\tb\tc\td");
  EXPECT_EQ(tabs.Count("\t"), 4);
  TextString gbk("中a");  // D6 D0 61
  EXPECT_EQ(gbk.Find("a"), 2);
  EXPECT_EQ(gbk.CharAt(2), 'a');
  EXPECT_EQ(gbk.CharAt(9), '\0');
  EXPECT_EQ(gbk.CharAt(-1), '\0');
}

// An empty text is found at 0 of a non-empty string, whatever the start in
// it; elsewhere the tool searches as TextString does.
TEST(SetupStrings, EmptyTextIsFoundAtTheStart) {
  struct Case { const char* in; const char* what; int start; int at; } cases[] = {
      {"abcde", "", 0, 0},      {"abcde", "", 3, 0},   {"abcde", "", 5, -1},
      {"abcde", nullptr, 1, 0}, {"", "", 0, -1},       {"abcde", "", -1, -1},
      {"abcde", "d", 1, 3},     {"abcde", "d", 4, -1}, {"中a", "a", 0, 2},
      {"\x81" "a" "a", "a", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " / " + (c.what ? c.what : "(null)") + " from " +
                 std::to_string(c.start));
    TextString s(c.in);
    EXPECT_EQ(FindOrEmptyAtStart(s, c.what, c.start), c.at);
  }
}

TEST(SetupStrings, ReplaceOrPrependTable) {
  struct Case { const char* in; const char* from; const char* to; int start; int count; const char* out; } cases[] = {
      {"old old", "old", "new", 0, 1, "new old"},
      {"text", "", "pre", 0, 1, "pretext"},  // an errata line "n,,pre"
      {"text", "", "pre", 0, -1, "pretext"},
      {"text", "", "p", 0, 2, "pptext"},
      {"text", "", "pre", 4, 1, "text"},
      {"", "", "pre", 0, 1, ""},
      {"text", "", "", 0, 1, "text"},
      {"aXa", "a", "bb", 0, -1, "bbXbb"},
      {"bbXbb", "bb", "", 0, -1, "X"},
      {"a", "a", "aa", 0, -1, "aa"},
      {"aaa", "a", "b", 0, 1, "baa"},
      {"aaa", "a", "b", 1, -1, "abb"},
      {"abc", "", "X", 0, 1, "Xabc"},
      {"abab", "ab", "abab", 0, -1, "abababab"},
      {"aaaa", "aa", "b", 0, -1, "bb"},
      {"abc", "b", nullptr, 0, -1, "ac"},
      {"abc", nullptr, "x", 0, -1, "abc"},
      {"abc", "b", "x", 9, -1, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " / " + (c.from ? c.from : "(null)") + " -> " +
                 (c.to ? c.to : "(null)") + " from " + std::to_string(c.start) + " count " +
                 std::to_string(c.count));
    TextString s(c.in);
    EXPECT_EQ(Bytes(ReplaceOrPrepend(s, c.from, c.to, c.start, c.count)), c.out);
  }
  // No limit on the number of replacements.
  std::string many;
  for (int i = 0; i < 9000; ++i) many += "a.";
  TextString m(many.c_str());
  ReplaceOrPrepend(m, "a", "bc", 0, -1);
  EXPECT_EQ(m.GetLength(), 9000 * 3);
  TextString counted(many.c_str());
  ReplaceOrPrepend(counted, "a", "bc", 0, 8500);
  EXPECT_EQ(counted.GetLength(), 9000 * 2 + 8500);
}

TEST(SetupStrings, ReplaceAsTheSettingsUseIt) {
  TextString all("a=b = c");
  all.Replace(" =", "=");
  all.Replace("= ", "=");
  EXPECT_STREQ(all.GetBuffer(), "a=b=c");
}

TEST(SetupStrings, Comparing) {
  TextString s("ab");
  EXPECT_EQ(s.Compare("ab"), 0);
  EXPECT_EQ(s.Compare("ac"), 1);
  EXPECT_EQ(s.IsEqual("ab"), 1);
  EXPECT_EQ(s.IsEqual("a"), 0);
}

TEST(SetupStrings, SplitAndItems) {
  TextString lines("[biblefix]\r\n3,a,b\r\n");
  StringList list;
  list.Split(lines, "\r\n", 4);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_STREQ(list.ItemText(0), "[biblefix]");
  EXPECT_STREQ(list.ItemText(1), "3,a,b");
  ASSERT_NE(list.ItemString(2), nullptr);
  EXPECT_EQ(list.ItemString(2)->GetLength(), 0);
  EXPECT_EQ(list.ItemString(3), nullptr);

  TextString columns("x\t1\t2\t3\ttext");
  StringList cols;
  cols.Split(columns, "\t", 4);
  ASSERT_EQ(cols.GetCount(), 5);
  EXPECT_STREQ(cols.ItemText(4), "text");
}

// The tool stores chapter keys by the same test and table as the component.
TEST(SetupStrings, ChapterCodes) {
  EXPECT_EQ(IsChapterCode(TextString("19150:="), 0), 19150);
  EXPECT_EQ(IsChapterCode(TextString("19151"), 0), 0);
  EXPECT_EQ(IsChapterCode(TextString("010002j"), 1), 1);
  EXPECT_EQ(ChapterCount(66), 22);
}

// A text the tool cannot hold ends it with its message and status 255.
TEST(SetupStringsDeathTest, OutOfMemoryEndsTheToolWithItsMessage) {
  EXPECT_EXIT(
      {
        ExitWhenOutOfMemory();
        TextString s;
        s.SetLength(INT_MAX - 16);
      },
      testing::ExitedWithCode(255),
      "\xe9\x94\x99\xe8\xaf\xaf: \xe5\x86\x85\xe5\xad\x98\xe5\x86\xb2\xe7\xaa\x81!");
}

}  // namespace
