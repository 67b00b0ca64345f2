// Fast searching in GBK text: byte searches by the machine's block
// primitives, with the character boundaries checked only where a candidate
// is found.
//
// A byte at or above 0x80 starts a two-byte character and the byte after it
// belongs to that character whatever its value (the stepping rule of
// TextString). Every position right behind a byte below 0x80 therefore
// starts a character, and whether any other position does follows from the
// parity of the bytes at or above 0x80 that run up to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gbk_scan {

// Where the bytes needle[0, m) first occur in hay[0, n), or null; an empty
// needle is never found.
const char* FindBytes(const char* hay, size_t n, const char* needle, size_t m);

// Whether `at` starts a character when text is stepped through from `from`
// (a position that starts one; from <= at).
bool StartsCharacter(const char* from, const char* at);

// Where needle[0, m) first occurs in [from, end) at a position that starts a
// character when the text is stepped through from `from`; null when it does
// not, or when the needle is empty.
const char* FindAtCharacter(const char* from, const char* end, const char* needle, size_t m);

// The positions of a text that start a character, worked out for the whole
// text at once (64 bytes at a time), so that a candidate position is then
// checked by looking up one bit. The text is stepped through from its start.
// With them the places of one ASCII byte that stand as a character of
// their own (the text's marks).
class CharacterStarts {
 public:
  // Works the starts and the marks out for text[0, length); the text must
  // stay in place while they are asked for.
  void Compute(const char* text, size_t length, char mark = '#');
  // Whether at (within the text) starts a character.
  bool At(const char* at) const {
    size_t i = static_cast<size_t>(at - text_);
    return (starts_[i >> 6] >> (i & 63)) & 1;
  }
  // The first mark at or after from, null when none.
  const char* NextMark(const char* from) const;
  // Every position that starts a character and holds needle[0, m) whole
  // within the text, as a bit (bits[i / 64] >> (i % 64)), found sixteen
  // positions at a time.
  void Hits(const char* needle, size_t m, std::vector<uint64_t>& bits) const;
  // As FindAtCharacter over [from, end) within the text (from a position
  // that starts a character).
  const char* Find(const char* from, const char* end, const char* needle, size_t m) const {
    if (m == 0) return nullptr;
    for (const char* p = from; p < end; ++p) {
      p = FindBytes(p, static_cast<size_t>(end - p), needle, m);
      if (!p || At(p)) return p;
    }
    return nullptr;
  }

 private:
  const char* text_ = nullptr;
  size_t length_ = 0;
  std::vector<uint64_t> starts_, marks_;
};

}  // namespace gbk_scan
