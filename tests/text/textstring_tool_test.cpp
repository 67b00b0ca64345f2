// The setup tool's build of the string classes.
#include <gtest/gtest.h>

#include <string>

#include "common/ChapterCodes.h"
#include "common/StringList.h"
#include "common/TextString.h"

namespace {

// Pins the exact results of the string, list and chapter-code helpers, including return values
// that differ from common library conventions. Each test builds its own objects, so none depends
// on another having run. Text is compared through a copy made from buffer and length, so a wrong
// length or an embedded zero byte shows up as a mismatch.
std::string Bytes(const TextString& s) { return std::string(s.GetBuffer(), s.GetLength()); }

TEST(ToolTextString, ConstructionAndGrowth) {
  TextString abc("abc", 0, 0);
  EXPECT_EQ(abc.GetCapacity(), 4);
  EXPECT_EQ(abc.GetGrowStep(), 16);
  // Length 4 no longer fits a capacity of 4, which held three characters plus one; growth adds the
  // step, 4 + 16 = 20.
  abc.SetLength(4);
  EXPECT_EQ(abc.GetCapacity(), 20);
  TextString wide("abc", 8, 100);
  EXPECT_EQ(wide.GetCapacity(), 100);

  // A step of 0 inherits the source's 8, and the requested 10 cannot shrink the source's capacity
  // of 100.
  TextString copy(wide, 0, 10);
  EXPECT_EQ(copy.GetCapacity(), 100);
  EXPECT_EQ(copy.GetGrowStep(), 8);
  TextString copy2(wide, 5, 500);
  EXPECT_EQ(copy2.GetCapacity(), 500);
  EXPECT_EQ(copy2.GetGrowStep(), 5);
  EXPECT_EQ(Bytes(copy2), "abc");
}

TEST(ToolTextString, FindCountAndReplaceDiffer) {
  TextString s("abcde");
  EXPECT_EQ(s.Find(""), 0);
  // An empty needle yields 0, not the start offset, until the start reaches the length.
  EXPECT_EQ(s.Find("", 3), 0);
  EXPECT_EQ(s.Find("", 5), -1);
  EXPECT_EQ(s.Find("d", 1), 3);
  // Matches may overlap: "aa" starts at 0, 1 and 2.
  EXPECT_EQ(TextString("aaaa").Count("aa"), 3);
  EXPECT_EQ(TextString("aaa").Count("aa"), 2);
  // Byte 0x81 takes the next "a" with it as a pair, leaving one match. The literal is split
  // because the hex escape would otherwise absorb the "a".
  EXPECT_EQ(TextString("\x81" "a" "a").Count("a"), 1);

  // A count of -1 means no limit. Inserted text is not searched again, otherwise "a" to "aa" would
  // never end.
  struct Case { const char* in; const char* from; const char* to; int count; const char* out; } cases[] = {
      {"aXa", "a", "bb", -1, "bbXbb"},
      {"bbXbb", "bb", "", -1, "X"},
      {"a", "a", "aa", -1, "aa"},
      {"aaa", "a", "b", 1, "baa"},
      {"abc", "", "X", 1, "Xabc"},
      {"abab", "ab", "abab", -1, "abababab"},
  };
  for (const Case& c : cases) {
    TextString r(c.in);
    EXPECT_EQ(Bytes(r.Replace(c.from, c.to, 0, c.count)), c.out) << c.in;
  }
  std::string many;
  for (int i = 0; i < 9000; ++i) many += "a.";
  TextString m(many.c_str());
  m.Replace("a", "bc", 0, -1);
  EXPECT_EQ(m.GetLength(), 9000 * 3);
}

TEST(ToolTextString, CharAtAndComparing) {
  TextString s("ab");
  EXPECT_EQ(s.CharAt(1), 'b');
  EXPECT_EQ(s.CharAt(2), 0);
  EXPECT_EQ(s.CharAt(-1), 0);
  EXPECT_EQ(s.Compare("ab"), 0);
  // Unlike strcmp, a smaller string gives 1 here, so the result tells difference, not order.
  EXPECT_EQ(s.Compare("ac"), 1);
  EXPECT_EQ(s.IsEqual("ab"), 1);
  EXPECT_EQ(s == TextString("ab"), 1);
  EXPECT_EQ(s == TextString("a"), 0);
}

TEST(ToolTextString, StripSpaces) {
  TextString s("", 0, 0);
  EXPECT_EQ(Bytes(s.StripSpaces(" a b\t\r\nc ")), "abc");
  TextString t(" x ");
  EXPECT_EQ(Bytes(t.StripSpaces()), "x");
}

TEST(ToolStringList, OverlappingSeparatorsAndSharedEmptyItem) {
  TextString source("a,b,c", 0, 0);
  StringList list;
  list.Split(source, ",", 4);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(Bytes(*list.Item(2)), "c");
  EXPECT_EQ(list.Item(2)->GetGrowStep(), 64);
  // Indexes outside the list share one non-null empty item, so a null check cannot detect the end.
  TextString* empty = list.Item(3);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetLength(), 0);
  EXPECT_EQ(list.Item(-1), empty);

  // Overlapping separators are counted; the walk then finds fewer.
  TextString aaa("xaaay");
  StringList over;
  over.Split(aaa, "aa", 4);
  EXPECT_EQ(over.GetCount(), 3);
  // The cut falls at index 2, not at the first match at 1, leaving "xa" in slot 0 and "y" in the
  // last slot.
  EXPECT_EQ(Bytes(*over.Item(2)), "y");
  EXPECT_EQ(Bytes(*over.Item(0)), "xa");

  TextString lines("one\r\ntwo", 0, 0);
  StringList crlf;
  crlf.Split(lines, "\r\n", 4);
  EXPECT_EQ(crlf.GetCount(), 2);
  EXPECT_EQ(Bytes(*crlf.Item(1)), "two");
  crlf.Clear();
  // The mode given to Split survives Clear.
  EXPECT_EQ(crlf.GetMode(), 4);
}

// The tool stores chapter keys by the same test and table as the component.
TEST(ToolChapterCodes, SameTest) {
  EXPECT_EQ(IsChapterCode(TextString("19150:="), 0), 19150);
  EXPECT_EQ(IsChapterCode(TextString("19151"), 0), 0);
  // With second argument 1 the result is 1, not the parsed number as above; 0 still means no
  // match.
  EXPECT_EQ(IsChapterCode(TextString("010002j"), 1), 1);
  EXPECT_EQ(ChapterCount(66), 22);
}

}  // namespace
