// GBK to UTF-16 by table: the result pages of a search are converted
// whole, and a table lookup per character is several times faster than the
// C library's converter. The table is the converter's own (make_gbk_table),
// and unconvertible input becomes "?" by the same rules as gbk.cpp's.
#include "platform/text/gbk.h"
#include "platform/text/gbk_table.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether the two bytes at in make a first byte and a valid second byte.
inline bool PairAt(const unsigned char* in) {
  return static_cast<unsigned>(in[0] - 0x81) < 0xFE - 0x81 + 1 && static_cast<unsigned>(in[1] - 0x40) < 0xFE - 0x40 + 1;
}

// Converts from `in` towards `end` into to[0, room): stops when the room is
// taken or the text is at its end. Returns the units written and moves `in`
// past the bytes they came from; every step takes one or two bytes and
// writes one unit.
size_t ConvertSome(const unsigned char*& in, const unsigned char* end, char16_t* to, size_t room) {
  char16_t* const start = to;
  char16_t* const stop = to + room;
  while (in < end && to < stop) {
    unsigned b = *in;
#if defined(__SSE2__)
    if (b < 0x80 && end - in >= 16 && stop - to >= 16) {
      // Runs of ASCII (the page's markup) go sixteen bytes at a time: all
      // sixteen are widened and written, and the step is as long as the
      // run.
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, zero));
      const int run = high ? __builtin_ctz(high) : 16;
      in += run;
      to += run;
      continue;
    }
#endif
    if (b < 0x80) {
      // Runs of ASCII (the page's markup) go without a lookup.
      do {
        *to++ = static_cast<char16_t>(*in++);
      } while (in < end && to < stop && *in < 0x80);
    } else if (end - in >= 2 && PairAt(in)) {
      // Runs of two-byte characters (the text) go in one loop, as many
      // steps as both the text and the room allow at most. A code without
      // a character leaves the loop: it becomes "?", and with a second
      // byte of 0x7F it is no character but a lone first byte.
      size_t steps = std::min(static_cast<size_t>(end - in) / 2, static_cast<size_t>(stop - to));
      do {
        const char16_t c = kGbkDoubleByte[(in[0] - 0x81) * kGbkTrailCount + (in[1] - 0x40)];
        if (!c) {
          *to++ = u'?';
          in += in[1] == 0x7F ? 1 : 2;
          break;
        }
        *to++ = c;
        in += 2;
      } while (--steps && PairAt(in));
    } else {
      char16_t c = b >= 0x81 && b <= 0xFE ? 0 : kGbkHighByte[b - 0x80];
      *to++ = c ? c : u'?';
      ++in;
    }
  }
  return static_cast<size_t>(to - start);
}

}  // namespace

void AppendGbkToUtf16(std::u16string& out, const char* gbk, size_t length) {
  if (!gbk || length == 0) return;
  // Converted in pieces through a small buffer and appended, so that the
  // string's room is written once, by the copy.
  out.reserve(out.size() + length);
  const unsigned char* in = reinterpret_cast<const unsigned char*>(gbk);
  const unsigned char* end = in + length;
  char16_t piece[4096];
  while (in < end) out.append(piece, ConvertSome(in, end, piece, sizeof piece / sizeof piece[0]));
}

std::u16string GbkToUtf16(const char* gbk, size_t length) {
  std::u16string out;
  AppendGbkToUtf16(out, gbk, length);
  return out;
}
