// Full-text search: one pass over the search corpus ("hgbk.txt", one line
// per chapter: the chapter code, "=", then "#" + verse number + verse text
// for every verse), the result page written into the window asked for.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/ChineseForms.h"
#include "common/GbkScan.h"
#include "component/Forzvq.h"
#include "component/HtmlText.h"
#include "component/SearchOutput.h"
#include "component/SearchWords.h"
#include "component/TextFile.h"
#include "platform/base/bstr.h"
#include "platform/dom/dom.h"
#include "platform/text/clock.h"
#include "platform/text/gbk.h"

namespace {

using search_words::FindWord;
using search_words::LineHits;
using search_words::ReferenceLength;
using search_words::SplitWords;
using search_words::WordList;
using search_output::ListWriter;

constexpr int kResultGrowStep = 655360;
constexpr uint32_t kSearchInterval = 1000;
// Ends the summary of a search that stopped at "MAXSEARCH" or at the 8,192
// hits, in place of the "all listed" of message 45.
constexpr const char* kStoppedNote = "已达查找上限，只列出前面各章找到的。";

// The line's first two characters compared with a book number as the C
// library compares texts (the line ends where its bytes do).
int CompareBook(const char* line, int length, const char* book) {
  for (int i = 0; i < 2; ++i) {
    unsigned char a = i < length ? static_cast<unsigned char>(line[i]) : 0;
    unsigned char b = static_cast<unsigned char>(book[i]);
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
  return 0;
}

// The decimal number at the start of text (an optional sign, then digits).
int LeadingNumber(const char* text, int length) {
  int p = 0;
  while (p < length && text[p] == ' ') ++p;
  bool negative = false;
  if (p < length && (text[p] == '-' || text[p] == '+')) negative = text[p++] == '-';
  long value = 0;
  for (; p < length && text[p] >= '0' && text[p] <= '9'; ++p) {
    value = value * 10 + (text[p] - '0');
    if (value > 100000000) break;
  }
  return static_cast<int>(negative ? -value : value);
}

// Appends text with the characters that would make markup written as
// entities; GBK second bytes are never among them. A numeric character
// reference (a character outside GBK) stays one, so that it shows as its
// character.
void AppendEscaped(TextString& out, const TextString& text) {
  const char* bytes = text.GetBuffer();
  int start = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char* entity = nullptr;
    switch (bytes[i]) {
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '&':
        if (int n = ReferenceLength(bytes + i, text.GetLength() - i)) {
          i += n - 1;
          continue;
        }
        entity = "&amp;";
        break;
      case '"': entity = "&quot;"; break;
      default: break;
    }
    if (!entity) continue;
    out.Append(bytes + start, i - start);
    out.Append(entity);
    start = i + 1;
  }
  out.Append(bytes + start, text.GetLength() - start);
}

// Text from the page in the form the corpus holds: GBK in simplified
// characters, whatever the display, and a character outside GBK as the
// numeric character reference the corpus writes for it ("&#17217;").
void CorpusForm(BSTR text, TextString& out) {
  size_t n = 0;
  if (text) {
    UINT stored = SysStringLen(text);
    while (n < stored && text[n] != 0) ++n;
  }
  std::string gbk = n ? Utf16ToGbkWithReferences(text, n) : std::string();
  out.Assign(gbk.c_str());
  out.ToSimplified();
}

// Every "&#" of a character reference in the bytes from `from` on written as
// two 0x04 bytes, the form page text carries them in (restored when the page
// is written), so that their "#" is taken for no verse mark.
void HideReferences(TextString& text, int from) {
  char* p = text.GetBuffer() + from;
  char* end = text.GetBuffer() + text.GetLength();
  while (p < end) {
    char* hit = const_cast<char*>(gbk_scan::FindBytes(p, static_cast<size_t>(end - p), "&#", 2));
    if (!hit) break;
    hit[0] = hit[1] = '\x04';
    p = hit + 2;
  }
}

// Every "<s>" followed by an ideographic space loses the space, left to
// right, as Replace("<s>　", "<s>") does, without its table of positions.
void DropSpaceAfterVerseNumbers(TextString& text) {
  for (int at = text.Find("<s>　"); at >= 0; at = text.Find("<s>　", at + 3)) text.Delete(at + 3, 2);
}

// Whether the bytes hold no "#", "<" or 0x04 (the hidden form of "&#").
bool PlainBytes(const char* bytes, int length) {
  for (int i = 0; i < length; ++i)
    if (bytes[i] == '#' || bytes[i] == '<' || bytes[i] == '\x04') return false;
  return true;
}

// Where the first "msec" of units is; npos when none. Looked for by the
// bytes that read "m" with memchr: every "m" unit holds one, and each unit
// with such a byte is checked.
size_t FindMsec(const char16_t* units, size_t length) {
  const char* bytes = reinterpret_cast<const char*>(units);
  const char* end = bytes + 2 * length;
  for (const char* p = bytes; (p = static_cast<const char*>(std::memchr(p, 'm', static_cast<size_t>(end - p))));
       ++p) {
    const size_t at = static_cast<size_t>(p - bytes) / 2;
    if (at + 4 <= length && std::u16string_view(units + at, 4) == u"msec") return at;
  }
  return std::u16string::npos;
}

// Whether the only markup of text is "<br>".
bool OnlyLineBreaks(const TextString& text) {
  const char* p = text.GetBuffer();
  const char* end = p + text.GetLength();
  while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p))))) {
    if (end - p < 4 || std::memcmp(p, "<br>", 4) != 0) return false;
    p += 4;
  }
  return true;
}

