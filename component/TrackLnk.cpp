// The navigation history: the histories of the page windows, their string
// pool, recording visits and moving back and forward.
#include "component/TrackLnk.h"

#include <cstring>
#include <new>

#include "common/TextString.h"
#include "component/Czvq.h"
#include "component/Forzvq.h"
#include "platform/dom/dom.h"

// ---------------------------------------------------------------------------
// The string pool

TrackLnkBuf::TrackLnkBuf(TrackLnkBuf* previous, int size)
    : data(new char[size > kBlockSize ? size : kBlockSize]()),
      previousBlock(previous),
      size(size > kBlockSize ? size : kBlockSize) {}

// Only `current` is tried for room; gaps in earlier blocks are not searched. An empty or null text
// counts as success with a null slot, so a true result does not mean that slot points to a string.
bool TrackLnkBuf::Store(TrackLnkBuf*& current, const char* text, int n, const char*& slot) {
  slot = nullptr;
  if (n <= 0 || !text || !current) return true;
  // The terminating zero needs room too: with 5 bytes left, a text of 5 bytes asks for 6 and goes
  // to a new block.
  if (current->size - current->used < n + 1) {
    TrackLnkBuf* block = new (std::nothrow) TrackLnkBuf(current, n + 1);
    if (!block || !block->data) {
      delete block;
      return false;
    }
    block->nextBlock = current->nextBlock;
    if (block->nextBlock) block->nextBlock->previousBlock = block;
    current->nextBlock = block;
    current = block;
  }
  char* place = current->data + current->used;
  std::memcpy(place, text, static_cast<size_t>(n));
  place[n] = 0;
  current->used += n + 1;
  ++current->live;
  slot = place;
  return true;
}

// Space comes back per block, not per string: nothing is reclaimed until the block's last live
// string goes. The walk starts at the first block because the string may lie in an earlier block
// than `current`.
void TrackLnkBuf::Release(TrackLnkBuf& first, TrackLnkBuf*& current, const char* string) {
  if (!string) return;
  TrackLnkBuf* block = &first;
  while (block && !block->Holds(string)) block = block->nextBlock;
  if (!block || block->live <= 0) return;
  if (--block->live > 0) return;
  // With no live string nothing points into the block, so the current one can be written again
  // from 0. A first block that is no longer current is neither reset nor deleted, as the walks
  // start there.
  if (block == current) {
    block->used = 0;
  } else if (block != &first) {
    block->previousBlock->nextBlock = block->nextBlock;
    if (block->nextBlock) block->nextBlock->previousBlock = block->previousBlock;
    delete block;
  }
}

