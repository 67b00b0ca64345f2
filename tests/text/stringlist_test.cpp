/*
 * Checks a list that splits a text at a separator in one of two modes. Mode 4 makes a TextString
 * for each item and cuts the source, while mode 5 gives plain character pointers and leaves the
 * source's text as it was. Items reads both through ItemText, so the same table of cases serves
 * either mode.
 */
#include "common/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Items(const StringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.ItemText(i));
  return out;
}

TEST(StringList, SplitInBothModes) {
  typedef std::vector<std::string> V;
  // Separators at the ends give empty items, so n separators make n + 1 items, and an empty text
  // is one empty item. An empty separator cuts nothing.
  struct Case { const char* text; const char* sep; V items; } cases[] = {
      {"a,b,c", ",", {"a", "b", "c"}},
      {",a", ",", {"", "a"}},
      {"a,", ",", {"a", ""}},
      {",a,", ",", {"", "a", ""}},
      {"", ",", {""}},
      {"abc", "", {"abc"}},
      {"x<br>y<br>z", "<br>", {"x", "y", "z"}},
      {"a<br>b", "<br>", {"a", "b"}},
      {"中,文", ",", {"中", "文"}},
      {"a+b", "+", {"a", "b"}},
  };
  for (int mode : {4, 5}) {
    for (const Case& c : cases) {
      // Made anew for each case because mode 4 writes into it.
      TextString source(c.text);
      StringList list;
      list.Split(source, c.sep, mode);
      EXPECT_EQ(list.GetMode(), mode);
      EXPECT_EQ(Items(list), c.items) << c.text << " mode " << mode;
    }
  }
}

TEST(StringList, ModeFourCutsTheSourceAndKeepsItsLength) {
  TextString source("a,b,c");
  StringList list;
  list.Split(source, ",", 4);
  // A zero now stands where the first comma was, so the buffer reads as "a" while the length still
  // says 5.
  EXPECT_STREQ(source.GetBuffer(), "a");
  EXPECT_EQ(source.GetLength(), 5);
  ASSERT_NE(list.ItemString(2), nullptr);
  EXPECT_EQ(list.ItemString(2)->GetCapacity(), 272);
  EXPECT_EQ(list.ItemString(2)->GetGrowStep(), 32);
  EXPECT_EQ(static_cast<TextString*>(list.Item(1))->GetLength(), 1);

  TextString other("a,b,c");
  StringList plain;
  plain.Split(other, ",", 5);
  EXPECT_EQ(std::string(other.GetBuffer()), "a,b,c");
  // Item returns an untyped pointer, so the cast has to follow the mode: TextString in mode 4,
  // characters in mode 5.
  EXPECT_STREQ(static_cast<const char*>(plain.Item(2)), "c");
  EXPECT_EQ(plain.ItemString(0), nullptr);
}

TEST(StringList, ItemsOutOfRangeAreNull) {
  TextString source("a,b");
  StringList list;
  EXPECT_EQ(list.Item(0), nullptr);
  EXPECT_EQ(list.ItemText(0), nullptr);
  EXPECT_EQ(list.GetCount(), 0);
  list.Split(source, ",", 5);
  EXPECT_EQ(list.Item(-1), nullptr);
  EXPECT_EQ(list.Item(2), nullptr);
  EXPECT_EQ(list.ItemText(2), nullptr);
  EXPECT_NE(list.Item(1), nullptr);
}

TEST(StringList, SplitAgainAndClear) {
  StringList list;
  TextString a("1,2,3");
  TextString b("x,y");
  // Taken after both sources exist, so the differences count list items alone. The second Split
  // has to release the three old items to arrive at two.
  int living = TextString::livingCount;
  list.Split(a, ",", 4);
  EXPECT_EQ(TextString::livingCount, living + 3);
  list.Split(b, ",", 4);
  EXPECT_EQ(TextString::livingCount, living + 2);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"x", "y"}));
  list.Clear();
  EXPECT_EQ(TextString::livingCount, living);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetMode(), 0);
}

TEST(StringList, AtMostTheLast8192SeparatorsSplit) {
  for (int mode : {4, 5}) {
    std::string text = "first";
    // This makes 8193 commas, one more than the limit. The one left over is the first, so
    // "first,0" stays together and the count is 8192 + 1.
    for (int i = 0; i < 8193; ++i) text += "," + std::to_string(i);
    TextString source(text.c_str());
    StringList list;
    list.Split(source, ",", mode);
    ASSERT_EQ(list.GetCount(), 8193);
    EXPECT_STREQ(list.ItemText(0), "first,0");
    EXPECT_STREQ(list.ItemText(1), "1");
    EXPECT_STREQ(list.ItemText(8192), "8192");
  }
}

}  // namespace
