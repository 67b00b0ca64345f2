// IndexEntry: decoding and encoding the table of an ".inx" index file.
#include "component/IndexEntry.h"

#include <cstdint>
#include <cstring>

#include "common/ChapterCodes.h"

// Builds and searches the index table directly in the caller's buffer, which is only pointed to
// and must outlive its use here. Parse comes first and binds it. A writer then calls SetKey and
// SetOffset in pairs, one pair per entry, while a reader calls Lookup, which searches from the
// table's start and leaves its result in the offset, length and next-key fields.
void IndexEntry::Parse(TextString& boundTable, bool) {
  table = &boundTable;
  cursor = boundTable.GetBuffer();
  entryCount = 0;
  offset = -1;
  recordLength = -1;
  nextKey.Empty();
  // The first entry's offset.
  const void* equals = std::memchr(cursor, '=', boundTable.GetLength());
  if (equals) {
    int field = static_cast<int>(static_cast<const char*>(equals) - cursor) + 1;
    if (field + 4 <= boundTable.GetLength()) {
      const uint32_t first = ReadLittleEndian32(cursor + field);
      if (first <= static_cast<uint32_t>(INT32_MAX)) offset = static_cast<int>(first);
    }
  }
}

void IndexEntry::SetKey(const TextString& key) {
  int code = key.GetLength() > 0 ? IsChapterCode(key, 0) : 0;
  char stored[3];
  const char* bytes = key.GetBuffer();
  int count = key.GetLength();
  // "01002" is code 1002 and is stored as 2: bytes 02 00 and ":". With "=" and the offset field
  // the entry takes 8 bytes.
  if (code) {
    unsigned value = static_cast<unsigned>(code - 1000);
    stored[0] = static_cast<char>(value & 0xFF);
    stored[1] = static_cast<char>((value >> 8) & 0xFF);
    stored[2] = ':';
    bytes = stored;
    count = 3;
  }
  static const char kOffsetField[5] = {'=', 0, 0, 0, 0};
  int start = table->GetLength();
  table->Append(bytes, count);
  table->Append(kOffsetField, 5);
  entryLength = count + 5;
  // Taken only after the appends, which may move the buffer; for the same reason slot holds only
  // until the table grows again.
  cursor = table->GetBuffer() + start;
  slot = cursor + count + 1;
  ++entryCount;
}

void IndexEntry::SetOffset(uint32_t value) {
  if (!slot) return;
  slot[0] = static_cast<char>(value & 0xFF);
  slot[1] = static_cast<char>((value >> 8) & 0xFF);
  slot[2] = static_cast<char>((value >> 16) & 0xFF);
  slot[3] = static_cast<char>((value >> 24) & 0xFF);
  cursor += entryLength;
}

void IndexEntry::Lookup(TextString& key) {
  offset = -1;
  recordLength = -1;
  nextKey.Empty();
  if (!table || key.GetLength() == 0) return;
  const TextString& t = *table;
  const char* bytes = t.GetBuffer();
  const int size = t.GetLength();

  int code = IsChapterCode(key, 0);
  if (code) {
    unsigned value = static_cast<unsigned>(code - 1000);
    char stored[3] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF), ':'};
    key.Empty();
    key.Append(stored, 3);
  }
  int keyLength = key.GetLength();
  key.Append("=", 1);
  int found = t.Find(key.GetBuffer(), 0, keyLength + 1);
  int matched = keyLength + 1;
  if (found < 0) {
    // Keys the tool stored with a trailing ":".
    key.Insert(keyLength, ":");
    found = t.Find(key.GetBuffer(), 0, keyLength + 2);
    matched = keyLength + 2;
  }
  if (found < 0) return;
  const int field = found + matched;
  // An entry cut short by the table's end counts as absent.
  if (field + 4 > size) return;
  // Offsets are file positions below 2 GB; a larger one names no record.
  const uint32_t start = ReadLittleEndian32(bytes + field);
  if (start > static_cast<uint32_t>(INT32_MAX)) return;
  offset = static_cast<int>(start);

  // The next entry gives the record's end.
  const int nextEntry = field + 4;
  // With entries "ab=" 10 and "cd=" 50, a search for "ab" has its field at 3 and nextEntry at 7.
  // The next "=" is at 9, which gives length 40 and next key "cd".
  int next = -1;
  if (code) {
    // The two code bytes can hold any value, even that of "=", so the search starts behind them.
    next = nextEntry + 2 <= size ? t.Find(":=", nextEntry + 2, 2) : -1;
    if (next >= 0) ++next;  // at its "="
  } else {
    // At the closing entry "=" stands at nextEntry itself: the length comes from the text's end
    // offset and nextKey stays empty.
    next = nextEntry < size ? t.Find("=", nextEntry, 1) : -1;
  }
  if (next < 0 || next + 5 > size) return;
  // Worked out in 64 bits: a length that is no int runs to the text's end.
  const int64_t length = static_cast<int64_t>(ReadLittleEndian32(bytes + next + 1)) - offset;
  recordLength = length >= INT32_MIN && length <= INT32_MAX ? static_cast<int>(length) : -1;
  // What the next record's key line begins with.
  int storedLength = next - nextEntry;
  if (storedLength == 3 && bytes[nextEntry + 2] == ':') {
    int value = static_cast<unsigned char>(bytes[nextEntry]) | (static_cast<unsigned char>(bytes[nextEntry + 1]) << 8);
    nextKey.AppendPadded(value + 1000, "00000");
  } else if (storedLength > 0) {
    nextKey.Append(bytes + nextEntry, storedLength);
  }
}
