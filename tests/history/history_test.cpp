// The navigation history: visits, moves back and forward with GoFunc, the
// scroll positions kept per entry, several page windows, the string pool
// and what happens when a page goes.
#include <string>
#include <vector>

#include "component/TrackLnk.h"
#include "tests/history/history_fixture.h"

namespace history_test {
namespace {

// The keys of a history in order, the current one marked with "*".
std::string Order(const WndTrackLnk* list) {
  std::string out;
  for (const TrackLnkEntry* e = list->first; e; e = e->next) {
    if (!out.empty()) out += ",";
    if (e == list->current) out += "*";
    out += e->key ? e->key : "-";
  }
  return out;
}

class History : public PageFixture {
 protected:
  // A visit as a page makes it (the key is changed in place).
  int Visit(const std::string& key, const std::string& text = "t", dom::FakeWindow* w = nullptr) {
    TextString k(key.c_str()), t(text.c_str());
    return engine().TrackLink(k, w ? w : &window, &engine().history, t);
  }
  HRESULT Go(int step, dom::FakeWindow* w = nullptr) {
    engine().pageWindow = w ? w : &window;
    return engine().GoFunc(step);
  }
  WndTrackLnk* ListOf(dom::FakeWindow& w) {
    for (WndTrackLnk* list = &engine().history; list; list = list->nextList)
      if (list->window == &w) return list;
    return nullptr;
  }
  void ScrollPage(dom::FakeWindow& w, int top) { w.ScrollTo(0, top); }
};

TEST_F(History, MovesThroughOneWindow) {
  // Each step: a visit ("+key") or a move (-1, 1, 5); then the order of the
  // history and what the move reopened ("" for nothing).
  struct Step {
    const char* visit;
    int move;
    const char* order;
    const char* reopened;
  };
  const Step steps[] = {
      {"01001", 0, "*01001", nullptr},
      {"01002", 0, "01001,*01002", nullptr},
      {"01003", 0, "01001,01002,*01003", nullptr},
      {nullptr, -1, "01001,*01002,01003", "01002"},
      {nullptr, -1, "*01001,01002,01003", "01001"},
      {nullptr, -1, "*01001,01002,01003", ""},  // nothing before the first
      {nullptr, 5, "*01001,01002,01003", ""},   // already the first
      {"01004", 0, "01001,*01004,01002,01003", nullptr},  // the forward part stays
      {nullptr, 1, "01001,01004,*01002,01003", "01002"},
      {nullptr, 1, "01001,01004,01002,*01003", "01003"},
      {nullptr, 1, "01001,01004,01002,*01003", ""},  // nothing after the last
      {nullptr, 5, "*01001,01004,01002,01003", "01001"},
      {"01002", 0, "01001,01004,*01002,01003", nullptr},  // same key and text: no new entry
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.order);
    if (s.visit) {
      EXPECT_EQ(Visit(s.visit), 1);
    } else {
      window.scripts.clear();
      ScrollPage(window, 40);
      EXPECT_EQ(Go(s.move), S_OK);
      std::string now = Opened(window);
      if (*s.reopened) {
        EXPECT_EQ(now, s.reopened);
        EXPECT_GT(window.document.bodyWrites, 0);  // shown in the page, as a browser does
      } else {
        EXPECT_EQ(window.scrollY, 0);  // back to the top
      }
      ASSERT_EQ(window.scripts.size(), 1u);
      EXPECT_EQ(window.scripts[0], u"fix()");
      EXPECT_EQ(engine().busy, 0);
      // Forget what was opened, so that the next move shows its own.
      RecordPageState(&window, engine().pageStates, TextString(""), TextString(""), 0);
    }
    EXPECT_EQ(Order(engine().currentHistory), s.order);
  }
}

TEST_F(History, SameKeyWithAnotherTextIsANewEntry) {
  Visit("01001", "a");
  Visit("01002", "a");
  Visit("01001", "a");
  EXPECT_EQ(Order(engine().currentHistory), "*01001,01002");
  Visit("01001", "b");
  EXPECT_EQ(Order(engine().currentHistory), "01001,*01001,01002");
  // An entry without a text never matches, so such visits add up.
  Visit("01003", "");
  Visit("01003", "");
  EXPECT_EQ(Order(engine().currentHistory), "01001,01001,01003,*01003,01002");
}

TEST_F(History, KeysAreLowerCasedAndCutAtTheirLastSlash) {
  struct Row {
    const char* key;
    int result;
    const char* stored;  // the caller's key afterwards
  };
  const Row rows[] = {
      {"Res://X/Y/Page.HTM", 1, "page.htm"},
      {"LAYOUT5", 0, "LAYOUT5"},  // neither recorded nor changed
      {"abc/", 1, "abc/"},
      {"/", 1, "/"},
      {"ABC癆/DEF", 1, "def"},
      {"癆A", 1, "癆a"},  // B0 41: the second byte of a character stays
      {"LAYOUT", 0, "LAYOUT"},
      {"layout5", 1, "layout5"},  // only the upper-case prefix is left alone
      {"x\xB0", 1, "x\xB0"},   // a lead byte without its second byte
  };
  for (const Row& row : rows) {
    TextString key(row.key), text("t");
    EXPECT_EQ(engine().TrackLink(key, &window, &engine().history, text), row.result) << row.key;
    EXPECT_EQ(Str(key), row.stored) << row.key;
  }
  EXPECT_EQ(Order(engine().currentHistory), "page.htm,abc/,/,def,癆a,layout5,*x\xB0");
}

TEST_F(History, EmptyKeyAndTextOnlySelectTheWindow) {
  dom::FakeWindow other;
  Visit("01001");
  EXPECT_EQ(Visit("", ""), 1);
  EXPECT_EQ(Order(engine().currentHistory), "*01001");
  Visit("", "", &other);
  EXPECT_EQ(engine().currentHistory->window, &other);
  EXPECT_EQ(Order(engine().currentHistory), "*-");
  EXPECT_EQ(engine().currentHistory->previousList, &engine().history);
}

TEST_F(History, WithoutAPageWindowNothingIsRecordedOrMoved) {
  Visit("01001");
  TextString key("01002"), text("t");
  EXPECT_EQ(engine().TrackLink(key, nullptr, &engine().history, text), 1);
  EXPECT_EQ(Order(engine().currentHistory), "*01001");
  EXPECT_EQ(engine().history.nextList, nullptr);
  engine().pageWindow = nullptr;
  EXPECT_EQ(engine().GoFunc(-1), S_OK);
  EXPECT_EQ(engine().GoFunc(5), S_OK);
  EXPECT_EQ(Order(engine().currentHistory), "*01001");
  EXPECT_EQ(engine().busy, 0);
}

TEST_F(History, WindowsKeepTheirOwnHistories) {
  dom::FakeWindow second, third;
  Visit("01001");
  Visit("01002", "t", &second);
  Visit("01003");
  Visit("01004", "t", &second);
  Visit("01002", "t", &third);
  EXPECT_EQ(ListOf(window), &engine().history);
  ASSERT_NE(ListOf(second), nullptr);
  ASSERT_NE(ListOf(third), nullptr);
  EXPECT_EQ(Order(ListOf(window)), "01001,*01003");
  EXPECT_EQ(Order(ListOf(second)), "01002,*01004");
  EXPECT_EQ(Order(ListOf(third)), "*01002");
  EXPECT_EQ(ListOf(second)->nextList, ListOf(third));

  Go(-1, &second);
  EXPECT_EQ(Opened(second), "01002");
  EXPECT_EQ(Order(ListOf(second)), "*01002,01004");
  EXPECT_EQ(Order(ListOf(window)), "01001,*01003");
  EXPECT_EQ(Opened(window), "");
}

TEST_F(History, ScrollPositionsFollowTheLinkText) {
  // Fixture messages: item k is "M" + k.
  struct Row {
    const char* text;
    int leftAt;       // the page's position when the entry is left
    int firstVisit;   // stored when the entry is made
    int whenLeft;     // stored when it is left
  };
  const Row rows[] = {
      {"x", 120, 120, 350},       // plain text: the page's position
      {"", 120, 120, 350},        // no text: likewise
      {"1:5", 120, -1, -1},       // a verse: the page scrolls itself
      {":5", 120, 120, 350},      // ":" first does not count
      {"xM4", 120, 0, 350},       // a chapter: the top, then where it was left
      {"xM3", 120, 0, 350},
      {"xM64", 120, 0, 350},
      {"M4x", 120, 120, 350},     // item at the start does not count
      {"xM4M1", 120, -1, -1},     // item 1 anywhere: no scroll
      {"M2", 120, -1, -1},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::string key = "k" + std::to_string(++n);
    ScrollPage(window, row.leftAt);
    engine().pageWindow = &window;
    Visit(key, row.text);
    TrackLnkEntry* entry = engine().currentHistory->current;
    EXPECT_EQ(entry->scrollTop, row.firstVisit);
    ScrollPage(window, 350);
    engine().SelectWindow(&window, &engine().history);
    EXPECT_EQ(entry->scrollTop, row.whenLeft);
  }
}

TEST_F(History, ReopenedChapterReturnsToWhereItWasLeft) {
  Prepare("ISNOPAD=1\r\n");
  engine().pageWindow = &window;
  Visit("01001", "创1M4");
  EXPECT_EQ(engine().currentHistory->current->scrollTop, 0);
  ScrollPage(window, 350);
  Visit("01002", "1:1");
  ScrollPage(window, 10);
  Go(-1);
  EXPECT_EQ(Opened(window), "01001");
  EXPECT_EQ(Str(engine().lastKey), "01001");
  EXPECT_EQ(window.document.bodyWrites, 1);  // "ISNOPAD": into the page
  EXPECT_EQ(window.scrollY, 350);
  // The verse entry stored -1: not scrolled by the history.
  ScrollPage(window, 77);
  Go(1);
  EXPECT_EQ(Opened(window), "01002");
  EXPECT_EQ(engine().currentHistory->current->scrollTop, -1);
  EXPECT_EQ(window.scrollY, 77);
}

TEST_F(History, BusyPageOperationIsNotMovedUnder) {
  Visit("01001");
  Visit("01002");
  engine().busy = 1;
  ScrollPage(window, 90);
  EXPECT_EQ(Go(-1), S_OK);
  EXPECT_EQ(Order(engine().currentHistory), "01001,*01002");
  EXPECT_EQ(Opened(window), "");
  EXPECT_EQ(window.scrollY, 0);
  EXPECT_EQ(engine().busy, 1);  // still its owner's
  engine().busy = 0;
}

TEST_F(History, PoolChainsBlocksAndKeepsEarlierStrings) {
  std::vector<const char*> keys;
  std::vector<std::string> expected;
  for (int i = 0; i < 60; ++i) {
    std::string key(90, static_cast<char>('a' + i % 26));
    key += std::to_string(i);
    Visit(key);
    keys.push_back(engine().currentHistory->current->key);
    expected.push_back(key);
  }
  EXPECT_EQ(TrackLnkBuf::CountBlocks(engine().stringPool), 2);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(std::string(keys[i]), expected[i]);
  for (const TrackLnkBuf* b = &engine().stringPool; b; b = b->nextBlock) EXPECT_LE(b->used, b->size);

  // A string longer than a block gets a block of its own size.
  std::string huge(9000, 'q');
  Visit(huge);
  const TrackLnkEntry* entry = engine().currentHistory->current;
  EXPECT_EQ(std::string(entry->key), huge);
  for (const TrackLnkBuf* b = &engine().stringPool; b; b = b->nextBlock) EXPECT_LE(b->used, b->size);
  // Revisiting it makes no new entry.
  Visit("other");
  Visit(huge);
  EXPECT_EQ(engine().currentHistory->current, entry);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(std::string(keys[i]), expected[i]);
}

TEST_F(History, GrowthIsBounded) {
  const int cap = WndTrackLnk::kMaxEntries;
  int mostBlocks = 0;
  for (int i = 0; i < 5 * cap; ++i) {
    Visit("key" + std::to_string(i), "text" + std::to_string(i));
    int blocks = TrackLnkBuf::CountBlocks(engine().stringPool);
    if (blocks > mostBlocks) mostBlocks = blocks;
  }
  WndTrackLnk* first = ListOf(window);
  EXPECT_EQ(first->CountEntries(), cap);
  EXPECT_EQ(std::string(first->current->key), "key" + std::to_string(5 * cap - 1));
  EXPECT_EQ(std::string(first->first->key), "key" + std::to_string(4 * cap));
  // The blocks of dropped entries went back: about what 1000 entries need.
  EXPECT_LE(mostBlocks, 8);
  // From the first entry too, the oldest entry makes room.
  Go(5);
  Visit("new", "x");
  EXPECT_EQ(first->CountEntries(), cap);
  EXPECT_EQ(Order(first).substr(0, 16), "*new,key4001,key");
  const TrackLnkEntry* last = first->current;
  while (last->next) last = last->next;
  EXPECT_EQ(std::string(last->key), "key4999");
}

TEST_F(History, PageThatGoesLeavesNoPointerBehind) {
  // A page without a view of its own: its history is emptied and taken by
  // the next new page window.
  auto* second = new dom::FakeWindow;
  Czvq* page = new Czvq;
  auto* site = new dom::FakePageSite(second, nullptr);
  page->SetSite(site);
  site->Release();
  Visit("01001");
  Visit("01002", "t", second);
  Visit("01003", "t", second);
  WndTrackLnk* list = ListOf(*second);
  ASSERT_NE(list, nullptr);
  int blocks = TrackLnkBuf::CountBlocks(engine().stringPool);
  page->Release();
  EXPECT_EQ(ListOf(*second), nullptr);
  EXPECT_EQ(list->window, nullptr);
  EXPECT_EQ(Order(list), "*-");
  EXPECT_LE(TrackLnkBuf::CountBlocks(engine().stringPool), blocks);
  delete second;
  dom::FakeWindow third;
  Visit("01004", "t", &third);
  EXPECT_EQ(ListOf(third), list);
  EXPECT_EQ(Order(list), "*01004");
  EXPECT_EQ(Order(ListOf(window)), "*01001");
  EXPECT_EQ(list->nextList, nullptr);
}

TEST_F(History, PageLoadedAgainInItsViewKeepsTheHistory) {
  dom::FakeBrowser readerView;
  auto load = [&](dom::FakeWindow& w, const char16_t* url) {
    w.document.url = url;
    return Site(w, readerView);
  };
  auto* before = new dom::FakeWindow;
  Czvq* page = load(*before, u"res:///p/pendrik.htm");
  Visit("01001", "t", before);
  Visit("02001", "t", before);
  WndTrackLnk* list = ListOf(*before);
  page->Release();
  delete before;
  EXPECT_EQ(list->window, nullptr);
  EXPECT_EQ(Order(list), "01001,*02001");
  // Another page of that view, and a page of another view: histories of
  // their own.
  dom::FakeWindow other, elsewhere;
  dom::FakeBrowser otherView;
  Czvq* otherPage = load(other, u"res:///p/chaord.htm");
  Visit("x", "t", &other);
  Czvq* elsewherePage = Site(elsewhere, otherView);
  elsewhere.document.url = u"res:///p/pendrik.htm";
  Visit("y", "t", &elsewhere);
  EXPECT_NE(ListOf(other), list);
  EXPECT_NE(ListOf(elsewhere), list);
  // The reader page loaded again there (with a query) goes on where its
  // predecessor stopped.
  dom::FakeWindow after;
  Czvq* again = load(after, u"res:///p/pendrik.htm?03001");
  Visit("03001", "t", &after);
  EXPECT_EQ(ListOf(after), list);
  EXPECT_EQ(Order(list), "01001,02001,*03001");
  Go(-1, &after);
  EXPECT_EQ(Opened(after), "02001");
  for (Czvq* p : {otherPage, elsewherePage, again}) p->Release();
}

TEST_F(History, OpenchahtmRecordsItsKey) {
  Variant value, text;
  VariantSetInt(&value, -2);
  VariantSetBstr(&text, SysAllocString(u"t"));
  BSTR key = SysAllocString(u"Res://X/01002");
  EXPECT_EQ(object->openchahtm(key, value, text), S_OK);
  SysFreeString(key);
  EXPECT_EQ(Order(ListOf(window)), "*01002");
  EXPECT_EQ(Opened(window), "01002");
  EXPECT_EQ(object->GoFunc(-1), S_OK);
  EXPECT_EQ(window.scrollY, 0);
}

}  // namespace
}  // namespace history_test
