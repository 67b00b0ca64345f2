// Records of a keyed text checked against the text itself, and found in it
// when the index does not fit.
//
// A record is read from where its text begins to where the next record
// begins, as an index freshly built from the text gives them: a record
// begins behind a key line that holds nothing but its key and separator
// (the tool indexes such texts by the line after the key line), at a key
// line that holds more (its text starts on it) and, in a notes file, always
// at its key line (the component indexes notes by their key lines).
#include "component/RecordLocate.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/ChapterCodes.h"
#include "component/IndexEntry.h"
#include "component/TextFile.h"

namespace record_locate {
namespace {

// Bytes read on either side of a record boundary to see its key line.
constexpr int kAround = 1024;

// What marks the key lines of a text whose keys stand in tags.
const char kTagSeparator[] = "<key:";

bool IsAsciiDigits(const TextString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (text.GetBuffer()[i] < '0' || text.GetBuffer()[i] > '9') return false;
  return text.GetLength() > 0;
}

// Running numbers (three digits, numbered by line) stand in no line: the
// records of such keys cannot be checked against the text.
bool IsRunningNumber(const TextString& key) { return key.GetLength() == 3 && IsAsciiDigits(key); }

// A byte that can follow a key on its key line and start no longer key:
// the separator (":=", "=", "<h1>" ...), never a letter, a digit, "_", a
// character or the line end.
bool IsSeparatorByte(unsigned char c) {
  return c < 0x80 && !std::isalnum(c) && c != '_' && c != '\r' && c != '\n';
}

std::string TagOf(const TextString& key) { return "<key:" + std::string(key.GetBuffer(), key.GetLength()) + ">"; }

int LineLength(const char* line, int length) {
  return length > 0 && line[length - 1] == '\r' ? length - 1 : length;
}

// A key line in the text: where it starts, where the line after it starts,
// what marks the key lines of the text (the separator behind the key, or
// the tag marker for a key found in its tag), and whether it holds nothing
// but its key and separator.
struct KeyLine {
  int start = -1;
  int next = -1;
  std::string separator;
  bool tagged = false;
  bool bare = false;

