/*
 * Reads a file line by line through a heap block, or writes one either directly through a
 * descriptor or through a files::Replacement that takes the path's place on Commit. Open picks one
 * of the two: handle stays -1 while a replacement is held. The line reader keeps blockPos and
 * inBlock for the block and consumed for the whole file, and AtEnd compares these with size. Read
 * works on the descriptor directly, whose offset ReadLine has already moved past the block it
 * loaded, so it does not continue from Tell().
 */
#include "BlockTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/text/files.h"

BlockTextFile::BlockTextFile() = default;
BlockTextFile::BlockTextFile(const std::string& path, int style) { Open(path, style); }
BlockTextFile::~BlockTextFile() { Close(); }

bool BlockTextFile::Exists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An object can be reused, since Close drops the previous file, block and uncommitted copy first.
// kReplace is tested before kCreate and leaves size at 0. Sizes above INT_MAX are refused because
// every offset here is an int.
bool BlockTextFile::Open(const std::string& newPath, int style) {
  Close();
  path = newPath;
  blockPos = consumed = inBlock = size = 0;
  writeFailed = false;
  if (style & kReplace) {
    replacement = std::make_unique<files::Replacement>(path);
    if (!replacement->IsOpen()) {
      replacement.reset();
      return false;
    }
    isOpen = true;
    return true;
  }
  int flags = O_CLOEXEC | ((style & kCreate) ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDONLY);
  handle = open(path.c_str(), flags, 0644);
  if (handle < 0) return false;
  struct stat st;
  if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT_MAX) {
    close(handle);
    handle = -1;
    return false;
  }
  size = static_cast<int>(st.st_size);
  isOpen = true;
  return true;
}

void BlockTextFile::Close() {
  replacement.reset();
  if (handle >= 0) close(handle);
  handle = -1;
  isOpen = false;
  delete[] block;
  block = nullptr;
}

// Short reads are gathered until the block is full or reading ends.
void BlockTextFile::FillBlock() {
  int got = 0;
  while (got < blockSize) {
    ssize_t r = read(handle, block + got, static_cast<size_t>(blockSize - got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<int>(r);
  }
  inBlock = got;
  blockPos = 0;
  memset(block + got, 0, 4);
  // A file that shrank since it was opened ends where reading ends.
  if (got == 0) size = consumed;
}

void BlockTextFile::ReadLine(TextString& out) {
  out.Empty();
  if (!isOpen) return;
  if (!block) {
    block = new char[blockSize + 4];
    FillBlock();
  }
  while (!AtEnd()) {
    if (blockPos >= inBlock) {
      FillBlock();
      continue;
    }
    // For "ab\r\ncd" the first call takes n = 4 and appends "ab\r"; the next finds no LF, takes 2
    // and ends with consumed = 6.
    char* start = block + blockPos;
    char* lf = static_cast<char*>(memchr(start, '\n', static_cast<size_t>(inBlock - blockPos)));
    int n = lf ? static_cast<int>(lf - start) + 1 : inBlock - blockPos;
    consumed += n;
    out.Append(start, lf ? n - 1 : n);
    blockPos += n;
    // Refilling now lets a file that shrank report AtEnd right after its last line, without an
    // extra empty one.
    if (blockPos >= inBlock) FillBlock();
    if (lf) break;
  }
  int len = out.GetLength();
  // The CR is cut only here because it and its LF may lie in different blocks.
  if (len > 0 && out.GetBuffer()[len - 1] == '\r') out.SetLength(len - 1);
}

void BlockTextFile::Read(TextString& out, int move, int count) {
  out.Empty();
  if (!isOpen) return;
  if (move != 0) lseek(handle, move, SEEK_CUR);
  if (count < 0) count = size;
  out.SetLength(count);
  int got = 0;
  while (got < count) {
    ssize_t r = read(handle, out.GetBuffer() + got, static_cast<size_t>(count - got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<int>(r);
  }
  out.SetLength(got);
}

bool BlockTextFile::Write(const char* bytes, int count) {
  if (!isOpen) {
    writeFailed = true;
    return false;
  }
  if (replacement) {
    if (count > 0 && !replacement->Write(bytes, static_cast<size_t>(count))) writeFailed = true;
    return !writeFailed;
  }
  while (count > 0) {
    ssize_t w = write(handle, bytes, static_cast<size_t>(count));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      writeFailed = true;
      return false;
    }
    bytes += w;
    count -= static_cast<int>(w);
  }
  return true;
}

bool BlockTextFile::Write(const TextString& text) {
  return Write(text.GetBuffer(), text.GetLength());
}

bool BlockTextFile::Commit(int mode) {
  // One failed write since Open is enough to skip the replacement.
  bool ok = replacement && !writeFailed && replacement->Commit(mode);
  Close();
  return ok;
}

bool BlockTextFile::Delete() {
  // Discarding depends on the replacement still being held; otherwise the file at path is
  // unlinked, and one already absent counts as deleted.
  if (replacement) {
    Close();
    return true;
  }
  Close();
  return !path.empty() && (unlink(path.c_str()) == 0 || errno == ENOENT);
}
