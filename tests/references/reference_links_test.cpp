// References in parentheses and brackets, one reference to its code, the
// outline helpers, and linking where records are loaded and chapters
// rendered. Book names are the demo's short names ("创" book 1, "撒上"
// book 9, "约壹" book 62); message 3 is "篇", 4 "章", 1 "本章", 48 "〗".
#include <random>
#include <string>
#include <vector>

#include "tests/references/reference_fixture.h"

namespace reference_test {
namespace {

// Drives the engine's reference scanners with tables of GBK text and compares the text they leave,
// since they edit a TextString in place. A code is two digits of book and three of chapter, so
// 撒上3:4 links to 09003. The scanners share the engine's currentBook, from which a number without a
// name can take its book; it outlives a call, so some tests set it first. Later tests go down to
// the single steps, then up to loaded records and rendered chapters, and end with random mixes.
struct Case {
  const char* in;
  const char* out;
};

class Links : public ReferenceTest {};

// A part without a name takes the book before it: in "(创1:1-3; 5:2)" the 5:2 becomes 01005.
// Full-width colons and semicolons come out as ASCII, and a space between two references becomes
// ";". A bare chapter needs 章 or 篇 after it, so "(诗23)" stays as it is while "(诗23篇)" links.
TEST_F(Links, InParentheses) {
  const Case cases[] = {
      {"(创1:1-3; 5:2)", "(<a href=01001>创1:1-3</a>;<a href=01005>5:2</a>)"},
      {"(创1：1)", "(<a href=01001>创1:1</a>)"},
      {"(创1:1；2:3)", "(<a href=01001>创1:1</a>;<a href=01002>2:3</a>)"},
      {"(创1:1,3 出3:14)", "(<a href=01001>创1:1,3</a>;<a href=02003>出3:14</a>)"},
      {"(撒上3:4-10)", "(<a href=09003>撒上3:4-10</a>)"},
      {"(约1:1)", "(<a href=43001>约1:1</a>)"},
      {"(约壹1:9)", "(<a href=62001>约壹1:9</a>)"},
      {"(林前13:4-7)", "(<a href=46013>林前13:4-7</a>)"},
      {"(启22:21)", "(<a href=66022>启22:21</a>)"},
      {"(诗23篇)", "(<a href=19023>诗23篇</a>)"},
      {"(创2章)", "(<a href=01002>创2章</a>)"},
      // A range into a later chapter is one reference, as in brackets.
      {"(创1:26-2:3)", "(<a href=01001>创1:26-2:3</a>)"},
      {"(创1:26-2:3; 5:1)", "(<a href=01001>创1:26-2:3</a>;<a href=01005>5:1</a>)"},
      {"(创1:26-2:3,5 出3:14)", "(<a href=01001>创1:26-2:3,5</a>;<a href=02003>出3:14</a>)"},
      {"(创1:2-3:4:5)", "(<a href=01001>创1:2-3:4</a>:5)"},
      {"(创1:2-1234:5)", "(<a href=01001>创1:2-1234</a>:5)"},
      {"(创1:2-3:)", "(<a href=01001>创1:2-3</a>:)"},
      {"(诗23)", "(诗23)"},
      {"(见创世记)", "(见创世记)"},
      {"(犹)", "(犹)"},
      {"(<A href=x>创1:1</A>)", "(<a href=01001>创1:1</a>)"},
      {"(<a href=x.htm>说明</a> 创1:1)", "(<a href=x.htm>说明</a>;<a href=01001>创1:1</a>)"},
      {"([创1:1])", "([创1:1])"},
      {"创1:1 (出2:3) 见", "创1:1 (<a href=02002>出2:3</a>) 见"},
      {"(创1:1)与(出2:3)", "(<a href=01001>创1:1</a>)与(<a href=02002>出2:3</a>)"},
      {"(创1:1) (出2:3", "(<a href=01001>创1:1</a>) (出2:3"},
      {"没有括号", "没有括号"},
      {"()", "()"},
  };
  for (const Case& c : cases) EXPECT_EQ(Paren(c.in), c.out) << c.in;
}

// Nothing that names no chapter of the Bible becomes a link, and scanning
// stops at the text's end.
TEST_F(Links, MalformedInParentheses) {
  const Case cases[] = {
      {"(创0:1)", "(创0:1)"},
      {"(创51:1)", "(创51:1)"},
      {"(犹2:1)", "(犹2:1)"},
      {"(诗151篇)", "(诗151篇)"},
      {"(创1234:5)", "(创1234:5)"},
      {"(撒中3:4)", "(撒中3:4)"},
      {"(上3:4)", "(上3:4)"},
      {"(前1:1)", "(前1:1)"},
      {"(。1:1)", "(。1:1)"},
      {"(创)", "(创)"},
      {"(创1:", "(创1:"},
      {"(创1", "(创1"},
      {"(1:1 2:3)", "(1:1;2:3)"},
      {"([创1:1)", "([创1:1)"},
  };
  for (const Case& c : cases) {
    // A book left by an earlier case could give the 2:3 of "(1:1 2:3)" a chapter; with 0 a bare
    // number has no book.
    engine->currentBook = 0;
    EXPECT_EQ(Paren(c.in), c.out) << c.in;
  }
  // Digits after a ";" without any book before them.
  engine->currentBook = 0;
  EXPECT_EQ(Paren("(参看; 5:2)"), "(参看;5:2)");
  // A reversed or very long verse range still names its chapter.
  EXPECT_EQ(Paren("(创1:9-3)"), "(<a href=01001>创1:9-3</a>)");
  EXPECT_EQ(Paren("(创1:1-99999999999)"), "(<a href=01001>创1:1-99999999999</a>)");
}

TEST_F(Links, CurrentBookAndChangedWord) {
  // Starting from 6 shows that the pass replaces the old flags instead of adding to them: the
  // result is 1, not 7.
  engine->changedFlags = 6;
  Paren("(出3:14)");
  // The book stays set after the call, and the nameless 4:1 below depends on it: book 2 and
  // chapter 4 give 02004.
  EXPECT_EQ(engine->currentBook, 2);
  EXPECT_EQ(engine->changedFlags, 1);
  // A later list without a name takes the current book after a ";".
  EXPECT_EQ(Paren("(见; 4:1)"), "(见;<a href=02004>4:1</a>)");
  // The flags become 1 even when the pass finds no reference, and for an empty text as well.
  engine->changedFlags = 2;
  Bracket("[note]");
  EXPECT_EQ(engine->changedFlags, 1);
  engine->changedFlags = 4;
  Bracket("");
  EXPECT_EQ(engine->changedFlags, 1);
}

// A linked bracket pair is replaced by one space and the link. The target is the code of the
// page's own chapter: 本章 and 本篇 link to it whatever number follows, and a bare number takes its
// book, so "[5:1]" on 01003 gives 01005. A bare number can also follow an earlier bracket, as 2:1
// after 约壹1:9 gives 62002.
TEST_F(Links, InBrackets) {
  struct Row {
    const char* in;
    const char* target;
    const char* out;
  };
  const Row rows[] = {
      {"[创1:1]", "", " <a href=01001>创1:1</a>"},
      {"[创1:1]与[3:4]", "", " <a href=01001>创1:1</a>与 <a href=01003>3:4</a>"},
      {"[撒上3:4]", "", " <a href=09003>撒上3:4</a>"},
      {"[约壹1:9][2:1]", "", " <a href=62001>约壹1:9</a> <a href=62002>2:1</a>"},
      {"[创2章]", "", " <a href=01002>创2章</a>"},
      {"[诗23篇]", "", " <a href=19023>诗23篇</a>"},
      {"[本章5:3]", "01001", " <a href=01001>本章5:3</a>"},
      {"[本篇5:3]", "19023", " <a href=19023>本篇5:3</a>"},
      {"[本章5:3]", "", " <a href=>本章5:3</a>"},
      {"[5:1]", "01003", " <a href=01005>5:1</a>"},
      {"[note]", "", "[note]"},
      {"a[note]b[创1:1]", "", "a[note]b <a href=01001>创1:1</a>"},
      {"[3章]", "", "3章"},
      {"[3章][创2章]", "", "3章 <a href=01002>创2章</a>"},
      {"[3章][创1:1]", "", "[3章] <a href=01001>创1:1</a>"},
      {"[3章][创1:1]", "02001", " <a href=02003>3章</a> <a href=01001>创1:1</a>"},
  };
  for (const Row& r : rows) EXPECT_EQ(Bracket(r.in, r.target), r.out) << r.in << " / " << r.target;
}

// Brackets stay when their content is no reference, and the reference must open the bracket, so
// "[参看创1:1]" is left alone. In "[创1:1][99:1]" the second pair takes Genesis from the first, but 99
// is past its 50 chapters.
TEST_F(Links, MalformedInBrackets) {
  const Case cases[] = {
      {"[创51:1]", "[创51:1]"},  {"[创0:1]", "[创0:1]"},        {"[犹2:1]", "[犹2:1]"},
      {"[参看创1:1]", "[参看创1:1]"}, {"[5:1]", "[5:1]"},          {"[创1:1", "[创1:1"},
      {"[", "["},                {"[:]", "[:]"},                {"[创:1]", "[创:1]"},
      {"[撒上999:1]", "[撒上999:1]"}, {"[创1:1][99:1]", " <a href=01001>创1:1</a>[99:1]"},
      {"[[创1:1]]", "[ <a href=01001>创1:1</a>]"}, {"[创1:1[x]", " <a href=01001>创1:1[x</a>"},
      {"]创1:1[", "]创1:1["},
  };
  for (const Case& c : cases) EXPECT_EQ(Bracket(c.in), c.out) << c.in;
}

// The text is overwritten with the five-digit code, and the number returned is book * 1000 +
// chapter, or 0 when that is no chapter. The code is written even then: 创51 leaves "01051" but
// returns 0, so only the returned value tells whether the chapter exists. 犹 alone gives chapter 1,
// and an unknown name such as 参看 clears the current book.
TEST_F(Links, ReferenceToCode) {
  struct Row {
    const char* ref;
    int bookBefore;
    const char* code;
    int value;
    int bookAfter;
  };
  const Row rows[] = {
      {"创1:1", 0, "01001", 1001, 1},      {"撒上3", 0, "09003", 9003, 9},   {"约壹1:9", 0, "62001", 62001, 62},
      {"犹", 0, "65001", 65001, 65},       {"5:2", 2, "02005", 2005, 2},     {"5:2", 0, "00005", 0, 0},
      {"创51", 3, "01051", 0, 1},          {"参看1:1", 5, "00001", 0, 0},     {"", 4, "04000", 0, 4},
      {"出40:38-99999", 0, "02040", 2040, 2},
  };
  for (const Row& r : rows) {
    // Set for each row because the call both reads the current book and may change it.
    engine->currentBook = r.bookBefore;
    TextString ref(r.ref);
    EXPECT_EQ(engine->ReferenceToCode(ref, 1), r.value) << r.ref;
    EXPECT_EQ(Str(ref), r.code) << r.ref;
    EXPECT_EQ(engine->currentBook, r.bookAfter) << r.ref;
  }
}

TEST_F(Links, OneReferenceAndOneSpan) {
  TextString text("创1:1;x");
  int start = 0;
  // The span is bytes 0 to 5, as 创 takes two bytes in GBK. The link adds 14 bytes before it and 4
  // after, so the call returns 23 and moves start there, onto the ";".
  EXPECT_EQ(engine->LinkReferenceAt(text, start, 5), 23);
  EXPECT_EQ(start, 23);
  EXPECT_EQ(Str(text), "<a href=01001>创1:1</a>;x");
  // No chapter: nothing changes and the scan goes on at the end.
  TextString bad("创0:1");
  start = 0;
  EXPECT_EQ(engine->LinkReferenceAt(bad, start, 5), 5);
  EXPECT_EQ(Str(bad), "创0:1");

  TextString name("创x");
  int linkStart = 0;
  // The scan begins at byte 2, just after the name, and fails because no digit stands there.
  EXPECT_FALSE(engine->ScanReferenceSpan(name, 2, linkStart));
  EXPECT_EQ(linkStart, 1);
  TextString atEnd("创");
  linkStart = 0;
  EXPECT_FALSE(engine->ScanReferenceSpan(atEnd, 2, linkStart));
  TextString noWord("创12;x");
  linkStart = 0;
  // Digits are enough for a span even without 章 or 篇 after them; linkStart then points past the
  // 12, at byte 4.
  EXPECT_TRUE(engine->ScanReferenceSpan(noWord, 2, linkStart));
  EXPECT_EQ(linkStart, 4);
  EXPECT_EQ(Str(noWord), "创12;x");
}

// Links a run of verse numbers that stands apart from its chapter, putting the prefix in front of
// it. In the first row byte 7 is the 3 after "】", and "3-5,8" becomes "创1:3-5,8" inside a link to
// 01001. The result is 0 when a link was made and 1 when the text was left alone: no digit at pos,
// pos at the text's end, or a prefix that names no chapter.
TEST_F(Links, DigitRuns) {
  struct Row {
    const char* text;
    int pos;
    const char* prefix;
    int result;
    const char* out;
  };
  const Row rows[] = {
      {"【创1】3-5,8 下", 7, "创1:", 0, "【创1】<a href=01001>创1:3-5,8</a> 下"},
      {"】12,", 2, "撒上3:", 0, "】<a href=09003>撒上3:12,</a>"},
      {"】-3", 2, "创1:", 1, "】-3"},
      {"】x", 2, "创1:", 1, "】x"},
      {"】3", 3, "创1:", 1, "】3"},
      {"】3", 2, "创99:", 1, "】3"},
  };
  for (const Row& r : rows) {
    TextString text(r.text), prefix(r.prefix);
    // A start other than 0 shows that the growth is added to adjust. The first row grows by 18
    // bytes of tags and 4 of prefix, so 10 becomes 32.
    int adjust = 10;
    EXPECT_EQ(engine->LinkDigitRun(text, r.pos, prefix, adjust), r.result) << r.text;
    EXPECT_EQ(Str(text), r.out) << r.text;
    EXPECT_EQ(adjust, 10 + static_cast<int>(std::string(r.out).size() - std::string(r.text).size())) << r.text;
  }
}

// The start is a byte offset: "<h1>" and a full-width space make 6. The reference runs up to "〗",
// and is also returned as plain text with its code. A heading that is no reference, such as 序言,
// returns its text with an empty code, and a line shorter than the start returns both empty.
TEST_F(Links, OutlineHeadings) {
  struct Row {
    const char* line;
    int start;
    const char* out;
    const char* ref;
    const char* code;
  };
  const Row rows[] = {
      {"<h1>　创1:1-5〗起初", 6, "<h1>　<a href=01001>创1:1-5</a>〗起初", "创1:1-5", "01001"},
      {"　撒上3:1〗", 2, "　<a href=09003>撒上3:1</a>〗", "撒上3:1", "09003"},
      {"<h2>　出3:1", 6, "<h2>　<a href=02003>出3:1", "出3:1", "02003"},
      {"<h1>　序言〗", 6, "<h1>　序言〗", "序言", ""},
      {"<h1>", 6, "<h1>", "", ""},
  };
  for (const Row& r : rows) {
    TextString line(r.line), ref, code;
    engine->LinkHeadingReference(ref, line, code, r.start, 1);
    EXPECT_EQ(Str(line), r.out) << r.line;
    EXPECT_EQ(Str(ref), r.ref) << r.line;
    EXPECT_EQ(Str(code), r.code) << r.line;
  }

  struct LinkRow {
    const char* reference;
    const char* code;
    const char* verses;
    const char* out;
  };
  // The part of the reference before the colon is kept and its verses are replaced, so "创1:1-5"
  // with "3-4" reads "创1:3-4". Without a valid code, as with an empty one or 01099, the same text
  // comes back unlinked.
  const LinkRow links[] = {
      {"创1:1-5", "01001", "3-4", "<a href=01001>创1:3-4</a>"},
      {"撒上12:1", "09012", "5", "<a href=09012>撒上12:5</a>"},
      {"创1:1-5", "", "3", "创1:3"},
      {"创1:1-5", "01099", "3", "创1:3"},
      {"", "", "3", ":3"},
  };
  for (const LinkRow& r : links)
    EXPECT_EQ(Str(engine->MakeHeadingLink(TextString(r.reference), TextString(r.code), TextString(r.verses))), r.out)
        << r.reference;
}

TEST_F(Links, CalendarChapterLinks) {
  TextString html("x");
  // The last argument is a message number whose word opens the link text. The fixture gives
  // message 53 as "M53", so chapter 3 reads "M533章", followed by a space. A chapter or book out of
  // range appends nothing.
  engine->AppendChapterLink(html, 20, 3, 53);
  engine->AppendChapterLink(html, 6, 24, 52);
  engine->AppendChapterLink(html, 20, 32, 53);  // Proverbs has 31 chapters
  engine->AppendChapterLink(html, 0, 1, 53);
  EXPECT_EQ(Str(html), "x<a href=20003>M533章</a> <a href=06024>M5224章</a> ");
}

// System texts get their references linked when they are loaded with
// linking on; keys beginning with "r" give bracketed references to the
// page's own chapter no target.
TEST_F(Links, LoadedRecords) {
  struct Row {
    const char* key;
    int mode;
    const char* out;
  };
  const Row rows[] = {
      {"a001", 1, "见(<a href=01001>创1:1</a>)与 <a href=a001>本章2:1</a>"},
      {"r001", 1, "见(<a href=01001>创1:1</a>)与 <a href=>本章2:1</a>"},
      {"a001", 0, "见(创1:1)与[本章2:1]"},
  };
  for (const Row& r : rows) {
    TextString out;
    engine->LoadTextByKey(TextString("Veltaribook"), TextString(r.key), r.mode, out);
    EXPECT_EQ(Str(out), r.out) << r.key << " " << r.mode;
  }
}

// A rendered chapter links its bracketed references, the page's own
// chapter for "本章", in the full and the compact layout.
TEST_F(Links, RenderedChapters) {
  // Record 01004 holds "[本章2:1][创2:1]" in one verse, so the link to the page itself and the link
  // to another chapter appear side by side.
  for (int excerpt : {0, 1}) {
    engine->changedFlags = 0;
    TextString page;
    engine->BuildChapterPage(page, static_cast<int16_t>(excerpt), TextString("01004"));
    std::string html = Str(page);
    EXPECT_NE(html.find(" <a href=01004>本章2:1</a> <a href=01002>创2:1</a>"), std::string::npos) << html;
    EXPECT_EQ(engine->changedFlags, 1);
  }
}

// Texts made of reference pieces in any order, cut anywhere (also inside a
// character): no pass reads past a text's end (the sanitizer builds check
// that) and every link made names a chapter of the Bible.
TEST_F(Links, AnyMixOfPiecesLinksOnlyChapters) {
  // The lone \xB4 is the first byte of a two-byte GBK character, so a scanner may pair it with the
  // first byte of the next piece.
  const char* pieces[] = {"(", ")", "[", "]", "创", "撒上", "约壹", "犹", "1", "23", "999", "0", ":", "：", "-", ",",
                          ";", "；", " ", "章", "篇", "本章", "<A x>", "</A>", "<a href=", ">", "\xB4", "〗", "。"};
  // The fixed seed gives the same texts on each run, so a failing mix can be repeated.
  std::mt19937 random(12345);
  // Checks each link's target, the text between "<a href=" (8 bytes) and the next ">". It must be
  // a five-digit chapter code or equal to the one allowed target, which for parentheses is the
  // empty one.
  auto valid = [](const std::string& text, const std::string& allowed) {
    for (size_t p = text.find("<a href="); p != std::string::npos; p = text.find("<a href=", p + 1)) {
      std::string target = text.substr(p + 8, text.find('>', p) - p - 8);
      if (target == allowed) continue;
      if (target.size() != 5 || !IsChapterCode(target.c_str(), 5, 0)) return false;
    }
    return true;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int count = random() % 14;
    for (int k = 0; k < count; ++k) text += pieces[random() % (sizeof pieces / sizeof *pieces)];
    // About a third of the rounds start with no book and the others with one of the 66, which
    // replaces whatever the last round left.
    engine->currentBook = random() % 3 == 0 ? 0 : 1 + random() % 66;
    // Adding 1 lets the whole text through as well, and avoids a remainder by zero when no piece
    // was drawn.
    std::string cut = text.substr(0, random() % (text.size() + 1));
    // Pieces that come with links of their own are left out of the check.
    bool ownLinks = cut.find("<a href=") != std::string::npos;
    std::string paren = Paren(cut);
    std::string bracket = Bracket(cut, "01001");
    if (!ownLinks) {
      EXPECT_TRUE(valid(paren, "")) << cut << " -> " << paren;
      EXPECT_TRUE(valid(bracket, "01001")) << cut << " -> " << bracket;
    }
    TextString line(cut.c_str()), ref, code, prefix("创1:");
    // The start, 0 to 7, may lie past the end of a short text, which this call and LinkDigitRun
    // below must both bear.
    engine->LinkHeadingReference(ref, line, code, static_cast<int>(random() % 8), 0);
    int adjust = 0;
    TextString run(cut.c_str());
    engine->LinkDigitRun(run, static_cast<int>(random() % 8), prefix, adjust);
    // Holds whether or not a link was made: unchanged text must leave adjust at 0.
    EXPECT_EQ(adjust, run.GetLength() - static_cast<int>(cut.size()));
  }
}

}  // namespace
}  // namespace reference_test
