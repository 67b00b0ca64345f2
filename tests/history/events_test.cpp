// The element snapshot and the mouse events: which elements preview, the
// href as the snapshot reads it, the decision of every click, the back and
// forward links, and the open and close delays of the hover preview.
#include <string>

#include "component/Ces.h"
#include "component/PopupView.h"
#include "tests/history/history_fixture.h"

namespace history_test {
namespace {

TEST(Snapshot, HrefFromTheOuterHtml) {
  struct Row {
    const char* outer;
    const char* href;
  };
  const Row rows[] = {
      {"<a href=\"01001\">x</a>", "01001"},
      {"<a href=\"about:blank01001\">x</a>", "01001"},
      {"<a href=\"about:hiddenmanna\">x</a>", "hiddenmanna"},
      {"<a href=\"about:blankabout:x\">x</a>", "x"},
      {"<a title=\"about:blank\" href=\"01001\">x</a>", "01001"},
      {"<a href=\"\">x</a>", ""},
      {"<a href=\"01001>x</a>", ""},  // no closing quote
      {"<a href=01001>x</a>", ""},    // not written with quotes
      {"<a name=\"x\">x</a>", ""},
      {"", ""},
      {"href=\"", ""},
      {"<a href=\"Res://X/经/Page.htm#3\">", "Res://X/经/Page.htm#3"},
      // The address as the page gave it, not as the markup writes it.
      {"<a href=\"x&amp;y&quot;z&amp;lt;\">", "x&y\"z&lt;"},
  };
  for (const Row& row : rows) {
    TextString outer(row.outer), href("old");
    Ces::HrefFromOuterHtml(outer, href);
    EXPECT_EQ(Str(href), row.href) << row.outer;
  }
}

TEST(Snapshot, WhichElementsPreview) {
  struct Row {
    const char* tag;
    const char* id;
    const char* href;
    bool linkLike;
  };
  const Row rows[] = {
      {"A", "123", "hiddenmanna", true},  {"A", "479", "hiddenmanna", false},
      {"A", "000", "hiddenmanna", false}, {"A", "001", "x", true},
      {"A", "478", "x", true},            {"A", "", "01001", true},
      {"A", "pch", "x", true},            {"A", "meta", "x", true},
      {"A", "CHA", "01001", false},       {"A", "", "mailto:a@b.c", false},
      {"A", "12", "x", true},             {"A", "4", "x", true},  // "4" < "479" in byte order
      {"U", "any", "", true},             {"B", "", "", true},
      {"S", "", "", true},                {"SUP", "x", "", true},
      {"IMG", "NTE", "", true},           {"IMG", "nte", "", false},
      {"a", "", "x", false},              {"DIV", "", "", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Ces::IsLinkLike(TextString(row.tag), TextString(row.id), TextString(row.href)), row.linkLike)
        << row.tag << " " << row.id << " " << row.href;
  }
}

class Events : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    Prepare("OPENDELAYTIME=450\r\nCLOSEDELAYTIME=200\r\n");
  }
};

