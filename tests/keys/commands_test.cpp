// The command entry of page scripts (FixResult) and the plain text that
// copying puts on the clipboard.
#include "common/ChineseForms.h"
#include "platform/base/window.h"
#include "platform/text/gbk.h"
#include "tests/keys/keys_fixture.h"

namespace keystest {
namespace {

// The reader's windows: one active window whose caption the tests read.
class CaptionHost : public WindowHost {
 public:
  // The handle is a made-up value that is only compared, here in SetWindowText, and never
  // dereferenced.
  HWND ActiveWindow() override { return reinterpret_cast<HWND>(7); }
  std::string WindowText(HWND) override { return caption; }
  // Text for another window is dropped, so the caption changes only when the engine titles the
  // active window.
  void SetWindowText(HWND window, const std::string& text) override {
    if (window == ActiveWindow()) caption = text;
  }
  LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
  std::string caption;
};

class CommandsTest : public KeysTest {
 protected:
  // The host goes in before the base set-up, so that anything the set-up runs already finds it.
  void SetUp() override {
    SetWindowHost(&host);
    KeysTest::SetUp();
  }
  void TearDown() override {
    // Reverse order of SetUp: the page and engine go while the host is still installed, and the
    // host is taken out before this fixture, which owns it, is destroyed.
    KeysTest::TearDown();
    SetWindowHost(nullptr);
  }

