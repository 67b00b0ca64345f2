#include "common/GbkScan.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define GBK_SCAN_AVX2 1
#endif

namespace gbk_scan {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// The first of the candidate positions base + (bits of mask), whose first
// and last bytes match the needle's, that holds the whole needle; null when
// none does. A needle of two bytes is matched by the mask alone.
inline const char* FirstWhole(const char* base, unsigned mask, const char* needle, size_t m) {
  if (mask && m == 2) return base + __builtin_ctz(mask);
  for (; mask; mask &= mask - 1) {
    unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
    if (std::memcmp(base + bit + 1, needle + 1, m - 2) == 0) return base + bit;
  }
  return nullptr;
}

#if defined(GBK_SCAN_AVX2)
// FindBytes's candidates thirty-two positions at a time, on a processor with
// AVX2: the positions in [i, stop) whose first and last bytes both match
// are compared in full. Moves i past the blocks looked at.
__attribute__((target("avx2"))) const char* FindIn32s(const char* hay, size_t stop, const char* needle, size_t m,
                                                       size_t& i) {
  const __m256i first = _mm256_set1_epi8(needle[0]);
  const __m256i last = _mm256_set1_epi8(needle[m - 1]);
  for (; i + 32 <= stop; i += 32) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i + m - 1));
    unsigned mask = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
    if (const char* hit = FirstWhole(hay + i, mask, needle, m)) return hit;
  }
  return nullptr;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

const char* FindBytes(const char* hay, size_t n, const char* needle, size_t m) {
  if (m == 0 || m > n) return nullptr;
  if (m == 1) return static_cast<const char*>(std::memchr(hay, needle[0], n));
  const size_t stop = n - m + 1;  // candidate positions are [0, stop)
  size_t i = 0;
#if defined(GBK_SCAN_AVX2)
  if (stop >= 32 && HasAvx2())
    if (const char* hit = FindIn32s(hay, stop, needle, m, i)) return hit;
#endif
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
    if (const char* hit = FirstWhole(hay + i, mask, needle, m)) return hit;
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

namespace {

// The bits of the bytes at or above 0x80 among block[0, 64), and of the
// bytes equal to `mark`.
void BlockBits(const char* block, char mark, uint64_t& high, uint64_t& marks) {
  high = marks = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(mark);
  for (int i = 0; i < 4; ++i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    high |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(bytes))) << (16 * i);
    marks |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
             << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) {
    high |= static_cast<uint64_t>(static_cast<unsigned char>(block[i]) >> 7) << i;
    marks |= static_cast<uint64_t>(block[i] == mark) << i;
  }
#endif
}

constexpr uint64_t kEvenBits = 0x5555555555555555ULL;

// The first bytes of two-byte characters among 64 bytes whose high bytes
// are `high`, when the first of them is a second byte (`second`, 0 or 1).
// In a run of high bytes that starts a character, the bytes at even
// distance from the run's start are first bytes and those at odd distance
// second bytes.
uint64_t FirstBytes(uint64_t high, uint64_t second) {
  high &= ~second;
  const uint64_t runStarts = high & ~(high << 1);
  // Adding a run's start bit carries through the run and clears it: the
  // runs that start at an even position are the bits it clears.
  const uint64_t evenRuns = high & ~(high + (runStarts & kEvenBits));
  return (evenRuns & kEvenBits) | (high & ~evenRuns & ~kEvenBits);
}

}  // namespace

void CharacterStarts::Compute(const char* text, size_t length, char mark) {
  text_ = text;
  length_ = length;
  starts_.resize(length / 64 + 1);
  marks_.resize(length / 64 + 1);
  uint64_t second = 0;  // whether the next block begins with a second byte
  size_t block = 0;
  for (; (block + 1) * 64 <= length; ++block) {
    uint64_t high, marks;
    BlockBits(text + block * 64, mark, high, marks);
    const uint64_t first = FirstBytes(high, second);
    starts_[block] = ~((first << 1) | second);
    marks_[block] = marks & starts_[block];
    second = first >> 63;
  }
  // The bytes after the last whole block, one by one.
  uint64_t bits = 0, marks = 0;
  bool isSecond = second != 0;
  for (size_t i = block * 64; i < length; ++i) {
    if (!isSecond) {
      bits |= uint64_t{1} << (i & 63);
      if (text[i] == mark) marks |= uint64_t{1} << (i & 63);
    }
    isSecond = !isSecond && static_cast<unsigned char>(text[i]) >= 0x80;
  }
  starts_[block] = bits;
  marks_[block] = marks;
}

void CharacterStarts::Hits(const char* needle, size_t m, std::vector<uint64_t>& bits) const {
  bits.assign(starts_.size(), 0);
  if (m == 0 || m > length_) return;
  const size_t stop = length_ - m + 1;  // candidate positions are [0, stop)
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i last = _mm_set1_epi8(needle[m - 1]);
  for (; i + 16 <= stop; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + i + m - 1));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    mask &= static_cast<unsigned>(starts_[i >> 6] >> (i & 63)) & 0xFFFF;
    if (m > 2) {
      for (unsigned rest = mask; rest; rest &= rest - 1) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctz(rest));
        if (std::memcmp(text_ + i + bit + 1, needle + 1, m - 2) != 0) mask &= ~(1u << bit);
      }
    }
    bits[i >> 6] |= static_cast<uint64_t>(mask) << (i & 63);
  }
#endif
  for (; i < stop; ++i)
    if (text_[i] == needle[0] && std::memcmp(text_ + i + 1, needle + 1, m - 1) == 0 && At(text_ + i))
      bits[i >> 6] |= uint64_t{1} << (i & 63);
}

const char* CharacterStarts::NextMark(const char* from) const {
  size_t i = static_cast<size_t>(from - text_);
  if (i >= length_) return nullptr;
  size_t word = i >> 6;
  uint64_t bits = marks_[word] & (~uint64_t{0} << (i & 63));
  while (!bits) {
    if (++word >= marks_.size()) return nullptr;
    bits = marks_[word];
  }
  return text_ + (word << 6) + static_cast<size_t>(__builtin_ctzll(bits));
}

}  // namespace gbk_scan
