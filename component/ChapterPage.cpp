// Chapter pages: the markup shorthand of the system texts expanded into
// HTML, verse blocks with numbers, anchors and note icons, cross-reference
// marks with their footnotes, the navigation header and chapter list, the
// parallel user texts and the reading-layout variants.
//
// Every "replace" is one left-to-right pass over non-overlapping
// occurrences, and the order of the passes is part of the text format.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/ChapterCodes.h"
#include "common/GbkScan.h"
#include "component/Forzvq.h"
#include "component/HtmlText.h"
#include "component/IndexEntry.h"
#include "platform/base/window.h"

namespace {

const char kVerseOpen[] = "<SPAN id=BGCLR class=chn><s>";
const char kIdeographicSpace2[] = "\xA1\xA1\xA1\xA1";  // two ideographic spaces

// Digits a verse or mark number takes, measured by its value.
int VerseDigits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

int NumberAt(const TextString& text, int pos) {
  return pos >= 0 && pos < text.GetLength() ? std::atoi(text.GetBuffer() + pos) : 0;
}

bool IsDigitAt(const TextString& text, int pos) {
  return pos >= 0 && pos < text.GetLength() && text.GetBuffer()[pos] >= '0' && text.GetBuffer()[pos] <= '9';
}

// Whether the bytes occur anywhere, second bytes of characters included:
// a quick test before a search that respects characters.
bool RawHolds(const TextString& text, const char* bytes) {
  return memmem(text.GetBuffer(), text.GetLength(), bytes, std::strlen(bytes)) != nullptr;
}

// One replace pass; a text that does not hold the bytes of `from` at all
// is left at once (most codes do not occur in most records).
void Pass(TextString& text, const char* from, const char* to) {
  if (RawHolds(text, from)) text.Replace(from, to);
}

// Passes in the order of a table.
struct Code {
  const char* from;
  const char* to;
};
template <size_t N>
void Passes(TextString& text, const Code (&codes)[N]) {
  for (const Code& code : codes) Pass(text, code.from, code.to);
}

void Five(char* buffer, int code) { std::snprintf(buffer, 8, "%05d", code % 100000); }

// The first occurrence of a needle at or after a position, remembered so
// that a forward walk over a text searches each stretch only once.
class ForwardFinder {
 public:
  ForwardFinder(const TextString& text, const char* needle) : text_(text), needle_(needle) {}
  int From(int pos) {
    if (searched_ && (found_ < 0 ? true : found_ >= pos) && from_ <= pos) return found_;
    searched_ = true;
    from_ = pos;
    found_ = text_.Find(needle_, pos);
    return found_;
  }

 private:
  const TextString& text_;
  const char* needle_;
  bool searched_ = false;
  int from_ = 0;
  int found_ = -1;
};

}  // namespace

// ---------------------------------------------------------------------------
// Inline tag pairs

void Forzvq::ExpandTagCodes(TextString& text) {
  Pass(text, "% ", "\x03 ");
  Pass(text, "%>", "\x03>");
  Pass(text, "<A HREF=", "<a href=");

  // "@" of an e-mail address between "mailto:" and the link's end.
  for (int m = RawHolds(text, "mailto:") ? text.Find("mailto:") : -1; m >= 0;) {
    int at = text.FindChar('@', m);
    if (at < 0) break;
    int end = text.Find("</a>", m);
    if (end < 0 || at < end) {
      *text.At(at) = '\x01';
      int second = text.FindChar('@', at);
      if (second >= 0 && (end < 0 || second < end)) {
        *text.At(second) = '\x01';
        at = second;
      }
    }
    m = text.Find("mailto:", at);
  }

  // "#" in the target of a link.
  for (int a = RawHolds(text, "<a href=") ? text.Find("<a href=") : -1; a >= 0;) {
    int close = text.FindChar('>', a);
    if (close < 0) break;
    int hash = text.FindChar('#', a);
    if (hash >= 0 && hash < close) *text.At(hash) = '\x02';
    a = text.Find("<a href=", close);
  }

  struct Pair {
    char open, close;
    const char* openTag;
    const char* closeTag;
    int reach;
  };
  static const Pair pairs[] = {{'%', '^', "<u>", "</u>", 29},
                               {'@', '#', "<b>", "</b>", 29},
                               {'\\', '|', "<nobr>", "</nobr>", 29},
                               {'{', '}', "<em>", "</em>", 149}};
  for (const Pair& pair : pairs) {
    if (!std::memchr(text.GetBuffer(), pair.open, text.GetLength())) continue;
    for (int p = text.FindChar(pair.open); p >= 0; p = text.FindChar(pair.open, p + 1)) {
      int c = text.FindChar(pair.close, p);
      int distance = c - p;
      if (c < 0 || distance < 1 || distance > pair.reach) continue;
      text.Delete(c, 1);
      text.Insert(c, pair.closeTag);
      text.Delete(p, 1);
      text.Insert(p, pair.openTag);
    }
  }

  Pass(text, "\x03", "%");
  Pass(text, "\x02", "#");
  Pass(text, "\x01", "@");
  Pass(text, "_", "<br>");
}

