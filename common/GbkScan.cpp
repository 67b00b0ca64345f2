#include "common/GbkScan.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gbk_scan {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

}  // namespace

const char* FindBytes(const char* hay, size_t n, const char* needle, size_t m) {
  if (m == 0 || m > n) return nullptr;
  if (m == 1) return static_cast<const char*>(std::memchr(hay, needle[0], n));
  const size_t stop = n - m + 1;  // candidate positions are [0, stop)
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen positions at a time: those whose first and last bytes both match
  // are compared in full.
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i last = _mm_set1_epi8(needle[m - 1]);
  for (; i + 16 <= stop; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    // A needle of two bytes (one character) is matched by the mask alone.
    if (mask && m == 2) return hay + i + __builtin_ctz(mask);
    while (mask) {
      unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      if (std::memcmp(hay + i + bit + 1, needle + 1, m - 2) == 0) return hay + i + bit;
      mask &= mask - 1;
    }
  }
#endif
  for (; i < stop; ++i) {
    const char* p = static_cast<const char*>(std::memchr(hay + i, needle[0], stop - i));
    if (!p) return nullptr;
    i = static_cast<size_t>(p - hay);
    if (std::memcmp(p + 1, needle + 1, m - 1) == 0) return p;
  }
  return nullptr;
}

bool StartsCharacter(const char* from, const char* at) {
  // Count the bytes at or above 0x80 right before `at`, back to `from` or to
  // a byte below 0x80 (behind which a character starts).
  const unsigned char* start = reinterpret_cast<const unsigned char*>(from);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(at);
  while (p - start >= 8) {
    uint64_t word;
    std::memcpy(&word, p - 8, 8);
    if ((word & kHighBits) != kHighBits) break;
    p -= 8;
  }
  while (p > start && p[-1] >= 0x80) --p;
  return ((reinterpret_cast<const unsigned char*>(at) - p) & 1) == 0;
}

const char* FindAtCharacter(const char* from, const char* end, const char* needle, size_t m) {
  if (m == 0) return nullptr;
  // Candidates are checked from the last position known to start a
  // character, so that each byte is looked back over once.
  const char* known = from;
  for (const char* p = from; p < end;) {
    const char* hit = FindBytes(p, static_cast<size_t>(end - p), needle, m);
    if (!hit) return nullptr;
    if (StartsCharacter(known, hit)) return hit;
    // hit is the second byte of a character: the next one starts behind it.
    known = hit + 1;
    p = hit + 1;
  }
  return nullptr;
}

}  // namespace gbk_scan
