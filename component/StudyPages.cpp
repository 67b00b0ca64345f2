// The study pages of a day (the hidden-manna reading, the study notes and
// the outline, each keyed by the day's reading number), keyed texts opened
// by name and record, and the formatting of the outline texts.
#include <cstdlib>
#include <cstring>

#include "component/Forzvq.h"
#include "platform/text/paths.h"

namespace {

constexpr int kReadings = 478;

// "【", "】", and the bracket that opens the closing part of a day's outline.
const char kOpen[] = "\xA1\xBE";
const char kClose[] = "\xA1\xBF";
const char kClosingPart[] = "\xA1\xBE\xC6\xF4";  // "【启"
// Two ideographic spaces and "※": a body line under the closing heading.
const char kClosingLine[] = "\xA1\xA1\xA1\xA1\xA1\xF9";

int Length(const char* text) { return static_cast<int>(std::strlen(text)); }

// The last occurrence of needle that starts at or before `limit` (any
// position when limit is negative), found character by character; -1 when
// there is none.
int LastAtOrBefore(const TextString& text, const char* needle, int limit = -1) {
  int found = -1;
  for (int p = text.Find(needle); p >= 0 && (limit < 0 || p <= limit); p = text.Find(needle, p + 1)) found = p;
  return found;
}

// A reading number moved by k readings, kept within the cycle 1-478.
int MoveReading(int reading, int k) {
  int r = (reading - 1 + k) % kReadings;
  return (r < 0 ? r + kReadings : r) + 1;
}

void Digits3(TextString& out, int n) { out.AppendPadded(n, "000"); }

}  // namespace

int Forzvq::CharLengthAt(const TextString& text, int p) {
  return static_cast<unsigned char>(text.GetBuffer()[p]) >= 0x81 && p + 1 < text.GetLength() ? 2 : 1;
}

// ---------------------------------------------------------------------------
// Outlines

namespace {

// A reference of an outline heading and its chapter code.
struct ReferencePair {
  TextString reference{64};
  TextString code{16};
};

}  // namespace

void Forzvq::LinkOutlineVerseLists(TextString& text) {
  const int open = Length(kOpen);
  const int a = text.Find(kOpen);
  if (a <= 0) return;
  const int closingPart = LastAtOrBefore(text, kClosingPart);
  int last = closingPart >= 0 ? LastAtOrBefore(text, kOpen, closingPart - 2) : LastAtOrBefore(text, kOpen);
  if (last < 0) return;

  // The labels of the day's two chapters: the first two brackets up to the
  // chapter word, with ":".
  const char* word = Message(4);
  auto labelFrom = [&](int from, TextString& label) {
    int end = *word ? text.Find(word, from) : -1;
    if (end < from) end = from;
    label.Mid(text, from, end - from);
    label.Append(":");
  };
  TextString labelA(64), labelB(64);
  labelFrom(a + open, labelA);
  int second = text.Find(kOpen, a + open);
  if (second < 0) return;
  int p = second + open;
  labelFrom(p, labelB);

  // The brackets after them alternate between the two chapters.
  auto afterClose = [&](int from) {
    int q = text.Find(kClose, from);
    return q < 0 ? -1 : q + Length(kClose);
  };
  while (p > 0 && p < last) {
    int next = text.Find(kOpen, p);
    if (next < 0) break;
    p = next + open;
    int q = afterClose(p);
    if (q >= 0 && q < last) LinkDigitRun(text, q, labelA, last);
    next = text.Find(kOpen, p);
    if (next < 0) break;
    p = next + open;
    q = afterClose(p);
    if (q >= 0 && q < last) LinkDigitRun(text, q, labelB, last);
  }

  // The closing part: its verses belong to the chapter of the bracket just
  // before it, named without its last character.
  int r = LastAtOrBefore(text, kOpen, last);
  int rClose = r >= 0 ? text.Find(kClose, r) : -1;
  if (rClose < 0) return;
  TextString tail(64);
  tail.Mid(text, r + open, rClose - r - open);
  int cut = tail.GetLength();
  for (int c = 0; c < tail.GetLength(); c += CharLengthAt(tail, c)) cut = c;
  tail.SetLength(cut);
  tail.Append(":");
  int ignored = 0;
  for (int b = text.Find(kOpen, last + open); b >= 0; b = text.Find(kOpen, b + open)) {
    int q = afterClose(b + open);
    if (q < 0) break;
    LinkDigitRun(text, q, tail, ignored);
  }
}

