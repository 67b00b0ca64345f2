// The navigation history of the page windows: one WndTrackLnk per page
// window, each a chain of TrackLnkEntry, and the string pool TrackLnkBuf
// whose blocks hold the entries' keys and texts.
//
// A page window is the frame that shows a page: a page loaded again in the
// same view (the reader loads its page anew for every book) takes the
// history its predecessor left there, as a browser's window keeps its
// history across the documents it shows.
//
// Growth is bounded: a history keeps at most kMaxEntries entries (the
// oldest one that is not current makes room), the history of a page that
// has gone without a view to come back to is emptied and taken by the next
// new page window, and a pool block whose strings are all released goes
// back (the embedded first block stays, the current one is reused from its
// start).
#pragma once
#include <cstdint>
#include <string>

class TextString;

namespace dom {
class Window;
class Browser;
}

// One visited page. Key and text point into the string pool.
struct TrackLnkEntry {
  // Scroll position to restore; -1 when the history does not scroll.
  int32_t scrollTop = -1;
  const char* key = nullptr;
  const char* text = nullptr;
  TrackLnkEntry* next = nullptr;
  TrackLnkEntry* previous = nullptr;
};

// One block of the history's string pool. Strings are stored one after
// another with their terminating zero and are never moved.
class TrackLnkBuf {
 public:
  static constexpr int kBlockSize = 4060;

  // A block of kBlockSize bytes, or of `size` bytes when that is larger (a
  // string that does not fit an ordinary block gets a block of its own).
  explicit TrackLnkBuf(TrackLnkBuf* previous = nullptr, int size = kBlockSize);
  virtual ~TrackLnkBuf() { delete[] data; }
  TrackLnkBuf(const TrackLnkBuf&) = delete;
  TrackLnkBuf& operator=(const TrackLnkBuf&) = delete;

  // Copies the n bytes of text and a zero into the pool whose last block is
  // `current`, chaining a new block when they do not fit; slot := their
  // address. n <= 0 leaves slot null. False (slot null) when no block could
  // be allocated.
  static bool Store(TrackLnkBuf*& current, const char* text, int n, const char*& slot);
  // Gives back a string stored in the pool that begins at `first`; a block
  // that holds no live string any more is freed (or, the current block,
  // reused from its start). Null or foreign pointers are ignored.
  static void Release(TrackLnkBuf& first, TrackLnkBuf*& current, const char* string);
  // Number of blocks in the pool that begins at `first`.
  static int CountBlocks(const TrackLnkBuf& first);

  bool Holds(const char* string) const { return string >= data && string < data + size; }

  char* data;
  int32_t used = 0;
  TrackLnkBuf* nextBlock = nullptr;
  TrackLnkBuf* previousBlock;
  // Bytes of data.
  int32_t size;
  // Strings of this block still referred to by an entry.
  int32_t live = 0;
};

// The history of one page window. A new history holds one entry with
// scroll position -1, no key and no text.
class WndTrackLnk {
 public:
  static constexpr int kMaxEntries = 1000;

  // A history with its first entry; `first` is null only when that entry
  // could not be allocated.
  WndTrackLnk();
  // Frees every entry (not their strings, which belong to the pool).
  virtual ~WndTrackLnk();
  WndTrackLnk(const WndTrackLnk&) = delete;
  WndTrackLnk& operator=(const WndTrackLnk&) = delete;

  // The history of window in the chain that begins at firstList: the one
  // whose window it is; else the one a gone page of the same view and
  // address left; else one that no page has claimed (or whose page has gone
  // for good); else a new one chained after the last. The history found
  // gets the window, view and address. Null for a null window, and when a
  // new history could not be allocated.
  static WndTrackLnk* SelectWindow(dom::Window* window, WndTrackLnk* firstList, dom::Browser* view = nullptr,
                                   const std::u16string& address = std::u16string());
  // Makes the entry with this key and text current, or stores them in the
  // empty entry of a new history, or inserts a new entry after the current
  // one. False when nothing could be stored (out of memory).
  bool Visit(const TextString& key, const TextString& text, TrackLnkBuf& pool, TrackLnkBuf*& current);
  // The page of this history has gone: with a view, the history waits for
  // the next page of that view and address; without one, every entry but an
  // empty first one goes (their strings back to the pool) and the history
  // waits for the next new page window.
  void Forget(TrackLnkBuf& pool, TrackLnkBuf*& current);
  int CountEntries() const { return entries; }

  // The page window the history belongs to (borrowed); null until claimed
  // and after its page has gone.
  dom::Window* window = nullptr;
  // The view that showed the page (only compared: views live as long as
  // the process) and the page's address without query or anchor; null and
  // empty for a page without a view of its own.
  dom::Browser* view = nullptr;
  std::u16string address;
  WndTrackLnk* nextList = nullptr;
  WndTrackLnk* previousList = nullptr;
  TrackLnkEntry* first;
  TrackLnkEntry* current;

 private:
  // Removes one entry other than the current one to keep within
  // kMaxEntries: the first, or the last when the first is current.
  void DropOldest(TrackLnkBuf& pool, TrackLnkBuf*& currentBlock);
  void Unlink(TrackLnkEntry* entry, TrackLnkBuf& pool, TrackLnkBuf*& currentBlock);

  int entries;
};
