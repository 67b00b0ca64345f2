// Opening pages into an in-memory page: the page kinds, the body write with
// its spacer and style sheet, "BOOKPAGE", scrolling to the verse, the title
// sent to the page's own view and the reopening of every page window.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/window.h"
#include "platform/dom/dom_fake.h"
#include "platform/text/gbk.h"
#include "render_fixture.h"

namespace render_test {
namespace {

HWND Handle(uintptr_t n) { return reinterpret_cast<HWND>(n); }

// The reader's side of the window seam: records what the component sends.
class RecordingHost : public WindowHost {
 public:
  HWND ActiveWindow() override { return Handle(1); }
  std::string WindowText(HWND) override { return "Pendrik"; }
  void SetWindowText(HWND window, const std::string& text) override { captions.push_back({window, text}); }
  LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM) override {
    const char16_t* title = reinterpret_cast<const char16_t*>(wParam);
    titles.push_back({window, message == 8001 && title ? Utf16ToGbk(std::u16string(title)) : std::string("?")});
    return 0;
  }
  std::vector<std::pair<HWND, std::string>> captions, titles;
};

class PageOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWindowHost(&host);
    Prepare("");
  }
  void TearDown() override { SetWindowHost(nullptr); }

  void Prepare(const std::string& extraConfig, const std::string& bookPage = std::string(68, '!')) {
    install.WriteSettings(extraConfig, bookPage);
    install.WriteStyle(".td2{display:none}");
    TextRecords bible;
    bible.records = {{"010002j", "'eBook'f\r\n"},
                     {"01001", "$1a\r\n$2b\r\n$3c\r\n$4d\r\n$5e\r\n"},
                     {"19150", "$1f\r\n"},
                     {"40005", "$1g\r\n"}};
    install.WriteText("sys/veltaribook", bible);
    engine = install.Engine();
    window.document.body->offsetHeight = 500;
    window.document.sheets = {{u"bible.css", u"old"}};
    view.hostWindow = Handle(10);
    engine->pageWindow = &window;
    engine->browser = &view;
  }

  void Open(const char* key, int32_t value, const char* text = "") {
    TextString k(key), t(text);
    engine->OpenPage(k, value, t);
  }

  std::string Body(dom::FakeWindow& w) { return Utf16ToGbk(w.document.body->innerHtml); }

  RecordingHost host;
  Installation install;
  std::unique_ptr<Forzvq> engine;
  dom::FakeWindow window;
  dom::FakeBrowser view;
};

TEST_F(PageOpen, ChapterIntoTheBody) {
  Open("01001", -2, "Veltari圣经");
  std::string body = Body(window);
  EXPECT_NE(body.find("<s>5</s>.<a name=5>e"), std::string::npos);
  EXPECT_NE(body.find("<div style='height:380'></div>"), std::string::npos);
  EXPECT_EQ(window.focusCount, 1);
  EXPECT_EQ(engine->changedFlags & 2, 2);
  EXPECT_EQ(Str(engine->lastKey), "01001");
  // The style sheet of the page takes the cfg copy, shown in full.
  EXPECT_EQ(window.document.sheets[0].text, u".td2{}");
  // Title to the view, caption to the remembered window.
  ASSERT_EQ(host.titles.size(), 1u);
  EXPECT_EQ(host.titles[0], std::make_pair(Handle(10), std::string("创1M4")));
  ASSERT_EQ(host.captions.size(), 1u);
  EXPECT_EQ(host.captions[0], std::make_pair(Handle(1), std::string("创1M4")));
  // Recorded for this window with its text and value.
  PageStateEntry* node = engine->FindPageState(&window);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Str(node->key), "01001");
  EXPECT_EQ(Str(node->text), "Veltari圣经");
  EXPECT_EQ(node->value, -2);
  EXPECT_EQ(BookPage(install), std::string(68, '!'));
  EXPECT_EQ(engine->busy, 0);
  EXPECT_EQ(engine->opening, 0);
}

TEST_F(PageOpen, LinkOpensInThePopupUnlessNoPad) {
  Open("01001", 0);
  EXPECT_EQ(window.document.bodyWrites, 0);
  // The page still shows what it showed: its title and the caption stay.
  EXPECT_EQ(host.titles.size(), 0u);
  Prepare("ISNOPAD=1\r\n");
  Open("01001", 0);
  EXPECT_EQ(window.document.bodyWrites, 1);
  EXPECT_EQ(window.document.bgColor, u"#FFFFF0");
}

TEST_F(PageOpen, LastChapterReadPerBook) {
  struct Row {
    const char* key;
    std::string before, after;
  };
  std::string all(68, '!');
  std::string psalm = all;
  psalm[19] = static_cast<char>(150 % 93 + 32);
  psalm[67] = static_cast<char>(150 / 93 + 33);
  std::string matthew = all;
  matthew[40] = static_cast<char>(5 + 32);
  const Row rows[] = {
      {"19150", all, psalm},
      {"40005", all, matthew},
      {"0100100", all, all},          // seven characters: not stored
      {"01001", std::string(67, '!') + "", all},  // wrong length: repaired only
      {"01001", "", all},
  };
  for (const Row& row : rows) {
    Prepare("", row.before);
    Open(row.key, -2);
    EXPECT_EQ(BookPage(install), row.after) << row.key;
  }
}

