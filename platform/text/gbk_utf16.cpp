// GBK to UTF-16 by table: the result pages of a search are converted
// whole, and a table lookup per character is several times faster than the
// C library's converter. The table is the converter's own (make_gbk_table),
// and unconvertible input becomes "?" by the same rules as gbk.cpp's.
#include "platform/text/gbk.h"
#include "platform/text/gbk_table.h"

#include <algorithm>


namespace {

// Whether the two bytes at in make a first byte and a valid second byte.
inline bool PairAt(const unsigned char* in) {
  return static_cast<unsigned>(in[0] - 0x81) < 0xFE - 0x81 + 1 && static_cast<unsigned>(in[1] - 0x40) < 0xFE - 0x40 + 1;
}

// The unit of every two bytes read as one little-endian 16-bit number
// (first byte low): the table's character for a first byte and a valid
// second byte, 0 for every other pair. One load of the pair and one lookup
// convert a character, with no checks on the way.
class PairTable {
 public:
  PairTable() : units_(new char16_t[1 << 16]()) {
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int second = 0x40; second <= 0xFE; ++second)
        units_[lead | second << 8] = kGbkDoubleByte[(lead - 0x81) * kGbkTrailCount + (second - 0x40)];
  }
  ~PairTable() { delete[] units_; }
  PairTable(const PairTable&) = delete;
  PairTable& operator=(const PairTable&) = delete;
  char16_t operator[](unsigned pair) const { return units_[pair]; }

 private:
  char16_t* units_;
};

const PairTable& Pairs() {
  static const PairTable table;
  return table;
}

// Converts from `in` towards `end` into to[0, room): stops when the room is
// taken or the text is at its end. Returns the units written and moves `in`
// past the bytes they came from; every step takes one or two bytes and
// writes one unit.
size_t ConvertSome(const PairTable& pairs, const unsigned char*& in, const unsigned char* end, char16_t* to,
                   size_t room) {
  char16_t* const start = to;
  char16_t* const stop = to + room;
  while (in < end && to < stop) {
    const unsigned b = *in;
    if (b < 0x80) {
      *to++ = static_cast<char16_t>(b);
      ++in;
      continue;
    }
    if (end - in >= 2) {
      // A run of two-byte characters goes in a loop of its own, as many
      // steps as both the text and the room allow at most.
      // What follows the run is looked at again.
      size_t steps = std::min(static_cast<size_t>(end - in) / 2, static_cast<size_t>(stop - to));
      const unsigned char* const from = in;
      char16_t c;
      while (steps && (c = pairs[in[0] | static_cast<unsigned>(in[1]) << 8]) != 0) {
        *to++ = c;
        in += 2;
        --steps;
      }
      if (in != from) continue;
      if (PairAt(in)) {
        // A code without a character becomes "?"; with a second byte of
        // 0x7F it is no character but a lone first byte.
        *to++ = u'?';
        in += in[1] == 0x7F ? 1 : 2;
        continue;
      }
    }
    const char16_t c = b >= 0x81 && b <= 0xFE ? 0 : kGbkHighByte[b - 0x80];
    *to++ = c ? c : u'?';
    ++in;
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
  const PairTable& pairs = Pairs();
  char16_t piece[4096];
  while (in < end) out.append(piece, ConvertSome(pairs, in, end, piece, sizeof piece / sizeof piece[0]));
}

size_t GbkToUtf16Units(const char* gbk, size_t length, char16_t* to) {
  if (!gbk || length == 0) return 0;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(gbk);
  return ConvertSome(Pairs(), in, in + length, to, length);
}

std::u16string GbkToUtf16(const char* gbk, size_t length) {
  std::u16string out;
  AppendGbkToUtf16(out, gbk, length);
  return out;
}