TEST_F(Events, CaptureTakesTheEventAndItsElement) {
  Ces& snapshot = engine().element;
  auto link = Link(window, "about:blank01002", "", "<b>创2</b>", "t");
  link->innerText = u"创2";
  window.event->altKey = window.event->shiftKey = true;
  window.event->keyCode = 43;
  window.event->button = 2;
  snapshot.Capture(&window);
  EXPECT_EQ(snapshot.layoutFlag, 1);
  EXPECT_EQ(snapshot.linkLike, 1);
  EXPECT_EQ(Str(snapshot.tagName), "A");
  EXPECT_EQ(Str(snapshot.href), "01002");
  EXPECT_EQ(Str(snapshot.title), "t");
  EXPECT_EQ(Str(snapshot.innerHtml), "<b>创2</b>");
  EXPECT_EQ(Str(snapshot.innerText), "创2");
  EXPECT_EQ(snapshot.screenWidth, 1280);
  EXPECT_EQ(snapshot.screenHeight, 1024);
  EXPECT_EQ(snapshot.modifiers, 5);
  EXPECT_EQ(snapshot.keyCode, 43);
  EXPECT_EQ(snapshot.button, 2);

  // Not a link: no title, href or texts.
  auto div = Event(window, "DIV", "d");
  div->title = u"t";
  div->innerText = u"x";
  snapshot.layoutFlag = 0;
  window.hasScreen = false;
  snapshot.Capture(&window);
  EXPECT_EQ(snapshot.layoutFlag, 1);
  EXPECT_EQ(snapshot.linkLike, 0);
  EXPECT_EQ(Str(snapshot.id), "d");
  EXPECT_EQ(Str(snapshot.title), "");
  EXPECT_EQ(Str(snapshot.innerText), "");
  EXPECT_EQ(snapshot.screenWidth, 0);

  // No event or no window: empty, but button and keys stay.
  window.event = nullptr;
  snapshot.Capture(&window);
  EXPECT_EQ(Str(snapshot.tagName), "");
  EXPECT_EQ(snapshot.button, 1);
  snapshot.Capture(nullptr);
  EXPECT_EQ(Str(snapshot.id), "");
  // An event without a source element.
  Event(window, "A")->outerHtml = u"";
  window.event->srcElement = nullptr;
  snapshot.Capture(&window);
  EXPECT_EQ(Str(snapshot.tagName), "");
}