// How often needle occurs in [from, end) at a character start.
long CountAtCharacters(const char* from, const char* end, const char* needle, size_t m) {
  long n = 0;
  for (const char* p = gbk_scan::FindAtCharacter(from, end, needle, m); p;
       p = gbk_scan::FindAtCharacter(p + m, end, needle, m))
    ++n;
  return n;
}

// Whether the corpus writes the name 上帝 as 神 after an ideographic space.
// A text that does so writes it that way wherever the name stands, so that
// form outnumbers the few places that write 上帝 itself; a verse that merely
// begins with an ideographic space before 神 does not make it one.
bool WritesNameWithSpace(const TextString& corpusPath) {
  TextFile corpus(corpusPath, TextFile::kRead);
  BlockLineReader lines(corpus);
  long spaced = 0, plain = 0;
  const char* line;
  int length;
  while (lines.Next(line, length)) {
    spaced += CountAtCharacters(line, line + length, "　神", 4);
    plain += CountAtCharacters(line, line + length, "上帝", 4);
  }
  return spaced > plain;
}

// The next verse mark ("#" at a character start) in [from, end) of a line
// that starts at `line`; the "#" of a character reference ("&#") is none.
// `starts` holds the line's "#" characters as its marks.
const char* NextVerseMark(const gbk_scan::CharacterStarts& starts, const char* line, const char* from) {
  for (const char* mark = starts.NextMark(from); mark; mark = starts.NextMark(mark + 1))
    if (mark == line || mark[-1] != '&') return mark;
  return nullptr;
}

// Markup written into an entry of its own, or into the list.
void AppendMarkup(TextString& out, const char* ascii, int n) { out.Append(ascii, n); }
template <class Out>
void AppendMarkup(Out& out, const char* ascii, int n) {
  out.AppendMarkup(ascii, n);
}

// Appends the verse mark at the start of a segment as the page shows it:
// "#" and a number become the number in s tags, as TagNumberedMarks makes
// them (the mark's length follows from the number's value); returns the
// bytes of the segment written.
int AppendTaggedMark(ListWriter& out, const char* segment, int length) {
  if (length < 2 || segment[0] != '#' || segment[1] < '0' || segment[1] > '9') return 0;
  // The number as the C library's atoi reads it: strtol's value, which
  // stops at LONG_MAX, taken as an int.
  long value = 0;
  bool over = false;
  for (int p = 1; p < length && segment[p] >= '0' && segment[p] <= '9'; ++p) {
    const int digit = segment[p] - '0';
    if (!over && value > (LONG_MAX - digit) / 10) over = true;
    if (!over) value = value * 10 + digit;
  }
  const int n = static_cast<int>(over ? LONG_MAX : value);
  const int markLength = n < 10 ? 2 : n < 100 ? 3 : 4;
  out.AppendMarkup("<s>", 3);
  out.Append(segment + 1, markLength - 1);
  out.AppendMarkup("</s>", 4);
  return markLength;
}

