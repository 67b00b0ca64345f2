// The index lookup and the record reader of keyed texts, and the
// component's index writer.
//
// Parts: the index table, the text, keys to look up (one a line), flags
// (first byte: bit 0 reads the text as notes, bit 1 builds indexes with
// offsets at the key lines; second byte: where the kept index is cut), and
// the seed of a chapter text as it was changed after its index was built.
// Invariants: a chapter index written by the writer finds every chapter at
// its offset with its length; an index built from the text finds every key
// line it holds; a chapter (of a notes file: a verse's note) read through
// an index older than its text, cut short, empty or of any bytes at all
// (older than the text) reads as through a fresh index.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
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

// A chapter text made from a seed, laid out as the tool writes the Bible:
// each line of the seed that is long enough names a chapter by its first
// two bytes (each chapter once) and gives its verses, cut at "|"; a verse
// holds no ":" (so no line of it is a key line) and no CR or zero byte.
std::string ChapterText(const std::string& seed, std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& line : Lines(seed)) {
    if (line.size() < 2) continue;
    const int code = (static_cast<unsigned char>(line[0]) % 66 + 1) * 1000 + static_cast<unsigned char>(line[1]) % 150 + 1;
    char key[8];
    std::snprintf(key, sizeof key, "%05d", code);
    if (!IsChapterCode(key, 5, 0)) continue;
    bool seen = false;
    for (const std::string& k : keys) seen = seen || k == key;
    if (seen) continue;
    keys.push_back(key);
    text += std::string(key) + ":=\r\n";
    int verse = 1;
    std::string current = "$1";
    for (size_t i = 2; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '|') {
        text += current + "\r\n";
        current = "$" + std::to_string(++verse);
      } else if (c != ':' && c != '\r' && c != '\0') {
        current += c;
      }
    }
    text += current + "\r\n";
  }
  return text;
}

// The text of the second seed read through the index built for the first
// (cut or replaced as the flags say) gives what a fresh index gives.
void CheckKeptIndex(const std::string& root, const std::string& before, const std::string& after,
                    const std::string& table, const std::string& keyLines, int flags, int cut) {
  const bool notes = flags & 1;
  std::vector<std::string> oldKeys, keys;
  const std::string oldText = ChapterText(before, oldKeys);
  const std::string newText = ChapterText(after.empty() ? before : after, keys);
  for (const std::string& key : oldKeys)
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  // Chapter keys, with a verse for the notes' sub-records.
  for (const std::string& key : Lines(keyLines))
    if (key.size() >= 5 && key.size() <= 9 && IsChapterCode(key.c_str(), 5, 0) &&
        key.find_first_not_of("0123456789:", 0) == std::string::npos)
      keys.push_back(key);
  // Of a notes file the verses' notes are compared: a notes index may point
  // at the key lines or behind them, so its whole chapters begin either way.
  if (notes)
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const std::string& k) { return k.find(':') == std::string::npos; }),
               keys.end());
  const std::string stem = root + "/cfg/k";
  const std::string textPath = stem + (notes ? ".nte" : ".txt");
  Forzvq engine(root.c_str());

  fuzz::WriteFile(textPath, oldText);
  engine.BuildIndex(notes, TextString("k"), TextString(":="));
  std::string kept = fuzz::ReadFile(stem + ".inx");
  switch ((flags >> 3) & 3) {
    case 1: kept.resize(kept.size() * static_cast<size_t>(cut) / 256); break;
    case 2: kept.clear(); break;
    case 3: kept = table; break;
    default: break;
  }
  // The index stays, the text changes after it (the index dates from 2001).
  fuzz::WriteFile(stem + ".inx", kept);
  fuzz::WriteFile(textPath, newText);
  const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, (stem + ".inx").c_str(), times, 0);
  std::vector<std::string> stale;
  for (const std::string& key : keys) {
    TextString out;
    engine.LoadTextByKey(TextString("k"), Bytes(key), notes ? 2 : 0, out);
    stale.push_back(std::string(out.GetBuffer(), out.GetLength()));
  }
  engine.BuildIndex(notes, TextString("k"), TextString(":="));
  for (size_t i = 0; i < keys.size(); ++i) {
    TextString out;
    engine.LoadTextByKey(TextString("k"), Bytes(keys[i]), notes ? 2 : 0, out);
    const std::string fresh(out.GetBuffer(), out.GetLength());
    fuzz::Check(stale[i] == fresh, "a record read through a kept index is the one a fresh index gives",
                keys[i] + "\nkept: " + stale[i] + "\nfresh: " + fresh);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 5);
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
  CheckKeptIndex(fuzz::FreshRoot(), parts[1], parts[4], parts[0], parts[2], flags,
                 parts[3].size() > 1 ? static_cast<unsigned char>(parts[3][1]) : 128);
  return 0;
}