TEST_F(Events, ClickDecisions) {
  struct Row {
    const char* name;
    const char* extraConfig;
    const char* tag;
    const char* id;
    const char* href;
    const char* title;
    int button;
    int changed;
    HRESULT result;
    const char* opened;  // "" for nothing
    int bodyWrites;
    int changedAfter;
  };
  const Row rows[] = {
      {"input", "", "INPUT", "", "", "", 1, 0, S_FALSE, "", 0, 0},
      {"div", "", "DIV", "", "", "", 1, 0, S_OK, "", 0, 0},
      {"chapter in the pop-up", "", "A", "", "01002", "", 1, 0, S_OK, "01002", 0, 0},
      {"chapter in the body", "ISNOPAD=1\r\n", "A", "", "01002", "", 1, 0, S_OK, "01002", 1, 2},
      {"address cut and lowered", "", "A", "", "Res://X/Y/01003", "", 1, 0, S_OK, "01003", 0, 0},
      {"right button", "", "A", "", "01002", "", 2, 0, S_FALSE, "", 0, 0},
      {"declined once", "", "A", "", "01002", "", 1, 4, S_FALSE, "", 0, 0},
      {"Changed 6 lets it through", "", "A", "", "a.htm", "", 1, 6, S_OK, "", 0, 2},
      {"web page", "", "A", "", "http://example.org/a.htm", "", 1, 0, S_OK, "", 0, 0},
      {"mail", "", "A", "", "mailto:a@example.org", "", 1, 0, S_OK, "", 0, 0},
      {"BoSk title", "", "A", "", "01002", "xBoSk", 1, 0, S_OK, "", 0, 0},
      {"no href", "", "A", "x", "", "", 1, 0, S_OK, "", 0, 0},
      {"fd without href", "", "A", "fd", "", "", 1, 0, S_OK, "", 0, 0},
      {"item 79 prefix", "", "A", "", "m7", "", 1, 0, S_OK, "", 0, 0},
      {"item 79 longer", "", "A", "", "M790", "", 1, 0, S_OK, "m790", 0, 0},
      {"day without a date", "", "A", "123", "hiddenmanna", "", 1, 0, S_OK, "hiddenmanna#123", 0, 0},
      {"day with a date", "", "A", "123", "hiddenmanna", "2009-10-31", 1, 0, S_OK, "seti", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Prepare(row.extraConfig);
    window.scripts.clear();
    window.document.bodyWrites = 0;
    auto element = Event(window, row.tag, row.id, row.button);
    if (std::string(row.tag) == "A") {
      element->outerHtml = Wide(std::string("<a href=\"") + row.href + "\">x</a>");
      element->innerHtml = u"x";
      element->title = Wide(row.title);
    }
    engine().changedFlags = row.changed;
    EXPECT_EQ(object->MouseClick(), row.result);
    EXPECT_TRUE(window.event->cancelled);
    EXPECT_EQ(engine().busy, 0);
    if (std::string(row.opened) == "seti") {
      // The reading calendar builds (and records) itself; no fix() here.
      std::string opened = Opened(window);
      EXPECT_TRUE(opened.empty() || opened.rfind("seti:", 0) == 0) << opened;
      EXPECT_TRUE(window.scripts.empty());
      continue;
    }
    EXPECT_EQ(Opened(window), row.opened);
    EXPECT_EQ(window.document.bodyWrites, row.bodyWrites);
    // Every link that was followed ends in the page's fix(); what it opened
    // may have linked references (bit 0 of the Changed word).
    bool followed = *row.opened != 0;
    EXPECT_EQ(engine().changedFlags & (followed ? ~1 : ~0), row.changedAfter);
    EXPECT_EQ(!window.scripts.empty(), followed);
  }
}

TEST_F(Events, ClickWithoutPageWindowCancelsNothing) {
  Czvq* unsited = new Czvq;
  Link(window, "01002");
  engine().pageWindow = &window;
  EXPECT_EQ(unsited->MouseClick(), S_OK);
  EXPECT_FALSE(window.event->cancelled);
  unsited->Release();
}

TEST_F(Events, BackAndForwardLinks) {
  auto click = [&](const std::string& href, const std::string& id, const std::string& label) {
    Link(window, href, id, label);
    window.scripts.clear();
    return object->MouseClick();
  };
  click("01001", "", "x");
  window.ScrollTo(0, 200);
  click("01002", "", "y");
  click("01003", "", "z");
  auto reset = [&] { RecordPageState(&window, engine().pageStates, TextString(""), TextString(""), 0); };
  reset();
  window.ScrollTo(0, 0);
  EXPECT_EQ(click("bk", "bar", ""), S_OK);
  EXPECT_EQ(Opened(window), "01002");
  EXPECT_EQ(click("bk", "bar", ""), S_OK);
  EXPECT_EQ(Opened(window), "01001");
  EXPECT_EQ(window.scrollY, 200);  // where 01001 was left
  reset();
  window.ScrollTo(0, 30);
  // Nothing before the first: nothing opened or scrolled, fix() still runs.
  EXPECT_EQ(click("bk", "bar", ""), S_OK);
  EXPECT_EQ(Opened(window), "");
  EXPECT_EQ(window.scrollY, 30);
  EXPECT_EQ(window.scripts.size(), 1u);
  EXPECT_EQ(click("fd", "bar", ""), S_OK);
  EXPECT_EQ(Opened(window), "01002");
  // A study page entry is rebuilt by its own builder, not opened, and its
  // place restored.
  TextString key("study1"), text("PGW");
  engine().TrackLink(key, &window, &engine().history, text);
  window.ScrollTo(0, 400);
  engine().SelectWindow(&window, &engine().history);
  click("bk", "bar", "");
  EXPECT_EQ(click("fd", "bar", ""), S_OK);
  EXPECT_EQ(std::string(engine().currentHistory->current->key), "study1");
  std::string opened = Opened(window);
  EXPECT_TRUE(opened == "01002" || opened.rfind("pget:", 0) == 0) << opened;
  EXPECT_EQ(window.scrollY, 400);
}

TEST_F(Events, OpenDelayStartsOnLinksAndLeavingCancelsIt) {
  Link(window, "01002", "", "创2");
  EXPECT_EQ(object->MouseOver(), S_OK);
  ASSERT_NE(object->popup, nullptr);
  EXPECT_EQ(engine().popupView, object->popup);
  UINT_PTR first = static_cast<UINT_PTR>(engine().openTimer);
  ASSERT_TRUE(timers.Pending(first));
  EXPECT_EQ(timers.timers[first].elapse, 450u);
  // The next link restarts it.
  Link(window, "01003", "", "创3");
  object->MouseOver();
  UINT_PTR second = static_cast<UINT_PTR>(engine().openTimer);
  EXPECT_FALSE(timers.Pending(first));
  EXPECT_TRUE(timers.Pending(second));
  // Leaving before it has run cancels the preview.
  object->MouseOut();
  EXPECT_FALSE(timers.Pending(second));
  EXPECT_EQ(engine().openTimer, 0);
  // Plain text starts nothing.
  Event(window, "DIV")->innerText = u"plain";
  object->MouseOver();
  EXPECT_EQ(engine().openTimer, 0);
  // An S element starts it; when it runs the timer is gone and marked fired.
  Event(window, "S")->innerText = u"s";
  engine().bosk = 1;
  object->MouseOver();
  EXPECT_EQ(engine().bosk, 0);
  UINT_PTR third = static_cast<UINT_PTR>(engine().openTimer);
  ASSERT_TRUE(timers.Fire(third));
  EXPECT_FALSE(timers.Pending(third));
  EXPECT_EQ(engine().openTimer, -1);
  // An element whose text is the tag taken last: no new start.
  Event(window, "B")->innerText = u"S";
  object->MouseOver();
  EXPECT_EQ(engine().openTimer, -1);
}

TEST_F(Events, CloseDelayOncePerPopupAndNotInSlideMode) {
  // Without a pop-up, MouseOut does nothing.
  Link(window, "01002", "", "x", "BoSk");
  EXPECT_EQ(object->MouseOut(), S_OK);
  EXPECT_EQ(timers.timers.size(), 0u);
  object->MouseOver();
  ::view* popup = object->popup;
  timers.timers.clear();
  object->MouseOut();
  EXPECT_EQ(engine().bosk, 1);
  ASSERT_TRUE(timers.Pending(popup->closeTimer));
  EXPECT_EQ(timers.timers[popup->closeTimer].elapse, 200u);
  int32_t closeTimer = popup->closeTimer;
  object->MouseOut();  // a pending close delay is not restarted
  EXPECT_EQ(popup->closeTimer, closeTimer);
  EXPECT_EQ(timers.timers.size(), 1u);
  // A new link hovered meanwhile: the close delay leaves its open delay alone.
  Link(window, "01003", "", "y");
  object->MouseOver();
  UINT_PTR open = static_cast<UINT_PTR>(engine().openTimer);
  ASSERT_TRUE(timers.Fire(static_cast<UINT_PTR>(closeTimer)));
  EXPECT_EQ(popup->closeTimer, 0);
  EXPECT_FALSE(timers.Pending(static_cast<UINT_PTR>(closeTimer)));
  EXPECT_TRUE(timers.Pending(open));
  object->MouseOut();
  EXPECT_FALSE(timers.Pending(open));
  ASSERT_TRUE(timers.Fire(static_cast<UINT_PTR>(popup->closeTimer)));

  // Slide mode: leaving starts no close delay.
  engine().slide.mode = 1;
  object->MouseOut();
  EXPECT_EQ(popup->closeTimer, 0);
  engine().slide.mode = 0;

  // A click gives the pop-up its close delay too (a link that opens
  // nothing, as showing a page in the pop-up stops the delay).
  Link(window, "page.htm");
  object->MouseClick();
  EXPECT_TRUE(timers.Pending(static_cast<UINT_PTR>(popup->closeTimer)));

  // The page object goes while its close delay is pending: the delay finds
  // no pop-up and does nothing.
  closeTimer = popup->closeTimer;
  ReleaseObject();
  EXPECT_EQ(engine().popupView, nullptr);
  if (timers.Pending(static_cast<UINT_PTR>(closeTimer))) timers.Fire(static_cast<UINT_PTR>(closeTimer));
  EXPECT_FALSE(timers.Pending(static_cast<UINT_PTR>(closeTimer)));
  Forzvq::OnCloseDelayTimer(nullptr, WM_TIMER, 12345, 0);
}

TEST_F(Events, AutoScrollStopsWhenALinkIsFollowed) {
  engine().scrollTimer = static_cast<int>(timers.Start(nullptr, 50, [](HWND, UINT, UINT_PTR, DWORD) {}));
  UINT_PTR scroll = static_cast<UINT_PTR>(engine().scrollTimer);
  Link(window, "01002");
  object->MouseClick();
  EXPECT_EQ(engine().scrollTimer, 0);
  EXPECT_FALSE(timers.Pending(scroll));
}

}  // namespace
}  // namespace history_test
