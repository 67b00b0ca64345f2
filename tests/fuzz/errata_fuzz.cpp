// The setup tool's errata: corrections of numbered lines of the system
// texts from correct.txt.
//
// Parts: correct.txt, "sys\biblefix", "sys\outline", flags (first byte:
// bit 0 a link planted at the temporary name of the outline's corrected
// copy, bit 1 the outline text is missing, bit 2 a link planted at the
// search corpus's temporary name), the Bible text "sys\veltaribook" (empty:
// none). What the corrections changed is rebuilt (the Bible text's search
// corpus too).
// Invariants: texts not reported changed stay byte for byte; no temporary
// copy is left; nothing is written through a planted link; an errata file
// whose first correction names a line past its text's end is not marked
// applied as a whole.
#include <strings.h>

#include <cstdint>
#include <string>
#include <vector>

#include "setup_support.h"

namespace {

// Lines of a text, a bare CR counted as a line end as well (the larger
// count of the ways to read it).
size_t LineCount(const std::string& text) {
  size_t lines = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return lines + (!text.empty() && text.back() != '\n' && text.back() != '\r');
}

// The first correction of the file ("n,old,new" under a line "[name]"; lines
// end at CR, LF or CR LF) names a line more than one past the end of an
// existing text.
bool FirstCorrectionPastTheEnd(const std::string& errata, const std::string& biblefix, const std::string* outline) {
  std::string section;
  size_t from = 0;
  while (from < errata.size()) {
    size_t end = errata.find_first_of("\r\n", from);
    if (end == std::string::npos) end = errata.size();
    std::string line = errata.substr(from, end - from);
    from = end;
    if (from < errata.size() && errata[from] == '\r') ++from;
    if (from < errata.size() && errata[from] == '\n') ++from;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    size_t digits = 0;
    while (digits < line.size() && digits < 9 && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (section.empty() || digits == 0 || digits >= line.size() || line[digits] != ',' ||
        line.find(',', digits + 1) == std::string::npos)
      continue;
    // The tool finds the commas GBK-aware: a byte of 0x80 or more may take
    // the comma after it into its character.
    for (char c : line)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    const std::string* text = section == "biblefix" ? &biblefix : section == "outline" ? outline : nullptr;
    if (!text) return false;
    return std::stoul(line.substr(0, digits)) > LineCount(*text) + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 5);
  const std::string root = fuzz::StartTool();
  const int flags = parts[3].empty() ? 0 : static_cast<unsigned char>(parts[3][0]);
  const std::string sys = root + "/cfg/sys/";
  fuzz::WriteFile(root + "/cfg/correct.txt", parts[0]);
  fuzz::WriteFile(sys + "biblefix.txt", parts[1]);
  if (!(flags & 2)) fuzz::WriteFile(sys + "outline.txt", parts[2]);
  if (!parts[4].empty()) fuzz::WriteFile(sys + "veltaribook.txt", parts[4]);
  if (flags & 1) fuzz::PlantLink(root, sys + "outline.tex");
  if (flags & 4) fuzz::PlantLink(root, sys + "hgbk.txt.new");

  std::vector<std::string> changed;
  ApplyCorrections(&changed);

  // correct.applied holds the errata file as far as it was applied.
  const bool marked = fuzz::ReadFile(root + "/cfg/correct.applied") == parts[0] && !parts[0].empty();
  RebuildAfterCorrections(changed);

  fuzz::CheckOutsideKept(root);
  // The names of changed texts keep the case of their sections.
  auto isChanged = [&](const char* name) {
    for (const std::string& c : changed)
      if (strcasecmp(c.c_str(), name) == 0) return true;
    return false;
  };
  if (!isChanged("sys\\biblefix"))
    fuzz::Check(fuzz::ReadFile(sys + "biblefix.txt") == parts[1], "an unchanged text stays byte for byte");
  if (!isChanged("sys\\veltaribook") && !parts[4].empty())
    fuzz::Check(fuzz::ReadFile(sys + "veltaribook.txt") == parts[4], "an unchanged text stays byte for byte");
  if (!isChanged("sys\\outline") && !(flags & 2))
    fuzz::Check(fuzz::ReadFile(sys + "outline.txt") == parts[2], "an unchanged text stays byte for byte");
  for (const std::string& name : fuzz::EntriesContaining(root + "/cfg/sys", ".tex"))
    fuzz::Check(flags & 1 && name == "outline.tex", "no corrected copy is left", name);
  if (marked && FirstCorrectionPastTheEnd(parts[0], parts[1], flags & 2 ? nullptr : &parts[2]))
    fuzz::Check(false, "a correction past a text's end is a failure");
  return 0;
}
