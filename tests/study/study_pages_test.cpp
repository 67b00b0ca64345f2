// The study pages of a day and keyed texts opened by name: which record of
// which text each key opens for the date shown, the outline's verse lists
// and headings as links, and missing or refused texts as empty pages.
#include "tests/study/study_fixture.h"

namespace study_test {
namespace {

// One day of an outline: the day's two chapters in the first two brackets,
// verse runs after the brackets that follow (alternating between them), a
// closing part from "【启" on whose verses belong to the bracket before it;
// headings and verse lists in "〖" "〗".
const char kOutlineDay[] =
    "第1日【创1章】【太2章】"
    "<br><h1>〖创1〗神的作为</h1>"
    "<br>一　光〖读〗3/5,7"
    "<br>二　对读【创】1-5【太】1-3"
    "<br><h2>〖太2〗主的话</h2>"
    "<br>三　天国〖读〗2/4。"
    "<br>〖太2〗小结</h2>"
    "<br>　　※　回到〖读〗6/8"
    "<br>【诗3篇】【启示】【诗】1-2";

// Lines that end in a tag (a heading, a link) lose their "<br>"; the
// others keep it.
const char kOutlineDayFormatted[] =
    "<font style=\"text-align:right\">经文：第1日【创1章】【太2章】</font>"
    "<h1>〖<a href=01001>创1</a>〗神的作为</h1>\r\n"
    "一　光〖<ins>读</ins>〗<a href=01001>创1:3-5,7</a>\r\n"
    "二　对读【创】<a href=01001>创1:1-5</a>【太】<a href=40002>太2:1-3</a>\r\n"
    "<h2>〖<a href=40002>太2</a>〗主的话</h2>\r\n"
    "三　天国〖<ins>读</ins>〗<a href=40002>太2:2-4</a>。\r\n<br>"
    "〖<a href=40002>太2</a>〗小结</h2>\r\n"
    "　　※　回到〖<ins>读</ins>〗<a href=40002>太2:6-8</a>\r\n"
    "【诗3篇】【启示】【诗】<a href=19003>诗3:1-2</a>";

class StudyPages : public StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    TextRecords notes;
    notes.records = {{"001", "<h2>笔记一</h2>"}, {"005", "<h2>笔记五</h2>"}, {"285", "<h2>笔记二八五</h2>"},
                     {"478", "<h2>笔记四七八</h2>"}};
    install.WriteText("sys/orcjbj", notes);
    WriteRecordsAtStart(install.cfg() / "sys/outline",
                        {{"001", kOutlineDay}, {"002", "只有标题:=一行"}, {"045", "第45日<br><h1>〖创5〗家谱</h1>"}});
    WriteRecordsAtStart(install.cfg() / "sys/hiddenmanna",
                        {{"001", "<h1>吗哪一</h1>\r\n<p>[创1:1]起初</p>"}, {"123", "<h1>吗哪一二三</h1>"},
                         {"285", "<h1>吗哪二八五</h1>"}});
    WriteRecordsAtStart(install.cfg() / "sys/revoree",
                        {{"r01", "<h1><key:r01>启示一</h1>"}, {"r11", "<h1><key:r11>见证人</h1>\r\n<br>(启11:3)"}});
  }

  void Study(const char* key) {
    TextString k(key);
    engine->BuildStudyPage(k);
  }

  void Open(const char* key, const char* text = "") {
    TextString k(key), t(text);
    engine->OpenPage(k, -2, t);
  }

  // The page without the spacer page opening adds.
  std::string Content() {
    std::string body = Body();
    size_t spacer = body.rfind("<div style='height:");
    return spacer == std::string::npos ? body : body.substr(0, spacer);
  }
};

TEST_F(StudyPages, RecordOfTheDateShownForEachKey) {
  struct Row {
    const char* date;
    int everyDay;
    const char* key;
    const char* content;  // what the body begins with
    int reading;
  };
  const Row rows[] = {
      {"2000-02-16", 0, "1", "<h2>笔记一</h2>", 1},
      // A Sunday has the Monday's reading.
      {"2000-02-20", 0, "1", "<h2>笔记五</h2>", 5},
      {"2004-02-02", 0, "1", "<h2>笔记二八五</h2>", 285},
      {"2000-02-16", 0, "0", "<font style=\"text-align:right\">经文：第1日", 1},
      {"2000-02-17", 0, "0", "<font style=\"text-align:right\">经文：只有标题:一行</font>", 2},
      // Moves of the date: the reading moves with it, within the cycle.
      {"2000-02-16", 0, "n=1", "<font style=\"text-align:right\">经文：只有标题:一行</font>", 2},
      {"2000-02-16", 0, "n=-1", "", 478},
      {"2000-02-15", 1, "1", "", 201},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.date) + " " + row.key);
    engine->coworkerMode = row.everyDay;
    engine->today.Parse(row.date);
    Study(row.key);
    EXPECT_EQ(Body().rfind(row.content, 0), 0u) << Body();
    EXPECT_EQ(engine->dayIndex, row.reading);
    char record[8];
    std::snprintf(record, sizeof record, "%03d", row.reading);
    EXPECT_EQ(Str(engine->lastKey), record);
    EXPECT_EQ(engine->previewKind, 4);
    EXPECT_EQ(engine->busy, 0);
  }
}