// ---------------------------------------------------------------------------
// Numbered marks and their footnotes

void Forzvq::TagNumberedMarks(TextString& text, char marker, const char* closing) {
  // The opening tag is the closing tag without its "/".
  char opening[16];
  int closingLength = static_cast<int>(std::strlen(closing));
  if (closingLength < 2 || closingLength >= static_cast<int>(sizeof opening)) return;
  opening[0] = closing[0];
  std::memcpy(opening + 1, closing + 2, closingLength - 1);
  int openingLength = closingLength - 1;

  // One pass that copies the text into a new one, tagging each marker that
  // starts a character and is followed by a number; a marker without a
  // number stays as it is.
  const char* begin = text.GetBuffer();
  const char* end = begin + text.GetLength();
  const char* p = static_cast<const char*>(std::memchr(begin, marker, end - begin));
  if (!p) return;
  TextString out(text.GetLength() + text.GetLength() / 4 + 64, nullptr, text.GetGrowStep());
  const char* copied = begin;  // bytes before it are in out
  const char* known = begin;   // a position that starts a character
  while (p) {
    if (gbk_scan::StartsCharacter(known, p) && p + 1 < end && p[1] >= '0' && p[1] <= '9') {
      // The mark's length follows from the number's value, marker included.
      int n = std::atoi(p + 1);
      int length = n < 10 ? 2 : n < 100 ? 3 : 4;
      out.Append(copied, static_cast<int>(p - copied));
      out.Append(opening, openingLength);
      out.Append(p + 1, length - 1);
      out.Append(closing, closingLength);
      copied = p + length;
    }
    // Behind a marker, or behind the second byte of a character, another
    // character starts.
    known = p + 1 > copied ? p + 1 : copied;
    p = static_cast<const char*>(std::memchr(known, marker, end - known));
  }
  out.Append(copied, static_cast<int>(end - copied));
  text.Assign(out);
}

void Forzvq::AttachCrossReferences(TextString& text, const TextString& key) {
  // Book and chapter from the key's first five characters.
  char five[8] = {0};
  std::strncpy(five, key.GetBuffer(), 5);
  int code = std::atoi(five);
  int book = code / 1000, chapter = code % 1000;
  TextString label(64);
  if (book >= 1) label.Mid(settings.bookNames, (book - 1) * 5, 4);
  label.Replace("\xA1\xA3", "");  // "。"
  label.AppendNumber(chapter, true);
  label.Append(":");
  if (label.GetLength() > 7) {
    ReportVerseLabelError(key);
    label.Left(key, 5);
  }

  TextString sup(32), note(32), footnote(256);
  int markFrom = 0, noteFrom = 0;
  for (int k = 1;; ++k) {
    sup.Assign("<sup>");
    sup.AppendNumber(k, true);
    sup.Append("</sup>");
    int s = text.Find(sup.GetBuffer(), markFrom);
    if (s < 0) break;
    markFrom = s;

    note.Assign("<q>");
    note.AppendNumber(k, true);
    note.Append("</q>");
    footnote.Empty();
    int q = text.Find(note.GetBuffer(), noteFrom);
    if (q >= 0) {
      int start = q + note.GetLength();
      int lt = text.FindChar('<', start), quote = text.FindChar('\'', start);
      int end = text.GetLength();
      if (lt >= 0) end = lt;
      if (quote >= 0 && quote < end) end = quote;
      footnote.Mid(text, start, end - start);
      noteFrom = start;
    }
    Pass(footnote, "\r\n", "");
    Pass(footnote, "[", "");
    Pass(footnote, "]", " ");
    Pass(footnote, ";", " ");
    Pass(footnote, "  ", " ");
    Pass(footnote, "\xB1\xBE\xD5\xC2", label.GetBuffer());  // "本章"
    Pass(footnote, "\xB1\xBE\xC6\xAA", label.GetBuffer());  // "本篇"
    int n = footnote.GetLength();
    while (n > 0) {
      char c = footnote.GetBuffer()[n - 1];
      if (c != '\t' && c != ' ' && c != '\r' && c != '\n') break;
      --n;
    }
    footnote.SetLength(n);

    TextString id(footnote.GetLength() + 16, " id=\"(");
    id.Append(footnote);
    id.Append(")\"");
    text.Insert(s + 4, id);
    if (noteFrom > s) noteFrom += id.GetLength();
  }
}