  CaptionHost host;
};

// An EditCopy argument reads as style, book and chapter, verse, then text. "2,01001,3 起初神创造天地。" is
// style 2, book 01, chapter 001, verse 3: the reference "创1:3" is returned while the clipboard
// gets the text with "(创1:3)" behind it. A selection in the page takes precedence: the first
// EditCopy row returns and copies the selected text, and its argument is not used.
TEST_F(CommandsTest, CommandTable) {
  struct Case {
    const char* what;
    const char* command;
    const char* selection;  // selection HTML of the page
    const char* result;
    const char* copied;     // null: the clipboard is not touched
  };
  const Case cases[] = {
      {"reading colour", "GetRdClr", "", "#FFFFCC", nullptr},
      {"only the whole text asks for the colour", "GetRdClr()", "", "GetRdClr()", nullptr},
      {"commands are case-sensitive", "getpath()", "", "getpath()", nullptr},
      {"edit copy of a selection", "EditCopy()2,01001,3 起初", "起初<SUP>1</SUP><BR>神", "起初\r\n神",
       "起初\r\n神"},
      {"style 1: reference without the verse, then the text", "EditCopy()1,01001,3 起初神创造天地。", "",
       "创1:", "创1:起初神创造天地。"},
      {"style 2: text and the reference in parentheses", "EditCopy()2,01001,3 起初神创造天地。", "",
       "创1:3", "起初神创造天地。(创1:3)"},
      {"style 3: text, a dash and the reference", "EditCopy()3,02012,15 守节", "", "出12:15",
       "守节——出12:15"},
      {"other styles: the text alone", "EditCopy()7,01001,3 起初", "", "创1:3", "起初"},
      {"two-character short names keep both", "EditCopy()2,09003,4 撒母耳", "", "撒上3:4",
       "撒母耳(撒上3:4)"},
      {"a book beyond the names gets none", "EditCopy()2,99001,1 x", "", "1:1", "x(1:1)"},
      {"a short argument", "EditCopy()2", "", "0:0", "(0:0)"},
      {"the reader's copy command copies the selection", "COPY()", "甲<SUP>2</SUP>乙", "甲乙", "甲乙"},
      {"other texts come back normalised as notes", "<I><B>x</B></I>", "", "<B>x</B>", nullptr},
      {"a verse text is normalised like a note", "EditCopy()2,01001,3 <I><I>x</I></I>", "", "创1:3",
       "x(创1:3)"},
      {"no notes view: no note", "SetNote()01001:3", "", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The marker is put back for every row, because the clipboard outlives a row. A command that
    // copies nothing must leave the marker there, which an empty clipboard could not show.
    SetClipboardTextA(kUntouched);
    window.document.selectionHtml = Wide(c.selection);
    EXPECT_EQ(c.result, Fix(c.command));
    EXPECT_EQ(c.copied ? c.copied : kUntouched, Clipboard());
  }
}

TEST_F(CommandsTest, PathAndColourDependOnTheInstallationAndSlideMode) {
  EXPECT_EQ(root + "\\cfg\\", Fix("GetPath()"));
  // What follows the command name is ignored here, so the name is matched as a prefix.
  EXPECT_EQ(root + "\\cfg\\", Fix("GetPath()whatever"));
  WriteIni(FixtureIni("", 1));
  Restart();
  EXPECT_EQ("", Fix("GetRdClr"));
}

// The command returns an empty string, and its effect shows in the host's caption. "01001 03"
// becomes book 01, chapter 1, verse 3 with the leading zeros gone: "创世记1:3". In the second title
// the characters @, #, % and ^ drop out.
TEST_F(CommandsTest, SetTitleNamesTheChapterAndDropsTagCodes) {
  EXPECT_EQ("", Fix("SetTitle():[注] 01001 03"));
  EXPECT_EQ("[注] 创世记1:3", host.caption);
  EXPECT_EQ("", Fix("SetTitle():@笔记#%x^"));
  EXPECT_EQ("笔记x", host.caption);
  // A book the long names do not reach gets no name.
  Fix("SetTitle():abcd 66001 01");
  EXPECT_EQ("abcd 1:1", host.caption);
}

TEST_F(CommandsTest, AnElementTakesTheReadingColour) {
  auto element = std::make_shared<dom::FakeElement>(u"DIV", u"BGCLR");
  // A page object that answers with the element, as the bridge passes one.
  class ElementObject : public IDispatch, public IPageObject {
   public:
    explicit ElementObject(dom::ElementPtr e) : element_(std::move(e)) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
      // The class has two bases, so each interface needs its own cast: the IPageObject part may
      // lie at another address than the IDispatch part.
      if (iid == IID_IPageObject) *out = static_cast<IPageObject*>(this);
      else if (iid == IID_IUnknown || iid == IID_IDispatch) *out = static_cast<IDispatch*>(this);
      else return *out = nullptr, E_NOINTERFACE;
      return S_OK;
    }
    // The object lives on the test's stack, so the counts are constants and no Release can delete
    // it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetIDsOfNames(const OLECHAR* const*, UINT, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, WORD, const DispArgs&, VARIANT*) override { return E_NOTIMPL; }
    dom::ElementPtr GetElement() override { return element_; }
    dom::Window* GetWindow() override { return nullptr; }

   private:
    dom::ElementPtr element_;
  } object(element);
  // A plain VARIANT lends the stack object without taking a reference, and the same one serves all
  // the calls below.
  VARIANT in;
  VariantInit(&in);
  in.vt = VT_DISPATCH;
  in.pdispVal = &object;
  Variant out;
  EXPECT_EQ(S_OK, page->get_FixResult(in, &out));
  EXPECT_EQ(VT_EMPTY, out.vt);
  EXPECT_EQ(u"#FFFFCC", element->Style(u"backgroundColor"));

  // Also in slide mode; without a seventh colour the element keeps its own.
  WriteIni(FixtureIni("", 1));
  Restart();
  // Red is set before each call, so that a colour left by an earlier call cannot pass for the
  // result of this one.
  element->SetStyle(u"backgroundColor", u"red");
  page->get_FixResult(in, &out);
  EXPECT_EQ(u"#FFFFCC", element->Style(u"backgroundColor"));
  std::string ini = FixtureIni();
  // The 18 characters are two entries of nine, ",6#FFFFCC" and ",7#E0E0E0". Should the fixture's
  // text change so that find fails, replace throws instead of leaving the ini as it was.
  ini.replace(ini.find(",6#FFFFCC,7#E0E0E0"), 18, "");
  WriteIni(ini);
  Restart();
  element->SetStyle(u"backgroundColor", u"red");
  page->get_FixResult(in, &out);
  EXPECT_EQ(u"red", element->Style(u"backgroundColor"));
  EXPECT_EQ("", Fix("GetRdClr"));

  // Other argument types do nothing.
  Variant number;
  VariantSetInt(&number, 5);
  EXPECT_EQ(S_OK, page->get_FixResult(number, &out));
  EXPECT_EQ(VT_EMPTY, out.vt);
}

// The conversion works in place and needs no page. BR becomes a line break, and other tags go but
// keep their content, except SUP, which takes its content along: "1<SUP>2</SUP>3" gives "13". A
// SUP that is never closed loses only its tag, a tag cut off at the end is dropped, and entities
// stay as written.
TEST(PlainText, FromSelectionHtml) {
  const struct {
    const char* html;
    const char* text;
  } cases[] = {
      {"<B>起初</B><BR>神", "起初\r\n神"},
      {"1<SUP>2</SUP>3<SUP class=n>a</SUP>4", "134"},
      {"甲<SUP>没有结束", "甲没有结束"},
      {"甲<SPAN", "甲"},
      {"\xAA\xA1\xAA\xA2\xAA\xA3的翅膀", "基路伯的翅膀"},
      {"&nbsp;与&lt;", "&nbsp;与&lt;"},
      {"<BR><BR>", "\r\n\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    TextString text(c.html);
    Forzvq::HtmlToPlainText(text);
    EXPECT_EQ(c.text, Text(text)) << c.html;
  }
}

TEST_F(CommandsTest, CopyingGoesToTheClipboard) {
  // A selection much longer than any buffer of the engine.
  std::string html, text;
  // Each round adds a numbered SUP to the HTML but only the verse and a line break to the expected
  // text, so a number that slipped through would show.
  for (int i = 0; i < 3000; ++i) {
    html += "<SUP>" + std::to_string(i) + "</SUP>这是经文<BR>";
    text += "这是经文\r\n";
  }
  window.document.selectionHtml = Wide(html);
  Press(3, true);
  EXPECT_EQ(text, Clipboard());
  // The copied text also remains in the engine's iniText.
  EXPECT_EQ(text, Text(engine().iniText));

  // The traditional-character switch applies to what is copied.
  USEGBK = 1;
  window.document.selectionHtml = Wide("这是");
  Press(3, true);
  // The switch is read while copying, so it can go back right after the key press; left on, it
  // would also convert the selections below.
  USEGBK = 0;
  EXPECT_EQ("這是", Clipboard());

  // A character GBK lacks goes to the clipboard as its character reference,
  // which the reader's clipboard takes as the character.
  window.document.selectionHtml = u"\u4F5C\u4341\u5B50";
  Press(3, true);
  EXPECT_EQ(GbkWithReferencesToUtf16(Clipboard()), u"\u4F5C\u4341\u5B50");

  // Nothing selected: the clipboard is emptied; no page: it is not touched.
  window.document.selectionHtml.clear();
  Press(3, true);
  EXPECT_EQ("", Clipboard());
  // The clipboard is empty from the check above, so the marker is needed to tell "not touched"
  // from "emptied".
  SetClipboardTextA(kUntouched);
  window.hasDocument = false;
  Press(3, true);
  EXPECT_EQ(kUntouched, Clipboard());
}

TEST_F(CommandsTest, SetNoteShowsTheNoteInTheNotesViewFromOtherPages) {
  dom::FakeWindow notesWindow;
  dom::FakeBrowser notesView;
  notesView.locationUrl = u"res:///opt/pendrik/pendrik/Note.htm";
  // Once a notes view is known, the same command that gave an empty result in the table returns
  // the message that 创1:3 has no note, and also writes it into the body of the notes page.
  engine().SetNotesView(&notesWindow, &notesView);
  const std::string shown = "您没有 <font color=red weight=bold>创1:3</font> 的笔记心得。";
  EXPECT_EQ(shown, Fix("SetNote()01001:3"));
  EXPECT_EQ(shown, Gbk(notesWindow.document.body->innerHtml));

  // From the notes view itself: nothing.
  Czvq* notesPage = new Czvq;
  dom::FakePageSite* site = new dom::FakePageSite(&notesWindow, &notesView);
  notesPage->SetSite(site);
  // SetSite comes first, so that the page holds its own reference before the test gives up the one
  // from new.
  site->Release();
  Variant in, out;
  // The length is that of the whole command: 9 for "SetNote()" and 7 for "01001:4".
  VariantSetBstr(&in, SysAllocStringLen(u"SetNote()01001:4", 16));
  EXPECT_EQ(S_OK, notesPage->get_FixResult(in, &out));
  EXPECT_EQ(u"", std::u16string(out.bstrVal, SysStringLen(out.bstrVal)));
  // The page is released while the window and view its site points to still exist.
  notesPage->Release();
}

}  // namespace
}  // namespace keystest
