/*
 * Checks and steps chapter codes by splitting them into a book (code / 1000) and a chapter (code %
 * 1000) and holding both against one table of chapter counts.
 */
#include "common/ChapterCodes.h"

#include <cstdlib>
#include <cstring>

const unsigned char gChapterCounts[66] = {
    50, 40, 27, 36, 34, 24, 21, 4,  31, 24, 22, 25, 29, 36, 10, 13, 10,
    42, 150, 31, 12, 8, 66, 52, 5,  48, 12, 14, 3,  9,  1,  4,  7,  3,
    3,  3,  2,  14, 4,  28, 16, 24, 21, 28, 16, 16, 13, 6,  6,  4,  4,
    5,  3,  6,  4,  3,  1,  13, 5,  5,  3,  5,  1,  1,  1,  22};

int ChapterCount(int book) { return book >= 1 && book <= 66 ? gChapterCounts[book - 1] : 0; }

int IsChapterCode(const char* key, int length, int mode) {
  if (!key || length < 0) return 0;
  char head[6] = {0};
  // At most five bytes go into the zeroed six-byte buffer, so atoi always finds a terminator;
  // "01001002" is read as 1001, book 1 and chapter 1.
  std::memcpy(head, key, length < 5 ? length : 5);
  int n = std::atoi(head);
  int book = n / 1000, chapter = n % 1000;
  bool valid = book >= 1 && book <= 66 && chapter >= 1 && chapter <= gChapterCounts[book - 1];
  bool pageKey = false;
  if (mode == 1 && length == 7 && chapter == 0) {
    static const char* const kSuffixes[] = {"00", "0b", "0c", "2j", "1z"};
    for (const char* suffix : kSuffixes)
      if (key[5] == suffix[0] && key[6] == suffix[1]) pageKey = true;
  }
  if (!valid && !pageKey) return 0;
  return mode == 0 ? n : 1;
}

int NextChapter(int code) {
  int book = code / 1000, chapter = code % 1000;
  if (ChapterCount(book) == 0 || chapter < 1) return 0;
  if (chapter < ChapterCount(book)) return code + 1;
  // Past the last chapter the code moves to chapter 1 of the next book: 1050 gives 2001, and 66022
  // gives 0.
  return book < 66 ? (book + 1) * 1000 + 1 : 0;
}

int PreviousChapter(int code) {
  int book = code / 1000, chapter = code % 1000;
  if (ChapterCount(book) == 0 || chapter < 1) return 0;
  if (chapter > 1) return code - 1;
  return book > 1 ? (book - 1) * 1000 + ChapterCount(book - 1) : 0;
}
