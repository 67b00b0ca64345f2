/*
 * Tests reading and writing of text files on real files in a temporary tree that each test makes
 * for itself. ExpectedLines works out the lines of a content byte by byte in memory; ReadLines and
 * ReadBlockLines get them from disk through the two line readers, so one table of contents serves
 * both. Each line carries its offsets, which ties the readers to the file's consumed count as well
 * as to the text. The remaining tests cover the change from one reader to the other, ranges,
 * missing files and writing.
 */
#include "component/TextFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace {

using enginetest::TempTree;
using enginetest::Text;

// start is the offset of the line's first byte and next that of the line after it:
// "one\r\ntwo\r\n" gives 0 to 5 and 5 to 10.
struct Line {
  std::string text;
  int start;
  int next;
};

// What the line reader must give: lines split at LF, without one trailing
// CR, zero bytes left out; a final LF gives no extra line; the offsets count
// every byte.
std::vector<Line> ExpectedLines(const std::string& content) {
  std::vector<Line> lines;
  if (content.empty()) return {{"", 0, 0}};
  size_t start = 0;
  while (start < content.size()) {
    size_t lf = content.find('\n', start);
    size_t next = lf == std::string::npos ? content.size() : lf + 1;
    size_t end = lf == std::string::npos ? content.size() : lf;
    std::string text;
    // Zero bytes are dropped before the CR is looked for, so a CR with a zero behind it still
    // goes: "t\r\0\n" gives "t", while the offsets count 4 bytes.
    for (size_t i = start; i < end; ++i)
      if (content[i] != 0) text += content[i];
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back({text, static_cast<int>(start), static_cast<int>(next)});
    start = next;
  }
  return lines;
}

std::vector<Line> ReadLines(const TextString& path) {
  std::vector<Line> lines;
  TextFile file(path, TextFile::kRead);
  TextString line;
  // A file of 0 bytes still gives one (empty) line.
  do {
    int start = file.consumed;
    file.ReadLine(line);
    lines.push_back({Text(line), start, file.consumed});
    // A reader that never reports the end would loop for ever; this lets the test go on to its
    // checks instead.
    if (lines.size() > 100000) break;
  } while (!file.AtEnd());
  EXPECT_EQ(file.consumed, file.size);
  return lines;
}

// The same through the block reader (which gives no line for an empty file).
std::vector<Line> ReadBlockLines(const TextString& path) {
  std::vector<Line> lines;
  TextFile file(path, TextFile::kRead);
  BlockLineReader reader(file);
  const char* bytes;
  int length;
  // start is taken before the first Next and again after each stored line, because Next itself
  // moves consumed past the line.
  for (int start = file.consumed; reader.Next(bytes, length); start = file.consumed)
    lines.push_back({std::string(bytes, length), start, file.consumed});
  EXPECT_EQ(file.consumed, file.size);
  return lines;
}

