#include "component/SearchWords.h"

#include "common/StringList.h"

#include <cstddef>

namespace search_words {

namespace {

// Where the character reference that holds the byte at `at` (at or after
// `from`) begins, null when no reference holds it. Its bytes are ASCII,
// which no GBK character has as its second byte.
const char* ReferenceAround(const char* from, const char* end, const char* at) {
  for (const char* p = at; p >= from && at - p < 10; --p) {
    if (*p == '&') {
      int n = ReferenceLength(p, static_cast<int>(end - p));
      return n && at < p + n ? p : nullptr;
    }
    if (p < at && *p != '#' && (*p < '0' || *p > '9')) return nullptr;
  }
  return nullptr;
}

}  // namespace

// The length of the numeric character reference ("&#" + digits + ";") at
// text, 0 when none starts there.
int ReferenceLength(const char* text, int length) {
  if (length < 4 || text[0] != '&' || text[1] != '#') return 0;
  int p = 2;
  while (p < length && p < 10 && text[p] >= '0' && text[p] <= '9') ++p;
  return p > 2 && p < length && text[p] == ';' ? p + 1 : 0;
}

// Where needle first occurs in [from, end) at a character boundary,
// stepping from `from`; null when it does not. Words are matched as text: a
// two-byte character is never matched by its second byte, and a numeric
// character reference ("&#17217;", one character outside GBK) only whole.
// A hit must start before `end`; the text itself runs on to `textEnd`.
// `starts`: the character starts of the line the text is part of;
// `references`: whether the text may hold a reference (it holds a "&").
const char* FindWord(const gbk_scan::CharacterStarts& starts, const char* from, const char* end,
                     const std::string& needle, bool references, const char* textEnd) {
  const size_t m = needle.size();
  if (!references) return starts.Find(from, end, needle.data(), m);
  if (!textEnd) textEnd = end;
  for (const char* hit = starts.Find(from, end, needle.data(), m); hit;
       hit = starts.Find(hit + (static_cast<unsigned char>(*hit) >= 0x80 ? 2 : 1), end, needle.data(), m)) {
    const char* first = ReferenceAround(from, textEnd, hit);
    const char* last = ReferenceAround(from, textEnd, hit + m - 1);
    const bool cutsFirst = first && first < hit;
    const bool cutsLast = last && last + ReferenceLength(last, static_cast<int>(textEnd - last)) > hit + m;
    if (!cutsFirst && !cutsLast) return hit;
  }
  return nullptr;
}

void LineHits::Start(const gbk_scan::CharacterStarts& starts, const char* line) {
  line_ = line;
  for (size_t i = 0; i < bits_.size(); ++i) {
    const std::string& w = list_.words[i];
    starts.Hits(w.data(), w.size(), bits_[i]);
    last_[i] = nullptr;
    for (size_t k = bits_[i].size(); k-- > 0;) {
      if (bits_[i][k]) {
        last_[i] = line + k * 64 + (63 - static_cast<size_t>(__builtin_clzll(bits_[i][k])));
        break;
      }
    }
  }
}

WordList SplitWords(const TextString& text, const char* separator) {
  WordList list;
  TextString source(text);
  StringList items;
  items.Split(source, separator, 5);
  for (int i = 0; i < items.GetCount(); ++i) {
    const char* item = items.ItemText(i);
    list.words.emplace_back(item ? item : "");
  }
  return list;
}

}  // namespace search_words
