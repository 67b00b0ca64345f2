#include "component/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/text/files.h"
#include "platform/text/paths.h"

namespace {

// Reads up to count bytes, retrying after interruptions and short reads.
// Returns the number read, or -1 when the first read failed.
int ReadFully(int fd, char* into, int count) {
  int done = 0;
  while (done < count) {
    ssize_t n = ::read(fd, into + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? done : -1;
    }
    if (n == 0) break;
    done += static_cast<int>(n);
  }
  return done;
}

// Writes all count bytes, retrying after interruptions and short writes.
bool WriteFully(int fd, const char* bytes, int count) {
  for (int done = 0; done < count;) {
    ssize_t n = ::write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<int>(n);
  }
  return true;
}

}  // namespace

std::string TextFile::NativePath(const TextString& path) {
  return ::NativePath(path.GetBuffer());
}

bool TextFile::Exists(const TextString& path) {
  struct stat info;
  std::string native = NativePath(path);
  if (native.empty() || ::stat(native.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode);
}

bool TextFile::ReplaceWhole(const TextString& path, const TextString& text) {
  std::string native = NativePath(path);
  if (native.empty()) return false;
  return files::ReplaceWhole(native, std::string(text.GetBuffer(), static_cast<size_t>(text.GetLength())),
                             ReplacementMode(native));
}

int TextFile::ReplacementMode(const std::string& native) {
  struct stat info;
  return ::stat(native.c_str(), &info) == 0 ? static_cast<int>((info.st_mode & 0777) | 0200) : 0644;
}

TextFile::TextFile(const TextString& path, int style) {
  openInfo = NativePath(path);
  if (openInfo.empty()) return;
  int flags = (style & kCreate) ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDONLY;
  int fd = ::open(openInfo.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return;
  }
  // Files of 4 GB or more are not supported: their size reads as the low part.
  uint64_t bytes = static_cast<uint64_t>(info.st_size);
  sizeHigh = static_cast<uint32_t>(bytes >> 32);
  size = static_cast<int>(bytes & 0x7FFFFFFF);
  modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  // handle 0 means closed; a descriptor 0 (standard input closed) is moved.
  if (fd == 0) {
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
    ::close(fd);
    if (moved < 0) return;
    fd = moved;
  }
  handle = fd;
}

TextFile::~TextFile() { Close(); }

void TextFile::Close() {
  if (handle > 0) ::close(handle);
  handle = kClosed;
  block = nullptr;
}

bool TextFile::AtEnd() const {
  if (!IsOpen()) return true;
  if (blockPos < inBlock) return false;
  return consumed >= size || endSeen;
}

bool TextFile::FillBlock() {
  std::memset(block, 0, kBlockSize);
  int n = ReadFully(handle, block, kBlockSize);
  blockPos = 0;
  inBlock = n > 0 ? n : 0;
  if (inBlock == 0) endSeen = true;
  return inBlock > 0;
}

void TextFile::ReadLine(TextString& out) {
  out.Empty();
  if (!IsOpen()) return;
  if (!block) {
    block = TextString::fileBlock;
    if (!block) return;
    std::memset(block, 0, TextString::kFileBlockSize);
    FillBlock();
  }
  for (;;) {
    if (blockPos >= inBlock && !FillBlock()) break;
    char* from = block + blockPos;
    int available = inBlock - blockPos;
    char* lf = static_cast<char*>(std::memchr(from, '\n', available));
    int take = lf ? static_cast<int>(lf - from) + 1 : available;
    int keep = lf ? take - 1 : take;
    // Zero bytes are skipped so that the line stays one text.
    int start = 0;
    for (int i = 0; i < keep; ++i) {
      if (from[i] == 0) {
        if (i > start) out.Append(from + start, i - start);
        start = i + 1;
      }
    }
    if (keep > start) out.Append(from + start, keep - start);
    consumed += take;
    blockPos += take;
    if (lf) break;
  }
  // Start the next call on fresh data, so that AtEnd is exact.
  if (blockPos >= inBlock) FillBlock();
  int n = out.GetLength();
  if (n > 0 && out.GetBuffer()[n - 1] == '\r') out.SetLength(n - 1);
}

void TextFile::ReadRange(TextString& out, int offset, int count) {
  out.Empty();
  if (!IsOpen() || offset < 0 || offset >= size) return;
  if (count < 0 || count > size) count = size - offset;
  if (count > size - offset) count = size - offset;
  if (::lseek(handle, offset, SEEK_SET) < 0) return;
  out.SetLength(count);
  int n = ReadFully(handle, out.GetBuffer(), count);
  if (n < 0) n = 0;
  out.SetLength(n);
  if (n == 0) consumed = size;
}

void TextFile::ReadAll(TextString& out) {
  out.Empty();
  if (!IsOpen()) return;
  off_t position = ::lseek(handle, 0, SEEK_CUR);
  if (position < 0) return;
  ReadRange(out, static_cast<int>(position), -1);
}

bool TextFile::Write(const TextString& text) { return Write(text.GetBuffer(), text.GetLength()); }

bool TextFile::Write(const char* bytes, int count) {
  if (!IsOpen() || count < 0) return false;
  return WriteFully(handle, bytes, count);
}

BlockLineReader::BlockLineReader(TextFile& file) : file_(file) {
  end_ = !file_.IsOpen();
  if (end_) return;
  // Bytes the line reader holds in its block and has not handed out yet
  // come first.
  if (file_.block && file_.blockPos < file_.inBlock) {
    block_.assign(file_.block + file_.blockPos, file_.inBlock - file_.blockPos);
    filled_ = static_cast<int>(block_.size());
  }
  file_.block = nullptr;
  file_.blockPos = 0;
  file_.inBlock = 0;
}

BlockLineReader::~BlockLineReader() {
  if (!file_.IsOpen()) return;
  // The line reader starts again behind the last line handed out.
  if (start_ < filled_) {
    ::lseek(file_.handle, -static_cast<off_t>(filled_ - start_), SEEK_CUR);
    file_.endSeen = false;
  } else if (end_) {
    file_.endSeen = true;
  }
}

bool BlockLineReader::Refill() {
  if (end_) return false;
  // The unread bytes (the start of a line) go to the front.
  if (start_ > 0) {
    std::memmove(&block_[0], &block_[start_], filled_ - start_);
    filled_ -= start_;
    start_ = 0;
  }
  // A line longer than the block makes the block grow.
  if (static_cast<int>(block_.size()) - filled_ < kBlockSize / 2) block_.resize(filled_ + kBlockSize);
  int n = ReadFully(file_.handle, &block_[filled_], static_cast<int>(block_.size()) - filled_);
  if (n <= 0) {
    end_ = true;
    return false;
  }
  filled_ += n;
  return true;
}

bool BlockLineReader::Next(const char*& bytes, int& length) {
  const char* lf = nullptr;
  for (;;) {
    if (start_ < filled_) lf = static_cast<const char*>(std::memchr(&block_[start_], '\n', filled_ - start_));
    if (lf || !Refill()) break;
  }
  if (start_ >= filled_) return false;
  const char* from = &block_[start_];
  int take = lf ? static_cast<int>(lf - from) + 1 : filled_ - start_;
  int keep = lf ? take - 1 : take;
  start_ += take;
  file_.consumed += take;
  bytes = from;
  // Zero bytes are skipped so that the line stays one text.
  if (std::memchr(from, 0, keep)) {
    line_.clear();
    for (int i = 0; i < keep; ++i)
      if (from[i] != 0) line_ += from[i];
    bytes = line_.data();
    keep = static_cast<int>(line_.size());
  }
  if (keep > 0 && bytes[keep - 1] == '\r') --keep;
  length = keep;
  return true;
}
