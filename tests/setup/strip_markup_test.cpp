// The markup-stripping steps that turn a chapter record into a line of the
// search corpus.
#include <gtest/gtest.h>

#include "BlockTextFile.h"
#include "fixture.h"
#include "kalvex.h"

namespace {

// Runs one block through StripMarkup and returns the bytes it wrote to a fresh file. The inner
// scope destroys the writer before the file is read back, so output held until closing is
// included.
std::string Strip(const std::string& block) {
  InitGlobals();
  fx::TempDir dir;
  {
    BlockTextFile out(dir / "corpus.txt", BlockTextFile::kCreate);
    TextString text(block.c_str());
    StripMarkup(text, out);
    // StripMarkup uses up its input: the text is empty afterwards, whatever the block held.
    EXPECT_EQ(text.GetLength(), 0);
  }
  return fx::ReadFile(dir / "corpus.txt");
}

TEST(StripMarkup, Steps) {
  struct Case {
    const char* name;
    const char* block;
    const char* line;
  };
  // The key loses its colon, "$" before a verse number becomes "#", and one line feed ends the
  // record. Markers are rewritten before notes are removed: 'e turns into "{", which is why an
  // unclosed note leaves "a{note". The last row holds two-byte characters such as 0xB0 0x5C, whose
  // second byte equals a backslash; removing single bytes would break them.
  const Case cases[] = {
      {"verse marks and key", "01001:=$1起初$2地", "01001=#1起初#2地\n"},
      {"note span between '0 and '1", "01001:=$1a'0note'1b", "01001=#1ab\n"},
      {"'a cell becomes a removed span", "01001:=x'a30'7note'1y", "01001=xy\n"},
      {"'0 without '1 loses only the marker", "01001:=a'0x", "01001=ax\n"},
      {"span that starts where one ended stays", "01001:=a'0x'1'0y'1z", "01001=ayz\n"},
      {"tokens", "01001:=<hr>a b%c^d@e#f'zg_h[i]j{k}l<i>m</i>n'bo'5p",
       "01001=abcdefghijklmnop\n"},
      {"two ideographic spaces, one stays", "01001:=a　　b　c", "01001=ab　c\n"},
      {"cross-reference mark with digits", "01001:=a`12b`c", "01001=abc\n"},
      {"tags and a stray >", "01001:=a>b<font color=x>c", "01001=a>bc\n"},
      {"< without > ends the tag step", "01001:=a<b", "01001=a<b\n"},
      {"notes marked by 'e and 'f", "01001:=a'enote'fb", "01001=ab\n"},
      {"{ without } keeps the rest", "01001:=a'enote", "01001=a{note\n"},
      {"backslash and bar", "01001:=\\a|b", "01001=ab\n"},
      {"numeric character references stay whole", "01001:=$1a&#17217;b$2c&#148466;",
       "01001=#1a&#17217;b#2c&#148466;\n"},
      {"trail bytes are not markup", "01001:=癨癅皘癭皗癧", "01001=癨癅皘癭皗癧\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Strip(c.block), c.line);
  }
}

// Not even the line feed is written for an empty block.
TEST(StripMarkup, EmptyBlockWritesNothing) { EXPECT_EQ(Strip(""), ""); }

// The last argument is an end index that is not itself counted. From 1 the digits "123" give 3,
// but with the end at 3 only indexes 1 and 2 count. A start on a letter or at the text's length
// gives 0.
TEST(StripMarkup, CountDigits) {
  TextString text("a123b45");
  EXPECT_EQ(CountDigits(text, 1, text.GetLength()), 3);
  EXPECT_EQ(CountDigits(text, 1, 3), 2);
  EXPECT_EQ(CountDigits(text, 0, text.GetLength()), 0);
  EXPECT_EQ(CountDigits(text, 5, text.GetLength()), 2);
  EXPECT_EQ(CountDigits(text, 7, text.GetLength()), 0);
}

}  // namespace
