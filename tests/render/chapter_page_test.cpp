// Whole chapter pages: the navigation header with its targets, the chapter
// list, the outline texts, the reading layouts and the parallel user texts.
#include <gtest/gtest.h>

#include <string>

#include "render_fixture.h"

namespace render_test {
namespace {

// Expected anchor for a chapter key, labelled M plus a number. The label shows which step the link
// makes: in the rows below 25 is the previous book's first chapter, 26 the previous chapter, 29
// the next one and 30 the next book, while 27 and 28 step back to or on to a Psalm.
std::string Link(const char* code, int item) { return std::string("<a href=") + code + ">M" + std::to_string(item) + "</a>"; }

class ChapterPage : public ::testing::Test {
 protected:
  void SetUp() override {
    install.WriteSettings();
    TextRecords bible;
    bible.records = {{"01001", "$1a\r\n$2b\r\n$3c\r\n"}, {"01002", "$1d\r\n"}, {"19023", "$1e\r\n"}};
    install.WriteText("sys/veltaribook", bible);
    TextRecords outline;
    outline.records = {{"01001", "$1jjj\r\n"}};
    install.WriteText("sys/jjj", outline);
    engine = install.Engine();
  }

  // The numeric code packs book and chapter as book * 1000 + chapter, so 01050 becomes 1050 and
  // splits into book 1, chapter 50. The key itself goes along as the last argument.
  std::string Header(const char* key) {
    TextString html;
    TextString k(key);
    int code = IsChapterCode(k, 0);
    engine->AppendNavigationHeader(html, code / 1000, code % 1000, k);
    return Str(html);
  }

  // Excerpt 0 builds the full page with navigation; the compact layout test passes 1.
  std::string Page(const char* key, int excerpt = 0) {
    TextString out;
    engine->BuildChapterPage(out, static_cast<int16_t>(excerpt), TextString(key));
    return Str(out);
  }

