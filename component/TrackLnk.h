// The navigation history of the page windows: one WndTrackLnk per page
// window, each a chain of TrackLnkEntry, and the string pool TrackLnkBuf
// whose blocks hold the entries' keys and texts.
#pragma once
#include <cstdint>

namespace dom {
class Window;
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

// The history of one page window. A new history holds one entry with
// scroll position -1, no key and no text.
class WndTrackLnk {
 public:
  WndTrackLnk() : first(new TrackLnkEntry), current(first) {}
  // Frees every entry reachable from the first one.
  virtual ~WndTrackLnk() {
    TrackLnkEntry* entry = first;
    while (entry) {
      TrackLnkEntry* following = entry->next;
      delete entry;
      entry = following;
    }
  }
  WndTrackLnk(const WndTrackLnk&) = delete;
  WndTrackLnk& operator=(const WndTrackLnk&) = delete;

  // The page window the history belongs to (borrowed); null until claimed.
  dom::Window* window = nullptr;
  WndTrackLnk* nextList = nullptr;
  WndTrackLnk* previousList = nullptr;
  TrackLnkEntry* first;
  TrackLnkEntry* current;
};

// One block of the history's string pool. Strings are stored one after
// another with their terminating zero and are never moved or freed.
class TrackLnkBuf {
 public:
  static constexpr int kBlockSize = 4060;

  explicit TrackLnkBuf(TrackLnkBuf* previous = nullptr)
      : data(new char[kBlockSize]()), previousBlock(previous) {}
  virtual ~TrackLnkBuf() { delete[] data; }
  TrackLnkBuf(const TrackLnkBuf&) = delete;
  TrackLnkBuf& operator=(const TrackLnkBuf&) = delete;

  char* data;
  int32_t used = 0;
  TrackLnkBuf* nextBlock = nullptr;
  TrackLnkBuf* previousBlock;
};
