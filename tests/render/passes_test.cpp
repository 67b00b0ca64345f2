// The text passes of chapter pages on plain strings: inline tag pairs,
// numbered marks with their footnotes, the two-character codes in the full
// and the compact layout, and the verse blocks.
#include <gtest/gtest.h>

#include <string>

#include "render_fixture.h"

namespace render_test {
namespace {

// Each test hands a plain string to one pass of the engine, which rewrites it in place, and
// compares the bytes with the expected markup. The passes feed one another: numbered marks become
// tag pairs, and the cross-reference step then looks for those pairs. The last test runs whole
// records through BuildChapterPage, so it also covers the order in which the passes are applied.
class Passes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings have to be on disk before the engine is made over the installation; the names
    // in them supply labels such as "创1:".
    install.WriteSettings();
    engine = install.Engine();
  }
  Installation install;
  // Declared after install, so it is destroyed first, while the installation's directory still
  // exists.
  std::unique_ptr<Forzvq> engine;
};

struct Case {
  std::string in, out;
};

TEST_F(Passes, InlineTagPairs) {
  // The lengths lie on both sides of the limits: "@...#" still pairs around 28 bytes but not 29,
  // "{...}" around 148 but not 150. Beyond its limit a pair stays as typed.
  const std::string x28(28, 'x'), x29(29, 'x'), x100(100, 'x'), x148(148, 'x'), x150(150, 'x');
  const Case cases[] = {
      {"@1:5#", "<b>1:5</b>"},
      {"@" + x28 + "#", "<b>" + x28 + "</b>"},
      {"@" + x29 + "#", "@" + x29 + "#"},
      {"<a href=mailto:x@y.cn>x@y.cn</a> @ok#", "<a href=mailto:x@y.cn>x@y.cn</a> <b>ok</b>"},
      {"@<a href=x.htm#p>y</a>", "@<a href=x.htm#p>y</a>"},
      {"% x^", "% x^"},
      {"%>x^", "%>x^"},
      {"%ab^", "<u>ab</u>"},
      {"\\ab|", "<nobr>ab</nobr>"},
      {"{" + x100 + "}", "<em>" + x100 + "</em>"},
      {"{" + x148 + "}", "<em>" + x148 + "</em>"},
      {"{" + x150 + "}", "{" + x150 + "}"},
      {"a_b", "a<br>b"},
      {"<A HREF=x>", "<a href=x>"},
      {"@^#", "<b>^</b>"},
      {"#@", "#@"},
      // Second bytes of Chinese characters are never tag codes.
      {"\x81_x", "\x81_x"},
      {"\x81@ab#", "\x81@ab#"},
      {"\x81{a}", "\x81{a}"},
  };
  for (const Case& c : cases) {
    TextString text(c.in.c_str());
    engine->ExpandTagCodes(text);
    EXPECT_EQ(Str(text), c.out) << c.in;
  }
}

TEST_F(Passes, NumberedMarks) {
  const Case sup[] = {
      {"`3", "<sup>3</sup>"},   {"a`12b", "a<sup>12</sup>b"}, {"`123", "<sup>123</sup>"},
      {"`a", "`a"},             {"`1`2", "<sup>1</sup><sup>2</sup>"},
  };
  for (const Case& c : sup) {
    TextString text(c.in.c_str());
    // Only the closing tag is passed; the opening one is derived from it. All digits after the
    // mark are taken, so "`12b" gives 12 and leaves "b", while a mark without a digit stays.
    engine->TagNumberedMarks(text, '`', "</sup>");
    EXPECT_EQ(Str(text), c.out) << c.in;
  }
  TextString note("~3x");
  engine->TagNumberedMarks(note, '~', "</q>");
  EXPECT_EQ(Str(note), "<q>3</q>x");
}