// ---------------------------------------------------------------------------
// Verse blocks

void Forzvq::MarkVerseNumbers(TextString& text, bool anchors) {
  Pass(text, "\r\n\r\n", "\r\n");
  Pass(text, "r>\r\n", "r>");
  Pass(text, "<hr><br>", "<hr>");
  Pass(text, "<br>\xA1\xA1\xA1\xA1<br>", "<br>");
  Pass(text, "op><br>", "op>");
  if (settings.readModel > 0) Pass(text, kIdeographicSpace2, "");

  TextString close(64, "</s>");
  close.Append(Message(83));
  TextString icon(128);
  TextString marker(16);
  char digits[16];

  // The verse blocks are written into a new text while the old one is read
  // from left to right; every search runs forward only.
  TextString src(text);
  TextString& out = text;
  out.Empty();
  ForwardFinder cells(src, "<td"), headings(src, "<big"), headingEnds(src, "</big>");
  const int srcLength = src.GetLength();
  int copied = 0;  // src bytes already in out

  for (int p = src.FindChar('$'); p >= 0;) {
    out.Append(src.GetBuffer() + copied, p - copied);
    const int blockStart = out.GetLength();
    out.Append(kVerseOpen);
    int numberStart = p + 1;
    int n = NumberAt(src, numberStart);
    int d = VerseDigits(n);
    int numberEnd = numberStart + d;
    if (numberEnd > srcLength) numberEnd = srcLength;
    out.Append(src.GetBuffer() + numberStart, numberEnd - numberStart);

    // A range "$a-$b" gives "<s>a</s>-<s>b".
    while (numberEnd < srcLength && src.GetBuffer()[numberEnd] == '-') {
      int next = src.FindChar('$', numberEnd);
      if (next < 0) break;
      out.Append("</s>");
      out.Append(src.GetBuffer() + numberEnd, next - numberEnd);
      out.Append("<s>");
      numberStart = next + 1;
      n = NumberAt(src, numberStart);
      d = VerseDigits(n);
      numberEnd = numberStart + d;
      if (numberEnd > srcLength) numberEnd = srcLength;
      out.Append(src.GetBuffer() + numberStart, numberEnd - numberStart);
    }
    const int digitCount = numberEnd - numberStart;
    std::memcpy(digits, src.GetBuffer() + numberStart, digitCount);
    digits[digitCount] = 0;

    out.Append(close);
    int inserted = close.GetLength();
    if (anchors) {
      out.Append("<a name=");
      out.Append(digits);
      out.Append(">");
      inserted += 9 + digitCount;
    }

    // The end of the verse: a table cell, a heading or the next verse.
    int e = cells.From(numberStart);
    int h = headings.From(numberStart);
    int fFrom = numberEnd + (inserted < 7 ? 7 - inserted : 0);
    int f = src.FindChar('$', fFrom);
    if (h >= 0 && (e < 0 || h < e)) {
      int headingEnd = headingEnds.From(h);
      int after = headingEnd < 0 ? -1 : headingEnd + 6;
      e = (headingEnd >= 0 && f > after && f != after + 4) ? f : h;
    }
    if (f >= 0) {
      // A rule between this block's start and the next verse ends it.
      int lastRule = -1;
      for (int r = src.Find("<hr>", p, 0, f); r >= 0; r = src.Find("<hr>", r + 4, 0, f)) lastRule = r;
      if (blockStart > 0 && lastRule >= 0) f = lastRule;
      if (f >= 8 && std::memcmp(src.GetBuffer() + f - 8, "<br>\xA1\xA1\xA1\xA1", 8) == 0) f -= 8;
      if (f >= 8 && std::memcmp(src.GetBuffer() + f - 8, "<hr>\xA1\xA1\xA1\xA1", 8) == 0) f -= 8;
      if (f < numberEnd) f = numberEnd;
    }
    int at;
    if (e >= 0 && f >= 0 && e < f) at = e;
    else if (f >= 0) at = f;
    else if (e >= 0) at = e;
    else at = srcLength;

    // The note icon closes the block; it shows when the chapter's note
    // record has a note for this verse.
    icon.Assign("<img id=NTE src=note.png class=r1 style=\"position:absolute;display:none\"></SPAN>");
    if (anchors) {
      marker.Assign("\x1A");
      marker.Append(digits);
      marker.Append("\x1B");
      if (chapterNote.Find(marker.GetBuffer()) >= 0) icon.Replace("none", "");
    }
    if (settings.readModel == 0) icon.Replace("absolute", "relative");
    out.Append(src.GetBuffer() + numberEnd, at - numberEnd);
    // The anchor ends with its verse: left open, the page's parser would
    // carry it over whatever follows the block (headings, the chapter's
    // notes, the navigation below the last verse), and hovering there
    // would preview all of it as one link.
    if (anchors) out.Append("</a>");
    out.Append(icon);
    copied = at;

    // The next verse is searched from where this one ended.
    int next = f >= 0 ? src.FindChar('$', f) : -1;
    p = next;
  }
  out.Append(src.GetBuffer() + copied, srcLength - copied);
}

