// Bible references in texts and pages. Two written forms are recognised:
// lists in parentheses, "(创1:1-3; 5:2 出3:14)", and single references in
// square brackets, "[创1:1]". Each becomes a link whose target is the
// chapter code, "<a href=01001>创1:1-3</a>"; a click opens the chapter and
// the mouse over it previews the verses. The outline texts add runs of bare
// verse numbers and the references at the head of their lines.
//
// A reference is only linked when it names a chapter of the Bible: a book
// name of the "CNAME" list (matched at the start of its five-byte slot),
// or the current book, and a chapter the book has.
#include <cstring>
#include <string>

#include "common/ChapterCodes.h"
#include "component/Forzvq.h"
#include "component/ReferenceLinks.h"
#include "platform/dom/dom.h"

namespace {

// Length of "<a href=" + five digits + ">" and of "</a>".
constexpr int kLinkOverhead = 18;

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline unsigned char Byte(const TextString& text, int pos) {
  return pos >= 0 && pos < text.GetLength() ? static_cast<unsigned char>(text.GetBuffer()[pos]) : 0;
}

bool StartsWith(const TextString& text, int pos, const char* word) {
  int n = static_cast<int>(std::strlen(word));
  return n > 0 && pos >= 0 && pos + n <= text.GetLength() && std::memcmp(text.GetBuffer() + pos, word, n) == 0;
}

}  // namespace

int ReferenceNumber(const TextString& text, int pos) {
  if (pos < 0) return 0;
  const char* p = text.GetBuffer() + (pos < text.GetLength() ? pos : text.GetLength());
  const char* end = text.GetBuffer() + text.GetLength();
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  int value = 0;
  for (; p < end && IsDigit(*p); ++p)
    if (value < 100000000) value = value * 10 + (*p - '0');
  return negative ? -value : value;
}

int ReferenceChapterCode(int book, int chapter) {
  return chapter >= 1 && chapter <= ChapterCount(book) ? book * 1000 + chapter : 0;
}

namespace {

// The book whose short name in names (five bytes per book) starts with the
// n bytes at name; 0 when none does.
int BookOfName(const TextString& names, const char* name, int n) {
  if (n <= 0) return 0;
  for (int book = 1; book <= 66; ++book) {
    int slot = (book - 1) * 5;
    if (slot + n > names.GetLength()) break;
    if (std::memcmp(names.GetBuffer() + slot, name, n) == 0) return book;
  }
  return 0;
}

// The book of a five-digit code text, 0 when it is none.
int BookOfCode(const TextString& code) {
  if (code.GetLength() < 5) return 0;
  for (int k = 0; k < 5; ++k)
    if (!IsDigit(code.GetBuffer()[k])) return 0;
  return (code.GetBuffer()[0] - '0') * 10 + (code.GetBuffer()[1] - '0');
}

void SetCode(TextString& code, int value) { code.AppendPadded(value, "00000"); }

// The "<a href=" + code + ">" that opens a link.
void OpenLink(TextString& out, const TextString& code) {
  out.Assign("<a href=");
  out.Append(code);
  out.Append(">");
}

}  // namespace

// ---------------------------------------------------------------------------
// One reference

int Forzvq::ReferenceToCode(TextString& ref, int flag) {
  (void)flag;
  // A one-character book name alone names its first chapter.
  if (ref.GetLength() == 2) {
    ref.Append("1");
    ref.Append(Message(4));
  }
  int book = currentBook;
  int nameLength = 0;
  if (Byte(ref, 0) >= 0x80) {
    nameLength = Byte(ref, 2) > 0x80 ? 4 : 2;
    book = BookOfName(settings.bookNames, ref.GetBuffer(), nameLength);
    currentBook = book;
  }
  int chapter = ReferenceNumber(ref, nameLength);
  int code = ReferenceChapterCode(book, chapter);
  long long written = static_cast<long long>(book) * 1000 + (chapter > 0 ? chapter : 0);
  SetCode(ref, static_cast<int>(written % 100000));
  return code;
}

int Forzvq::LinkReferenceAt(TextString& text, int& start, int end) {
  if (end > text.GetLength()) end = text.GetLength();
  int value = 0;
  if (Byte(text, start) == ';') {
    // A continuation keeps the book of the reference linked before it.
    start += 2;
    int chapter = parenCode.GetLength() >= 5 ? ReferenceNumber(parenCode, 2) % 1000 : 0;
    if (IsDigit(static_cast<char>(Byte(text, start)))) chapter = ReferenceNumber(text, start);
    value = ReferenceChapterCode(BookOfCode(parenCode), chapter);
  } else if (start < end) {
    TextString ref(32);
    ref.Mid(text, start, end - start);
    value = ReferenceToCode(ref, 0);
  }
  if (start >= end || value == 0) {
    // Names no chapter of the Bible: the text stays as it was.
    start = end;
    return start;
  }
  SetCode(parenCode, value);
  TextString link(end - start + 32);
  OpenLink(link, parenCode);
  link.Append(text.GetBuffer() + start, end - start);
  link.Append("</a>");
  text.Delete(start, end - start);
  text.Insert(start, link);
  start = end + kLinkOverhead;
  return start;
}