int TrackLnkBuf::CountBlocks(const TrackLnkBuf& first) {
  int n = 0;
  for (const TrackLnkBuf* block = &first; block; block = block->nextBlock) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// One history

WndTrackLnk::WndTrackLnk() : first(new (std::nothrow) TrackLnkEntry), current(first), entries(first ? 1 : 0) {}

WndTrackLnk::~WndTrackLnk() {
  TrackLnkEntry* entry = first;
  while (entry) {
    TrackLnkEntry* following = entry->next;
    delete entry;
    entry = following;
  }
}

// The whole chain is searched for the window itself before a waiting history is taken, so a window
// that has a history does not get a second. Its view and address then stay as they were when it
// claimed the history.
WndTrackLnk* WndTrackLnk::SelectWindow(dom::Window* window, WndTrackLnk* firstList, dom::Browser* view,
                                       const std::u16string& address) {
  if (!firstList || !window) return nullptr;
  WndTrackLnk* last = firstList;
  WndTrackLnk* left = nullptr;       // left by a gone page of this view and address
  WndTrackLnk* unclaimed = nullptr;  // free for any page
  for (WndTrackLnk* list = firstList; list; list = list->nextList) {
    if (list->window == window) return list;
    if (!list->window) {
      if (!list->view && !unclaimed) unclaimed = list;
      if (view && list->view == view && list->address == address && !left) left = list;
    }
    last = list;
  }
  WndTrackLnk* found = left ? left : unclaimed;
  if (!found) {
    found = new (std::nothrow) WndTrackLnk;
    if (!found) return nullptr;
    if (!found->first) {
      delete found;
      return nullptr;
    }
    found->previousList = last;
    last->nextList = found;
  }
  // A history left by an earlier page keeps its entries and its current one here, so the new page
  // can go back through them.
  found->window = window;
  found->view = view;
  found->address = address;
  return found;
}

bool WndTrackLnk::Visit(const TextString& key, const TextString& text, TrackLnkBuf& pool,
                        TrackLnkBuf*& currentBlock) {
  if (!first) return false;
  TrackLnkEntry* last = first;
  for (TrackLnkEntry* entry = first; entry; entry = entry->next) {
    // A match needs both strings, so an entry stored with an empty key or an empty text is not
    // found by a later visit.
    if (entry->key && entry->text && std::strcmp(entry->key, key.GetBuffer()) == 0 &&
        std::strcmp(entry->text, text.GetBuffer()) == 0) {
      current = entry;
      return true;
    }
    last = entry;
  }
  TrackLnkEntry* target = nullptr;
  if (!last->key && !last->text) {
    target = last;
  } else {
    target = new (std::nothrow) TrackLnkEntry;
    if (!target) return false;
    // The entries ahead are kept, not cut off: with A, B, C and A current, visiting D gives A, D,
    // B, C.
    target->previous = current;
    target->next = current->next;
    if (current->next) current->next->previous = target;
    current->next = target;
    ++entries;
  }
  // Must be set before DropOldest runs, which spares only the current entry. If storing fails, the
  // entry still stays in the chain, with one or both strings null.
  current = target;
  bool stored = TrackLnkBuf::Store(currentBlock, key.GetBuffer(), key.GetLength(), target->key) &&
                TrackLnkBuf::Store(currentBlock, text.GetBuffer(), text.GetLength(), target->text);
  while (entries > kMaxEntries) DropOldest(pool, currentBlock);
  return stored;
}

void WndTrackLnk::DropOldest(TrackLnkBuf& pool, TrackLnkBuf*& currentBlock) {
  TrackLnkEntry* victim = first;
  if (victim == current) {
    while (victim->next) victim = victim->next;
    if (victim == current) return;
  }
  Unlink(victim, pool, currentBlock);
}

// Does not touch `current`, so a caller must not pass the current entry unless it sets `current`
// anew afterwards, as Forget does.
void WndTrackLnk::Unlink(TrackLnkEntry* entry, TrackLnkBuf& pool, TrackLnkBuf*& currentBlock) {
  if (entry->previous) entry->previous->next = entry->next;
  if (entry->next) entry->next->previous = entry->previous;
  if (entry == first) first = entry->next;
  TrackLnkBuf::Release(pool, currentBlock, entry->key);
  TrackLnkBuf::Release(pool, currentBlock, entry->text);
  delete entry;
  --entries;
}

void WndTrackLnk::Forget(TrackLnkBuf& pool, TrackLnkBuf*& currentBlock) {
  window = nullptr;
  if (view || !first) return;
  while (first->next) Unlink(first->next, pool, currentBlock);
  TrackLnkBuf::Release(pool, currentBlock, first->key);
  TrackLnkBuf::Release(pool, currentBlock, first->text);
  // Two null strings mark the entry as empty, which lets Visit fill it instead of adding one.
  first->key = first->text = nullptr;
  first->scrollTop = -1;
  current = first;
}

// ---------------------------------------------------------------------------
// The engine's side

int Forzvq::TrackLink(TextString& key, dom::Window* window, WndTrackLnk* firstList, const TextString& text) {
  // Such a key is not recorded and gives the only 0 result; a window without a history still gives
  // 1.
  if (std::strncmp(key.GetBuffer(), "LAYOUT", 6) == 0) return 0;
  key.KeepLastPathPart();
  // This also saves the scroll position of the entry being left, so it must come before Visit
  // changes the current entry.
  if (!SelectWindow(window, firstList)) return 1;
  if (key.GetLength() > 0 || text.GetLength() > 0) {
    currentHistory->Visit(key, text, stringPool, currentPool);
    SaveScroll(0);
  }
  return 1;
}

bool Forzvq::SelectWindow(dom::Window* window, WndTrackLnk* firstList) {
  // The frame the page is shown in: its view and its address.
  dom::Browser* view = window ? pageViews.Of(window) : nullptr;
  std::u16string address;
  if (dom::Document* document = view ? window->GetDocument() : nullptr) {
    address = document->Url();
    // Pages that differ only in query or anchor share a history address: "a/b.htm?x=1" becomes
    // "a/b.htm".
    size_t end = address.find_first_of(u"?#");
    if (end != std::u16string::npos) address.resize(end);
  }
  WndTrackLnk* list = WndTrackLnk::SelectWindow(window, firstList, view, address);
  if (!list) return false;
  currentHistory = list;
  SaveScroll(1);
  return true;
}

// The stored value tells GoFunc what to do later: scroll to a position, to the top for 0, or not
// at all for -1. An entry without text stores the real position; for the others d decides, with 1
// standing for the real position.
void Forzvq::SaveScroll(int leaving) {
  TrackLnkEntry* entry = currentHistory ? currentHistory->current : nullptr;
  if (!entry) return;
  if (!entry->text) {
    entry->scrollTop = GetScrollTop();
    return;
  }
  const TextString text(entry->text);
  auto holdsAfterStart = [&text](const char* item) { return *item && text.Find(item) > 0; };
  auto holds = [&text](const char* item) { return *item && text.Find(item) >= 0; };
  int d;
  if (holdsAfterStart(Message(3)) || holdsAfterStart(Message(4)) || holdsAfterStart(Message(64)))
    d = leaving ? 1 : 0;
  else
    d = text.FindChar(':') > 0 ? -1 : 1;
  // Tested last so that it overrides the choice above: a text holding message 1 or 2 gets -1 even
  // if message 3 had made d 1.
  if (holds(Message(1)) || holds(Message(2))) d = -1;
  entry->scrollTop = d == 1 ? GetScrollTop() : d;
}

void Forzvq::ForgetHistory(dom::Window* window) {
  // Waiting histories have a null window, so a null argument would match them.
  if (!window) return;
  for (WndTrackLnk* list = &history; list; list = list->nextList)
    if (list->window == window) list->Forget(stringPool, currentPool);
}

void Forzvq::RunPageFix() {
  if (pageWindow) pageWindow->ExecScript(u"fix()");
}

void Forzvq::ScrollTwice(int top) {
  if (!pageWindow) return;
  pageWindow->ScrollTo(0, top);
  if (pageWindow) pageWindow->ScrollTo(0, top);
}

// -1 goes back, 1 goes forward and any other value goes to the first entry. When the first entry
// is already current, that last case finds no target and the page scrolls to its top.
HRESULT Forzvq::GoFunc(int32_t iFno) {
  // Another page operation is under way (a script of its page called in):
  // the history stays where it is and the flag stays its owner's.
  const bool wasBusy = busy != 0;
  TrackLnkEntry* target = nullptr;
  // SelectWindow comes first so that it runs even when busy; it saves the scroll position of the
  // entry being left before `current` moves.
  if (SelectWindow(pageWindow, &history) && !wasBusy) {
    TrackLnkEntry* entry = currentHistory->current;
    if (iFno == -1) {
      target = entry->previous;
    } else if (iFno == 1) {
      target = entry->next;
    } else if (entry->previous) {
      target = entry;
      while (target->previous) target = target->previous;
    }
  }
  if (!target) {
    // Nothing that way: the page goes back to its top.
    busy = 1;
    ScrollTwice(0);
  } else {
    currentHistory->current = target;
    const int32_t scrollTop = target->scrollTop;
    TextString& key = MemberScratch();
    key.Assign(target->key ? target->key : "");
    element.innerHtml.Assign(target->text ? target->text : "");
    // The entry may go while the page is written (its page's script can
    // end pages); only the copies are used from here on.
    // Back and forward show the entry in the page itself, as a browser
    // does: a pop-up would close as soon as the pointer moves over the
    // page, leaving the page where it was.
    if (element.innerHtml.IsEqual("PGW"))
      BuildStudyPage(key);
    else
      OpenPage(key, -2, element.innerHtml);  // the page's own content
    if (scrollTop >= 0) ScrollTwice(scrollTop);
  }
  RunPageFix();
  if (!wasBusy) busy = 0;
  return S_OK;
}