  // Declared before the engine, so it is destroyed after it: members go in reverse order, and the
  // engine never outlives its installation.
  Installation install;
  std::unique_ptr<Forzvq> engine;
};

TEST_F(ChapterPage, NavigationTargets) {
  struct Row {
    const char* key;
    // An absent entry may be a bare label such as M26, which rules out that step whatever its
    // target.
    std::vector<std::string> present, absent;
  };
  // The rows sit at the edges: first and last book, first and last chapter, and both sides of the
  // Psalms. Book 31 has one chapter, so 32001 reaches 31001 through label 25 and gets no second
  // link to it under 26.
  const Row rows[] = {
      {"01001", {Link("01002", 29), Link("02001", 30)}, {"M25", "M26"}},
      {"01050", {Link("01049", 26), Link("02001", 30)}, {"M25", "M29"}},
      {"02001", {Link("01001", 25), Link("01050", 26), Link("02002", 29), Link("03001", 30)}, {}},
      {"32001", {Link("31001", 25), Link("32002", 29)}, {"M26"}},
      {"66022", {Link("65001", 25), Link("66021", 26)}, {"M29", "M30"}},
      {"19023", {Link("19022", 27), Link("19024", 28)}, {"M26", "M29"}},
      {"19150", {Link("19149", 27), Link("20001", 30)}, {"M28"}},
      {"20001", {Link("19001", 25), Link("19150", 27), Link("20002", 29)}, {}},
  };
  for (const Row& row : rows) {
    std::string header = Header(row.key);
    for (const std::string& s : row.present) EXPECT_NE(header.find(s), std::string::npos) << row.key << " " << s;
    for (const std::string& s : row.absent) EXPECT_EQ(header.find(s), std::string::npos) << row.key << " " << s;
  }
  // The introduction link is the two-digit book number followed by 0002j, so book 2 gives 020002j.
  EXPECT_EQ(Header("02001"),
            "<table align=center><tr><td><a href=020002j>简介</a> " + Link("01001", 25) + Link("01050", 26) +
                "　<strong>B2</strong>" + Link("02002", 29) + Link("03001", 30) + "</td></tr></table>");
}

TEST_F(ChapterPage, OutlineLinks) {
  engine->settings.outlineLinks = 1;
  // Several books share one outline target: 62, 63 and 64 all lead to 64000. The Psalms divide
  // further, with 23 in 19j1, 42 in 19j2 and 150 in 19j5.
  const std::pair<const char*, const char*> rows[] = {
      {"19023", "href=19j1>"}, {"19042", "href=19j2>"}, {"19150", "href=19j5>"}, {"62001", "href=64000>"},
      {"63001", "href=64000>"}, {"64001", "href=64000>"}, {"66001", "href=43000>"}, {"60001", "href=61000>"},
      {"52001", "href=53000>"}, {"01001", "href=01000>"},
  };
  for (const auto& [key, target] : rows) {
    std::string header = Header(key);
    size_t meta = header.find("<a id=meta");
    ASSERT_NE(meta, std::string::npos) << key;
    // The target must end exactly at the first > after the meta anchor starts. For the ten
    // characters of href=19j1> and a > at offset 50, it has to start at 41, so a match in a later
    // link fails.
    EXPECT_EQ(header.find(target, meta), header.find(">", meta) - std::string(target).size() + 1) << key;
    EXPECT_NE(header.find(std::string("<a id=pch title=讲经集章要 href=") + key + ">讲章要</a>"), std::string::npos);
  }
}

TEST_F(ChapterPage, ChapterList) {
  TextString list;
  engine->AppendChapterList(list, 65, 1);
  EXPECT_EQ(Str(list), "<table><tr><td align=left> <font color=red>1</font>　<br></td></tr></table>");
  // The list is appended to the string, so without emptying it the second comparison would also
  // see book 65's table.
  list.Empty();
  engine->AppendChapterList(list, 8, 2);
  EXPECT_EQ(Str(list),
            "<table><tr><td align=left> <a class=z id=CHA href=08001>1</a> <font color=red>2</font>"
            " <a class=z id=CHA href=08003>3</a> <a class=z id=CHA href=08004>4</a>　<br></td></tr></table>");
}

TEST_F(ChapterPage, ComposedPage) {
  std::string page = Page("01001");
  TextString k("01001"), header, list;
  engine->AppendNavigationHeader(header, 1, 1, k);
  engine->AppendChapterList(list, 1, 1);
  // The page opens with the header and then the chapter list; the same header comes again at the
  // end, followed by the key in a comment element.
  ASSERT_EQ(page.find(Str(header) + Str(list)), 0u);
  EXPECT_NE(page.find("<s>3</s>.<a name=3>c"), std::string::npos);
  std::string tail = Str(header) + "<comment id=JHZH>01001</comment>";
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
  // A key without a record still gets the navigation around an empty text.
  std::string empty = Page("02005");
  EXPECT_NE(empty.find("<comment id=JHZH>02005</comment>"), std::string::npos);
  EXPECT_EQ(empty.find("<SPAN"), std::string::npos);
}

// A key from a link or a page enters the chapter page as text.
TEST_F(ChapterPage, AKeyWithMarkupEntersThePageAsText) {
  std::string page = Page("01001<img src=x onerror=y>");
  EXPECT_EQ(page.find("<img src=x"), std::string::npos) << page;
  EXPECT_NE(page.find("<comment id=JHZH>01001&lt;img src=x onerror=y&gt;</comment>"), std::string::npos) << page;
}

// The id pch is that of the outline link in the header. Building a page uses the id up and clears
// it, so the second page from the same engine has no outline text.
TEST_F(ChapterPage, OutlineTextForItsLinkOnly) {
  engine->element.id.Assign("pch");
  EXPECT_NE(Page("01001").find("jjj"), std::string::npos);
  EXPECT_EQ(Str(engine->element.id), "");
  EXPECT_EQ(Page("01001").find("jjj"), std::string::npos);
}

TEST_F(ChapterPage, ReadingLayouts) {
  struct Row {
    int model;
    const char* block;
    const char* position;
  };
  // Model -1 shows that tag and position are chosen separately: it takes the SPAN of model 0 but
  // the absolute position of models 1 and 2.
  const Row rows[] = {{0, "<SPAN id=BGCLR", "relative"}, {1, "<div id=BGCLR", "absolute"},
                      {2, "<div id=BGCLR", "absolute"}, {-1, "<SPAN id=BGCLR", "absolute"}};
  for (const Row& row : rows) {
    engine->settings.readModel = row.model;
    std::string page = Page("01001");
    EXPECT_NE(page.find(row.block), std::string::npos) << row.model;
    EXPECT_NE(page.find(std::string("position:") + row.position), std::string::npos) << row.model;
  }
}

TEST_F(ChapterPage, CleanUpCollapsesBreaks) {
  TextRecords bible;
  bible.records = {{"r0001", "a<br><br>b(<br>c"}};
  install.WriteText("sys/veltaribook", bible);
  for (int model : {0, 1, 2}) {
    engine->settings.readModel = model;
    std::string page = Page("r0001");
    // In models 1 and 2 a double break becomes one, and an opening parenthesis before a break
    // moves behind it, giving a<br>b<br>(c. Model 0 must not produce that text.
    EXPECT_EQ(page.find("a<br>b<br>(c") != std::string::npos, model != 0) << model;
  }
}

TEST_F(ChapterPage, ParallelTextsFollowEachVerseInListOrder) {
  TextRecords a, b;
  a.records = {{"01001", "$1A1\r\n$2A2\r\n$3A3\r\n"}};
  b.records = {{"01001", "$1B1\r\n$2B2\r\n$3B3\r\n$4B4\r\n"}};
  install.WriteText("usr/a", a);
  install.WriteText("usr/b", b);
  // This model closes each verse block with a div end tag, which the search below relies on.
  engine->settings.readModel = 2;
  engine->settings.equateFiles.Assign("usr\\a,usr\\b");
  std::string page = Page("01001");
  for (int v = 1; v <= 3; ++v) {
    std::string verse = "<s>" + std::to_string(v) + "</s>";
    std::string blocks = "</div><p class=a>[a]A" + std::to_string(v) + "</p><p class=b>[b]B" + std::to_string(v) + "</p>";
    size_t at = page.find(verse);
    ASSERT_NE(at, std::string::npos);
    // The expected blocks begin with that end tag, so equal positions mean the parallel texts
    // follow the verse's own block directly, a before b.
    EXPECT_EQ(page.find("</div>", at), page.find(blocks, at)) << v;
  }
  // The extra segment goes after the next verse block after the last one.
  EXPECT_NE(page.find("<p class=b>[b]B4</p>"), std::string::npos);
  // No parallel text for a seven-character key.
  EXPECT_EQ(Page("0100100").find("[a]"), std::string::npos);
  // A text without the record adds nothing.
  engine->settings.equateFiles.Assign("usr\\a,,usr\\missing");
  // The list also holds an empty item between two commas, which must not keep the first text from
  // showing.
  page = Page("01001");
  EXPECT_NE(page.find("[a]A1"), std::string::npos);
  EXPECT_EQ(page.find("[missing]"), std::string::npos);
}

// A user text and its caption are shown as text: no tag of theirs reaches
// the page, also not behind a broken character.
TEST_F(ChapterPage, UserTextsAndTheirCaptionsAreText) {
  TextRecords a;
  // \xD6 is a GBK lead byte, but < cannot be its second byte. The escaping must not take the two
  // as one character, or the tag after it would slip through.
  a.records = {{"01001", "$1<img src=x onerror=\"alert(1)\">&amp;\xD6<b>\r\n"}};
  install.WriteText("usr/a <i>", a);
  engine->settings.readModel = 2;
  // The caption also becomes an unquoted class value, where a space would end the attribute; there
  // it is written as &#32;, but stays a plain space inside the brackets.
  engine->settings.equateFiles.Assign("usr\\a <i>");
  std::string page = Page("01001");
  EXPECT_NE(page.find("<p class=a&#32;&lt;i&gt;>[a &lt;i&gt;]"
                      "&lt;img src=x onerror=\"alert(1)\"&gt;&amp;amp;\xD6&lt;b&gt;</p>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<img src=x"), std::string::npos);
}

TEST_F(ChapterPage, CompactLayoutCutsTheKey) {
  // The seven-character key finds the record of its first five characters, 01001, and the result
  // carries neither verse anchors nor the key comment.
  std::string page = Page("0100100", 1);
  EXPECT_EQ(page.find("<a name="), std::string::npos);
  EXPECT_EQ(page.find("JHZH"), std::string::npos);
  EXPECT_NE(page.find("<s>1</s>.a"), std::string::npos);
}

}  // namespace
}  // namespace render_test
