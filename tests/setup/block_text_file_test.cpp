/*
 * Checks how BlockTextFile splits a file into lines and reports byte offsets, then how it handles
 * empty, missing and deleted files. The line tests write exact bytes to a temporary folder and
 * pass them through one helper, which records each line's text with the offsets before and after
 * it. Comparing those offsets shows that bytes left out of the text, such as line ends, are still
 * counted.
 */
#include <gtest/gtest.h>

#include "BlockTextFile.h"
#include "fixture.h"

namespace {

struct LineRead {
  std::string text;
  int start;
  int next;
};

std::vector<LineRead> ReadAll(const std::string& path) {
  std::vector<LineRead> lines;
  BlockTextFile file(path, BlockTextFile::kRead);
  TextString line;
  while (!file.AtEnd()) {
    int start = file.Tell();
    file.ReadLine(line);
    // Built from buffer and length, so a zero byte inside a line doesn't cut the text short.
    lines.push_back({std::string(line.GetBuffer(), line.GetLength()), start, file.Tell()});
    // Ends the loop even if AtEnd never turns true; the callers' check of the line count then
    // fails instead of the test hanging.
    if (lines.size() > 100000) break;
  }
  return lines;
}

TEST(BlockTextFile, LinesWithTheirOffsets) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"crlf", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"two CRs keep one", "ab\r\r\ncd", {"ab\r", "cd"}},
      {"last line without LF", "ab\ncd", {"ab", "cd"}},
      {"empty lines", "\n\nx\n", {"", "", "x"}},
      {"zero byte inside a line", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  fx::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx::WriteFile(dir / "t.txt", c.bytes);
    std::vector<LineRead> got = ReadAll(dir / "t.txt");
    ASSERT_EQ(got.size(), c.lines.size());
    // Each line must start where the last one ended, and the final offset must equal the file
    // size: "ab\r\ncd\r\n" gives starts 0 and 4, then 8.
    int offset = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.lines[i]);
      EXPECT_EQ(got[i].start, offset);
      offset = got[i].next;
    }
    EXPECT_EQ(offset, static_cast<int>(c.bytes.size()));
  }
}

TEST(BlockTextFile, LinesAcrossTheBlockBoundary) {
  fx::TempDir dir;
  const int block = 65536;
  // A line that runs over the boundary, then one whose LF is the block's
  // last byte.
  std::string first(block - 10, 'a');
  // Starts at 65527, so "012345678" ends the first block and "9" opens the second; the distinct
  // digits would reveal a byte lost or repeated there.
  std::string crossing = "0123456789" + std::string(30, 'b');
  std::string bytes = first + "\n" + crossing + "\r\n";
  std::string filler(2 * block - 1 - static_cast<int>(bytes.size()), 'c');
  bytes += filler + "\n" + "tail";
  ASSERT_EQ(bytes[2 * block - 1], '\n');
  fx::WriteFile(dir / "big.txt", bytes);
  std::vector<LineRead> got = ReadAll(dir / "big.txt");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].text, first);
  EXPECT_EQ(got[1].text, crossing);
  EXPECT_EQ(got[1].start, block - 9);
  EXPECT_EQ(got[1].next, block - 9 + static_cast<int>(crossing.size()) + 2);
  EXPECT_EQ(got[2].text, filler);
  EXPECT_EQ(got[2].next, 2 * block);
  EXPECT_EQ(got[3].text, "tail");
  EXPECT_EQ(got[3].next, static_cast<int>(bytes.size()));
}

TEST(BlockTextFile, EmptyMissingAndFolders) {
  fx::TempDir dir;
  fx::WriteFile(dir / "empty.txt", "");
  BlockTextFile empty(dir / "empty.txt", BlockTextFile::kRead);
  EXPECT_TRUE(empty.IsOpen());
  EXPECT_TRUE(empty.AtEnd());
  // Starts non-empty, to show that a read at the end clears the old text.
  TextString line("x");
  empty.ReadLine(line);
  EXPECT_EQ(line.GetLength(), 0);

  BlockTextFile missing(dir / "missing.txt", BlockTextFile::kRead);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_TRUE(missing.AtEnd());

  EXPECT_TRUE(BlockTextFile::Exists(dir / "empty.txt"));
  EXPECT_FALSE(BlockTextFile::Exists(dir.path()));
  EXPECT_FALSE(BlockTextFile::Exists(dir / "missing.txt"));
}

TEST(BlockTextFile, WriteReadAndDelete) {
  fx::TempDir dir;
  {
    BlockTextFile out(dir / "w.txt", BlockTextFile::kCreate);
    ASSERT_TRUE(out.IsOpen());
    EXPECT_TRUE(out.Write(TextString("hello world")));
  }
  BlockTextFile in(dir / "w.txt", BlockTextFile::kRead);
  TextString all;
  // Offset 6, then 3 bytes: "wor" out of "hello world".
  in.Read(all, 6, 3);
  EXPECT_STREQ(all.GetBuffer(), "wor");
  in.Close();
  in.Open(dir / "w.txt", BlockTextFile::kRead);
  in.ReadRest(all);
  EXPECT_STREQ(all.GetBuffer(), "hello world");
  EXPECT_TRUE(in.Delete());
  EXPECT_FALSE(fx::Exists(dir / "w.txt"));
}

}  // namespace
