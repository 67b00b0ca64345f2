// The words of a full-text search and where they occur in the search
// corpus: words are matched as whole characters, and a numeric character
// reference ("&#17217;", one character outside GBK) only whole.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/GbkScan.h"
#include "common/TextString.h"

namespace search_words {

// The length of the numeric character reference ("&#" + digits + ";") at
// text, 0 when none starts there.
int ReferenceLength(const char* text, int length);

// Where needle first occurs in [from, end) at a character boundary,
// stepping from `from`; null when it does not. Words are matched as text: a
// two-byte character is never matched by its second byte, and a numeric
// character reference ("&#17217;", one character outside GBK) only whole.
// A hit must start before `end`; the text itself runs on to `textEnd`.
// `starts`: the character starts of the line the text is part of;
// `references`: whether the text may hold a reference (it holds a "&").
const char* FindWord(const gbk_scan::CharacterStarts& starts, const char* from, const char* end,
                     const std::string& needle, bool references, const char* textEnd = nullptr);

// The words of a search, or its exclusions, in their order.
struct WordList {
  std::vector<std::string> words;
  // Some segment may hold every word: no word is empty.
  bool CanMatch() const {
    for (const std::string& w : words)
      if (w.empty()) return false;
    return !words.empty();
  }
  // Every word's bytes occur somewhere in the text, characters or not: a
  // quick test before the segments of a line are looked at.
  bool AllBytesIn(const char* text, int length) const {
    for (const std::string& w : words)
      if (!gbk_scan::FindBytes(text, length, w.data(), w.size())) return false;
    return true;
  }
  // Every word occurs in the segment; an empty word never occurs.
  bool AllIn(const gbk_scan::CharacterStarts& starts, const char* segment, int length, bool references) const {
    for (const std::string& w : words)
      if (!FindWord(starts, segment, segment + length, w, references)) return false;
    return !words.empty();
  }
  // Some non-empty word occurs in the segment.
  bool AnyIn(const gbk_scan::CharacterStarts& starts, const char* segment, int length, bool references) const {
    for (const std::string& w : words)
      if (!w.empty() && FindWord(starts, segment, segment + length, w, references)) return true;
    return false;
  }
};

// Where the words of a list occur in a line without references: worked out
// for the whole line at once, each word's places as bits, so that a verse
// is asked about by looking at the bits of its bytes.
class LineHits {
 public:
  explicit LineHits(const WordList& list) : list_(list), bits_(list.words.size()), last_(list.words.size()) {}
  // Finds the places of the words in the line whose character starts are
  // `starts`.
  void Start(const gbk_scan::CharacterStarts& starts, const char* line);
  // The first place of word i in [from, segmentEnd) that holds it whole
  // before segmentEnd; null when none.
  const char* Next(size_t i, const char* from, const char* segmentEnd) const {
    const size_t m = list_.words[i].size();
    if (m == 0 || segmentEnd - from < static_cast<std::ptrdiff_t>(m)) return nullptr;
    const std::vector<uint64_t>& bits = bits_[i];
    const size_t first = static_cast<size_t>(from - line_);
    const size_t last = static_cast<size_t>(segmentEnd - line_) - m;  // the last place that holds it whole
    size_t k = first >> 6;
    uint64_t word = bits[k] & (~uint64_t{0} << (first & 63));
    while (!word) {
      if (++k > (last >> 6)) return nullptr;
      word = bits[k];
    }
    const size_t at = (k << 6) + static_cast<size_t>(__builtin_ctzll(word));
    return at <= last ? line_ + at : nullptr;
  }
  bool AllIn(const char* segment, const char* segmentEnd) const {
    for (size_t i = 0; i < bits_.size(); ++i)
      if (!Next(i, segment, segmentEnd)) return false;
    return !bits_.empty();
  }
  bool AnyIn(const char* segment, const char* segmentEnd) const {
    for (size_t i = 0; i < bits_.size(); ++i)
      if (Next(i, segment, segmentEnd)) return true;
    return false;
  }
  // Some word occurs nowhere from segment on: no later verse holds every
  // word.
  bool SomeGone(const char* segment) const {
    for (const char* last : last_)
      if (!last || last < segment) return true;
    return false;
  }

 private:
  const WordList& list_;
  const char* line_ = nullptr;
  std::vector<std::vector<uint64_t>> bits_;
  std::vector<const char*> last_;  // each word's last place in the line
};

// The words of a text split at the separator, empty items kept.
WordList SplitWords(const TextString& text, const char* separator);

}  // namespace search_words
