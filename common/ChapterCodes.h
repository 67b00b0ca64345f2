// Chapter codes: book x 1000 + chapter, written with five digits ("01001"
// is Genesis 1, "66022" Revelation 22). Books 1-66 in canon order; the
// table below gives each book's chapter count (1,189 chapters in all).
#pragma once
#include "common/TextString.h"

// Chapter counts indexed by book - 1.
extern const unsigned char gChapterCounts[66];

// The chapter count of a book, 0 outside 1-66.
int ChapterCount(int book);

// The test of a page key: mode 0 gives the code's value when the key starts
// with a valid chapter code, else 0; mode 1 gives 1 when the key starts with
// a valid chapter code or is a seven-character book page key ("0100000",
// "010002j", ...), else 0. Only the first five characters are read.
int IsChapterCode(const char* key, int length, int mode);
inline int IsChapterCode(const TextString& key, int mode) {
  return IsChapterCode(key.GetBuffer(), key.GetLength(), mode);
}

// The chapter after and before a code's value; 0 when there is none.
int NextChapter(int code);
int PreviousChapter(int code);
