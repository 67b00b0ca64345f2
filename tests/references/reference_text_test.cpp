// The verses a reference link names: single verses, lists, ranges to the
// chapter's end and into later chapters, whole chapters, headings, and what
// is shown when nothing is found; then lists in parentheses expanded into
// their verses.
#include <random>
#include <string>

#include "tests/references/reference_fixture.h"

namespace reference_test {
namespace {

const char kIcon[] = "<img id=NTE src=note.png class=r1 style=\"position:relative;display:none\">";
const char kOpen[] = "<SPAN id=BGCLR class=chn>";

// A verse block as the compact chapter has it.
std::string Block(const std::string& number, const std::string& text) {
  return std::string(kOpen) + "<s>" + number + "</s> " + text + kIcon + "</SPAN>";
}

// The first block with the heading of link text.
std::string Headed(const std::string& linkText, const std::string& number, const std::string& text,
                   const std::string& lineBreak = "") {
  return std::string(kOpen) + "【<tt>" + linkText + "</tt>】" + lineBreak + "<s>" + number + "</s> " + text + kIcon +
         "</SPAN>";
}

std::string Missing(const std::string& linkText) { return "<br>【<tt>" + linkText + "</tt>】没有找到经文。"; }

class ReferenceText : public ReferenceTest {};

TEST_F(ReferenceText, VersesOfOneChapter) {
  struct Row {
    const char* target;
    const char* linkText;
    std::string out;
  };
  const Row rows[] = {
      {"01001", "创1:3", Headed("创1:3", "3", "a3")},
      {"RES:///opt/pendrik/01001", "创1:3", Headed("创1:3", "3", "a3")},
      {"01001", "创1:3-5,8", Headed("创1:3-5,8", "3", "a3") + Block("4", "a4") + Block("5", "a5")},
      {"01001", "创1:2,4", Headed("创1:2,4", "2", "a2") + Block("4", "a4")},
      {"01001", "创1:1-2", Headed("创1:1-2", "1", "a1") + Block("2", "a2")},
      {"01001", "创1:4-", Headed("创1:4-", "4", "a4") + Block("5", "a5")},
      {"01001", "创1:4-99", Headed("创1:4-99", "4", "a4") + Block("5", "a5")},
      {"01001", "创1:4-0", Headed("创1:4-0", "4", "a4") + Block("5", "a5")},
      {"01001", "创1:5-3", Headed("创1:5-3", "5", "a5")},
      {"01001", "创1:4-99999999999", Headed("创1:4-99999999999", "4", "a4") + Block("5", "a5")},
      {"01001", "参看创1:3", Headed("参看创1:3", "3", "a3")},
      {"01003", "创3:2", std::string(kOpen) + "【<tt>创3:2</tt>】<s>2</s>-<s>3</s> c23" + kIcon + "</SPAN>"},
      {"19023", "诗23:2", Headed("诗23:2", "2", "p2")},
      {"01001", "创1:*", "<br>【<tt>创1:*</tt>】<strong>起初</strong><small>神的创造经文</small>\r"},
      {"01001", "创1:9", Missing("创1:9")},
      {"01009", "创9:1", Missing("创9:1")},
      {"01099", "创99:1", Missing("创99:1")},
      {"", "", Missing("")},
  };
  for (const Row& r : rows) EXPECT_EQ(Verses(r.target, r.linkText), r.out) << r.target << " " << r.linkText;
}

TEST_F(ReferenceText, WholeChaptersAndPages) {
  EXPECT_EQ(Verses("01001", "创1章"), "<strong>起初</strong><small>神的创造经文</small>" + Headed("创1章", "1", "a1") +
                                         Block("2", "a2") + Block("3", "a3") + Block("4", "a4") + Block("5", "a5"));
  // The Psalm word reads as the chapter word; a Psalm's title keeps its line.
  EXPECT_EQ(Verses("19023", "诗23篇"),
            "<small>大卫的诗经文</small>" + Headed("诗23篇", "1", "p1") + Block("2", "p2"));
  // A key that is no chapter: the whole record under the heading.
  EXPECT_EQ(Verses("010002j", "简介"), "<br>【<tt>简介</tt>】<big>创世记</big><br>共50章");
}

TEST_F(ReferenceText, RangesIntoLaterChapters) {
  const std::string line = "<br>　　";
  EXPECT_EQ(Verses("01001", "创1:4-2:2"), Headed("创1:4-2:2", "4", "a4") + Block("5", "a5") + kOpen + line +
                                             "<s>1</s> b1" + kIcon + "</SPAN>" + Block("2", "b2"));
  EXPECT_EQ(Verses("01001", "创1:4-3:1"), Headed("创1:4-3:1", "4", "a4") + Block("5", "a5") + kOpen + line +
                                             "<s>1</s> b1" + kIcon + "</SPAN>" + Block("2", "b2") + Block("3", "b3") +
                                             kOpen + line + "<s>1</s> c1" + kIcon + "</SPAN>");
  // Past the book's last chapter nothing more is added, however far the
  // range reaches.
  EXPECT_EQ(Verses("01050", "创50:2-51:1"), Headed("创50:2-51:1", "2", "z2"));
  EXPECT_EQ(Verses("01050", "创50:2-99999:1"), Headed("创50:2-99999:1", "2", "z2"));
  EXPECT_EQ(Verses("65001", "犹1:1-5:1"), Headed("犹1:1-5:1", "1", "j1"));
}

TEST_F(ReferenceText, BlockLayout) {
  Install("READMODEL=1\r\n");
  const std::string icon = "<img id=NTE src=note.png class=r1 style=\"position:absolute;display:none\">";
  EXPECT_EQ(Verses("01001", "创1:1-2"), "<div id=BGCLR class=chn>【<tt>创1:1-2</tt>】<s>1</s> a1" + icon +
                                           "</div><div id=BGCLR class=chn><s>2</s> a2" + icon + "</div>");
}

TEST_F(ReferenceText, ParenthesesExpanded) {
  EXPECT_EQ(Paren("(创1:3; 2:1)", true),
            "(" + Headed("创1:3", "3", "a3") + "<br>" + Headed("2:1", "1", "b1") + ")");
  EXPECT_EQ(Paren("见(创1:3 出1:1 [注])。", true),
            "见(" + Headed("创1:3", "3", "a3") + ";" + Missing("出1:1") + ";[注])。");
  EXPECT_EQ(Paren("(没有经文)", true), "(没有经文)");
  // A range into a later chapter shows the verses of both chapters.
  EXPECT_EQ(Paren("(创1:4-2:1)", true), "(" + Headed("创1:4-2:1", "4", "a4") + Block("5", "a5") + kOpen +
                                             "<br>　　<s>1</s> b1" + kIcon + "</SPAN>)");
}

// Link texts made of verse-list pieces in any order: every one gives a text
// headed by the link text, however odd its numbers (the sanitizer builds
// check the reading).
TEST_F(ReferenceText, AnyVerseList) {
  const char* pieces[] = {"创", "1", "2", "5", "0", "99999999999", ":", "-", ",", "*", "章", "篇", "本章", "参看", " ", "#"};
  const char* targets[] = {"01001", "01003", "01050", "65001", "01099", "", "x/01002"};
  std::mt19937 random(777);
  for (int round = 0; round < 400; ++round) {
    std::string linkText;
    int count = random() % 10;
    for (int k = 0; k < count; ++k) linkText += pieces[random() % (sizeof pieces / sizeof *pieces)];
    const char* target = targets[random() % (sizeof targets / sizeof *targets)];
    std::string out = Verses(target, linkText);
    EXPECT_NE(out.find("【<tt>" + linkText + "</tt>】"), std::string::npos) << target << " " << linkText;
  }
}

}  // namespace
}  // namespace reference_test