TEST_F(PageOpen, PageKinds) {
  // The start page: no spacer, the caption prefix as title.
  Open("0000000", -2);
  EXPECT_EQ(Body(window).find("<div style="), std::string::npos);
  EXPECT_EQ(host.titles.back().second, "Pendrik - ");
  // A page the browser shows itself: nothing but the record.
  size_t titles = host.titles.size();
  int writes = window.document.bodyWrites;
  Open("chaord.htm", -2);
  EXPECT_EQ(window.document.bodyWrites, writes);
  EXPECT_EQ(host.titles.size(), titles);
  EXPECT_EQ(Str(engine->FindPageState(&window)->key), "chaord.htm");
  // A keyed text with an anchor: the text takes the anchor.
  TextString key("outline#55"), text("x");
  engine->OpenPage(key, -2, text);
  EXPECT_EQ(Str(key), "outline");
  EXPECT_EQ(Str(text), "55");
  // A hidden-manna key keeps the whole key as the last key.
  Open("hiddenmanna_123", -2);
  EXPECT_EQ(Str(engine->lastKey), "hiddenmanna_123");
  // A busy engine opens nothing.
  engine->busy = 1;
  writes = window.document.bodyWrites;
  Open("01001", -2);
  EXPECT_EQ(window.document.bodyWrites, writes);
  engine->busy = 0;
  // A re-entered opening clears the busy flag and opens nothing.
  engine->opening = 1;
  Open("01001", -2);
  EXPECT_EQ(window.document.bodyWrites, writes);
  EXPECT_EQ(engine->busy, 0);
}

TEST_F(PageOpen, ScrollsToTheVerseOfTheLinkText) {
  auto anchor = window.document.Add(u"A");
  anchor->attributes[u"name"] = u"5";
  anchor->offsetTop = 40;
  auto cell = window.document.Add(u"TD");
  cell->offsetTop = 7;
  auto table = window.document.Add(u"TABLE");
  table->offsetTop = 100;
  auto body = window.document.Add(u"BODY");
  body->offsetTop = 3;
  cell->offsetParent = body;
  body->offsetParent = table;
  anchor->offsetParent = cell;
  const std::pair<const char*, int> rows[] = {
      {"1:5", 147},  // anchor + its parent + the first table above
      {"5", 147},
      {"abc", -1},   // no number: no scroll
      {"M1  5", 147},  // the word of message 1: the number at the fifth byte
  };
  for (const auto& [text, y] : rows) {
    window.scrollY = -1;
    Open("01001", -2, text);
    EXPECT_EQ(window.scrollY, y) << text;
  }
}

TEST_F(PageOpen, StyleSheetsOfOtherPagesAreLeftAlone) {
  window.document.sheets = {{u"other.css", u"keep"}};
  Open("01001", -2);
  EXPECT_EQ(window.document.sheets[0].text, u"keep");
  window.document.sheets.clear();
  Open("01001", -2);
  ASSERT_EQ(window.document.sheets.size(), 1u);
  EXPECT_EQ(window.document.sheets[0].href, u"BIBLE.CSS");
}

TEST_F(PageOpen, ClassicStyleKeepsHiddenCells) {
  Prepare("CLASSIC=1\r\n");
  Open("01001", -2);
  EXPECT_EQ(window.document.sheets[0].text, u".td2{display:none}");
}

TEST_F(PageOpen, SmallPageOperations) {
  TextString out("kept");
  engine->pageWindow = nullptr;
  EXPECT_EQ(engine->ReadBody(out), 0);
  EXPECT_EQ(Str(out), "kept");
  EXPECT_EQ(engine->GetScrollTop(), 0);
  EXPECT_EQ(engine->GetBodyHeight(), 0);
  engine->CancelEvent();
  TextString html("x");
  EXPECT_EQ(engine->WriteBody(html), 0);

  engine->pageWindow = &window;
  window.document.body->innerHtml = u"<p>创</p>";
  window.document.body->scrollTop = 70;
  EXPECT_EQ(engine->ReadBody(out), S_OK);
  EXPECT_EQ(Str(out), "<p>创</p>");
  EXPECT_EQ(engine->GetScrollTop(), 70);
  EXPECT_EQ(engine->GetBodyHeight(), 500);
  engine->CancelEvent();  // no event: nothing
  window.event = std::make_shared<dom::FakeEvent>();
  engine->CancelEvent();
  EXPECT_TRUE(window.event->cancelled);
  // Character references stored as two 0x04 bytes come back on writing.
  TextString stored("a\x04\x04" "20;b");
  EXPECT_EQ(engine->WriteBody(stored), S_OK);
  EXPECT_EQ(window.document.body->innerHtml, u"a&#20;b");

  window.document.body = nullptr;
  EXPECT_EQ(engine->ReadBody(out), 0);
  EXPECT_EQ(Str(out), "");
  EXPECT_EQ(engine->GetBodyHeight(), 0);
}

