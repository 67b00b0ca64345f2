// Character references of characters GBK lacks, read back into UTF-16: the
// way back of Utf16ToGbkWithReferences (gbk.cpp).
#include <string>

#include "platform/text/gbk.h"

namespace {

// The code point of the reference "&#" digits ";" at `p`, and its length;
// 0 when there is none there or it names a character GBK writes in two
// bytes (a reference to such a character was written by someone else).
char32_t KeptReference(const char* p, const char* end, size_t& length) {
  if (end - p < 4 || p[0] != '&' || p[1] != '#') return 0;
  const char* q = p + 2;
  unsigned long value = 0;
  while (q < end && *q >= '0' && *q <= '9' && q - p < 10) value = value * 10 + static_cast<unsigned>(*q++ - '0');
  if (q == p + 2 || q >= end || *q != ';') return 0;
  if (value < 0x80 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  char16_t units[2];
  size_t n = 1;
  if (value >= 0x10000) {
    units[0] = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    n = 2;
  } else {
    units[0] = static_cast<char16_t>(value);
  }
  if (Utf16ToGbk(units, n).size() == 2) return 0;
  length = static_cast<size_t>(q + 1 - p);
  return static_cast<char32_t>(value);
}

}  // namespace

std::u16string GbkWithReferencesToUtf16(const char* gbk, size_t length) {
  std::u16string out;
  if (!gbk || length == 0) return out;
  const char* end = gbk + length;
  const char* from = gbk;
  // "&" is never the second byte of a GBK character, so every "&" starts
  // something of its own.
  for (const char* p = gbk; p < end; ++p) {
    if (*p != '&') continue;
    size_t n = 0;
    const char32_t c = KeptReference(p, end, n);
    if (!c) continue;
    out += GbkToUtf16(from, static_cast<size_t>(p - from));
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    p += n - 1;
    from = p + 1;
  }
  out += GbkToUtf16(from, static_cast<size_t>(end - from));
  return out;
}