// Appends the segment with every occurrence of a word wrapped in red, in
// one pass: at each character the first word (in word order) that starts
// there is wrapped, so a word is never looked for inside the wrapping. The
// characters are counted again from behind each wrapped word. The verse
// mark and its number stay as they are, so that they still make the verse
// number; `mark` is the bytes of the segment already written for them.
// `found`: the places of the words in the segment's line, when it has them.
template <class Out>
void AppendMarked(Out& out, const gbk_scan::CharacterStarts& starts, const char* segment, int length,
                  const WordList& list, bool references, int mark = 0, const LineHits* found = nullptr) {
  const char* end = segment + length;
  const char* plain = segment;
  if (plain < end && *plain == '#') ++plain;
  while (plain < end && *plain >= '0' && *plain <= '9') ++plain;
  out.Append(segment + mark, static_cast<int>(plain - segment) - mark);
  // Without references, where each word next occurs is kept and looked
  // for again only when the text written has passed it: the segment is
  // gone through once for each word.
  constexpr size_t kKept = 8;
  const char* next[kKept];
  const bool keep = !references && list.words.size() <= kKept;
  if (keep) {
    for (size_t i = 0; i < list.words.size(); ++i) {
      const std::string& w = list.words[i];
      if (found) next[i] = found->Next(i, plain, end);
      else next[i] = w.empty() ? nullptr : starts.Find(plain, end, w.data(), w.size());
    }
  }
  for (;;) {
    const char* first = nullptr;
    const std::string* hit = nullptr;
    for (size_t i = 0; i < list.words.size(); ++i) {
      const std::string& w = list.words[i];
      if (w.empty()) continue;
      const char* at;
      if (keep) {
        if (next[i] && next[i] < plain)
          next[i] = found ? found->Next(i, plain, end) : starts.Find(plain, end, w.data(), w.size());
        at = next[i];
      } else {
        // Only a start before the nearest one found so far can win.
        const char* limit = first ? first - 1 + w.size() : end;
        at = FindWord(starts, plain, limit < end ? limit : end, w, references, end);
      }
      if (at && (!first || at < first)) {
        first = at;
        hit = &w;
      }
    }
    if (!hit) break;
    out.Append(plain, static_cast<int>(first - plain));
    AppendMarkup(out, "<font color=red>", 16);
    out.Append(hit->data(), static_cast<int>(hit->size()));
    AppendMarkup(out, "</font>", 7);
    plain = first + hit->size();
  }
  if (plain < end) out.Append(plain, static_cast<int>(end - plain));
}

}  // namespace

void Forzvq::SearchRange(int range, const char*& firstBook, const char*& lastBook) {
  static const struct {
    const char* first;
    const char* last;
  } kRanges[] = {
      {"01", "39"}, {"40", "66"}, {"01", "05"}, {"06", "17"}, {"18", "22"},
      {"23", "39"}, {"40", "44"}, {"45", "65"}, {"66", "66"},
  };
  firstBook = "01";
  lastBook = "66";
  if (range <= -1 && range >= -9) {
    firstBook = kRanges[-range - 1].first;
    lastBook = kRanges[-range - 1].last;
  }
}

