/*
 * Checks which keys count as chapter codes in both modes, then walks the chapters in both
 * directions. The fixed table pins the odd key forms, while the walk ties the code check, the
 * chapter counts and the neighbour functions to each other.
 */
#include "common/ChapterCodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

int CodeOf(const std::string& key, int mode) {
  return IsChapterCode(TextString(key.c_str()), mode);
}

TEST(ChapterCodes, KeysByMode) {
  // A code is book * 1000 + chapter, so "19150" gives 19150 in mode 0 and just 1 in mode 1. Some
  // seven-character keys, such as "0100000", pass in mode 1 only.
  struct Case { const char* key; int mode0, mode1; } cases[] = {
      {"01001", 1001, 1}, {"66022", 66022, 1}, {"66023", 0, 0}, {"67001", 0, 0},
      {"00001", 0, 0}, {"01000", 0, 0}, {"19150", 19150, 1}, {"19151", 0, 0},
      {"20031", 20031, 1}, {"20032", 0, 0},
      {"0100000", 0, 1}, {"010002j", 0, 1}, {"400000b", 0, 1}, {"000000c", 0, 1},
      {"0000000", 0, 1}, {"9900000", 0, 1}, {"010001z", 0, 1}, {"010002x", 0, 0},
      {"01000", 0, 0}, {"010000b0", 0, 0}, {"0100100", 1001, 1},
      {"1001", 1001, 1}, {"01001abc", 1001, 1}, {"01001xyz", 1001, 1}, {"", 0, 0},
      {"abc", 0, 0}, {" 1001", 1001, 1}, {"+1001", 1001, 1}, {"-1001", 0, 0},
      {"1", 0, 0}, {"57001", 57001, 1}, {"57002", 0, 0}, {"40028:=", 40028, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf(c.key, 0), c.mode0) << c.key;
    EXPECT_EQ(CodeOf(c.key, 1), c.mode1) << c.key;
  }
}

TEST(ChapterCodes, WalkOverAllChapters) {
  int total = 0, oldTestament = 0;
  for (int book = 1; book <= 66; ++book) total += ChapterCount(book);
  for (int book = 1; book <= 39; ++book) oldTestament += ChapterCount(book);
  EXPECT_EQ(total, 1189);
  EXPECT_EQ(oldTestament, 929);
  EXPECT_EQ(ChapterCount(0), 0);
  EXPECT_EQ(ChapterCount(67), 0);

  // Starting previous at 0 makes the first pass expect no chapter before 1001.
  int code = 1001, walked = 0, previous = 0;
  while (code) {
    char key[8];
    std::snprintf(key, sizeof key, "%05d", code);
    ASSERT_EQ(CodeOf(key, 0), code);
    ASSERT_EQ(CodeOf(key, 1), 1);
    ASSERT_EQ(PreviousChapter(code), previous);
    // Chapter 0 and the chapter after the last one of a book are not codes.
    std::snprintf(key, sizeof key, "%05d", code / 1000 * 1000 + ChapterCount(code / 1000) + 1);
    // For book 1 this key is 01051, one past its 50 chapters.
    ASSERT_EQ(CodeOf(key, 0), 0) << key;
    ++walked;
    // Must be saved before code advances; after the loop it holds the last chapter.
    previous = code;
    code = NextChapter(code);
  }
  EXPECT_EQ(walked, 1189);
  EXPECT_EQ(previous, 66022);
  EXPECT_EQ(NextChapter(1050), 2001);
  EXPECT_EQ(PreviousChapter(2001), 1050);
  EXPECT_EQ(NextChapter(66022), 0);
  EXPECT_EQ(PreviousChapter(1001), 0);
  EXPECT_EQ(NextChapter(67001), 0);
}

}  // namespace
