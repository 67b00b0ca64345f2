// TextFile: the component's file class. Reads a file line by line, reads a
// byte range or the rest of it into a TextString, and writes a string. Text
// is handled as bytes.
//
// Paths are the component's GBK paths with backslashes (such as the cfg
// folder + "sys\bible.txt"); they are turned into native paths here.
//
// The line reader has no buffer of its own: it reads through the one
// class-wide file block of TextString, so only one TextFile at a time may be
// read by lines. Range reads and writes need no block.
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
  // Bytes in the block.
  int inBlock = 0;
  // The class-wide block while lines are read; null before and after.
  char* block = nullptr;
  int blockSize = kBlockSize;

 private:
  // Reads the next block; false when nothing more could be read.
  bool FillBlock();
  // The line reader has hit the end of the file.
  bool endSeen = false;
};
