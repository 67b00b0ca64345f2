// Single values written into bible.ini: the search words and exclusions a
// search saves, and a value written through getcfg.
//
// Parts: bible.ini (its double quotes become "x": a quoted value may span
// lines, and its rewrite replaces all of them), the search words and the
// exclusions (UTF-16LE code units, as a page passes them), a getcfg
// argument ("KEY=value", GBK bytes).
// Invariant: bible.ini keeps all its lines except the one value: the lines
// that hold none of the keys written are the same, in the same order, and
// no line is added.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "component/Forzvq.h"
#include "fuzz_support.h"
#include "platform/base/bstr.h"

namespace {

std::u16string Units(const std::string& bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return text;
}

// The lines of a file (cut at LF) that hold none of the keys.
std::vector<std::string> OtherLines(const std::string& file, const std::vector<std::string>& keys) {
  std::vector<std::string> lines;
  for (size_t from = 0; from <= file.size();) {
    size_t lf = file.find('\n', from);
    const std::string line = file.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
    bool holds = false;
    for (const std::string& key : keys) holds = holds || line.find(key) != std::string::npos;
    if (!holds) lines.push_back(line);
    if (lf == std::string::npos) break;
    from = lf + 1;
  }
  return lines;
}

size_t LineCount(const std::string& file) { return std::count(file.begin(), file.end(), '\n'); }

void CheckOneValue(const std::string& before, const std::string& after, const std::vector<std::string>& keys,
                   const char* what) {
  fuzz::Check(OtherLines(before, keys) == OtherLines(after, keys), what, before + "\n=====\n" + after);
  fuzz::Check(LineCount(after) == LineCount(before), "no line is added or removed", before + "\n=====\n" + after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 4);
  const std::string& root = fuzz::FreshRoot();
  const std::string ini = root + "/cfg/bible.ini";
  std::string settings = parts[0];
  std::replace(settings.begin(), settings.end(), '"', 'x');
  fuzz::WriteFile(ini, settings);

  // The search saves its words and exclusions.
  {
    Forzvq engine(root.c_str());
    const std::u16string words = Units(parts[1]), exclusions = Units(parts[2]);
    BSTR range = SysAllocStringLen(u"0", 1);
    BSTR w = SysAllocStringLen(words.data(), static_cast<UINT>(words.size()));
    BSTR x = SysAllocStringLen(exclusions.data(), static_cast<UINT>(exclusions.size()));
    engine.SearchWord(range, w, x, 0, nullptr, nullptr);
    SysFreeString(range);
    SysFreeString(w);
    SysFreeString(x);
  }
  const std::string searched = fuzz::ReadFile(ini);
  CheckOneValue(settings, searched, {"SEARCH", "EXCLUSIVE"}, "a search changes only its two values");

  // getcfg writes one value.
  const std::string argument(parts[3].c_str());
  const size_t equals = argument.find('=');
  if (equals == std::string::npos || equals == 0) return 0;
  std::string key = argument.substr(0, equals);
  for (char& c : key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  Forzvq engine(root.c_str());
  TextString value;
  engine.GetCfg(TextString(argument.c_str()), value);
  CheckOneValue(searched, fuzz::ReadFile(ini), {key}, "getcfg changes only its value");
  return 0;
}