TEST(TextFile, LinesAndOffsetsAcrossBlocks) {
  // These lengths put line ends around offset 4096: b4095 with CR LF has the CR at 4095 and the LF
  // at 4096, while a4094 with CR LF fills 4096 bytes exactly.
  const std::string a4094(4094, 'a');
  const std::string b4095(4095, 'b');
  // Contents with zero bytes are given with their length, as a plain literal would end at the
  // first zero. With kBlockSize - 3 bytes of p, the q is the last byte of a large block and its CR
  // LF starts the next.
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"crlf lines", "one\r\ntwo\r\nthree\r\n"},
      {"two CRs keep one", "x\r\r\ny\r\n"},
      {"no final LF", "first\r\nlast"},
      {"empty lines", "\n\n\r\n"},
      {"LF last byte of a block", b4095 + "\n" + "next\r\nend"},
      {"CR LF ends a block", a4094 + "\r\n" + "after"},
      {"CR ends a block, LF starts the next", b4095 + "\r\n" + "tail\r\n"},
      {"line over three blocks", std::string(9000, 'c') + "\r\nshort\r\n" + std::string(5000, 'd')},
      {"line ending exactly at a block", std::string(4096, 'e')},
      {"two blocks exactly, LF last", std::string(8191, 'f') + "\n"},
      {"zero byte inside a line", std::string("ab\0cd\r\nef", 9)},
      {"zero bytes only", std::string("\0\0\0", 3)},
      {"zero byte at a block end", std::string(4095, 'g') + std::string("\0", 1) + "h\ni"},
      {"GBK text", "\xD6\xD0\xCE\xC4\r\n\xB0\xA1\n"},
      {"one LF", "\n"},
      {"line across a large block", std::string(BlockLineReader::kBlockSize - 3, 'p') + "\r\nq\r\n"},
      {"line longer than two large blocks", std::string(2 * BlockLineReader::kBlockSize + 5, 'r') + "\nend"},
      {"zero byte in a long line", std::string(BlockLineReader::kBlockSize, 's') + std::string("\0t\r\0\n", 5)},
  };
  TempTree tree;
  for (const Case& c : cases) {
    tree.Write("cfg/lines.txt", c.content);
    TextString path(tree.CfgPath("lines.txt").c_str());
    std::vector<Line> want = ExpectedLines(c.content);
    // The block reader has to come second: its pass may clear want, which the first pass still
    // needs.
    for (bool blocks : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (blocks ? " (block reader)" : ""));
      std::vector<Line> got = blocks ? ReadBlockLines(path) : ReadLines(path);
      if (blocks && c.content.empty()) want.clear();
      // The loop below indexes got by the size of want, so a difference in size must end the test
      // here.
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << " line " << i;
        EXPECT_EQ(got[i].start, want[i].start) << " line " << i;
        EXPECT_EQ(got[i].next, want[i].next) << " line " << i;
      }
    }
  }
}

TEST(TextFile, LineReaderGoesOnWhereTheBlockReaderStopped) {
  TempTree tree;
  std::string content;
  for (int i = 0; i < 10; ++i) content += "line" + std::to_string(i) + "\r\n";
  tree.Write("cfg/ten.txt", content);
  TextFile file(TextString(tree.CfgPath("ten.txt").c_str()), TextFile::kRead);
  TextString line;
  file.ReadLine(line);
  file.ReadLine(line);
  {
    BlockLineReader reader(file);
    const char* bytes;
    int length;
    for (int i = 2; i < 5; ++i) {
      ASSERT_TRUE(reader.Next(bytes, length));
      EXPECT_EQ("line" + std::to_string(i), std::string(bytes, length));
    }
  }
  // Five lines of 7 bytes make 35: consumed counts the lines handed out and no bytes read ahead,
  // so that ReadLine can go on with line5.
  EXPECT_EQ(35, file.consumed);
  for (int i = 5; i < 10; ++i) {
    ASSERT_FALSE(file.AtEnd());
    file.ReadLine(line);
    EXPECT_EQ("line" + std::to_string(i), Text(line));
  }
  EXPECT_TRUE(file.AtEnd());
  // Read to its end, the file is at its end.
  TextFile whole(TextString(tree.CfgPath("ten.txt").c_str()), TextFile::kRead);
  {
    BlockLineReader reader(whole);
    const char* bytes;
    int length;
    while (reader.Next(bytes, length)) {
    }
  }
  EXPECT_TRUE(whole.AtEnd());
}

TEST(TextFile, EmptyFileIsAtItsEnd) {
  TempTree tree;
  tree.Write("cfg/empty.txt", "");
  TextFile file(TextString(tree.CfgPath("empty.txt").c_str()), TextFile::kRead);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.AtEnd());
  TextString line("x");
  file.ReadLine(line);
  EXPECT_EQ(Text(line), "");
  EXPECT_TRUE(file.AtEnd());
}

