// BlockTextFile: the setup tool's own file class. Each object reads its file
// line by line through a 64 KB block of its own, so one text can be read
// while another is written. Text is handled as bytes.
#pragma once
#include <memory>
#include <string>

#include "common/TextString.h"

namespace files {
class Replacement;
}

class BlockTextFile {
 public:
  static constexpr int kRead = 0;        // read an existing file
  static constexpr int kCreate = 0x1000;  // create or truncate, read and write
  // Write a new file that replaces the one at the path on Commit: it is
  // made beside it under a name of its own (never through a link) and
  // thrown away when the object closes without a Commit.
  static constexpr int kReplace = 0x2000;

  // True when the path names an existing file (a folder does not count).
  static bool Exists(const std::string& path);

  BlockTextFile();
  BlockTextFile(const std::string& path, int style);
  ~BlockTextFile();
  BlockTextFile(const BlockTextFile&) = delete;
  BlockTextFile& operator=(const BlockTextFile&) = delete;

  bool Open(const std::string& path, int style);
  void Close();
  bool IsOpen() const { return isOpen; }

  // Every byte has been consumed by the line reader and the block is used up.
  bool AtEnd() const { return consumed == size && blockPos == inBlock; }
  // Byte offset of the line the next ReadLine returns.
  int Tell() const { return consumed; }

  // The next line without its LF and without one trailing CR.
  void ReadLine(TextString& out);
  // Moves the file position by `move`, then reads `count` bytes (negative:
  // the file's size); out holds the bytes actually read.
  void Read(TextString& out, int move, int count);
  // The rest of the file from the current position.
  void ReadRest(TextString& out) { Read(out, 0, -1); }
  // Writes the text's bytes at the current position. A failed write is
  // remembered (Commit then keeps the old file) and also returned.
  bool Write(const TextString& text);
  bool Write(const char* bytes, int count);
  // kReplace: puts the new file in the path's place; false when it could
  // not be written whole (the old file then stays). Closes the object.
  bool Commit(int mode = -1);
  // Closes the file if open and deletes it (a kReplace file is discarded).
  bool Delete();
  const std::string& GetPath() const { return path; }
  int GetSize() const { return size; }

 private:
  void FillBlock();

  bool isOpen = false;
  std::string path;
  int handle = -1;
  int blockPos = 0;
  int consumed = 0;
  int size = 0;
  int inBlock = 0;
  char* block = nullptr;
  int blockSize = 65536;
  bool writeFailed = false;
  std::unique_ptr<files::Replacement> replacement;
};