void Forzvq::SearchWord(BSTR range, BSTR wordsArg, BSTR exclusionsArg, int extendText, dom::Window* target,
                        dom::Window* caller) {
  const uint32_t started = GetTickCount();
  if (searchedOnce && started - static_cast<uint32_t>(lastSearchTick) < kSearchInterval) return;
  changedFlags = 1;
  lastSearchTick = static_cast<int>(started);
  searchedOnce = true;
  TextString result(256, nullptr, kResultGrowStep);
  // The summary line, written in front of the list.
  TextString summary(512);
  bool summarised = false;
  // Whether a verse text listed holds a "<" of its own.
  bool textsHoldMarkup = false;
  // Whether the list may hold an "msec": every "m" in it comes from a line
  // of the corpus or a book's name written into it.
  bool listMayHoldMsec = false;
  // The list as the page's UTF-16, when it is written so.
  std::unique_ptr<search_output::WideAppender> wideList;

  // Text taken from the page is read as simplified characters.
  const int savedUseGbk = USEGBK;
  USEGBK = 1;

  TextString rangeText(64);
  rangeText.FromBstr(range);
  const char* firstBook;
  const char* lastBook;
  SearchRange(LeadingNumber(rangeText.GetBuffer(), rangeText.GetLength()), firstBook, lastBook);

  TextString words(256);
  CorpusForm(wordsArg, words);
  if (words.GetLength() == 0) {
    settings.searchWords.Empty();
    result.Assign(Message(46));
  } else {
    words.Replace(" ", "+");
    words.Replace("++", "+");
    settings.searchWords.Assign(words);

    TextString exclusions(256);
    CorpusForm(exclusionsArg, exclusions);
    const bool noExclusions = exclusions.GetLength() == 0;
    if (noExclusions) exclusions.Assign(" ");
    settings.exclusionWords.Assign(exclusions);
    // The words and exclusions are kept in the settings: one write at most.
    SaveSearchWords(words, exclusions);
    WordList excluded;
    if (!noExclusions) excluded = SplitWords(exclusions, ",");

    TextString corpusPath(baseFolder);
    corpusPath.Append(settings.sysTextPath);
    corpusPath.Append("hgbk.txt");
    // A corpus that writes that name as 神 after an ideographic space is
    // searched in that form.
    if (gbk_scan::FindAtCharacter(words.GetBuffer(), words.GetBuffer() + words.GetLength(), "上帝", 4) &&
        WritesNameWithSpace(corpusPath))
      words.Replace("上帝", "　神");

    TextFile corpus(corpusPath, TextFile::kRead);
    const WordList list = SplitWords(words, "+");
    const int limit = settings.maxSearch < 0 ? 0 : settings.maxSearch;

    int hits = 0, excludedHits = 0;
    bool stopped = false;
    // A word list with an empty word finds nothing: the corpus need not be
    // read.
    if (list.CanMatch()) {
      TextString link(64), name(32), entry(4096, nullptr, 4096);
      // Room for the longest lists, so that they are written once. A
      // list that the page takes as it is written (no display form to
      // turn it into) goes straight into the page's UTF-16.
      if (target && !savedUseGbk) {
        wideList.reset(new search_output::WideAppender(2 * kResultGrowStep));
      } else {
        result.SetLength(2 * kResultGrowStep);
        result.Empty();
      }
      ListWriter out(result, wideList.get());
      int chapter = 0;
      // The link and the book's name hold no verse mark, hidden reference
      // or markup of their own.
      bool plainKey = true, plainName = true;
      // The character starts of the line looked at, and where its words and
      // exclusions occur.
      gbk_scan::CharacterStarts starts;
      LineHits wordHits(list), exclusionHits(excluded);
      const char* line;
      int length;
      BlockLineReader lines(corpus);
      while (lines.Next(line, length)) {
        if (CompareBook(line, length, firstBook) < 0) continue;
        if (CompareBook(line, length, lastBook) > 0) break;
        const char* end = line + length;
        if (const char* equals = gbk_scan::FindAtCharacter(line, end, "=", 1)) {
          const int keyLength = static_cast<int>(equals - line);
          link.Assign("<a href=");
          link.Append(line, keyLength);
          link.Append(">");
          plainKey = PlainBytes(line, keyLength);
          chapter = LeadingNumber(line, keyLength) % 1000;
        }
        // A line that lacks the bytes of a word has no hit.
        if (!list.AllBytesIn(line, length)) continue;
        const int book = LeadingNumber(line, length < 2 ? length : 2);
        // Only a line with a "&" may hold character references.
        const bool references = std::memchr(line, '&', static_cast<size_t>(length)) != nullptr;
        // Only a line with a "<" or a hidden reference may hold a verse
        // text with markup.
        const bool lineMarkup = std::memchr(line, '<', static_cast<size_t>(length)) ||
                                std::memchr(line, '\x04', static_cast<size_t>(length));
        starts.Compute(line, static_cast<size_t>(length), '#');
        if (!references) {
          wordHits.Start(starts, line);
          exclusionHits.Start(starts, line);
        }
        bool named = false;
        for (const char* p = NextVerseMark(starts, line, line); p;) {
          const char* next = NextVerseMark(starts, line, p + 1);
          const char* segment = p;
          const int segmentLength = static_cast<int>((next ? next : end) - p);
          p = next;
          if (references ? !list.AllIn(starts, segment, segmentLength, true)
                         : !wordHits.AllIn(segment, segment + segmentLength)) {
            // A word the rest of the line lacks: no later verse has them all.
            if (!references && wordHits.SomeGone(segment)) break;
            continue;
          }
          ++hits;
          if (references ? excluded.AnyIn(starts, segment, segmentLength, true)
                         : exclusionHits.AnyIn(segment, segment + segmentLength)) {
            ++excludedHits;
            continue;
          }
          if (!named) {
            name.Empty();
            if (book >= 1 && book <= 66) name.Mid(settings.bookNames, 5 * (book - 1), 4);
            name.Replace("。", "");
            // A name from the settings enters the page as text.
            EscapeHtmlText(name);
            plainName = PlainBytes(name.GetBuffer(), name.GetLength());
            named = true;
            // (An "m" byte that ends a two-byte character is none.)
            if (starts.Find(line, end, "m", 1) || name.FindChar('m', 0) >= 0)
              listMayHoldMsec = true;
          }
          const int verse = LeadingNumber(segment + 1, segmentLength - 1 < 3 ? segmentLength - 1 : 3);
          const bool plainText = !lineMarkup || (!std::memchr(segment, '<', static_cast<size_t>(segmentLength)) &&
                                                 !std::memchr(segment, '\x04', static_cast<size_t>(segmentLength)));
          if (extendText && !plainText) textsHoldMarkup = true;
          if (plainKey && plainName && (!extendText || plainText)) {
            // Its verse mark is the only mark to tag, and nothing in it
            // is hidden, dropped or restored on the way to the page.
            out.Append(link);
            out.Append(name);
            out.AppendNumber(chapter);
            out.AppendMarkup(":", 1);
            out.AppendNumber(verse);
            out.AppendMarkup("</a> ", 5);
            if (extendText) {
              AppendMarked(out, starts, segment, segmentLength, list, references,
                           AppendTaggedMark(out, segment, segmentLength), references ? nullptr : &wordHits);
              out.AppendMarkup("<br>\r\n", 6);
            }
            continue;
          }
          // Otherwise the verse's entry is finished on its own: it begins
          // and ends with markup, so that what is done to it here is what
          // the same steps would do to the whole list.
          entry.Assign(link);
          entry.Append(name);
          entry.AppendNumber(chapter, true);
          entry.Append(":");
          entry.AppendNumber(verse, true);
          entry.Append("</a> ");
          if (extendText) {
            AppendMarked(entry, starts, segment, segmentLength, list, references);
            entry.Append("<br>\r\n");
          }
          HideReferences(entry, 0);
          TagNumberedMarks(entry, '#', "</s>");
          DropSpaceAfterVerseNumbers(entry);
          // A list written as the page's units is not passed over again:
          // its references come back here.
          if (out.Wide()) entry.Replace("\x04\x04", "&#");
          out.Append(entry);
        }
        if (hits > limit || hits >= kSearchHitLimit) {
          // Stopped at a limit: the list is short when chapters of the
          // range are left unread.
          while (!stopped && lines.Next(line, length)) {
            if (CompareBook(line, length, lastBook) > 0) break;
            stopped = CompareBook(line, length, firstBook) >= 0;
          }
          break;
        }
      }
      out.Finish();
    }
    corpus.Close();

    summary.Assign(Message(40));
    summary.AppendNumber(hits, true);
    summary.Append(Message(41));
    AppendEscaped(summary, words);
    summary.Append(Message(42));
    if (excludedHits > 0) {
      summary.AppendNumber(excludedHits, true);
      summary.Append(Message(43));
      AppendEscaped(summary, exclusions);
      summary.Append(Message(44));
      summary.AppendNumber(hits - excludedHits, true);
      if (stopped)
        summary.Append(Message(45), std::min(8, static_cast<int>(std::strlen(Message(45)))));
      else
        summary.Append(Message(45));
    } else {
      summary.SetLength(summary.GetLength() - 6);
      const char* tail = Message(45);
      // The note stands as a sentence of its own after the words.
      summary.Append(stopped ? "。" : std::strlen(tail) > 8 ? tail + 8 : "");
    }
    if (stopped) summary.Append(kStoppedNote);
    summary.Append("<br>");
    summarised = true;
  }

  // The time goes in place of the first "msec" of the page: the summary's,
  // else the list's.
  const uint32_t ended = GetTickCount();
  TextString elapsed(16);
  elapsed.AppendNumber(static_cast<int>(ended - started));
  // Where the time goes in a list of units; none when it goes elsewhere.
  size_t unitsAt = std::u16string::npos;
  for (TextString* part : {summarised ? &summary : nullptr, summarised && !listMayHoldMsec ? nullptr : &result}) {
    if (part == &result && wideList) {
      unitsAt = FindMsec(wideList->Units(), wideList->Length());
      break;
    }
    int at = part ? part->Find("msec") : -1;
    if (at < 0) continue;
    part->Delete(at, 4);
    part->Insert(at, elapsed);
    break;
  }
  lastSearchTick = static_cast<int>(ended);
  // The list's entries have lost theirs already.
  if (summarised) DropSpaceAfterVerseNumbers(summary);
  else result.Replace("<s>　", "<s>");
  USEGBK = savedUseGbk;

  // Without a window to write into the result goes nowhere.
  if (!target) return;
  pageWindow = target;
  // A list of verses with their texts is lines of the search's own markup:
  // a long one may be written in parts.
  const bool lines = summarised && extendText && !textsHoldMarkup && OnlyLineBreaks(summary);
  if (wideList) {
    // The summary in front of the units, made as WriteBody makes a page.
    const char16_t* units = wideList->Units();
    const size_t length = wideList->Length();
    summary.Replace("\x04\x04", "&#");
    std::u16string page;
    page.reserve(static_cast<size_t>(summary.GetLength() + elapsed.GetLength()) + length);
    AppendGbkToUtf16(page, summary.GetBuffer(), static_cast<size_t>(summary.GetLength()));
    if (unitsAt == std::u16string::npos) {
      page.append(units, length);
    } else {
      page.append(units, unitsAt);
      AppendGbkToUtf16(page, elapsed.GetBuffer(), static_cast<size_t>(elapsed.GetLength()));
      page.append(units + unitsAt + 4, length - unitsAt - 4);
    }
    wideList.reset();
    WriteBody(page, lines);
  } else {
    WriteBody(result, summarised ? &summary : nullptr, lines);
  }

  // The page script without its tinting of the verse under the mouse: from
  // its first "et=" up to the second "fso." after that.
  if (caller && pageScript) {
    std::u16string script(pageScript, SysStringLen(pageScript));
    size_t from = script.find(u"et=");
    if (from != std::u16string::npos) {
      size_t first = script.find(u"fso.", from);
      size_t second = first == std::u16string::npos ? first : script.find(u"fso.", first + 1);
      if (second != std::u16string::npos) script.erase(from, second - from);
    }
    caller->ExecScript(script);
  }
  pageWindow = target;
  SetPageBgColor(BgColor(5));
}