TEST_F(StudyPages, ReloadRebuildsTheStudyPageInPlace) {
  engine->today.Parse("2004-02-02");
  Study("1");
  window.document.body->innerHtml.clear();
  engine->RebuildMenus();
  EXPECT_EQ(Body(), "<h2>笔记二八五</h2>");
}

TEST_F(StudyPages, MovedDateStaysForLaterPages) {
  engine->today.Parse("2000-02-16");
  Study("n=5");
  EXPECT_EQ(Str(engine->today.Format()), "2000-02-21");
  Study("1");
  EXPECT_EQ(Body(), "<h2>笔记五</h2>");
}

TEST_F(StudyPages, OutlineVerseListsAndHeadingsBecomeLinks) {
  engine->today.Parse("2000-02-16");
  Study("0");
  EXPECT_EQ(Body(), kOutlineDayFormatted);
  PageStateEntry* node = engine->FindPageState(&window);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Str(node->key), "0");
  EXPECT_EQ(Str(node->text), "pget");
}

TEST_F(StudyPages, MissingRecordOrTextWritesAnEmptyPage) {
  window.document.body->innerHtml = u"old";
  engine->today.Parse("2000-02-18");  // reading 3: in no text
  Study("1");
  EXPECT_EQ(Body(), "");
  window.document.body->innerHtml = u"old";
  Study("0");
  EXPECT_EQ(Body(), "");
  EXPECT_EQ(engine->busy, 0);
  // A busy engine leaves the page alone.
  engine->busy = 1;
  window.document.body->innerHtml = u"old";
  Study("1");
  EXPECT_EQ(Body(), "old");
}

TEST_F(StudyPages, HiddenMannaOfTodayOrOfTheKey) {
  SetToday(2000, 2, 16);
  engine->today.SetToday();
  Open("hiddenmanna");
  EXPECT_EQ(Content(), "<h1>吗哪一</h1>\r\n<p> <a href=01001>创1:1</a>起初</p>");
  EXPECT_EQ(engine->previewKind, 4);
  Open("hiddenmanna.123");
  EXPECT_EQ(Content(), "<h1>吗哪一二三</h1>");
  EXPECT_EQ(Str(engine->lastKey), "hiddenmanna.123");
  // On a Sunday the Monday's reading.
  engine->today.Parse("2004-02-01");
  Open("hiddenmanna");
  EXPECT_EQ(Content(), "<h1>吗哪二八五</h1>");
}

TEST_F(StudyPages, KeyedTextsByNameAndRecord) {
  struct Row {
    const char* key;
    const char* text;
    const char* content;
  };
  const Row rows[] = {
      // The outline is formatted, other texts are not.
      {"outline#045", "",
       "<font style=\"text-align:right\">经文：第45日</font><h1>〖<a href=01005>创5</a>〗家谱</h1>"},
      {"revoree#r11", "", "<h1><key:r11>见证人</h1>\r\n<br>(<a href=66011>启11:3</a>)"},
      // Without "#" the link text names the record.
      {"revoree", "r01", "<h1><key:r01>启示一</h1>"},
      // What names nothing says so.
      {"revoree#r99", "", "<big>找不到“revoree#r99”</big><br><br>文本“revoree”中没有这一项。"},
      {"nothing#001", "", "<big>找不到“nothing#001”</big><br><br>没有找到文本文件“nothing.txt”。"},
      // Only plain text names of the installation.
      {"sys\\revoree#r11", "",
       "<big>找不到“sys\\revoree#r11”</big><br><br>没有找到文本文件“sys\\revoree.txt”。"},
      {"..\\cfg\\sys\\revoree#r11", "",
       "<big>找不到“..\\cfg\\sys\\revoree#r11”</big><br><br>没有找到文本文件“..\\cfg\\sys\\revoree.txt”。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    Open(row.key, row.text);
    EXPECT_EQ(Content(), row.content);
  }
}

TEST_F(StudyPages, OneLineOutlineKeepsJustItsTitle) {
  TextString text("标题:=一");
  engine->FormatOutlineText(text);
  EXPECT_EQ(Str(text), "<font style=\"text-align:right\">经文：标题:一</font>");
  // A text name without a record key, and no name at all.
  TextString empty(16);
  TextString key("outline");
  engine->OpenAnchoredText(key, empty, text);
  EXPECT_EQ(Str(text), "");
  TextString none(16);
  text.Assign("kept");
  engine->OpenAnchoredText(none, empty, text);
  EXPECT_EQ(Str(text), "kept");
}

}  // namespace
}  // namespace study_test