TEST_F(PageOpen, ShortBodyGivesANegativeSpacer) {
  window.document.body->offsetHeight = 100;
  Open("01001", -2);
  EXPECT_NE(Body(window).find("<div style='height:-20'></div>"), std::string::npos);
}

TEST_F(PageOpen, TitleGoesToTheViewOfThePage) {
  dom::FakeWindow other;
  dom::FakeBrowser otherView;
  otherView.hostWindow = Handle(20);
  engine->pageViews.Remember(&window, &view);
  engine->pageViews.Remember(&other, &otherView);
  // The other page's view was handed over last; this page's title still
  // goes to this page's view.
  engine->browser = &otherView;
  Open("19150", -2);
  EXPECT_EQ(host.titles.back(), std::make_pair(Handle(10), std::string("诗150M3")));
}

TEST_F(PageOpen, ReconfigureReopensEveryPageWindow) {
  dom::FakeWindow other;
  dom::FakeBrowser otherView;
  other.document.body->offsetHeight = 500;
  otherView.hostWindow = Handle(20);
  engine->pageViews.Remember(&window, &view);
  engine->pageViews.Remember(&other, &otherView);
  Open("01001", -2);
  engine->pageWindow = &other;
  engine->browser = &otherView;
  Open("19150", -2, "1:1");
  window.document.body->innerHtml.clear();
  other.document.body->innerHtml.clear();
  host.titles.clear();

  engine->pageWindow = &window;
  engine->RebuildMenus();
  EXPECT_NE(Body(window).find("<s>5</s>"), std::string::npos);
  EXPECT_NE(Body(other).find("<s>1</s>.<a name=1>f"), std::string::npos);
  ASSERT_EQ(host.titles.size(), 2u);
  EXPECT_EQ(host.titles[0], std::make_pair(Handle(10), std::string("创1M4")));
  EXPECT_EQ(host.titles[1], std::make_pair(Handle(20), std::string("诗150M3")));
  EXPECT_EQ(engine->pageWindow, &window);
  EXPECT_EQ(engine->recordPageState, 1);
  EXPECT_EQ(Str(engine->FindPageState(&other)->text), "1:1");

  // A window whose page object has gone is no longer reopened.
  UnlinkPageState(engine->FindPageState(&other));
  host.titles.clear();
  engine->RebuildMenus();
  EXPECT_EQ(host.titles.size(), 1u);
}

// A chapter shown in the pop-up leaves the page's own record alone: the
// reopening redraws the body with what it showed, and no pop-up opens.
TEST_F(PageOpen, ReconfigureReopensTheBodyNotThePopup) {
  engine->pageViews.Remember(&window, &view);
  Open("01001", -2, "Veltari圣经");
  Open("40005", 0, "太5:1");
  EXPECT_EQ(window.document.bodyWrites, 1);
  window.document.body->innerHtml.clear();
  host.titles.clear();

  engine->RebuildMenus();
  EXPECT_EQ(window.document.bodyWrites, 2);
  EXPECT_NE(Body(window).find("<s>5</s>.<a name=5>e"), std::string::npos);
  ASSERT_EQ(host.titles.size(), 1u);
  EXPECT_EQ(host.titles[0].second, "创1M4");
  PageStateEntry* node = engine->FindPageState(&window);
  EXPECT_EQ(Str(node->shownKey), "01001");
  EXPECT_EQ(Str(node->shownText), "Veltari圣经");
  EXPECT_EQ(node->shownValue, -2);
  // The node still knows the key opened last.
  EXPECT_EQ(Str(node->key), "40005");
}

TEST(PageStateList, RecordAndUnlink) {
  PageStateEntry head;
  dom::FakeWindow a, b;
  PageStateEntry* na = RecordPageState(&a, &head, TextString("k1"), TextString("t1"), 3);
  PageStateEntry* nb = RecordPageState(&b, &head, TextString("k2"), TextString("t2"), -2);
  EXPECT_EQ(RecordPageState(&a, nb, TextString("k3"), TextString("t3"), 4), na);
  EXPECT_EQ(Str(na->key), "k3");
  EXPECT_EQ(na->value, 4);
  EXPECT_EQ(head.next, na);
  EXPECT_EQ(na->next, nb);
  EXPECT_EQ(UnlinkPageState(na), &head);
  EXPECT_EQ(head.next, nb);
  EXPECT_EQ(nb->previous, &head);
  EXPECT_EQ(UnlinkPageState(nb), &head);
  EXPECT_EQ(head.next, nullptr);
}

}  // namespace
}  // namespace render_test
