// Removing line breaks from a value that is written into one line of a
// line-based file (settings, search words, the user-text list).
//
// Every CR and LF byte goes, whatever byte stands before it: a GBK lead byte
// followed by LF is a broken character, not a character that holds the LF,
// so a stepping replace would keep it and the value would start a line of
// its own.
#pragma once
#include <cstring>

#include "TextString.h"

// Removes every byte of `set` (not the zero byte) from the text, byte by byte.
inline void RemoveBytes(TextString& text, const char* set) {
  char* bytes = text.GetBuffer();
  int kept = 0;
  for (int i = 0; i < text.GetLength(); ++i)
    if (bytes[i] == 0 || !std::strchr(set, bytes[i])) bytes[kept++] = bytes[i];
  text.SetLength(kept);
}

inline void RemoveLineBreaks(TextString& text) { RemoveBytes(text, "\r\n"); }