// ---------------------------------------------------------------------------
// Navigation

void Forzvq::AppendNavLink(TextString& html, int code, int item) {
  if (code <= 0) return;
  char five[8];
  Five(five, code);
  html.Append("<a href=");
  html.Append(five);
  html.Append(">");
  html.Append(Message(item));
  html.Append("</a>");
}

void Forzvq::AppendNavigationHeader(TextString& html, int b, int c, const TextString& key) {
  char two[4];
  std::snprintf(two, sizeof two, "%02d", b % 100);
  int code = b * 1000 + c;
  int previousBook = b > 1 ? (b - 1) * 1000 + 1 : 0;
  int nextBook = b < 66 ? (b + 1) * 1000 + 1 : 0;
  int previousChapter = PreviousChapter(code);
  if (previousChapter == previousBook) previousChapter = 0;
  int nextChapter = NextChapter(code);
  if (nextChapter == nextBook) nextChapter = 0;

  html.Append("<table align=center><tr><td>");
  html.Append("<a href=");
  html.Append(two);
  html.Append("0002j>\xBC\xF2\xBD\xE9</a> ");  // "简介"
  if (settings.outlineLinks) {
    // The book of the outline text that covers this book.
    int outlineBook = b;
    switch (b) {
      case 52: outlineBook = 53; break;
      case 54: outlineBook = 55; break;
      case 60: outlineBook = 61; break;
      case 62: case 63: outlineBook = 64; break;
      case 66: outlineBook = 43; break;
      default: break;
    }
    char outline[16];
    if (b == 19) {
      int part = c <= 41 ? 1 : c <= 72 ? 2 : c <= 89 ? 3 : c <= 106 ? 4 : 5;
      std::snprintf(outline, sizeof outline, "%02dj%d", outlineBook % 100, part);
    } else {
      std::snprintf(outline, sizeof outline, "%02d000", outlineBook % 100);
    }
    // "</td><td><a id=meta title=圣经·喻经故事卷纲 href=" ... ">喻·卷纲</a></td><td align=center>"
    html.Append("</td><td><a id=meta title=\xCA\xA5\xBE\xAD\xA1\xA4\xD3\xF7\xBE\xAD\xB9\xCA\xCA\xC2\xBE\xED\xB8\xD9 href=");
    html.Append(outline);
    html.Append(">\xD3\xF7\xA1\xA4\xBE\xED\xB8\xD9</a></td><td align=center>");
  }
  AppendNavLink(html, previousBook, 25);
  AppendNavLink(html, previousChapter, previousChapter / 1000 == 19 ? 27 : 26);
  html.Append("\xA1\xA1<strong>");
  // The book's name from the settings enters the page as text.
  TextString name(longBookNames.ItemText(b - 1) ? longBookNames.ItemText(b - 1) : "");
  EscapeHtmlText(name);
  html.Append(name);
  html.Append("</strong>");
  AppendNavLink(html, nextChapter, nextChapter / 1000 == 19 ? 28 : 29);
  AppendNavLink(html, nextBook, 30);
  if (settings.outlineLinks) {
    // "</td><td><a id=pch title=讲经集卷要 href=" BB "0002j>讲卷纲</a> "
    html.Append("</td><td><a id=pch title=\xBD\xB2\xBE\xAD\xBC\xAF\xBE\xED\xD2\xAA href=");
    html.Append(two);
    html.Append("0002j>\xBD\xB2\xBE\xED\xB8\xD9</a> ");
    // "<a id=pch title=讲经集章要 href=" key ">讲章要</a> "
    html.Append("<a id=pch title=\xBD\xB2\xBE\xAD\xBC\xAF\xD5\xC2\xD2\xAA href=");
    // The key comes from a link or a page: it enters the page as a value.
    TextString value(key);
    EscapeHtmlAttribute(value);
    html.Append(value);
    html.Append(">\xBD\xB2\xD5\xC2\xD2\xAA</a> ");
  }
  html.Append("</td></tr></table>");
}

