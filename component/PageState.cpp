// The page-state list and the table of the view that shows each page.
#include "component/PageState.h"

#include "platform/dom/dom.h"

// Finds the window's node, or appends one, and overwrites its key, text and value, so a window has
// one record however often it opens pages. An empty list stays empty: the first node must come
// from the caller.
PageStateEntry* RecordPageState(dom::Window* window, PageStateEntry* head, const TextString& key,
                                const TextString& text, int16_t value) {
  if (!head) return nullptr;
  // The head passed in may be a node in mid-list, so the search rewinds to the first node.
  PageStateEntry* node = head;
  while (node->previous) node = node->previous;
  PageStateEntry* last = node;
  for (; node; node = node->next) {
    if (node->window == window) break;
    last = node;
  }
  if (!node) {
    node = new PageStateEntry;
    node->window = window;
    node->previous = last;
    last->next = node;
  }
  node->key.Assign(key);
  node->text.Assign(text);
  node->value = value;
  // The reading calendar and the study pages always fill the body.
  if (node->text.IsEqual("seti") || node->text.IsEqual("pget")) node->MarkShown();
  return node;
}

// Deletes the node and returns a neighbour, the previous one by preference, or null when it was
// the last left.
PageStateEntry* UnlinkPageState(PageStateEntry* node) {
  if (!node) return nullptr;
  PageStateEntry* previous = node->previous;
  PageStateEntry* next = node->next;
  if (previous) previous->next = next;
  if (next) next->previous = previous;
  delete node;
  return previous ? previous : next;
}

void PageViewTable::Remember(dom::Window* window, dom::Browser* view) {
  if (!window || !view) return;
  uint64_t frame = window->FrameId();
  for (PageView& entry : pageViews) {
    if (entry.frame == frame) {
      entry.browser = view;
      return;
    }
  }
  const int slots = static_cast<int>(sizeof pageViews / sizeof pageViews[0]);
  // A new frame takes the next slot in turn; once the table is full, this overwrites the entry
  // added longest ago.
  pageViews[nextPageView] = PageView{frame, view};
  nextPageView = (nextPageView + 1) % slots;
}

dom::Browser* PageViewTable::Of(dom::Window* window) {
  if (!window) return nullptr;
  uint64_t frame = window->FrameId();
  for (PageView& entry : pageViews)
    if (entry.browser && entry.frame == frame) return entry.browser;
  return nullptr;
}