bool Forzvq::ScanReferenceSpan(TextString& segment, int spanStart, int& linkStart) {
  if (!IsDigit(static_cast<char>(Byte(segment, spanStart)))) {
    linkStart += 1;
    return false;
  }
  // A chapter of one to three digits, ":" and a verse list of digits, "-"
  // and ",".
  int colon = segment.Find(":", linkStart);
  if (colon > 0 && colon > spanStart && colon - spanStart <= 3) {
    int end = colon + 1;
    bool intoLaterChapter = false;
    int afterDash = -1;  // digits since the last "-" when only digits followed it
    for (; end < segment.GetLength(); ++end) {
      char c = segment.GetBuffer()[end];
      // A range into a later chapter, "1:26-2:3": a chapter of one to three
      // digits after the "-", then ":" and its verses.
      if (c == ':' && !intoLaterChapter && afterDash >= 1 && afterDash <= 3 &&
          IsDigit(static_cast<char>(Byte(segment, end + 1)))) {
        intoLaterChapter = true;
        afterDash = -1;
        continue;
      }
      afterDash = c == '-' ? 0 : IsDigit(c) && afterDash >= 0 ? afterDash + 1 : -1;
      if (!IsDigit(c) && c != '-' && c != ',') break;
    }
    LinkReferenceAt(segment, linkStart, end);
    return true;
  }
  // A whole chapter: one to three digits and the chapter or Psalm word.
  int run = spanStart;
  while (IsDigit(static_cast<char>(Byte(segment, run)))) ++run;
  int digits = run - spanStart;
  if (digits >= 1 && digits <= 3) {
    for (int item : {3, 4}) {
      if (StartsWith(segment, run, Message(item))) {
        LinkReferenceAt(segment, linkStart, run + static_cast<int>(std::strlen(Message(item))));
        return true;
      }
    }
  }
  linkStart = run;
  return true;
}

// ---------------------------------------------------------------------------
// References in parentheses

namespace {

// A link the text already held inside the parentheses gives way to the one
// made here: "<A ...>" up to its ">" and the first "</A>" go.
void RemoveOldLinks(TextString& segment) {
  for (;;) {
    int open = segment.Find("<A ");
    if (open < 0) return;
    int close = segment.Find(">", open);
    if (close < 0) return;
    segment.Delete(open, close + 1 - open);
    int end = segment.Find("</A>");
    if (end >= 0) segment.Delete(end, 4);
  }
}

// Blanks and full-width semicolons between references become ";", and a
// doubled ";" one. Those inside a tag stay, so that a tag standing in the
// parentheses keeps its attributes.
void SeparateReferences(TextString& segment) {
  std::string separated;
  separated.reserve(segment.GetLength());
  const char* text = segment.GetBuffer();
  bool inTag = false;
  for (int i = 0; i < segment.GetLength();) {
    char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80 && i + 1 < segment.GetLength()) {
      if (!inTag && std::memcmp(text + i, "；", 2) == 0) separated += ';';
      else separated.append(text + i, 2);
      i += 2;
      continue;
    }
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    separated += c == ' ' && !inTag ? ';' : c;
    ++i;
  }
  segment.Empty();
  segment.Append(separated.data(), static_cast<int>(separated.size()));
  segment.Replace(";;", ";");
}

// Room for the text and the links a pass adds, so that appending the
// pieces does not grow the text again and again.
void Reserve(TextString& text, int length) {
  text.SetLength(length + length / 4 + 1024);
  text.Empty();
}

}  // namespace

