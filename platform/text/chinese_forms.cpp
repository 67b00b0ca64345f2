#include "platform/text/chinese_forms.h"

#include <vector>

// Sorted pairs of two-byte GBK codes (lead byte << 8 | second byte), made
// at build time; each table ends with {0, 0}.
extern const unsigned short kToTraditional[][2];
extern const int kToTraditionalCount;
extern const unsigned short kToSimplified[][2];
extern const int kToSimplifiedCount;

namespace {

// Direct lookup by code, built on first use.
const std::vector<unsigned short>& Lookup(bool toTraditional) {
  static const std::vector<unsigned short> tables[2] = {
      [] {
        std::vector<unsigned short> t(65536, 0);
        for (int i = 0; i < kToSimplifiedCount; ++i) t[kToSimplified[i][0]] = kToSimplified[i][1];
        return t;
      }(),
      [] {
        std::vector<unsigned short> t(65536, 0);
        for (int i = 0; i < kToTraditionalCount; ++i) t[kToTraditional[i][0]] = kToTraditional[i][1];
        return t;
      }()};
  return tables[toTraditional ? 1 : 0];
}

}  // namespace

void MapChineseForms(char* gbk, size_t length, bool toTraditional) {
  if (!gbk) return;
  const std::vector<unsigned short>& table = Lookup(toTraditional);
  unsigned char* p = reinterpret_cast<unsigned char*>(gbk);
  for (size_t i = 0; i < length;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    if (i + 1 >= length) break;
    unsigned short to = table[p[i] << 8 | p[i + 1]];
    if (to) {
      p[i] = static_cast<unsigned char>(to >> 8);
      p[i + 1] = static_cast<unsigned char>(to & 0xFF);
    }
    i += 2;
  }
}
