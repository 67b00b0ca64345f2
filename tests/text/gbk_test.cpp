#include "platform/text/gbk.h"

#include <gtest/gtest.h>

namespace {

// Source literals are GBK bytes in this test; u"" and u8"" literals are Unicode.
TEST(Gbk, RoundTrips) {
  const std::string gbk = "和合本 中文 abc";
  const std::u16string wide = u"和合本 中文 abc";
  EXPECT_EQ(GbkToUtf16(gbk), wide);
  EXPECT_EQ(Utf16ToGbk(wide), gbk);
  const std::string utf8 = reinterpret_cast<const char*>(u8"和合本 中文 abc");
  EXPECT_EQ(GbkToUtf8(gbk), utf8);
  EXPECT_EQ(Utf8ToGbk(utf8), gbk);
  EXPECT_EQ(GbkToUtf16("", 0), u"");
  EXPECT_EQ(Utf16ToGbk(nullptr, 0), "");
}

TEST(Gbk, BadBytesBecomeQuestionMarks) {
  struct Case { std::string gbk; std::u16string wide; } cases[] = {
      {"a\xD6", u"a?"},              // lone lead byte at the end
      {"\xD6\x01z", u"?\x01z"},      // invalid second byte: the byte after it survives
      {"\xFF" "a", u"?a"},           // never a lead byte
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"\x80", u"\u20AC"},           // the euro sign of code page 936
  };
  for (const Case& c : cases) EXPECT_EQ(GbkToUtf16(c.gbk), c.wide) << c.gbk;
  EXPECT_EQ(GbkToUtf8(std::string("\xD6")), "?");
}

TEST(Gbk, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf16ToGbk(u"a\U0001F600b"), "a?b");     // outside code page 936
  EXPECT_EQ(Utf16ToGbk(std::u16string(u"a\xD800" "b")), "a?b");  // lone surrogate
  EXPECT_EQ(Utf16ToGbk(u"\x0E01" "x"), "?x");         // Thai
  EXPECT_EQ(Utf8ToGbk(std::string("a\xC3(b")), "a?(b");  // broken UTF-8
  EXPECT_EQ(Utf8ToGbk(std::string("\xE0\xB8\x81z")), "?z");  // Thai in UTF-8
}

}  // namespace
