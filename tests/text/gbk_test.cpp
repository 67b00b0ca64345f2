#include "platform/text/gbk.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <random>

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

// A page converted in pieces into one string reads as the whole converted
// at once; a piece is converted on its own (a lone lead byte at its end
// takes nothing from the next piece).
TEST(Gbk, PiecesAppendedToOneString) {
  std::u16string out = u"<";
  AppendGbkToUtf16(out, "和合本", 6);
  AppendGbkToUtf16(out, nullptr, 3);
  AppendGbkToUtf16(out, "", 0);
  AppendGbkToUtf16(out, "a\xD6", 2);
  AppendGbkToUtf16(out, "\xD6\xD0>", 3);
  EXPECT_EQ(out, u"<和合本a?中>");
}

TEST(Gbk, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf16ToGbk(u"a\U0001F600b"), "a?b");     // outside code page 936
  EXPECT_EQ(Utf16ToGbk(std::u16string(u"a\xD800" "b")), "a?b");  // lone surrogate
  EXPECT_EQ(Utf16ToGbk(u"\x0E01" "x"), "?x");         // Thai
  EXPECT_EQ(Utf8ToGbk(std::string("a\xC3(b")), "a?(b");  // broken UTF-8
  EXPECT_EQ(Utf8ToGbk(std::string("\xE0\xB8\x81z")), "?z");  // Thai in UTF-8
}

// GbkToUtf16 goes by a table; the C library's converter (behind GbkToUtf8,
// with the same rules for bad bytes) is the reference it must equal.
std::u16string ByConverter(const std::string& gbk) {
  std::string utf8 = GbkToUtf8(gbk);
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  std::string bytes(utf8.size() * 2 + 2, '\0');
  char* in = utf8.data();
  size_t inLeft = utf8.size();
  char* to = bytes.data();
  size_t toLeft = bytes.size();
  iconv(cd, &in, &inLeft, &to, &toLeft);
  iconv_close(cd);
  std::u16string out((bytes.size() - toLeft) / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

TEST(Gbk, TableEqualsTheConverterForEveryByteAndTwoByteCode) {
  int compared = 0, characters = 0;
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    ASSERT_EQ(GbkToUtf16(one), ByConverter(one)) << "byte " << b;
    for (int second = 0; second < 256; ++second) {
      // Alone, and followed by a letter (a second byte that is no
      // character's must leave the letter alone).
      std::string two = one + static_cast<char>(second);
      std::string three = two + "A";
      std::u16string wide = GbkToUtf16(two);
      ASSERT_EQ(wide, ByConverter(two)) << "bytes " << b << " " << second;
      ASSERT_EQ(GbkToUtf16(three), ByConverter(three)) << "bytes " << b << " " << second << " A";
      if (b >= 0x81 && wide.size() == 1 && wide[0] != u'?') ++characters;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 65536);
  // Code page 936 has over 21,000 two-byte characters.
  EXPECT_GT(characters, 21000);
}

TEST(Gbk, TableEqualsTheConverterOverRandomBytes) {
  std::mt19937 random(936);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(1 + random() % 400, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 3 ? 0x80 + random() % 128 : random() % 256);
    ASSERT_EQ(GbkToUtf16(bytes), ByConverter(bytes)) << "round " << round;
  }
}

// Units written into a buffer of the bytes' length are the converter's, and
// the unit after them is left as it was.
TEST(Gbk, UnitsIntoABufferEqualTheConverter) {
  std::mt19937 random(54936);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 300, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 3 ? 0x80 + random() % 128 : random() % 256);
    std::u16string units(bytes.size() + 1, u'~');
    units.resize(GbkToUtf16Units(bytes.data(), bytes.size(), &units[0]) + 1);
    ASSERT_EQ(units.back(), u'~') << "round " << round;
    units.pop_back();
    ASSERT_EQ(units, ByConverter(bytes)) << "round " << round;
  }
  EXPECT_EQ(GbkToUtf16Units(nullptr, 4, nullptr), 0u);
}

// Characters GBK lacks kept as character references and back: only a
// reference that the way there can write becomes a character again.
TEST(Gbk, ReferencesOfCharactersGbkLacksComeBackAsTheCharacters) {
  struct Case {
    std::u16string text;
    std::string gbk;
  } cases[] = {
      {u"\u4F5C\u4341\u5B50", "\xD7\xF7&#17217;\xD7\xD3"},  // 作䍁子
      {u"\U00020BB7\U0001F600\uD55C\uAD6D", "&#134071;&#128512;&#54620;&#44397;"},
      {u"a?b", "a?b"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gbk);
    EXPECT_EQ(Utf16ToGbkWithReferences(c.text.data(), c.text.size()), c.gbk);
    EXPECT_EQ(GbkWithReferencesToUtf16(c.gbk), c.text);
  }
  // Other references stay as they are: a character GBK has, markup, a
  // surrogate, a number past Unicode, an unfinished one.
  for (const char* kept : {"&#20316;", "&#60;", "&#38;", "&#55357;", "&#1114112;", "&#17217", "&#;", "&#x4341;"}) {
    SCOPED_TRACE(kept);
    EXPECT_EQ(GbkWithReferencesToUtf16(std::string(kept)), GbkToUtf16(std::string(kept)));
  }
  // The euro sign, which GBK writes in one byte, comes back too.
  EXPECT_EQ(GbkWithReferencesToUtf16(std::string("&#8364;5")), u"\u20AC5");
}

}  // namespace
