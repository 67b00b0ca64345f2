// The setup tool's index builder: the four key rules over a text.
//
// Parts: the text, the key ("" numbered lines, "<key:" tags, "<...>"
// headings, else a separator), flags (first byte: bit 0 by line, bit 1 the
// Bible text's name, bit 2 the text is missing and its index is a link to a
// file outside the tree).
// Invariants: the table ends with the empty key and the text's size; with a
// separator every key line of the text (ASCII before its separator) is in
// the table; a link is never
// followed to change a file's mode.
#include <cstdint>
#include <string>
#include <vector>

#include "common/ChapterCodes.h"
#include "setup_support.h"

namespace {

std::string StoredKey(const std::string& key) {
  int code = IsChapterCode(key.c_str(), static_cast<int>(key.size()), 0);
  if (!code) return key;
  return std::string{static_cast<char>((code - 1000) & 0xFF), static_cast<char>(((code - 1000) >> 8) & 0xFF), ':'};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 3);
  const std::string root = fuzz::StartTool();
  const int flags = parts[2].empty() ? 0 : static_cast<unsigned char>(parts[2][0]);
  const std::string name = flags & 2 ? "veltaribook" : "outline";
  const std::string text = root + "/cfg/sys/" + name + ".txt";
  const std::string index = root + "/cfg/sys/" + name + ".inx";
  std::string key(parts[1].c_str());
  if (flags & 2) key = ":=";

  if (flags & 4) {
    fuzz::PlantLink(root, index);
    BuildIndex(TextString(("sys\\" + name).c_str()), flags & 1, TextString(key.c_str()));
    fuzz::CheckOutsideKept(root);
    return 0;
  }
  fuzz::WriteFile(text, parts[0]);
  bool built = BuildIndex(TextString(("sys\\" + name).c_str()), flags & 1, TextString(key.c_str()));
  fuzz::Check(built, "an index of a readable text is built");
  const std::string table = fuzz::ReadFile(index);
  fuzz::Check(table.size() >= 5, "the table holds its last entry");
  const std::string& bytes = parts[0];
  uint32_t end = 0;
  for (int i = 3; i >= 0; --i) end = (end << 8) | static_cast<unsigned char>(table[table.size() - 4 + i]);
  fuzz::Check(table[table.size() - 5] == '=' && end == bytes.size(), "the table ends with the text's size");

  const bool separator = !key.empty() && key[0] != '<';
  if (!separator) return 0;
  size_t from = 0;
  while (from < bytes.size()) {
    size_t lf = bytes.find('\n', from);
    if (lf == std::string::npos) lf = bytes.size();
    std::string line = bytes.substr(from, lf - from);
    from = lf + 1;
    if (line.find_first_of(std::string("\r\0", 2)) != std::string::npos) continue;
    size_t p = line.find(key);
    if (p == std::string::npos || p == 0) continue;
    // The tool's search steps over GBK characters whole: a separator byte
    // after a byte of 0x80 or more may be the second byte of a character.
    bool ascii = true;
    for (size_t i = 0; i < p; ++i) ascii = ascii && static_cast<unsigned char>(line[i]) < 0x80;
    if (!ascii) continue;
    size_t count = (key.size() == 2 && p > 5) ? p + 1 : p;
    std::string stored = StoredKey(line.substr(0, count)) + "=";
    fuzz::Check(table.find(stored) != std::string::npos, "a key line of the text is in its index", line);
  }
  return 0;
}
