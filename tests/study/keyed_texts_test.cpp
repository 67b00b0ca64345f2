// The biblefix notes through the page object's LocDoc (keys in HTML tags,
// the other marking as a second try, the spiritual-meaning cut, references
// linked, missing keys) and the dated hymn table of a reading.
#include <memory>

#include "component/Czvq.h"
#include "tests/study/study_fixture.h"

namespace study_test {
namespace {

std::u16string Wide(const std::string& gbk) { return GbkToUtf16(gbk.data(), gbk.size()); }

class KeyedTexts : public StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    WriteRecordsAtStart(install.cfg() / "sys/biblefix",
                        {{"%MAMRE^", "%MAMRE^=幔利：肥美(创13:18)"},
                         {"@伯特利#", "@伯特利#=伯特利：神的家[创28:19]_灵意:天梯"},
                         {"名字", "名字灵意:更多"},
                         {"@空#", "没有找到注解。"}});
    WriteRecordsAtStart(install.cfg() / "sys/livewheel",
                        {{"001", "a_b,1,2,3,4,5,6,7,8,9,10,11,12,13,14"}, {"005", "x,y"}});
  }

  // LocDoc of a fresh page object over the process's engine.
  std::string LocDoc(const std::string& key) {
    auto* object = new Czvq;
    std::u16string wide = Wide(key);
    BSTR name = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    BSTR result = nullptr;
    EXPECT_EQ(object->get_LocDoc(name, &result), S_OK);
    std::string text = result ? Utf16ToGbk(std::u16string(result, SysStringLen(result))) : "(null)";
    SysFreeString(name);
    SysFreeString(result);
    object->Release();
    return text;
  }
};

TEST_F(KeyedTexts, BiblefixThroughLocDoc) {
  struct Row {
    const char* settings;
    const char* key;
    const char* fragment;
  };
  const Row rows[] = {
      // Bold is also found underlined; references in parentheses linked.
      {"", "@mamre#", "<u>MAMRE</u>=幔利：肥美(<a href=01013>创13:18</a>)"},
      {"", "<U>Mamre</U>", "<u>MAMRE</u>=幔利：肥美(<a href=01013>创13:18</a>)"},
      // HTML bold around the word is the bold marking; brackets linked too.
      {"", "<b>伯特利</b>", "<b>伯特利</b>=伯特利：神的家 <a href=01028>创28:19</a><br>灵意:天梯"},
      {"NOSPIRT=1\r\n", "<B>伯特利</B>", "<b>伯特利</b>=伯特利：神的家 <a href=01028>创28:19</a><br>"},
      // The meaning is cut only after the start.
      {"NOSPIRT=1\r\n", "名字", "名字"},
      // A record that says it is missing counts as missing.
      {"", "@空#", "没有找到注解。"},
      {"", "@nothing#", "没有找到注解。"},
      {"", "", "没有找到注解。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    install.WriteSettings(std::string(row.settings) + "EXTENDNOTE=1\r\nCMPSTR=\"" + StudyMessages() + "\"\r\n" +
                          "SYSKEY=biblefix,livewheel\r\n");
    Forzvq& engine = Forzvq::ResetInstance(install.root().c_str());
    EXPECT_EQ(LocDoc(row.key), row.fragment);
    // The display mode is put back.
    EXPECT_EQ(engine.settings.extendNote, 1);
  }
  Forzvq::ResetInstance(install.root().c_str());
}

TEST_F(KeyedTexts, BiblefixInPreviewsBelowTheFullMode) {
  TextString text("@伯特利#");
  engine->settings.extendNote = 1;
  engine->BuildBiblefixText(text);
  EXPECT_EQ(Str(text), "（注解已收起）");
  text.Assign("@伯特利#");
  engine->settings.extendNote = 3;
  engine->BuildBiblefixText(text);
  EXPECT_EQ(Str(text).rfind("<b>伯特利</b>=", 0), 0u);
  EXPECT_EQ(Str(engine->previewTitle), "@伯特利#");
}

TEST_F(KeyedTexts, HymnTableOfTheDatesReading) {
  engine->BuildLiveWheelTable(otime("2000-02-16"));
  EXPECT_EQ(Str(engine->pageHtml),
            "<table class=tb><tr><td class=ttd1 width=68% colspan=2>a<br>b<br>(2：3；4。5"
            "<td class=ttd2 width=32%>1"
            "<tr><td class=ttd1 width=68% colspan=2><big>6</big><br><ins>8</ins>"
            "<td class=ttd6 width=32% rowspan=2><big>7</big><br><ins>13</ins>"
            "<tr><td class=ttd1>9<td class=ttd1>11"
            "<tr><td class=ttd3 width=34%>10<td class=ttd3 width=34%>12<td class=ttd8 width=32%>14</td></table>");
  EXPECT_EQ(Str(engine->previewTitle), "@查经诗歌#");
  // A Sunday shows the Monday's table; a short record leaves cells empty.
  engine->BuildLiveWheelTable(otime("2000-02-20"));
  EXPECT_EQ(Str(engine->pageHtml).rfind("<table class=tb><tr><td class=ttd1 width=68% colspan=2>x<br>(：；。"
                                        "<td class=ttd2 width=32%>y<tr>",
                                        0),
            0u);
  // No record: an empty table.
  engine->BuildLiveWheelTable(otime("2000-02-17"));
  EXPECT_EQ(Str(engine->pageHtml).rfind("<table class=tb><tr><td class=ttd1 width=68% colspan=2><br>(", 0), 0u);
}

}  // namespace
}  // namespace study_test