void Forzvq::LinkParenReferences(TextString& text, bool expand) {
  changedFlags = 1;
  // The text is rebuilt from a copy: what lies outside the parentheses as
  // it is, each segment inside them with its references linked.
  TextString source(text);
  Reserve(text, source.GetLength());
  const char* from = source.GetBuffer();
  int pos = 0;  // source is copied up to here
  TextString segment(256);
  for (int open = source.Find("(", pos); open >= 0; open = source.Find("(", pos)) {
    text.Append(segment);
    text.Append(from + pos, open + 1 - pos);
    pos = open + 1;
    segment.Empty();
    int close = source.Find(")", pos);
    if (close < 0) break;  // an unclosed "(": the rest stays as it was
    segment.Mid(source, pos, close - pos);
    pos = close;
    segment.Replace("：", ":");
    RemoveOldLinks(segment);
    SeparateReferences(segment);

    for (int e = 0; e < segment.GetLength();) {
      int nameLength = 0;
      if (e + 2 <= segment.GetLength() && BookOfName(settings.bookNames, segment.GetBuffer() + e, 2))
        nameLength = e + 4 <= segment.GetLength() && BookOfName(settings.bookNames, segment.GetBuffer() + e, 4) ? 4 : 2;
      if (nameLength) {
        int linkStart = e;
        ScanReferenceSpan(segment, e + nameLength, linkStart);
        e = linkStart;
        continue;
      }
      while (e >= 0 && Byte(segment, e) == '[') {
        int close = segment.Find("]", e);
        e = close < 0 ? -1 : close + 1;
      }
      if (e < 0) break;  // a "[" without its "]" ends this segment's scan
      if (Byte(segment, e) == ';' && IsDigit(static_cast<char>(Byte(segment, e + 1)))) {
        int linkStart = e + 1;
        ScanReferenceSpan(segment, e + 1, linkStart);
        e = linkStart;
      } else {
        e += Byte(segment, e) >= 0x80 ? 2 : 1;
      }
    }
  }
  text.Append(segment);
  text.Append(from + pos, source.GetLength() - pos);

  if (!expand) return;
  // Every link gives way to the verses it names.
  TextString verses(4096), target(16), linkText(64);
  for (int p = text.Find("<a href="); p >= 0;) {
    int tagEnd = text.Find(">", p + 8);
    if (tagEnd < 0) break;
    int close = text.Find("</a>", tagEnd + 1);
    if (close < 0) break;
    int targetLength = tagEnd - (p + 8);
    target.Mid(text, p + 8, targetLength < 5 ? targetLength : 5);
    linkText.Mid(text, tagEnd + 1, close - tagEnd - 1);
    BuildReferenceText(verses, target, linkText);
    text.Delete(p, close + 4 - p);
    text.Insert(p, verses);
    p = text.Find("<a href=", p + verses.GetLength());
  }
  int br = text.Find("<br>");
  if (br >= 0 && br <= 2) text.Delete(br, 4);
  text.Replace("<br>　　</SPAN>", "</SPAN>");
  // A heading at the end of the last verse goes.
  int lastSpan = text.ReverseFind("</SPAN>");
  int lastBig = text.ReverseFind("</big>");
  if (lastSpan >= 0 && lastBig >= 0 && lastSpan == lastBig + 6) {
    int heading = text.ReverseFind("<br><big>");
    if (heading >= 0 && heading < lastSpan) text.Delete(heading, lastSpan - heading);
  }
  // Verse blocks that a ";" separated stand on lines of their own.
  text.Replace(" <br>;", "");
  text.Replace(">;<S", "><br><S");
}

// ---------------------------------------------------------------------------
// References in brackets

void Forzvq::LinkBracketReferences(TextString& text, const char* defaultTarget) {
  changedFlags = 1;
  if (!defaultTarget) defaultTarget = "";
  // A bracket without a book name before any with one takes the page's book.
  TextString pageKey(16, defaultTarget);
  bracketCode.Empty();
  if (::IsChapterCode(pageKey, 0)) bracketCode.Left(pageKey, 5);

  const char* chapterWord = Message(4);
  const char* psalmWord = Message(3);
  // The text is rebuilt from a copy, bracket by bracket.
  TextString source(text);
  Reserve(text, source.GetLength());
  const char* from = source.GetBuffer();
  int pos = 0;  // source is copied up to here
  for (int a = source.Find("["); a >= 0;) {
    int b = source.Find("]", a + 1);
    if (b < 0) break;
    // A reference holds a ":" or the chapter word (else the Psalm word).
    int colon = source.Find(":", a, 0, b);
    int word = *chapterWord ? source.Find(chapterWord, a) : -1;
    if (word < 0 || word > b) word = *psalmWord ? source.Find(psalmWord, a) : -1;
    if (colon < 0 && (word < 0 || word > b)) {
      a = source.Find("[", a + 1);
      continue;
    }
    int content = a + 1;
    int value = 0;
    if (Byte(source, content) <= '9') {
      // No book name: the book of the bracket before it. Without a ":"
      // anywhere after it the bracket only loses its brackets.
      if (source.Find(":", content) < 0) {
        text.Append(from + pos, a - pos);
        text.Append(from + content, b - content);
        pos = b + 1;
        a = source.Find("[", pos);
        continue;
      }
      value = ReferenceChapterCode(BookOfCode(bracketCode), ReferenceNumber(source, content));
    } else if (StartsWith(source, content, Message(1)) || StartsWith(source, content, Message(2))) {
      value = -1;  // the page's own chapter
    } else {
      int nameLength = IsDigit(static_cast<char>(Byte(source, content + 2))) ? 2 : 4;
      TextString name(16);
      name.Mid(source, content, nameLength);
      if (nameLength == 2) name.Append("。");
      int book = name.GetLength() == 4 ? BookOfName(settings.bookNames, name.GetBuffer(), 4) : 0;
      value = ReferenceChapterCode(book, ReferenceNumber(source, content + nameLength));
    }
    if (value == 0) {
      // An unknown book, no book, or a chapter the book does not have.
      a = source.Find("[", a + 1);
      continue;
    }
    if (value > 0) SetCode(bracketCode, value);
    else bracketCode.Assign(defaultTarget);
    text.Append(from + pos, a - pos);
    text.Append(" <a href=");
    text.Append(bracketCode);
    text.Append(">");
    text.Append(from + content, b - content);
    text.Append("</a>");
    pos = b + 1;
    a = source.Find("[", pos);
  }
  text.Append(from + pos, source.GetLength() - pos);
}

