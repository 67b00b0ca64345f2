// Records of a keyed text checked against the text itself: whether the
// record an index gives for a key is the one the text holds now, and the
// record found by reading the text when the index does not fit it (the
// text was changed after its index was built, or the index is damaged).
//
// A record's key line is the line that begins with the key and its
// separator (":=", "=" ...) or carries the key in a "<key:...>" tag. The
// index builders cut a text into records at the lines where the separator
// stands behind the line's first byte; an index entry points at a key line
// or at the line after it.
#pragma once

#include <cstdint>

#include "common/TextString.h"

class IndexEntry;
class TextFile;

namespace record_locate {

// The key as it stands at the start of its key line: a chapter key by its
// five digits.
void KeyLineKey(const TextString& key, TextString& out);

// The text's size when the index was built: the offset of the table's last
// entry (the empty key); -1 when the table does not end in an entry.
int64_t IndexedTextSize(const TextString& table);

// Reads the record that entry (just looked up for lineKey) gives into out,
// when the text agrees: the entry's offset is at or right behind the key's
// key line, the next entry's key line stands where the record ends (or,
// without a next entry, the text has not grown since the index was built,
// indexedSize; or no line shows the next key and the index is current:
// built from the text as it stands), and no record begins in between. The
// record is read as a fresh index gives it (a notes record from where its
// index says), and entry's offset and length are set to it. False
// otherwise; out is then undefined. notes: the text is a notes file, whose
// index the component builds at the key lines.
bool ReadFittingRecord(TextFile& text, IndexEntry& entry, const TextString& lineKey, bool notes,
                       int64_t indexedSize, bool indexCurrent, TextString& out);

// The record of lineKey found by reading the whole text: from its first key
// line (or from the line after it, when the key line holds nothing but the
// key and its separator; a notes file's records always start at their key
// lines) to the line where the index builder would begin the next record.
// entry gets its offset and length, or offset -1 when the text has no key
// line of the key.
void ScanForRecord(TextFile& text, const TextString& lineKey, bool notes, IndexEntry& entry, TextString& out);

}  // namespace record_locate