void Forzvq::AppendChapterList(TextString& html, int b, int c) {
  html.Append("<table><tr><td align=left>");
  char item[64];
  int count = ChapterCount(b);
  for (int k = 1; k <= count; ++k) {
    if (k == c)
      std::snprintf(item, sizeof item, " <font color=red>%d</font>", k);
    else
      std::snprintf(item, sizeof item, " <a class=z id=CHA href=%05d>%d</a>", (b * 1000 + k) % 100000, k);
    html.Append(item);
  }
  html.Append("\xA1\xA1<br></td></tr></table>");
}

// ---------------------------------------------------------------------------
// Parallel user texts

namespace {

// Position of the next "$" that a digit follows, from pos; -1 when none.
int NextVerseMark(const TextString& text, int pos) {
  for (int p = text.FindChar('$', pos); p >= 0; p = text.FindChar('$', p + 1))
    if (IsDigitAt(text, p + 1)) return p;
  return -1;
}

struct Insertion {
  int at;             // position in the page before any insertion of this text
  bool byVerse;       // found by its verse mark (else after the previous one)
  int segmentStart, segmentEnd;  // the segment in the record
};

}  // namespace

void Forzvq::AddParallelTexts(TextString& page, const TextString& key, bool excerpt) {
  Pass(page, kIdeographicSpace2, "");

  TextString items(settings.equateFiles);
  StringList list;
  list.Split(items, ",", 5);
  TextString name(64), stem(64), record(4096), label(128), mark(32), built(page.GetLength() * 2 + 256);
  std::vector<Insertion> insertions;
  std::vector<int> verseMarks;

  for (int i = list.GetCount() - 1; i >= 0; --i) {
    const char* item = list.ItemText(i);
    if (!item || !*item) continue;
    name.Assign(item);
    int slash = name.FindChar('\\');
    if (slash >= 0) stem.Mid(name, slash + 1, name.GetLength());
    else stem.Assign(name);
    LoadTextByKey(name, key, 0, record);
    if (record.GetLength() == 0) continue;
    // The caption is the text's name as listed: shown as text, and as a
    // value inside the label's tag.
    TextString caption(stem), captionValue(stem);
    EscapeHtmlText(caption);
    EscapeHtmlAttribute(captionValue);

    Pass(page, "\xA1\xA1\xA1\xA1<s", "<s");
    label.Assign(Message(73));
    int gt = label.FindChar('>');
    label.Insert(gt >= 0 ? gt : label.GetLength(), captionValue);
    label.Append(Message(75));
    label.Append(caption);
    label.Append(Message(76));
    if (excerpt) Pass(page, "<hr>", "<br>");

    // The first verse mark "<s>" + v + "</s>" of each verse number.
    verseMarks.assign(1000, -1);
    for (int m = page.Find("<s>"); m >= 0; m = page.Find("<s>", m + 3)) {
      int v = NumberAt(page, m + 3);
      int digits = 0;
      while (IsDigitAt(page, m + 3 + digits)) ++digits;
      if (digits == 0 || v < 1 || v >= 1000 || std::memcmp(page.GetBuffer() + m + 3 + digits, "</s>", 4) != 0) continue;
      if (page.GetBuffer()[m + 3] == '0') continue;
      if (verseMarks[v] < 0) verseMarks[v] = m;
    }

    // Where each segment goes, in the page as it stands before this text.
    insertions.clear();
    bool inOrder = true;
    int previous = -1;
    for (int r = NextVerseMark(record, 0), v = 1; r >= 0; ++v) {
      int start = r + 1;
      while (IsDigitAt(record, start)) ++start;
      int next = NextVerseMark(record, start);
      int end = next >= 0 ? next : record.GetLength();
      while (end > start && (record.GetBuffer()[end - 1] == '\r' || record.GetBuffer()[end - 1] == '\n')) --end;

      Insertion ins{0, false, start, end};
      int verse = v < 1000 ? verseMarks[v] : -1;
      int from = verse;
      if (verse < 0) from = previous >= 0 ? previous : page.Find("<s>1");
      int blockEnd = from >= 0 ? page.Find("</SPAN>", from) : -1;
      ins.at = blockEnd >= 0 ? blockEnd + 7 : (from >= 0 ? from : page.GetLength());
      ins.byVerse = verse >= 0;
      // An insertion behind an earlier one, or at the same place found by
      // its own verse, is laid out one by one below.
      if (previous >= 0 && (ins.at < previous || (ins.at == previous && ins.byVerse))) inOrder = false;
      insertions.push_back(ins);
      previous = ins.at;
      r = next;
    }

    if (inOrder) {
      built.Empty();
      int copied = 0;
      for (const Insertion& ins : insertions) {
        built.Append(page.GetBuffer() + copied, ins.at - copied);
        built.Append(label);
        built.Append(record.GetBuffer() + ins.segmentStart, ins.segmentEnd - ins.segmentStart);
        built.Append(Message(74));
        copied = ins.at;
      }
      built.Append(page.GetBuffer() + copied, page.GetLength() - copied);
      page.Assign(built);
      continue;
    }
    // Each segment into the page as it stands after the previous one.
    int after = -1;
    int v = 1;
    for (const Insertion& ins : insertions) {
      mark.Assign("<s>");
      mark.AppendNumber(v++, true);
      mark.Append("</s>");
      int verse = page.Find(mark.GetBuffer());
      int from = verse >= 0 ? verse : (after >= 0 ? after : page.Find("<s>1"));
      int blockEnd = from >= 0 ? page.Find("</SPAN>", from) : -1;
      int at = blockEnd >= 0 ? blockEnd + 7 : (from >= 0 ? from : page.GetLength());
      built.Assign(label);
      built.Append(record.GetBuffer() + ins.segmentStart, ins.segmentEnd - ins.segmentStart);
      built.Append(Message(74));
      page.Insert(at, built);
      after = at + built.GetLength();
    }
  }
}