  // Where a text's record of this key line begins (behind a bare key line).
  int RecordStart() const { return bare ? next : start; }
};

// Whether the line (without its LF) is a key line of key; when it is, the
// separator, tagged and bare of line are set. A chapter's key line may
// carry letters and digits behind the chapter code ("01001a:="): the index
// stores such a key as the chapter.
bool IsKeyLine(const char* bytes, int length, const TextString& key, KeyLine& line) {
  length = LineLength(bytes, length);
  const int n = key.GetLength();
  line.separator.clear();
  line.tagged = line.bare = false;
  if (n == 0) return false;
  int k = n;
  if (length > n && n == 5 && IsChapterCode(key, 0))
    while (k < length && (std::isalnum(static_cast<unsigned char>(bytes[k])) || bytes[k] == '_')) ++k;
  if (length > k && std::memcmp(bytes, key.GetBuffer(), n) == 0 &&
      IsSeparatorByte(static_cast<unsigned char>(bytes[k]))) {
    int s = k;
    while (s < length && line.separator.size() < 4 && IsSeparatorByte(static_cast<unsigned char>(bytes[s])))
      line.separator += bytes[s++];
    line.bare = s == length;
    return true;
  }
  const std::string tag = TagOf(key);
  if (memmem(bytes, length, tag.data(), tag.size())) {
    line.separator = kTagSeparator;
    line.tagged = true;
    return true;
  }
  return false;
}

// Whether the line (without its LF) can start a record of key in an index:
// it is a key line of key, or merely begins with the key (an index may
// name a record by the first bytes of its line, whatever follows).
bool BeginsRecordOf(const char* bytes, int length, const TextString& key, KeyLine& line) {
  if (IsKeyLine(bytes, length, key, line)) return true;
  const int n = key.GetLength();
  return n > 0 && LineLength(bytes, length) >= n && std::memcmp(bytes, key.GetBuffer(), n) == 0;
}

// The next record's beginning as the index builder and the lookup see it:
// the start of its key line, where its record begins, and the key a lookup
// names it by (a chapter by its five digits, else the stored key).
struct Boundary {
  int lineStart = -1;
  int recordStart = -1;
  std::string key;
};

// Whether the line, which holds the text's separator first at p > 0 (a
// line where an index builder puts an entry), begins the next record of a
// record of the kind looked up, and where. Any such line ends a record of a
// text key; a chapter's record ends at the next entry that the lookup takes
// for a chapter's successor, one whose stored key ends in ":" (a chapter
// code, or a key the tool stores with the ":" of its ":=").
bool EndsRecord(const char* line, int length, int lineStart, int p, const KeyLine& own, bool chapter, bool notes,
                Boundary& boundary) {
  const int stored = !notes && !own.tagged && own.separator.size() == 2 && p > 5 ? p + 1 : p;
  const int code = p >= 5 ? IsChapterCode(line, 5, 0) : 0;
  if (chapter && !own.tagged && !code && line[stored - 1] != ':') return false;
  boundary.lineStart = lineStart;
  if (code && stored >= 5) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05d", code);
    boundary.key = digits;
  } else {
    boundary.key.assign(line, static_cast<size_t>(stored));
  }
  const int end = LineLength(line, length);
  const bool bare = !own.tagged && end == p + static_cast<int>(own.separator.size());
  boundary.recordStart = bare && !notes ? lineStart + length + 1 : lineStart;
  return true;
}

// The first line in [from, to) (from a line start) that begins the next
// record (EndsRecord); false when there is none.
bool NextRecord(const char* bytes, int from, int to, const KeyLine& own, bool chapter, bool notes,
                Boundary& boundary) {
  const std::string& separator = own.separator;
  if (separator.empty()) return false;
  for (int at = from; at < to;) {
    const char* hit = static_cast<const char*>(memmem(bytes + at, to - at, separator.data(), separator.size()));
    if (!hit) return false;
    const int c = static_cast<int>(hit - bytes);
    int lineStart = c;
    while (lineStart > at && bytes[lineStart - 1] != '\n') --lineStart;
    const char* lf = static_cast<const char*>(std::memchr(bytes + c, '\n', to - c));
    const int lineEnd = lf ? static_cast<int>(lf - bytes) : to;
    // A line whose first separator stands at its first byte gets no entry.
    if (c > lineStart &&
        EndsRecord(bytes + lineStart, lineEnd - lineStart, lineStart, c - lineStart, own, chapter, notes, boundary)) {
      if (!lf) boundary.recordStart = std::min(boundary.recordStart, to);
      return true;
    }
    if (!lf) return false;
    at = lineEnd + 1;
  }
  return false;
}

// The key line of key at or right before `at`: `at` starts a line, and that
// line begins the key's record (offsets at the key lines) or the line
// before it does (offsets behind them). Where the line after a key line at
// `at` starts is left unknown (-1) when that line runs on past the bytes
// read.
bool KeyLineAt(TextFile& text, int at, const TextString& key, KeyLine& line) {
  if (at < 0 || at > text.size) return false;
  const int back = std::min(at, kAround);
  TextString window(2 * kAround);
  if (at - back < text.size) text.ReadRange(window, at - back, back + kAround);
  if (window.GetLength() < back) return false;
  const char* bytes = window.GetBuffer();
  if (back > 0 && bytes[back - 1] != '\n') return false;
  const int rest = window.GetLength() - back;
  const char* lf = static_cast<const char*>(std::memchr(bytes + back, '\n', static_cast<size_t>(rest)));
  const int first = lf ? static_cast<int>(lf - bytes) - back : rest;
  if (BeginsRecordOf(bytes + back, first, key, line)) {
    line.start = at;
    line.next = lf ? at + first + 1 : at + rest >= text.size ? text.size : -1;
    return true;
  }
  if (back == 0) return false;
  int start = back - 1;
  while (start > 0 && bytes[start - 1] != '\n') --start;
  if (start == 0 && at - back > 0) return false;
  if (!BeginsRecordOf(bytes + start, back - 1 - start, key, line)) return false;
  line.start = at - back + start;
  line.next = at;
  return true;
}

// Whether `at` is where a line of the text starts (or its end).
bool StartsLine(TextFile& text, int at) {
  if (at <= 0 || at >= text.size) return at == 0 || at == text.size;
  TextString before(4);
  text.ReadRange(before, at - 1, 1);
  return before.GetLength() == 1 && before.GetBuffer()[0] == '\n';
}

// Whether some line of the text begins with key.
bool HasLineBeginningWith(TextFile& text, const TextString& key) {
  TextString all(256);
  text.ReadRange(all, 0, -1);
  const char* bytes = all.GetBuffer();
  const char* end = bytes + all.GetLength();
  for (const char* p = bytes; p < end; ++p) {
    p = static_cast<const char*>(memmem(p, end - p, key.GetBuffer(), key.GetLength()));
    if (!p) return false;
    if (p == bytes || p[-1] == '\n') return true;
  }
  return false;
}

}  // namespace

void KeyLineKey(const TextString& key, TextString& out) {
  out.Assign(key);
  if (out.GetLength() > 5 && IsChapterCode(out, 0)) out.SetLength(5);
}

int64_t IndexedTextSize(const TextString& table) {
  const int n = table.GetLength();
  if (n < 5 || table.GetBuffer()[n - 5] != '=') return -1;
  return ReadLittleEndian32(table.GetBuffer() + n - 4);
}

