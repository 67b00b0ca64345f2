// StringList: a TextString split at a separator into items addressed by
// index. Items keep the order of the text; empty items are kept; a text with
// k separators gives k + 1 items.
//
// Modes: 4, every item is an owned TextString; 5, every item is a plain
// zero-terminated text inside one owned copy of the source. An empty list
// has mode 0.
#pragma once
#include "common/TextString.h"

class StringList {
 public:
  StringList() = default;
  ~StringList() { Clear(); }
  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;

  // Rebuilds the list from source split at every occurrence of separator.
  // In mode 4 a zero byte is put into the source's buffer at each separator
  // (its length field is kept), so the source then reads as the first item.
  void Split(TextString& source, const char* separator, int mode);
  void Clear();
  int GetCount() const { return count; }
  int GetMode() const { return mode; }

  // The item as stored: a TextString* in mode 4, a char* in mode 5; null
  // when the index is out of range.
  void* Item(int index) const;
  // The item as a string (mode 4 only), else null.
  TextString* ItemString(int index) const;
  // The item's text in either mode, null when the index is out of range.
  const char* ItemText(int index) const;

 private:
  char* buffer = nullptr;
  void** items = nullptr;
  int count = 0;
  int mode = 0;
};