TEST(TextFile, ReadRange) {
  TempTree tree;
  tree.Write("cfg/twelve.txt", "0123456789AB");
  // A count of -1 means up to the end, and a count beyond the end is cut: at offset 10 of 12 bytes
  // both give "AB". Offsets 12, 13 and -1 give an empty text.
  struct Case {
    int offset, count;
    const char* want;
  } cases[] = {
      {10, 5, "AB"}, {10, -1, "AB"}, {0, 100, "0123456789AB"}, {12, 3, ""}, {13, 1, ""},
      {-1, 3, ""},   {3, 4, "3456"}, {0, 0, ""},               {11, 1, "B"},
  };
  // One open file serves all the ranges, whose offsets go back as well as forward, so a read may
  // not depend on where the last one stopped.
  TextFile file(TextString(tree.CfgPath("twelve.txt").c_str()), TextFile::kRead);
  for (const Case& c : cases) {
    TextString out("junk");
    file.ReadRange(out, c.offset, c.count);
    EXPECT_EQ(Text(out), c.want) << c.offset << "," << c.count;
  }
  // ReadAll reads from the file position: right after opening, everything.
  TextFile fresh(TextString(tree.CfgPath("twelve.txt").c_str()), TextFile::kRead);
  TextString all;
  fresh.ReadAll(all);
  EXPECT_EQ(Text(all), "0123456789AB");
}

TEST(TextFile, MissingFilesAndFolders) {
  TempTree tree;
  TextString missing(tree.CfgPath("none.txt").c_str());
  EXPECT_FALSE(TextFile::Exists(missing));
  EXPECT_FALSE(TextFile::Exists(TextString(tree.CfgPath("sys").c_str())));
  TextFile file(missing, TextFile::kRead);
  EXPECT_FALSE(file.IsOpen());
  // A file that did not open counts as at its end, so a loop that reads until AtEnd stops.
  EXPECT_TRUE(file.AtEnd());
  TextString out("x");
  file.ReadLine(out);
  EXPECT_EQ(Text(out), "");
  out.Assign("x");
  file.ReadRange(out, 0, -1);
  EXPECT_EQ(Text(out), "");
  out.Assign("x");
  file.ReadAll(out);
  EXPECT_EQ(Text(out), "");
  EXPECT_FALSE(file.Write(TextString("data")));
  EXPECT_FALSE(tree.Exists("cfg/none.txt"));
}

// The old text has 28 bytes and the new one 7; without truncation 21 old bytes would remain behind
// it.
TEST(TextFile, CreateTruncatesAndWrites) {
  TempTree tree;
  tree.Write("cfg/out.txt", "old contents that are longer");
  TextString path(tree.CfgPath("out.txt").c_str());
  EXPECT_TRUE(TextFile::Exists(path));
  {
    TextFile file(path, TextFile::kCreate);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write(TextString("new\r\n")));
    EXPECT_TRUE(file.Write(std::string("\0z", 2).data(), 2));
  }
  EXPECT_EQ(tree.Read("cfg/out.txt"), std::string("new\r\n\0z", 7));
  // Folder names are found without regard to case.
  TextString mixed((tree.root() + "\\CFG\\Out.TXT").c_str());
  EXPECT_TRUE(TextFile::Exists(mixed));
}

TEST(TextFile, ReplaceWholeKeepsTheOldFileWhenWritingFails) {
  TempTree tree;
  tree.Write("cfg/whole.txt", "before");
  TextString path(tree.CfgPath("whole.txt").c_str());
  EXPECT_TRUE(TextFile::ReplaceWhole(path, TextString("after, and longer")));
  EXPECT_EQ(tree.Read("cfg/whole.txt"), "after, and longer");
  {
    // The new text is longer than the limit, so the write breaks off; the old file survives only
    // if it is not touched before the new text is complete.
    enginetest::FileSizeLimit limit(4);
    EXPECT_FALSE(TextFile::ReplaceWhole(path, TextString("this cannot be written whole")));
  }
  EXPECT_EQ(tree.Read("cfg/whole.txt"), "after, and longer");
  // No temporary file is left behind.
  int files = 0;
  for (auto& entry : std::filesystem::directory_iterator(tree.Native("cfg"))) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