void Forzvq::FormatOutlineText(TextString& text) {
  // A missing record stays empty.
  if (text.GetLength() == 0) return;
  StringList split;
  TextString source(text);
  split.Split(source, "<br>", 5);
  const int n = split.GetCount();

  ReferencePair opening, closing;
  const char* marker = Message(47);
  const char* closeMarker = Message(48);
  const char* removed = Message(35);
  TextString rebuilt(text.GetLength() + 1024);
  TextString line(256), run(64);
  for (int i = 1; i < n; ++i) {
    line.Assign(split.ItemText(i));
    const int length = line.GetLength();
    auto endsWith = [&](const char* tail) {
      int t = Length(tail);
      return length >= t && std::memcmp(line.GetBuffer() + length - t, tail, t) == 0;
    };
    if (line.Find("<h1>") == 0 || line.Find("<h2>") == 0) {
      LinkHeadingReference(opening.reference, line, opening.code, 6, 1);
    } else if (endsWith("</h1>")) {
      LinkHeadingReference(closing.reference, line, closing.code, 2, 1);
    } else if (line.Find("<h") == 0) {
      // Other headings stay as they are.
    } else if (endsWith("</h2>")) {
      LinkHeadingReference(closing.reference, line, closing.code, 2, 0);
    } else if (*marker && *closeMarker) {
      const int m1 = line.Find(marker);
      if (m1 > 0) {
        int m2 = line.Find(closeMarker, m1);
        int slashes = 0;
        for (int c = m1; c < m2; ++c)
          if (line.GetBuffer()[c] == '/') ++slashes;
        while (m2 > m1 && (m2 - slashes - m1) % 2 != 0) m2 = line.Find(closeMarker, m2 + Length(closeMarker));
        if (m2 > 0) {
          line.Insert(m2, "</ins>");
          line.Insert(m1 + Length(marker), "<ins>");
          m2 += 11;
        }
        if (m2 >= 0) {
          int from = m2 + Length(closeMarker);
          int to = from;
          while (to < line.GetLength() && std::strchr("[0123456789/,-]", line.GetBuffer()[to]) &&
                 line.GetBuffer()[to] != 0)
            ++to;
          const ReferencePair& pair = line.Find(kClosingLine) >= 0 ? closing : opening;
          if (to > from) {
            run.Mid(line, from, to - from);
            line.Delete(from, to - from);
            if (*removed) run.Replace(removed, "");
            run.Replace("/", "-");
            line.Insert(from, MakeHeadingLink(pair.reference, pair.code, run));
          }
        }
      }
    }
    if (i < n - 1) {
      rebuilt.Append(line);
      rebuilt.Append("\r\n<br>");
    } else {
      rebuilt.Append(line);
    }
  }

  TextString title(split.ItemText(0));
  title.Replace(":=", ":");
  text.Assign("<font style=\"text-align:right\">");
  text.Append(Message(39));
  text.Append(title);
  text.Append("</font>");
  text.Append(rebuilt);
  text.Replace(">\r\n<br>", ">\r\n");
  text.Replace("<br><h", "<h");
}

// ---------------------------------------------------------------------------
// The pages

int Forzvq::ReadingOfDate(const otime& date) {
  int n = date.dayNumber;
  if (date.weekday == 0 && !coworkerMode) ++n;
  return HiddenMannaDay(n);
}

void Forzvq::BuildHiddenMannaPage(TextString& key) {
  if (key.GetLength() < 3) {
    key.Empty();
    Digits3(key, ReadingOfDate(today));
  }
  LoadTextByKey(TextString("hiddenmanna"), key, 1, pageHtml);
  LinkBracketReferences(pageHtml, "");
  previewKind = 4;
}

void Forzvq::BuildStudyPage(TextString& key) {
  if (busy) return;
  busy = 1;
  if (recordPageState) RecordPageState(pageWindow, pageStates, key, TextString("pget"), 0);

  dayIndex = ReadingOfDate(today);
  if (key.Find("n=") >= 0) {
    int k = ClampedDayMove(key.GetLength() > 2 ? key.GetBuffer() + 2 : "");
    today.day = static_cast<int16_t>(today.day + k);
    today.Normalize();
    dayIndex = MoveReading(dayIndex, k);
  }
  TextString record(16);
  Digits3(record, dayIndex);

  if (key.IsEqual("1")) {
    LoadTextByKey(TextString("orcjbj"), record, 1, studyText);
  } else {
    LoadTextByKey(TextString("outline"), record, 1, studyText);
    LinkOutlineVerseLists(studyText);
    FormatOutlineText(studyText);
  }
  previewKind = 4;
  lastKey.Assign(record);
  WriteBody(studyText);
  busy = 0;
}

void Forzvq::OpenAnchoredText(TextString& key, TextString& text, TextString& html) {
  if (key.GetLength() == 0) return;
  TextString name(key), record(text);
  int hash = key.FindChar('#');
  if (hash >= 0) {
    name.Left(key, hash);
    record.Mid(key, hash + 1, key.GetLength() - hash - 1);
  }
  // Only a plain text name of the installation's texts.
  if (!IsPlainName(name.GetBuffer())) {
    html.Empty();
    return;
  }
  LoadTextByKey(name, record, 1, html);
  name.MakeLower();
  if (name.IsEqual("outline")) FormatOutlineText(html);
}
