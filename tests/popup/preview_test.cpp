// What each element previews, over a small installation: verses of a
// reference, a map picture, the note icon, names and places; what shows
// nothing; the compaction of the content, the title and the colours; the
// notes view in message mode 0; closing and a page that goes.
#include <gtest/gtest.h>

#include "tests/popup/popup_fixture.h"

namespace popup_test {
namespace {

using render_test::Str;

// The text ends in a line break, so a test can append entries of its own by plain concatenation,
// as the map test does with its TU10 line.
const char kConfig[] = "MAXWINDOWWIDTH=0.5\r\nEXTENDNOTE=1\r\nFIXHIGHT=8\r\n";

TEST_F(PopupTest, ChapterLinkShowsTheVersesTitledWithTheReference) {
  Install(kConfig);
  Hover("A", "", "01001", "创1:3");
  engine->ShowPreview();
  FakePopup& popup = reader.Only();
  EXPECT_TRUE(popup.shown);
  EXPECT_EQ(0, engine->previewKind);
  std::string body = reader.Body();
  EXPECT_NE(std::string::npos, body.find("c")) << body;
  // The search is for ">d" because a bare "d" already occurs in the markup, for example in the
  // body tag.
  EXPECT_EQ(std::string::npos, body.find(">d")) << body;
  // Position 0 pins the order: the style sheet must follow the body tag directly, with nothing
  // ahead of it.
  EXPECT_EQ(0u, body.find("<html><body><STYLE>b{}</STYLE>")) << body;
  EXPECT_EQ("创1:3", popup.title);
  // Kind 0 takes the first colour pair.
  EXPECT_EQ(u"#000000", popup.document.document.bgColor);
  EXPECT_EQ(u"#A00000", popup.document.document.fgColor);
  // The page script ran once in the pop-up's document.
  EXPECT_EQ(1u, popup.document.scripts.size());
  EXPECT_EQ(0, engine->busy);
}

// One hover that must leave the reader without a pop-up. The name becomes part of the test's name,
// so it has to be unique and made of letters, digits or underscores.
struct Silent {
  const char* name;
  const char* config;
  const char* tag;
  const char* id;
  const char* href;
  const char* text;
};

// Some rows differ in a single setting from a hover that does show. The first is the chapter
// test's kind of link with EXTENDNOTE at 0 instead of 1, and the place name that is silent here at
// level 1 gets its note at level 2 in the place test. The last row asks for tile 10ZZ while the
// installed list holds only 10A6.
const Silent kSilent[] = {
    {"PreviewLevelZero", "EXTENDNOTE=0\r\n", "A", "", "01001", "创1:3"},
    {"NavigationLabel", "EXTENDNOTE=1\r\n", "A", "", "01001", "M27"},
    {"StrikeElement", "EXTENDNOTE=3\r\n", "S", "", "", "x"},
    {"EmptyName", "EXTENDNOTE=3\r\n", "U", "", "", ""},
    {"PlaceAtLevelOne", "EXTENDNOTE=1\r\n", "B", "", "", "耶路撒冷"},
    {"NoteIconOutsideSlideMode", "EXTENDNOTE=1\r\n", "IMG", "NTE", "", ""},
    {"TileMissingFromTheList", "EXTENDNOTE=1\r\n", "A", "", "tu10.htm#10ZZ", "x"},
};

class SilentTest : public PopupTest, public ::testing::WithParamInterface<Silent> {};

TEST_P(SilentTest, NothingShows) {
  const Silent& s = GetParam();
  // The TU10 list is installed for each row, so the missing tile is refused for its name and not
  // for want of a list.
  Install(std::string(s.config) + "MAXWINDOWWIDTH=0.5\r\nTU10=10A6=120,080;\r\n");
  Hover(s.tag, s.id, s.href, s.text);
  engine->ShowPreview();
  // This holds both when no window was made and when one was made but stayed hidden.
  for (auto& [window, popup] : reader.popups) EXPECT_FALSE(popup.shown);
  // A preview that shows nothing must still leave busy at 0, since a set flag makes the engine
  // drop the next one.
  EXPECT_EQ(0, engine->busy);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentTest, ::testing::ValuesIn(kSilent),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupTest, BusyEngineDropsThePreview) {
  Install(kConfig);
  Hover("A", "", "01001", "创1:3");
  engine->busy = 1;
  engine->ShowPreview();
  EXPECT_TRUE(reader.popups.empty());
  // The refused call must not clear a flag it did not set, or a further preview could start while
  // the first holder is still at work.
  EXPECT_EQ(1, engine->busy);
}

// The second tile in the list is chosen, so the lookup has to go by name and not take the first
// entry, 400 by 300.
TEST_F(PopupTest, MapTileShowsThePictureBesideTheCursor) {
  Install(std::string(kConfig) + "TU10=10A1=400,300;10A6=120,080;\r\n");
  reader.cursor = POINT{200, 150};
  // Set beforehand to a value other than 0, so that the later check can tell a kind left alone
  // from one that was reset.
  engine->previewKind = 3;
  Hover("A", "", "tu10.htm#10A6", "x");
  engine->ShowPreview();
  FakePopup& popup = reader.Only();
  EXPECT_TRUE(popup.shown);
  std::string body = reader.Body();
  EXPECT_NE(std::string::npos,
            body.find("<img src='pic/tu10A6.jpg' style='width:100%;height:100%;' width=120 height=080 border=0>"))
      << body;
  // The picture sits 10 pixels right of and below the cursor: 200 + 10 = 210 and 150 + 10 = 160.
  // The rectangle holds left, top, width and height; its height of 89 is the tile's 80 plus 9.
  EXPECT_EQ(210, engine->popupRect[0]);
  EXPECT_EQ(160, engine->popupRect[1]);
  EXPECT_EQ(120, engine->popupRect[2]);
  EXPECT_EQ(89, engine->popupRect[3]);
  // The window takes the picture's place and size.
  EXPECT_EQ(210, popup.rect.left);
  EXPECT_EQ(160, popup.rect.top);
  // The window's rectangle holds edges instead of sizes: 210 + 120 = 330 here, and 160 + 89 = 249
  // for the bottom.
  EXPECT_EQ(330, popup.rect.right);
  EXPECT_EQ(249, popup.rect.bottom);
  // The kind stays; picture mode sets no colours.
  EXPECT_EQ(3, engine->previewKind);
  EXPECT_EQ(u"", popup.document.document.bgColor);
  EXPECT_EQ(1, engine->popupView->displayMode);
}

// The second argument of Install turns slide mode on; the same icon without it is the silent row
// NoteIconOutsideSlideMode.
TEST_F(PopupTest, NoteIconInSlideModeShowsTheNoteAfterItsHeader) {
  Install(kConfig, "[PPTMODE]\r\nMODE=1\r\n");
  // The part up to the closing Q tag is the header. Only the words after it may reach the pop-up,
  // which the search for that tag below confirms.
  engine->noteKey.Assign("<Q>3</Q>我的笔记");
  Hover("IMG", "NTE", "", "");
  engine->ShowPreview();
  FakePopup& popup = reader.Only();
  EXPECT_EQ(2, engine->previewKind);
  EXPECT_EQ("笔记", popup.title);
  std::string body = reader.Body();
  EXPECT_NE(std::string::npos, body.find("我的笔记")) << body;
  EXPECT_EQ(std::string::npos, body.find("</Q>")) << body;
}

TEST_F(PopupTest, DatedTitleMakesTheLayoutBuildATable) {
  Install(std::string(kConfig) + "SONGWIDTH=30\r\n");
  Hover("A", "", "", "", "tle=2009-10-31");
  // Counted from 0, entry 9 is the opening of the "today" link, which the dated title is matched
  // with; the entries before it are fillers that keep it at that index.
  TextString messages("0,1,2,3,4,5,6,7,8,<a id=today title=,10");
  engine->messages.Split(messages, ",", 5);
  engine->ShowPreview();
  EXPECT_EQ(1, engine->previewKind);
  EXPECT_EQ(2009, engine->today.year);
  // Months count from 0, so the 10 in 2009-10-31 is kept as 9, while year and day are kept as
  // written.
  EXPECT_EQ(9, engine->today.month);
  EXPECT_EQ(31, engine->today.day);
  // The day's table shows in the second colour pair, as wide as SONGWIDTH lines.
  FakePopup& popup = reader.Only();
  EXPECT_TRUE(popup.shown);
  EXPECT_EQ(u"#111111", popup.document.document.bgColor);
  // With SONGWIDTH at 30 the window is 30 * 16 = 480 pixels wide.
  EXPECT_EQ(30 * 16, popup.rect.right - popup.rect.left);
}

TEST_F(PopupTest, PlaceNameShowsItsNoteInThePlaceColours) {
  Install("MAXWINDOWWIDTH=0.5\r\nEXTENDNOTE=2\r\n");
  Hover("B", "", "", "耶路撒冷");
  engine->ShowPreview();
  FakePopup& popup = reader.Only();
  EXPECT_TRUE(popup.shown);
  EXPECT_EQ(2, engine->previewKind);
  EXPECT_EQ(u"#222222", popup.document.document.bgColor);
  EXPECT_EQ(u"#A22222", popup.document.document.fgColor);
  // Without a note of its own the name shows the message for a missing note.
  EXPECT_NE(std::string::npos, reader.Body().find("M0")) << reader.Body();
  EXPECT_EQ("耶路撒冷", popup.title);
}

// One content string and the exact text expected between the style sheet and the end of the body.
struct Compaction {
  const char* name;
  const char* text;
  const char* shown;  // null: nothing is shown
};

// In the third row the rule turns into a break, the semicolon before a break is dropped while the
// break stays, and after a hyphen the hyphen stays while the break goes. The last two rows show
// that message 23 suppresses the pop-up only at the end of the content.
const Compaction kCompactions[] = {
    {"ThreeBreaksBecomeTwo", "a<br><br><br>b", "a<br><br>b"},
    {"LeadingBreakGoesOnce", "<br><br>a", "<br>a"},
    {"RuleBecomesBreak", "a<hr>b;<br>c-<br>d", "a<br>b<br>c-d"},
    {"BigStartsALine", "a<big>b</big>", "a<br><big>b</big>"},
    {"SmallAndParenthesisKeepNoBreak", "a<br></small>(b<br>)", "a</small>(b)"},
    {"EndingWithMessage23IsNotShown", "abc（无）", nullptr},
    {"Message23ElsewhereIsShown", "（无）abc", "（无）abc"},
};

class CompactionTest : public PopupTest, public ::testing::WithParamInterface<Compaction> {};

TEST_P(CompactionTest, TextIsCompacted) {
  const Compaction& c = GetParam();
  Install(kConfig);
  // Twenty-three commas make the empty entries 0 to 22, so the text after them lands at index 23.
  TextString messages(std::string(23, ',').append("（无）,24").c_str());
  engine->messages.Split(messages, ",", 5);
  engine->pageHtml.Assign(c.text);
  engine->ShowInPopup(engine->pageHtml);
  if (!c.shown) {
    // Suppressed content must not even create a window, which is stricter than finding one hidden.
    EXPECT_TRUE(reader.popups.empty());
    return;
  }
  std::string body = reader.Body();
  // The expected text is tied to the tags on both sides, so a stray break at either end fails the
  // case.
  std::string expected = std::string("</STYLE>") + c.shown + "</body></html>";
  EXPECT_NE(std::string::npos, body.find(expected)) << body;
}

INSTANTIATE_TEST_SUITE_P(Cases, CompactionTest, ::testing::ValuesIn(kCompactions),
                         [](const auto& info) { return std::string(info.param.name); });

// Each call takes away the source that won before: first the heading inside the content, then the
// preview title, which leaves the element's text.
TEST_F(PopupTest, TitleComesFromTheHeadingThenThePreviewTitleThenTheText) {
  Install(kConfig);
  engine->element.innerText.Assign("元素");
  engine->previewTitle.Assign("@题目#");
  engine->pageHtml.Assign("x【<tt>诗23</tt>】y");
  engine->ShowInPopup(engine->pageHtml);
  EXPECT_EQ("诗23", reader.Only().title);
  engine->pageHtml.Assign("z");
  engine->ShowInPopup(engine->pageHtml);
  EXPECT_EQ("题目", reader.Only().title);
  // The leading @ and the trailing # are removed from the member itself, not just from the
  // caption.
  EXPECT_EQ("题目", Str(engine->previewTitle));
  engine->previewTitle.Empty();
  engine->ShowInPopup(engine->pageHtml.Assign("z"));
  EXPECT_EQ("元素", reader.Only().title);
}

// The choice depends on which browser is current: pageView stands for an ordinary page, and making
// notesView current brings the pop-up back.
TEST_F(PopupTest, MessageModeZeroSendsOrdinaryPagesToTheNotesView) {
  Install(std::string(kConfig) + "MSGMODE=0\r\n");
  dom::FakeBrowser pageView, notesView;
  engine->browser = &pageView;
  engine->notesBrowser = &notesView;
  engine->pageHtml.Assign("x");
  engine->ShowInPopup(engine->pageHtml);
  for (auto& [window, popup] : reader.popups) EXPECT_FALSE(popup.shown);
  // From the notes view itself the pop-up shows, and stays the target of
  // further content until it is closed.
  engine->browser = &notesView;
  engine->pageHtml.Assign("x");
  engine->ShowInPopup(engine->pageHtml);
  FakePopup& popup = reader.Only();
  EXPECT_TRUE(popup.shown);
  // Showing from the notes view switches the mode from 0 to 1; closing must put it back to 0, or
  // later pages would keep going to the pop-up.
  EXPECT_EQ(1, engine->settings.messageMode);
  // The close message goes through the procedure and context given at creation, the same way a
  // window would deliver it.
  popup.spec.proc(popup.spec.context, reader.popups.begin()->first, WM_CLOSE, 0, 0);
  EXPECT_FALSE(popup.shown);
  EXPECT_EQ(0, engine->settings.messageMode);
  EXPECT_EQ(0, engine->popupView->state);
}

// State 1 is a shown pop-up and state 2 an activated one. The first activation returns 0 and saves
// the old style beside the framed one; a later one returns 1.
TEST_F(PopupTest, ActivationKeepsThePopupAndHidingRestoresItsStyle) {
  Install(kConfig);
  engine->pageHtml.Assign("x");
  engine->ShowInPopup(engine->pageHtml);
  view* popup = engine->popupView;
  ASSERT_NE(nullptr, popup);
  EXPECT_EQ(1, popup->state);
  EXPECT_EQ(view::kTextStyle, popup->creationStyle);
  EXPECT_EQ(view::kExStyle, reader.Only().spec.exStyle);
  EXPECT_EQ(0, popup->ProcessWindowMessage(WM_NCACTIVATE, 1, 0));
  EXPECT_EQ(2, popup->state);
  EXPECT_EQ(view::kTextStyle, popup->savedStyle);
  EXPECT_EQ(view::kFramedStyle, popup->framedStyle);
  // Once activated, further activations change nothing.
  EXPECT_EQ(1, popup->ProcessWindowMessage(WM_NCACTIVATE, 0, 0));
  EXPECT_EQ(1, popup->ProcessWindowMessage(WM_CLOSE, 0, 0));
  EXPECT_FALSE(reader.Only().shown);
}

TEST_F(PopupTest, ContentBeforeTheDocumentIsShownWhenItIsReady) {
  Install(kConfig);
  // The window shows at once with an empty body. The engine has to keep the content until
  // WM_DOCUMENTREADY arrives, since nothing passes it in again.
  reader.documentsReady = false;
  engine->pageHtml.Assign("早到");
  engine->ShowInPopup(engine->pageHtml);
  FakePopup& popup = reader.Only();
  EXPECT_TRUE(popup.shown);
  EXPECT_EQ(u"", popup.document.document.body->innerHtml);
  reader.documentsReady = true;
  popup.spec.proc(popup.spec.context, reader.popups.begin()->first, WM_DOCUMENTREADY, 0, 0);
  EXPECT_NE(std::string::npos, reader.Body().find("早到"));
}

TEST_F(PopupTest, APageThatGoesTakesTheEnginesPopupWithIt) {
  Install(kConfig);
  engine->pageHtml.Assign("x");
  engine->ShowInPopup(engine->pageHtml);
  ASSERT_NE(nullptr, engine->popupView);
  engine->ReleasePage(&page, nullptr);
  EXPECT_EQ(nullptr, engine->popupView);
  // The window is destroyed, not hidden as on closing, and the engine's pointer is cleared with it
  // so that it does not dangle.
  EXPECT_EQ(1, reader.destroyed);
  EXPECT_TRUE(reader.popups.empty());
}

// With no host set, the window functions fall back to fixed answers: a screen of 1280 by 1024, No
// to a yes-or-no question and OK to a plain notice. Clipboard text can still be read back after it
// is set.
TEST(PopupDefaults, WithoutAReaderNothingIsMadeAndQuestionsGetTheSafeAnswer) {
  SetWindowHost(nullptr);
  PopupWindowSpec spec;
  EXPECT_EQ(nullptr, CreatePopupWindow(spec));
  EXPECT_EQ(1280, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(1024, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(IDNO, MessageBoxA(nullptr, "问", "题", MB_YESNO));
  EXPECT_EQ(IDOK, MessageBoxA(nullptr, "告", "题", MB_OK));
  SetClipboardTextA("经文");
  EXPECT_EQ("经文", GetClipboardTextA());
}

}  // namespace
}  // namespace popup_test
