/*
 * Cuts a text into items and hands them out by index. Split clears the list, counts the separators
 * to size the item array, then walks from the end of the text back to item 0. The mode set there
 * decides how the items are read and freed later.
 */
#include "common/StringList.h"

#include <cstdlib>
#include <cstring>

void* StringList::Item(int index) const {
  if (index < 0 || index >= count) return nullptr;
  return items[index];
}

TextString* StringList::ItemString(int index) const {
  return mode == 4 ? static_cast<TextString*>(Item(index)) : nullptr;
}

const char* StringList::ItemText(int index) const {
  void* item = Item(index);
  if (!item) return nullptr;
  return mode == 4 ? static_cast<TextString*>(item)->GetBuffer() : static_cast<const char*>(item);
}

void StringList::Clear() {
  // In mode 5 the items point into buffer, so only the array and the buffer are freed.
  if (mode == 4) {
    for (int i = 0; i < count; ++i) delete static_cast<TextString*>(items[i]);
  }
  std::free(items);
  std::free(buffer);
  items = nullptr;
  buffer = nullptr;
  count = 0;
  mode = 0;
}

static TextString* NewItem(const char* text) {
  return new TextString(256, text, 32);
}

void StringList::Split(TextString& source, const char* separator, int newMode) {
  Clear();
  mode = newMode == 5 ? 5 : 4;
  const int s = separator ? static_cast<int>(std::strlen(separator)) : 0;
  const int n = s ? source.Count(separator, 0, 8192) : 0;
  count = n + 1;
  items = static_cast<void**>(std::calloc(count, sizeof(void*)));
  char* base = source.GetBuffer();
  if (mode == 5) {
    buffer = static_cast<char*>(std::malloc(source.GetLength() + 1));
    std::memcpy(buffer, source.GetBuffer(), source.GetLength());
    buffer[source.GetLength()] = 0;
    base = buffer;
  }
  // The walk from the end. Should the backward search find fewer separators
  // than the count (overlapping separators), the items left over are empty.
  static const char kNothing[1] = {0};
  int a = source.GetLength();
  for (int i = count - 1; i >= 1; --i) {
    // ReverseFind takes a negative start as the end of the text, so a used-up position must not
    // reach it. For "a,b,c" the cuts fall at 3 and then 1, giving "c" and "b" and leaving "a" for
    // item 0.
    int p = a >= 0 ? source.ReverseFind(separator, a) : -1;
    const char* piece = p >= 0 ? base + p + s : kNothing;
    if (mode == 4) items[i] = NewItem(piece);
    else items[i] = const_cast<char*>(piece);
    if (p >= 0) {
      if (mode == 4) source.GetBuffer()[p] = 0;
      else buffer[p] = 0;
    }
    a = p >= 0 ? p - s : -1;
  }
  if (mode == 4) items[0] = NewItem(source.GetBuffer());
  else items[0] = base;
}
