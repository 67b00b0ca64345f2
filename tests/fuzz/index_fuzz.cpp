// The index lookup and the record reader of keyed texts, and the
// component's index writer.
//
// Parts: the index table, the text, keys to look up (one a line), flags
// (first byte: bit 0 reads the text as notes, bit 1 builds indexes with
// offsets at the key lines).
// Invariants: a chapter index written by the writer finds every chapter at
// its offset with its length; an index built from the text finds every key
// line it holds.
#include <cstdint>
#include <string>
#include <vector>

#include "common/ChapterCodes.h"
#include "component/Forzvq.h"
#include "component/IndexEntry.h"
#include "fuzz_support.h"

namespace {

TextString Bytes(const std::string& s) {
  TextString t;
  t.Append(s.data(), static_cast<int>(s.size()));
  return t;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t lf = text.find('\n', from);
    if (lf == std::string::npos) lf = text.size();
    lines.push_back(text.substr(from, lf - from));
    from = lf + 1;
  }
  return lines;
}

// Chapter codes written by the writer are all found again.
void CheckChapterIndex(const std::string& seed) {
  std::vector<int> codes;
  for (size_t i = 0; i + 1 < seed.size() && codes.size() < 64; i += 2) {
    int book = static_cast<unsigned char>(seed[i]) % 66 + 1;
    int chapter = static_cast<unsigned char>(seed[i + 1]) % 150 + 1;
    int code = book * 1000 + chapter;
    char key[8];
    std::snprintf(key, sizeof key, "%05d", code);
    if (!IsChapterCode(key, 5, 0)) continue;
    bool seen = false;
    for (int c : codes) seen = seen || c == code;
    if (!seen) codes.push_back(code);
  }
  TextString table;
  IndexEntry writer;
  writer.Parse(table);
  for (size_t i = 0; i < codes.size(); ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "%05d", codes[i]);
    writer.SetKey(TextString(key));
    writer.SetOffset(static_cast<uint32_t>(i * 10));
  }
  writer.SetKey(TextString(""));
  writer.SetOffset(static_cast<uint32_t>(codes.size() * 10));
  for (size_t i = 0; i < codes.size(); ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "%05d", codes[i]);
    IndexEntry reader;
    reader.Parse(table);
    TextString k(key);
    reader.Lookup(k);
    fuzz::Check(reader.offset == static_cast<int>(i * 10), "written chapter found at its offset", key);
    // The last chapter runs to the end of the text.
    fuzz::Check(reader.recordLength == (i + 1 < codes.size() ? 10 : -1), "written chapter has its length", key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 4);
  const std::string& root = fuzz::FreshRoot();
  const int flags = parts[3].empty() ? 0 : static_cast<unsigned char>(parts[3][0]);
  const bool notes = flags & 1;
  const bool lineStart = flags & 2;

  // Lookups in the table as it is.
  TextString table = Bytes(parts[0]);
  std::vector<std::string> keys = Lines(parts[2]);
  for (const std::string& key : keys) {
    IndexEntry entry;
    entry.Parse(table);
    TextString k = Bytes(key);
    entry.Lookup(k);
  }

  // Records read through the table from the text.
  fuzz::WriteFile(root + "/cfg/t.inx", parts[0]);
  fuzz::WriteFile(root + "/cfg/t" + (notes ? ".nte" : ".txt"), parts[1]);
  Forzvq engine(root.c_str());
  TextString stem = Bytes(root + "\\cfg\\t");
  for (const std::string& key : keys) {
    IndexEntry entry;
    TextString out;
    engine.ReadIndexedRecord(out, entry, notes, stem, Bytes(key));
    fuzz::Check(out.GetLength() <= static_cast<int>(parts[1].size()), "a record is no longer than its text");
    engine.LoadTextByKey(TextString("t"), Bytes(key), flags & 4 ? 1 : 0, out);
  }

  // An index built from the text finds every key line, when no key holds
  // "=" (the table has no other way to tell where a key starts).
  engine.BuildIndex(lineStart, TextString("t"), TextString(":="));
  TextString built = Bytes(fuzz::ReadFile(root + "/cfg/t.inx"));
  bool plainKeys = true;
  for (const std::string& line : Lines(parts[1])) {
    size_t separator = line.find(":=");
    plainKeys = plainKeys && (separator == std::string::npos || line.find('=') == separator + 1);
  }
  for (const std::string& line : Lines(parts[1])) {
    if (!plainKeys) break;
    if (line.find('\r') != std::string::npos || line.find('\0') != std::string::npos) continue;
    size_t separator = line.find(":=");
    if (separator == std::string::npos || separator == 0) continue;
    IndexEntry entry;
    entry.Parse(built);
    TextString k = Bytes(line.substr(0, separator));
    entry.Lookup(k);
    fuzz::Check(entry.offset >= 0, "a key line of the text is in its built index", line);
  }

  CheckChapterIndex(parts[2]);
  return 0;
}
