// What each page window shows, for a configuration reload to open it again:
// the page-state list, one node per page window that has opened a page
// (the head node belongs to no window), and the table of the view that
// shows each page.
#pragma once
#include <cstdint>

#include "common/TextString.h"

namespace dom {
class Browser;
class Window;
}

struct PageStateEntry {
  PageStateEntry* next = nullptr;
  PageStateEntry* previous = nullptr;
  // The page window (borrowed); null only in the head node.
  dom::Window* window = nullptr;
  // The key opened last in that window.
  TextString key;
  // The link text of that opening, "seti" for the reading calendar or
  // "pget" for a study page.
  TextString text;
  // The link value of that opening.
  int16_t value = 0;
  // What the window's body shows: the last opening written into the body
  // (a chapter shown in the pop-up leaves it alone), the reading calendar
  // or a study page. The reload reopens this one.
  bool shown = false;
  TextString shownKey;
  TextString shownText;
  int16_t shownValue = 0;

  void MarkShown() {
    shown = true;
    shownKey.Assign(key);
    shownText.Assign(text);
    shownValue = value;
  }
};

// Records what window opened last in the list that head belongs to (any of
// its nodes will do): its node, added at the end when the window has none.
// Null without a head.
PageStateEntry* RecordPageState(dom::Window* window, PageStateEntry* head, const TextString& key,
                                const TextString& text, int16_t value);
// Takes node out of its list and frees it; returns the previous node, or
// the next when there is none.
PageStateEntry* UnlinkPageState(PageStateEntry* node);

// The view that shows each page, so that the title of a page reopened or
// opened from another view's call goes to its own view. Kept by the page's
// frame id (never reused), beside the page-state list; the oldest entry
// makes room when the table is full.
class PageViewTable {
 public:
  // Called when a page object is sited with its window and view.
  void Remember(dom::Window* window, dom::Browser* view);
  // The view of window's page, or null.
  dom::Browser* Of(dom::Window* window);

 private:
  struct PageView {
    uint64_t frame;
    dom::Browser* browser;
  };
  PageView pageViews[64] = {};
  int nextPageView = 0;
};