bool ReadFittingRecord(TextFile& text, IndexEntry& entry, const TextString& lineKey, bool notes,
                       int64_t indexedSize, bool indexCurrent, TextString& out) {
  if (entry.offset < 0 || entry.offset > text.size) return false;
  if (IsRunningNumber(lineKey)) {
    text.ReadRange(out, entry.offset, entry.recordLength);
    return true;
  }
  KeyLine own;
  if (!KeyLineAt(text, entry.offset, lineKey, own)) return false;
  // A notes record begins where its index says (at its key line or behind
  // it); a text's record where a fresh index puts it.
  const int start = notes ? entry.offset : own.RecordStart();

  // The end: the text's end, for a record the index gives as its last when
  // the text has not grown since; else the next entry's key line must stand
  // where the index says.
  int ownEnd = text.size, end = text.size;
  if (entry.recordLength < 0) {
    if (entry.recordLength != -1 || entry.nextKey.GetLength() > 0 || indexedSize < text.size) return false;
  } else {
    const int64_t indexEnd = static_cast<int64_t>(entry.offset) + entry.recordLength;
    if (entry.nextKey.GetLength() == 0) {
      if (indexEnd < text.size) return false;
    } else if (indexEnd > text.size) {
      return false;
    } else if (IsRunningNumber(entry.nextKey)) {
      ownEnd = end = static_cast<int>(indexEnd);
    } else {
      KeyLine next;
      if (KeyLineAt(text, static_cast<int>(indexEnd), entry.nextKey, next)) {
        ownEnd = next.start;
        end = notes ? next.start : next.RecordStart();
      } else if (indexCurrent && StartsLine(text, static_cast<int>(indexEnd)) &&
                 !HasLineBeginningWith(text, entry.nextKey)) {
        // A next key that no line of the text shows, in a current index:
        // the index is taken at its word.
        ownEnd = end = static_cast<int>(indexEnd);
      } else {
        return false;
      }
    }
  }
  if (end < start) return false;

  // Read from the key line on; no record may begin between it and the
  // next: the index lacks none there.
  text.ReadRange(out, own.start, end - own.start);
  if (out.GetLength() != end - own.start) return false;
  if (own.next < 0) {
    const void* lf = std::memchr(out.GetBuffer(), '\n', static_cast<size_t>(out.GetLength()));
    own.next = lf ? own.start + static_cast<int>(static_cast<const char*>(lf) - out.GetBuffer()) + 1 : end;
  }
  if (ownEnd < own.next) return false;
  Boundary inside;
  if (NextRecord(out.GetBuffer(), own.next - own.start, ownEnd - own.start, own, IsChapterCode(lineKey, 0) != 0,
                 notes, inside))
    return false;
  if (start > own.start) out.Delete(0, start - own.start);
  entry.offset = start;
  entry.recordLength = entry.recordLength == -1 ? -1 : end - start;
  return true;
}

void ScanForRecord(TextFile& text, const TextString& lineKey, bool notes, IndexEntry& entry, TextString& out) {
  out.Empty();
  entry.offset = -1;
  entry.recordLength = -1;
  entry.nextKey.Empty();
  const int n = lineKey.GetLength();
  if (n == 0) return;
  TextString all(256);
  text.ReadRange(all, 0, -1);
  const char* bytes = all.GetBuffer();
  const int size = all.GetLength();

  // The first key line of the key: one that begins with it, or a line
  // before that which carries its tag.
  KeyLine own;
  for (const char* p = bytes; p < bytes + size; ++p) {
    p = static_cast<const char*>(memmem(p, bytes + size - p, lineKey.GetBuffer(), n));
    if (!p) break;
    if (p > bytes && p[-1] != '\n') continue;
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', bytes + size - p));
    KeyLine line;
    if (IsKeyLine(p, static_cast<int>((lf ? lf : bytes + size) - p), lineKey, line) && !line.tagged) {
      own = line;
      own.start = static_cast<int>(p - bytes);
      own.next = lf ? static_cast<int>(lf - bytes) + 1 : size;
      break;
    }
  }
  const std::string tag = TagOf(lineKey);
  const int before = own.start < 0 ? size : own.start;
  if (const char* t = static_cast<const char*>(memmem(bytes, before, tag.data(), tag.size()))) {
    int at = static_cast<int>(t - bytes);
    while (at > 0 && bytes[at - 1] != '\n') --at;
    const char* lf = static_cast<const char*>(std::memchr(t, '\n', bytes + size - t));
    own.start = at;
    own.next = lf ? static_cast<int>(lf - bytes) + 1 : size;
    own.separator = kTagSeparator;
    own.tagged = true;
    own.bare = false;
  }
  if (own.start < 0) return;

  const int start = notes ? own.start : own.RecordStart();
  int end = size;
  Boundary next;
  if (NextRecord(bytes, own.next, size, own, IsChapterCode(lineKey, 0) != 0, notes, next)) {
    end = next.recordStart;
    entry.nextKey.Append(next.key.data(), static_cast<int>(next.key.size()));
  }
  entry.offset = start;
  entry.recordLength = end - start;
  out.Mid(all, start, end - start);
}

}  // namespace record_locate