// ---------------------------------------------------------------------------
// The page

void Forzvq::AppendMissingRecord(TextString& out, const TextString& key) {
  TextString shown(key);
  EscapeHtmlText(shown);
  out.Append("<p class=norecord>找不到“");
  out.Append(shown);
  out.Append("”：经文中没有这一章。</p>");
}

bool Forzvq::BuildChapterPage(TextString& out, int16_t excerpt, TextString key) {
  // The text: an outline text when the page was asked for from its link.
  const char* textName = "Veltaribook";
  if (element.id.IsEqual("meta")) textName = "yjgs";
  else if (element.id.IsEqual("pch")) textName = "jjj";
  element.id.Empty();

  TextString name(32, textName);
  const bool found = LoadTextByKey(name, key, 0, out);

  static const Code emphasis[] = {{"'8", "<small>"}, {"'9", "</small>"}, {"'5", "<strong>"}, {"'6", "</strong>"}};
  Passes(out, emphasis);
  TagNumberedMarks(out, '`', "</sup>");
  TagNumberedMarks(out, '~', "</q>");
  AttachCrossReferences(out, key);
  Pass(out, "\n\xA1\xA1$", "\n$");
  Pass(out, "'e", "<big>");
  Pass(out, "'f", "</big>");

  // The user's note of the key decides which note icons show.
  {
    IndexEntry entry;
    TextString writor(16, "WRITOR");
    ResolveInxEntry(writor, entry, key, chapterNote);
  }

  if (excerpt == 0) {
    // "'3" makes an "'2" and the "'a" cells hold an "'7" and end in "'1",
    // so the order of the table matters.
    static const Code tables[] = {
        {"'7", "%><font size=-2>"},
        {"'a", "<td class=td2 valign=top width="},
        {"'b", "<table class=tb><tr width=90% align=center><td class=td1 valign=top>"},
        {"'d", "<table class=tb width=90% align=center>"},
        {"'3", "<table class=tb>'2"},
        {"'4", "</table>"},
        {"'2", "<tr><td class=td1 valign=top>"},
        {"'1", "</font>"},
        {"'0", "<td class=td2 valign=top><font size=-2>"},
    };
    Passes(out, tables);
    LinkRenderedReferences(out, key);
    // A key that neither the index nor the text holds is named on the page,
    // which would otherwise show nothing but its headers.
    if (!found) AppendMissingRecord(out, key);
    int code = IsChapterCode(key, 0);
    if (code) {
      // The last row of a table takes its own classes.
      int lastRow = out.ReverseFind("td1");
      if (lastRow >= 0) {
        out.At(lastRow)[2] = '3';
        int cell = out.Find("td2", lastRow);
        if (cell >= 0) out.At(cell)[2] = '4';
      }
      MarkVerseNumbers(out, true);
      TextString header(2048);
      AppendNavigationHeader(header, code / 1000, code % 1000, key);
      TextString page(out.GetLength() + 2 * header.GetLength() + 4096);
      page.Assign(header);
      AppendChapterList(page, code / 1000, code % 1000);
      page.Append(out);
      page.Append(header);
      page.Append("<comment id=JHZH>");
      TextString keyText(key);
      EscapeHtmlText(keyText);
      page.Append(keyText);
      page.Append("</comment>");
      out.Assign(page);
    }
  } else {
    Pass(out, "'a", "'0");
    for (int p = out.Find("'0"); p >= 0;) {
      int q = out.Find("'1", p + 2);
      if (q < 0) {
        p = out.Find("'0", p + 2);
        continue;
      }
      out.Delete(p, q + 2 - p);
      p = out.Find("'0", p);
    }
    static const Code compact[] = {{"'2", "<br>"}, {"'4", ""}, {"'3", ""}, {"'b", ""}, {"'d", ""}, {"'1", ""}};
    Passes(out, compact);
    MarkVerseNumbers(out, false);
    key.SetLength(key.GetLength() > 5 ? 5 : key.GetLength());
    LinkRenderedReferences(out, key);
    Pass(out, "( ", "(");
  }

  Pass(out, "'z", "<a>");

  bool parallel = settings.readModel >= 2 && settings.equateFiles.GetLength() > 0;
  if (settings.readModel == 1 || (settings.readModel >= 2 && !parallel)) {
    static const Code cleanUp[] = {{"(<br>", "<br>("},     {"( ", "("},   {"<hr><br>", "<hr>"},
                                   {"<br><br>", "<br>"},     {"<br>\r\n<b", "<b"}, {"top><br>", "top>"}};
    Passes(out, cleanUp);
  } else if (parallel && IsChapterCode(key, 1) && key.GetLength() == 5) {
    AddParallelTexts(out, key, excerpt != 0);
  }

  if (settings.readModel > 0) {
    static const Code blocks[] = {{"<SPAN id=BGCLR class=chn", "<div id=BGCLR class=chn"},
                                  {"</SPAN>", "</div>"},
                                  {"</div><br>", "</div>"},
                                  {"</div><hr>", "</div>"},
                                  {"<br><div", "<div"},
                                  {"<hr><div", "<div"},
                                  {"<br><img", "<img"}};
    Passes(out, blocks);
  }

  if (excerpt == 0) AppendMenu(out);
  return true;
}

// A cross-reference label too long for its book name: the key is shown in a
// message box without an owner; the rendering goes on with the key as label.
void Forzvq::ReportVerseLabelError(const TextString& key) {
  MessageBoxA(nullptr, key.GetBuffer(), "经节出错了", MB_OK);
}