// ---------------------------------------------------------------------------
// Outline texts

int Forzvq::LinkDigitRun(TextString& text, int pos, const TextString& prefix, int& adjust) {
  int end = pos;
  while (end < text.GetLength()) {
    char c = text.GetBuffer()[end];
    if (IsDigit(c) || ((c == '-' || c == ',') && end > pos && IsDigit(text.GetBuffer()[end - 1])))
      ++end;
    else
      break;
  }
  if (pos < 0 || end == pos) return 1;
  TextString link(prefix);
  link.Append(text.GetBuffer() + pos, end - pos);
  int start = 0;
  int linkEnd = link.GetLength();
  if (LinkReferenceAt(link, start, linkEnd) == linkEnd) return 1;
  text.Delete(pos, end - pos);
  text.Insert(pos, link);
  adjust += link.GetLength() - (end - pos);
  return 0;
}

void Forzvq::LinkHeadingReference(TextString& refText, TextString& line, TextString& code, int start, int flag) {
  if (start < 0) start = 0;
  const char* closing = Message(48);
  int end = *closing ? line.Find(closing, start) : -1;
  refText.Mid(line, start, end >= 0 ? end - start : -1);
  code.Assign(refText);
  if (!ReferenceToCode(code, flag)) {
    code.Empty();
    return;
  }
  if (end >= 0) line.Insert(end, "</a>");
  TextString open(32);
  OpenLink(open, code);
  line.Insert(start, open);
}

TextString& Forzvq::MakeHeadingLink(const TextString& reference, const TextString& code,
                                    const TextString& verses) {
  int i = Byte(reference, 2) < ':' ? 2 : 4;
  while (IsDigit(static_cast<char>(Byte(reference, i)))) ++i;
  if (i > reference.GetLength()) i = reference.GetLength();
  bool valid = code.GetLength() == 5 && ::IsChapterCode(code, 0) != 0;
  headingLink.Empty();
  if (valid) OpenLink(headingLink, code);
  headingLink.Append(reference.GetBuffer(), i);
  headingLink.Append(":");
  headingLink.Append(verses);
  if (valid) headingLink.Append("</a>");
  return headingLink;
}

void Forzvq::AppendChapterLink(TextString& html, int book, int chapter, int labelItem) {
  int value = ReferenceChapterCode(book, chapter);
  if (!value) return;
  html.Append("<a href=");
  html.AppendPadded(value, "00000", true);
  html.Append(Message(67));
  html.Append(Message(labelItem));
  html.AppendNumber(chapter, true);
  html.Append(Message(4));
  html.Append("</a> ");
}

// ---------------------------------------------------------------------------
// The page body

void Forzvq::LinkBodyReferences() {
  if (!pageWindow) return;
  dom::Document* document = pageWindow->GetDocument();
  if (!document || !document->HasBody()) return;
  ReadBody(pageHtml);
  // The browser gives tag names in lower case; the links a page holds are
  // taken as "<A ...>" so that a reference linked in parentheses replaces
  // them, while the links made here ("<a href=") stay apart.
  pageHtml.Replace("<a ", "<A ");
  pageHtml.Replace("</a>", "</A>");
  LinkParenReferences(pageHtml, false);
  LinkBracketReferences(pageHtml, "");
  if (settings.substitute) {
    if (messages.ItemText(69) && messages.ItemText(70)) pageHtml.Replace(Message(69), Message(70));
    if (messages.ItemText(71) && messages.ItemText(72)) pageHtml.Replace(Message(71), Message(72));
  }
  pageHtml.Replace("\\", "<I>");
  pageHtml.Replace("|", "</I>");
  WriteBody(pageHtml);
}

// The bracket pass of a rendered record, with the page key as the target of
// references to the page's own chapter ("[本章5:3]").
void Forzvq::LinkRenderedReferences(TextString& text, const TextString& target) {
  LinkBracketReferences(text, target.GetBuffer());
}
