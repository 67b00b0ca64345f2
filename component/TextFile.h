// TextFile: the component's file class. Reads a file line by line, reads a
// byte range or the rest of it into a TextString, and writes a string. Text
// is handled as bytes.
//
// Paths are the component's GBK paths with backslashes (such as the cfg
// folder + "sys\bible.txt"); they are turned into native paths here.
//
// The line reader has no buffer of its own: it reads through the one
// class-wide file block of TextString, so only one TextFile at a time may be
// read by lines. Range reads and writes need no block. A whole file is read
// by lines faster through a BlockLineReader, which hands out the same lines
// from large blocks of its own.
#pragma once
#include <cstdint>
#include <string>

#include "common/TextString.h"

class TextFile {
 public:
  // Open styles.
  static constexpr int kRead = 0;          // an existing file, for reading
  static constexpr int kCreate = 0x1000;   // created or truncated, read and write
  static constexpr int kClosed = 0;        // handle after Close
  static constexpr int kOpenFailed = -1;   // handle of a file that failed to open
  static constexpr int kBlockSize = 4096;

  // The file exists and is not a folder.
  static bool Exists(const TextString& path);
  // Replaces the file's content by text: written to a temporary file beside
  // it and renamed over it, so a failed write leaves the old file whole.
  static bool ReplaceWhole(const TextString& path, const TextString& text);
  // The mode a file replacing the one at a native path gets: the old one's,
  // writable by its owner (an index the tool left read-only stays
  // replaceable), or 0644 for a new file.
  static int ReplacementMode(const std::string& native);
  // The native path of a component path.
  static std::string NativePath(const TextString& path);

  TextFile(const TextString& path, int style);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool IsOpen() const { return handle > 0; }
  void Close();
  // Every byte has been consumed by the line reader (a file that failed to
  // open is at its end).
  bool AtEnd() const;
  // The next line, without its LF and one trailing CR. Zero bytes inside a
  // line are skipped (they still count in `consumed`).
  void ReadLine(TextString& out);
  // count bytes from offset; a negative count, or one beyond the file's
  // size, means to the end. An offset at or past the end gives "".
  void ReadRange(TextString& out, int offset, int count);
  // From the current file position to the end.
  void ReadAll(TextString& out);
  // Writes the string's bytes at the current position; false when not all
  // of them were written.
  bool Write(const TextString& text);
  bool Write(const char* bytes, int count);

  // The native path that was opened.
  std::string openInfo;
  uint32_t sizeHigh = 0;
  int handle = kOpenFailed;
  // Read position inside the block.
  int blockPos = 0;
  // Bytes the line reader has consumed: the offset of the next line.
  int consumed = 0;
  // Size of the file when it was opened.
  int size = 0;
  // When the file was last changed, as it was opened (nanoseconds since
  // 1970).
  int64_t modified = 0;
  // Bytes in the block.
  int inBlock = 0;
  // The class-wide block while lines are read; null before and after.
  char* block = nullptr;
  int blockSize = kBlockSize;

 private:
  friend class BlockLineReader;
  // Reads the next block; false when nothing more could be read.
  bool FillBlock();
  // The line reader has hit the end of the file.
  bool endSeen = false;
};

// Reads an open file by lines in large blocks, from the position of the
// line reader on. Each line is the one ReadLine would give (without its LF
// and one trailing CR, zero bytes skipped) and the file's `consumed` counts
// the same offsets. Lines are handed out in place where they can be: a line
// stays valid until the next call. When the reader goes, the file's line
// reader goes on behind the last line handed out.
class BlockLineReader {
 public:
  static constexpr int kBlockSize = 1 << 18;

  explicit BlockLineReader(TextFile& file);
  ~BlockLineReader();
  BlockLineReader(const BlockLineReader&) = delete;
  BlockLineReader& operator=(const BlockLineReader&) = delete;

  // The next line; false at the end of the file.
  bool Next(const char*& bytes, int& length);

 private:
  // Moves the unread bytes to the front and reads more behind them; false
  // when nothing more could be read.
  bool Refill();

  TextFile& file_;
  std::string block_;
  int start_ = 0;   // the first unread byte
  int filled_ = 0;  // bytes of the block that hold data
  bool end_ = false;
  // A line without its zero bytes.
  std::string line_;
};
