// GBK to UTF-16 by table: the result pages of a search are converted
// whole, and a table lookup per character is several times faster than the
// C library's converter. The table is the converter's own (make_gbk_table),
// and unconvertible input becomes "?" by the same rules as gbk.cpp's.
#include "platform/text/gbk.h"
#include "platform/text/gbk_table.h"

void AppendGbkToUtf16(std::u16string& out, const char* gbk, size_t length) {
  if (!gbk || length == 0) return;
  // Never more units than bytes: the room is made first, and what the
  // characters did not take is cut off again.
  const size_t at = out.size();
  out.resize(at + length);
  const unsigned char* in = reinterpret_cast<const unsigned char*>(gbk);
  const unsigned char* end = in + length;
  char16_t* to = &out[at];
  while (in < end) {
    unsigned b = *in;
    if (b < 0x80) {
      // Runs of ASCII (the page's markup) go without a lookup.
      do {
        *to++ = static_cast<char16_t>(*in++);
      } while (in < end && *in < 0x80);
    } else if (b >= 0x81 && b <= 0xFE && in + 1 < end && in[1] >= 0x40 && in[1] <= 0xFE) {
      // Runs of mapped two-byte characters (the text) go in one loop.
      do {
        unsigned second = in[1];
        char16_t c = kGbkDoubleByte[(*in - 0x81) * kGbkTrailCount + (second - 0x40)];
        *to++ = c ? c : u'?';
        // An unmapped code with a valid second byte is one character; a
        // second byte of 0x7F is not, and is read again on its own.
        in += c || second != 0x7F ? 2 : 1;
      } while (in + 1 < end && *in >= 0x81 && *in <= 0xFE && in[1] >= 0x40 && in[1] <= 0xFE);
    } else {
      char16_t c = b >= 0x81 && b <= 0xFE ? 0 : kGbkHighByte[b - 0x80];
      *to++ = c ? c : u'?';
      ++in;
    }
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

std::u16string GbkToUtf16(const char* gbk, size_t length) {
  std::u16string out;
  AppendGbkToUtf16(out, gbk, length);
  return out;
}
