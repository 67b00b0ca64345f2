// Removing line breaks from a value that is written into one line of a
// line-based file (settings, search words, the user-text list).
//
// Every CR and LF byte goes, whatever byte stands before it: a GBK lead byte
// followed by LF is a broken character, not a character that holds the LF,
// so a stepping replace would keep it and the value would start a line of
// its own.
#pragma once
#include "TextString.h"

inline void RemoveLineBreaks(TextString& text) {
  char* bytes = text.GetBuffer();
  int kept = 0;
  for (int i = 0; i < text.GetLength(); ++i)
    if (bytes[i] != '\r' && bytes[i] != '\n') bytes[kept++] = bytes[i];
  text.SetLength(kept);
}
