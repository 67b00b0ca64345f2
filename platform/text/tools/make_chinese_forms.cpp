// Build step: writes the one-to-one table of simplified and traditional
// GBK characters from OpenCC's character dictionaries.
//
//   make_chinese_forms STCharacters.ocd2 TSCharacters.ocd2 OUTPUT.cpp
//
// Each dictionary entry whose key is one character gives a pair with its
// first candidate, when both are two-byte GBK characters and differ.
#include <opencc/MarisaDict.hpp>
#include <opencc/Lexicon.hpp>

#include <cstdio>
#include <map>
#include <string>

#include "platform/text/gbk.h"

namespace {

// The two-byte GBK code of one UTF-8 character, or 0.
unsigned GbkCode(const std::string& utf8) {
  std::string gbk = Utf8ToGbk(utf8);
  if (gbk.size() != 2 || gbk.find('?') != std::string::npos) return 0;
  unsigned lead = static_cast<unsigned char>(gbk[0]), trail = static_cast<unsigned char>(gbk[1]);
  if (lead < 0x81) return 0;
  return lead << 8 | trail;
}

bool ReadPairs(const char* path, std::map<unsigned, unsigned>& pairs) {
  FILE* fp = std::fopen(path, "rb");
  if (!fp) {
    std::fprintf(stderr, "make_chinese_forms: cannot open %s\n", path);
    return false;
  }
  opencc::MarisaDictPtr dict = opencc::MarisaDict::NewFromFile(fp);
  std::fclose(fp);
  for (const auto& entry : *dict->GetLexicon()) {
    if (entry->NumValues() == 0) continue;
    unsigned from = GbkCode(entry->Key());
    unsigned to = GbkCode(entry->Values().front());
    if (from && to && from != to) pairs.emplace(from, to);
  }
  return true;
}

void WriteTable(FILE* out, const char* name, const std::map<unsigned, unsigned>& pairs) {
  std::fprintf(out, "extern const unsigned short %s[][2];\n", name);
  std::fprintf(out, "const unsigned short %s[][2] = {\n", name);
  int column = 0;
  for (const auto& pair : pairs) {
    std::fprintf(out, "{0x%04X,0x%04X},", pair.first, pair.second);
    if (++column % 6 == 0) std::fputc('\n', out);
  }
  std::fprintf(out, "{0,0}};\n");
  std::fprintf(out, "extern const int %sCount;\nconst int %sCount = %zu;\n\n", name, name, pairs.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_chinese_forms ST.ocd2 TS.ocd2 OUTPUT.cpp\n");
    return 2;
  }
  std::map<unsigned, unsigned> toTraditional, toSimplified;
  if (!ReadPairs(argv[1], toTraditional) || !ReadPairs(argv[2], toSimplified)) return 1;
  std::string temp = std::string(argv[3]) + ".tmp";
  FILE* out = std::fopen(temp.c_str(), "w");
  if (!out) return 1;
  std::fprintf(out, "// Generated at build time from OpenCC's character dictionaries.\n\n");
  WriteTable(out, "kToTraditional", toTraditional);
  WriteTable(out, "kToSimplified", toSimplified);
  if (std::fclose(out) != 0 || std::rename(temp.c_str(), argv[3]) != 0) return 1;
  return 0;
}