TEST_F(Passes, CrossReferencesTakeTheirFootnotes) {
  const Case cases[] = {
      {"a<sup>1</sup>b<q>1</q>see 1:2<br>", "a<sup id=\"(see 1:2)\">1</sup>b<q>1</q>see 1:2<br>"},
      // Footnote text cleaned: brackets, ";" and double blanks, "本章" to the label.
      {"<sup>1</sup><q>1</q>[本章3];4  5 \r\n'e", "<sup id=\"(创1:3 4 5)\">1</sup><q>1</q>[本章3];4  5 \r\n'e"},
      // The second mark takes the second footnote; a mark without footnote an empty id.
      {"<sup>1</sup><sup>2</sup><q>1</q>x<q>2</q>y", "<sup id=\"(x)\">1</sup><sup id=\"(y)\">2</sup><q>1</q>x<q>2</q>y"},
      {"<sup>1</sup>", "<sup id=\"()\">1</sup>"},
      {"<sup>2</sup><q>2</q>x", "<sup>2</sup><q>2</q>x"},
  };
  for (const Case& c : cases) {
    TextString text(c.in.c_str());
    // The key supplies the label that replaces "本章": 01001 is book 1, chapter 1, hence "创1:".
    // Marks are looked up by number counting from 1, so a text whose only mark is 2 comes back
    // unchanged.
    engine->AttachCrossReferences(text, TextString("01001"));
    EXPECT_EQ(Str(text), c.out) << c.in;
  }
}

const char kIconHidden[] = "<img id=NTE src=note.png class=r1 style=\"position:relative;display:none\"></SPAN>";
const char kOpen[] = "<SPAN id=BGCLR class=chn><s>";

TEST_F(Passes, VerseBlocks) {
  // Each verse's anchor ends with its block, before the icon.
  const std::string open = kOpen, hidden = std::string("</a>") + kIconHidden;
  // In a range the anchor takes the last number: "$12-$14x" shows 12 and 14 but is named 14. A
  // dash without a second "$" number belongs to the verse text, as in "$3-x". The last row shows
  // that blank lines and a break after a rule are tidied even where there are no verses.
  const Case cases[] = {
      {"$1a", open + "1</s>.<a name=1>a" + hidden},
      {"$1a\r\n$2b\r\n", open + "1</s>.<a name=1>a\r\n" + hidden + open + "2</s>.<a name=2>b\r\n" + hidden},
      {"$12-$14x", open + "12</s>-<s>14</s>.<a name=14>x" + hidden},
      {"$3-x", open + "3</s>.<a name=3>-x" + hidden},
      // A heading after the last verse closes it.
      {"$1a<big>h</big>z", open + "1</s>.<a name=1>a" + hidden + "<big>h</big>z"},
      // A table cell closes a verse.
      {"<td>$1a<td class=td2>n", "<td>" + open + "1</s>.<a name=1>a" + hidden + "<td class=td2>n"},
      // A rule between two verses ends the first one.
      {"x$1a<hr>y$2b", "x" + open + "1</s>.<a name=1>a" + hidden + "<hr>y" + open + "2</s>.<a name=2>b" + hidden},
      {"$1a<br>\xA1\xA1\xA1\xA1$2b",
       open + "1</s>.<a name=1>a" + hidden + "<br>\xA1\xA1\xA1\xA1" + open + "2</s>.<a name=2>b" + hidden},
      {"no verses", "no verses"},
      {"a\r\n\r\nb<hr><br>c", "a\r\nb<hr>c"},
  };
  for (const Case& c : cases) {
    TextString text(c.in.c_str());
    engine->MarkVerseNumbers(text, true);
    EXPECT_EQ(Str(text), c.out) << c.in;
  }
}

