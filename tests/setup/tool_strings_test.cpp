// The shared string classes as the setup tool builds and uses them.
#include <gtest/gtest.h>

#include <string>

#include "common/StringList.h"
#include "common/TextString.h"

namespace {

// The index table as the index builder makes it.
TEST(SetupStrings, IndexTable) {
  TextString table(nullptr, 4096, 65536);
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
}

TEST(SetupStrings, ReplaceAsTheErrataUseIt) {
  TextString line("old old");
  line.Replace("old", "new", 0, 1);
  EXPECT_STREQ(line.GetBuffer(), "new old");
  TextString insert("text");
  insert.Replace("", "pre", 0, 1);  // an empty old text puts the new one in front
  EXPECT_STREQ(insert.GetBuffer(), "pretext");
  TextString all("a=b = c");
  all.Replace(" =", "=");
  all.Replace("= ", "=");
  EXPECT_STREQ(all.GetBuffer(), "a=b=c");
}

TEST(SetupStrings, StripSpaces) {
  TextString name;
  name.StripSpaces(" my texts\\a .txt\t\r\n");
  EXPECT_STREQ(name.GetBuffer(), "mytexts\\a.txt");
}

TEST(SetupStrings, SplitAndItems) {
  TextString lines("[biblefix]\r\n3,a,b\r\n");
  StringList list;
  list.Split(lines, "\r\n", 4);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_STREQ(list.Item(0)->GetBuffer(), "[biblefix]");
  EXPECT_STREQ(list.Item(1)->GetBuffer(), "3,a,b");
  EXPECT_EQ(list.Item(2)->GetLength(), 0);
  // Out of range: one shared empty string, never null.
  ASSERT_NE(list.Item(3), nullptr);
  EXPECT_EQ(list.Item(3)->GetLength(), 0);
  EXPECT_EQ(list.Item(-1), list.Item(3));

  TextString columns("x\t1\t2\t3\ttext");
  StringList cols;
  cols.Split(columns, "\t", 4);
  ASSERT_EQ(cols.GetCount(), 5);
  EXPECT_STREQ(cols.Item(4)->GetBuffer(), "text");
}

}  // namespace
