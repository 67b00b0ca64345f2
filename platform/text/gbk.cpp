/*
 * Converts text between GBK, UTF-8 and UTF-16 through iconv. The plain conversions all go through
 * Run, which borrows this thread's converter for the direction, lets iconv go as far as it can,
 * and asks a skip rule how much input to pass over where it stops. The variant with references
 * converts plainly first and goes character by character only when that put in a "?" of its own.
 */
#include "platform/text/gbk.h"

// GbkToUtf16 is gbk_utf16.cpp's, by table.

#include <errno.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <stdexcept>

namespace {

// The values index kTo, kFrom and the cache alike, so their order must match; kDirections is the
// count and stays last.
enum Direction { kUtf16ToGbk, kGbkToUtf8, kUtf8ToGbk, kDirections };

// One converter per direction and thread, opened on first use.
iconv_t Converter(Direction direction) {
  struct Cache {
    iconv_t cd[kDirections];
    Cache() {
      // iconv_open reports failure with -1, so the same value marks a slot not yet opened, and a
      // failed open is tried again on the next call.
      for (iconv_t& c : cd) c = reinterpret_cast<iconv_t>(-1);
    }
    ~Cache() {
      for (iconv_t c : cd)
        if (c != reinterpret_cast<iconv_t>(-1)) iconv_close(c);
    }
  };
  static const char* const kTo[kDirections] = {"CP936", "UTF-8", "CP936"};
  static const char* const kFrom[kDirections] = {"UTF-16LE", "CP936", "UTF-8"};
  thread_local Cache cache;
  iconv_t& cd = cache.cd[direction];
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    cd = iconv_open(kTo[direction], kFrom[direction]);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: code page 936 is missing");
  }
  // The converter is reused, so any state left from an earlier text is cleared first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return cd;
}

// Bytes of input to skip at an input position that cannot be converted.
typedef size_t (*SkipRule)(const unsigned char* in, size_t left);

size_t SkipGbk(const unsigned char* in, size_t left) {
  // A lead byte with a valid second byte is one unmapped character.
  if (in[0] >= 0x81 && in[0] <= 0xFE && left >= 2 && in[1] >= 0x40 && in[1] <= 0xFE && in[1] != 0x7F)
    return 2;
  // For 0x81 0x7F only the first byte is dropped; 0x7F is then converted on its own.
  return 1;
}

size_t SkipUtf16(const unsigned char* in, size_t left) {
  unsigned first = in[0] | (in[1] << 8);
  if (first >= 0xD800 && first <= 0xDBFF && left >= 4) {
    unsigned second = in[2] | (in[3] << 8);
    if (second >= 0xDC00 && second <= 0xDFFF) return 4;
  }
  return 2;
}

size_t SkipUtf8(const unsigned char* in, size_t left) {
  size_t n = in[0] >= 0xF0 && in[0] <= 0xF4 ? 4 : in[0] >= 0xE0 ? 3 : in[0] >= 0xC2 && in[0] < 0xE0 ? 2 : 1;
  if (in[0] > 0xF4 || n > left) return 1;
  for (size_t i = 1; i < n; ++i)
    if ((in[i] & 0xC0) != 0x80) return 1;
  return n;
}

// Converts length bytes; each unconvertible piece becomes `unknown`.
std::string Run(Direction direction, const char* input, size_t length, SkipRule skip,
                const char* unknown, size_t unknownLength) {
  std::string out;
  if (!input || length == 0) return out;
  iconv_t cd = Converter(direction);
  out.resize(length * 4 + 16);
  char* in = const_cast<char*>(input);
  size_t inLeft = length;
  char* to = &out[0];
  size_t toLeft = out.size();
  while (inLeft > 0) {
    size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      // resize may move the buffer, so the write position is kept as an offset; iconv has already
      // advanced `in`, and the next round goes on from there.
      size_t used = to - &out[0];
      out.resize(out.size() * 2);
      to = &out[0] + used;
      toLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: put the placeholder and step over the bad input.
    if (toLeft < unknownLength) {
      size_t used = to - &out[0];
      out.resize(out.size() * 2);
      to = &out[0] + used;
      toLeft = out.size() - used;
    }
    std::memcpy(to, unknown, unknownLength);
    to += unknownLength;
    toLeft -= unknownLength;
    // Each rule returns at least 1, so the loop always moves on.
    size_t n = skip(reinterpret_cast<const unsigned char*>(in), inLeft);
    if (n > inLeft) n = inLeft;
    in += n;
    inLeft -= n;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(to - &out[0]);
  return out;
}

}  // namespace

std::string Utf16ToGbk(const char16_t* text, size_t length) {
  return Run(kUtf16ToGbk, reinterpret_cast<const char*>(text), length * 2, SkipUtf16, "?", 1);
}

std::string Utf16ToGbkWithReferences(const char16_t* text, size_t length) {
  std::string gbk = Utf16ToGbk(text, length);
  // Only a "?" that the text does not hold stands for a character GBK lacks.
  size_t marks = 0;
  // 0x3F is never the second byte of a GBK character, so counting bytes in the result counts real
  // question marks.
  for (size_t i = 0; i < length; ++i) marks += text[i] == u'?';
  size_t made = 0;
  for (char c : gbk) made += c == '?';
  if (made == marks) return gbk;
  gbk.clear();
  for (size_t i = 0; i < length;) {
    char32_t c = text[i];
    size_t units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D840 DC00 gives 0x10000 + (0x40 << 10) + 0 = 0x20000, written as "&#131072;".
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    }
    std::string one = Utf16ToGbk(text + i, units);
    // A lone surrogate is no character and gets no reference; it stays "?".
    if (one == "?" && c != u'?' && (c < 0xD800 || c > 0xDFFF))
      gbk += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
    else
      gbk += one;
    i += units;
  }
  return gbk;
}

std::string GbkToUtf8(const char* gbk, size_t length) {
  return Run(kGbkToUtf8, gbk, length, SkipGbk, "?", 1);
}

std::string Utf8ToGbk(const char* utf8, size_t length) {
  return Run(kUtf8ToGbk, utf8, length, SkipUtf8, "?", 1);
}