TEST_F(Passes, NoteIconsShowForVersesWithNotes) {
  // The note for verse 3 stands between 0x1A, its number and 0x1B. The literal is split because
  // "3" is a hex digit and would otherwise be read as part of the \x1A escape.
  engine->chapterNote.Assign("01001:=\r\n\x1A" "3\x1Bnote\r\n");
  TextString text("$2a$3b$4c");
  engine->MarkVerseNumbers(text, true);
  std::string out = Str(text);
  for (int verse : {2, 3, 4}) {
    // Cutting from the verse number to the next closing SPAN keeps a neighbour's icon out of the
    // check. A shown icon has an empty display value, a hidden one "none".
    size_t start = out.find("<s>" + std::to_string(verse) + "</s>");
    size_t end = out.find("</SPAN>", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(out.substr(start, end - start).find("display:\"") != std::string::npos, verse == 3) << verse;
  }

  // Without anchors every icon stays hidden and no anchor is written.
  TextString excerpt("$2a$3b");
  // The note for verse 3 is still set here, so the hidden icon comes from the false argument
  // alone.
  engine->MarkVerseNumbers(excerpt, false);
  EXPECT_EQ(Str(excerpt).find("display:\""), std::string::npos);
  EXPECT_EQ(Str(excerpt).find("<a name="), std::string::npos);
}

TEST_F(Passes, BlockLayoutsDropDoubleSpacesAndPlaceIconsAbsolutely) {
  engine->settings.readModel = 1;
  // Two full-width blanks, four bytes in GBK, directly after the number; both must go. The "a" is
  // a separate literal because it is a hex digit too.
  TextString text("$1\xA1\xA1\xA1\xA1" "a");
  engine->MarkVerseNumbers(text, true);
  EXPECT_EQ(Str(text), std::string(kOpen) + "1</s>.<a name=1>a" +
                           "</a><img id=NTE src=note.png class=r1 style=\"position:absolute;display:none\"></SPAN>");
}

// The two-character codes, record by record, in both layouts.
TEST_F(Passes, CodesInFullAndCompactLayout) {
  struct Row {
    std::string record, full, compact;
  };
  // Compact drops table markup and whole "'0" or "'7" notes up to their "'1"; without that end the
  // code stays as typed, as in "x'0y". The last row passes through several steps: "`1" becomes a
  // sup pair, "~1" a q pair, and the text after the latter becomes the id "(c)".
  const Row rows[] = {
      {"'8a'9'5b'6", "<small>a</small><strong>b</strong>", "<small>a</small><strong>b</strong>"},
      {"'eH'f'zx", "<big>H</big><a>x", "<big>H</big><a>x"},
      {"'3", "<table class=tb><tr><td class=td1 valign=top>", ""},
      {"'a30'7note'1", "<td class=td2 valign=top width=30%><font size=-2>note</font>", ""},
      {"x'0y'1z", "x<td class=td2 valign=top><font size=-2>y</font>z", "xz"},
      {"x'0y", "x<td class=td2 valign=top><font size=-2>y", "x'0y"},
      {"'b'2a'4", "<table class=tb><tr width=90% align=center><td class=td1 valign=top><tr><td class=td1 valign=top>a</table>",
       "<br>a"},
      {"'dq", "<table class=tb width=90% align=center>q", "q"},
      {"a`1b~1c", "a<sup id=\"(c)\">1</sup>b<q>1</q>c", "a<sup id=\"(c)\">1</sup>b<q>1</q>c"},
  };
  TextRecords texts;
  // Starting at 100 gives every key the same length, r100 to r108. The bodies lack a line end, so
  // Write adds CR LF; the expected pages show that it does not reach the output.
  for (size_t i = 0; i < std::size(rows); ++i) texts.records.push_back({"r" + std::to_string(100 + i), rows[i].record});
  install.WriteText("sys/veltaribook", texts);
  for (size_t i = 0; i < std::size(rows); ++i) {
    TextString key(("r" + std::to_string(100 + i)).c_str());
    TextString out;
    engine->BuildChapterPage(out, 0, key);
    EXPECT_EQ(Str(out), rows[i].full) << rows[i].record;
    // The same out is used again, so this also checks that a page replaces the earlier text
    // instead of being appended to it.
    engine->BuildChapterPage(out, 1, key);
    EXPECT_EQ(Str(out), rows[i].compact) << rows[i].record;
  }
}

}  // namespace
}  // namespace render_test
