// IndexEntry: a cursor over the table of an ".inx" index file, which encodes
// keys (writer) and finds them (reader).
//
// Table format: entries one after another, no header. An entry is the stored
// key, "=" and the record's byte offset in the text file as an unsigned
// 32-bit little-endian number. A key whose first five characters form a
// chapter code is stored as three bytes: the code minus 1000 as a 16-bit
// little-endian number, then ":". The last entry has an empty key and the
// end offset of the text file.
#pragma once
#include <cstdint>

#include "common/TextString.h"

class IndexEntry {
 public:
  // Longest key suffix (from its ":") a sub-record marker takes.
  static constexpr int kMarkerSuffixMax = 22;

  IndexEntry() = default;
  IndexEntry(const IndexEntry&) = delete;
  IndexEntry& operator=(const IndexEntry&) = delete;

  // Binds the cursor to a table (its first byte) and decodes the first entry.
  void Parse(TextString& table, bool chapterKeys = true);
  // Writer: appends the stored key and "=" of key and reserves the offset
  // field (`slot`); `cursor` stands at the new entry. Follow with SetOffset.
  void SetKey(const TextString& key);
  // Writer: stores the offset in the reserved field and moves the cursor on.
  void SetOffset(uint32_t value);
  // Finds key in the table and sets `offset` and `recordLength`. The key is
  // left holding the encoded search text.
  void Lookup(TextString& key);

  // The offset field of the entry last encoded.
  char* slot = nullptr;
  // Length of the entry last encoded (stored key + 5).
  int entryLength = 0;
  // Writer's write position; the table's first byte for reading.
  char* cursor = nullptr;
  // Offset of the record found, -1 when the key is absent.
  int offset = -1;
  // Length of the record found; -1 means to the end of the text file.
  int recordLength = -1;
  // The record text read was empty.
  int isEmpty = 0;
  // Entries encoded.
  int entryCount = 0;
  // Sub-record marker built from the key: 0x1A, the key's suffix, 0x1B.
  TextString marker;
  // The table (the whole index file); not owned.
  TextString* table = nullptr;
  // The key the next record's key line begins with ("01002" for a chapter,
  // else the stored key); empty when the record runs to the end of the text.
  TextString nextKey;
};

// Reads a 32-bit little-endian number.
inline uint32_t ReadLittleEndian32(const char* bytes) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
