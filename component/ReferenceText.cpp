// The verses a reference link names, ready to be shown: the preview of a
// reference link and the expanded form of a list of references. The chapter
// is rendered in the compact layout, the verses named by the link text are
// cut out of it, and the result is tidied into verse blocks headed by the
// reference in brackets.
//
// While verses are cut out, every "#" of the chapter is held as the byte
// 0x04 and every verse number "<s>n</s>" reads "#n</s>", so that "#" + n is
// the mark of verse n (found by plain search: "#1" is the first of "#1",
// "#10", ... that occurs).
#include <cstring>
#include <string>

#include "common/ChapterCodes.h"
#include "common/StringList.h"
#include "component/Forzvq.h"
#include "component/ReferenceLinks.h"

namespace {

constexpr char kHeldHash[] = "\x04";

bool EndsWith(const TextString& text, const char* tail) {
  int n = static_cast<int>(std::strlen(tail));
  return n > 0 && text.GetLength() >= n && std::memcmp(text.GetBuffer() + text.GetLength() - n, tail, n) == 0;
}

// The verse marks of a rendered chapter.
void HoldVerseMarks(TextString& chapter) {
  chapter.Replace("#", kHeldHash);
  chapter.Replace("<s>", "#");
}

// Where the mark "#" + verse stands, -1 when the chapter has none.
int FindVerse(const TextString& chapter, int verse) {
  std::string mark = "#" + std::to_string(verse);
  return chapter.Find(mark.c_str());
}

// The verse mark after the one at mark (the end of that verse), or the end
// of the chapter.
int VerseEnd(const TextString& chapter, int mark) {
  int next = mark >= 0 ? chapter.Find("#", mark + 1) : -1;
  return next >= 0 ? next : chapter.GetLength();
}

// Appends chapter[start, end) to out; an end before the start, or none,
// runs to the chapter's end. A piece that stopped inside a range mark
// ("#12</s>-#14") goes on up to the verse mark after the range.
void AppendPiece(TextString& out, const TextString& chapter, int start, int end) {
  if (start < 0) return;
  if (end < start || end > chapter.GetLength()) end = chapter.GetLength();
  out.Append(chapter.GetBuffer() + start, end - start);
  if (EndsWith(out, "-") && end < chapter.GetLength()) {
    int next = chapter.Find("#", end + 2);
    if (next < 0) next = chapter.GetLength();
    out.Append(chapter.GetBuffer() + end, next - end);
  }
}

void Remove(TextString& text, const char* word) {
  if (*word) text.Replace(word, "");
}

void CutAt(TextString& text, int pos) {
  if (pos >= 0 && pos < text.GetLength()) text.SetLength(pos);
}

}  // namespace

TextString& Forzvq::BuildReferenceText(TextString& out, TextString target, TextString linkText) {
  target.KeepLastPathPart();
  TextString heading(linkText);

  // The verse list: the words of cross-references go, "本章" and "本篇" act
  // as ":", and the Psalm word reads as the chapter word.
  for (int item : {61, 60, 32, 31}) Remove(linkText, Message(item));
  if (*Message(1)) linkText.Replace(Message(1), ":");
  if (*Message(2)) linkText.Replace(Message(2), ":");
  int colon = linkText.Find(":");
  if (colon >= 0) linkText.Delete(0, colon + 1);
  const char* chapterWord = Message(4);
  if (*Message(3)) linkText.Replace(Message(3), chapterWord);

  out.Empty();
  TextString chapter(8192);
  BuildChapterPage(chapter, 1, target);
  HoldVerseMarks(chapter);
  int code = ::IsChapterCode(target, 0);

  if (chapter.GetLength() > 0) {
    int word = *chapterWord ? linkText.Find(chapterWord) : -1;
    if (word > 0 || code == 0) {
      out.Assign(chapter);
    } else {
      StringList items;
      TextString list(linkText);
      items.Split(list, ",", 5);
      for (int k = 0; k < items.GetCount(); ++k) {
        TextString item(32, items.ItemText(k));
        int verse = ReferenceNumber(item, 0);
        int dash = item.Find("-");
        int itemColon = item.Find(":");
        int itemWord = *chapterWord ? item.Find(chapterWord) : -1;
        if (itemColon >= 0 || itemWord >= 0) {
          // Into a later chapter: "26-2:3".
          int lastChapter = dash >= 0 ? ReferenceNumber(item, dash + 1) : verse;
          int lastVerse = itemColon >= 0 ? ReferenceNumber(item, itemColon + 1) : ReferenceNumber(item, itemWord + 1);
          int start = FindVerse(chapter, verse);
          if (start >= 0) out.Append(chapter.GetBuffer() + start, chapter.GetLength() - start);
          int book = code / 1000;
          int count = ChapterCount(book);
          if (lastChapter > count) lastChapter = count;
          int n = code % 1000 + 1;
          TextString next(8192), key(16);
          for (; n < lastChapter; ++n) {
            key.AppendPadded(book * 1000 + n, "00000");
            BuildChapterPage(next, 1, key);
            HoldVerseMarks(next);
            out.Append(next);
          }
          next.Empty();
          if (n <= count) {
            key.AppendPadded(book * 1000 + n, "00000");
            BuildChapterPage(next, 1, key);
            HoldVerseMarks(next);
          }
          // From the chapter's first byte: its verse blocks begin with their tag.
          if (next.GetLength() > 0) AppendPiece(out, next, 0, VerseEnd(next, FindVerse(next, lastVerse)));
          code = book * 1000 + n;
        } else if (dash > 0) {
          // Verses v to w; "v-", "v-0" or a w the chapter lacks run to its end.
          int lastVerse = ReferenceNumber(item, dash + 1);
          int lastMark = lastVerse != 0 ? FindVerse(chapter, lastVerse) : -1;
          int end = lastMark >= 0 ? VerseEnd(chapter, lastMark) : chapter.GetLength();
          AppendPiece(out, chapter, FindVerse(chapter, verse), end);
        } else if (item.IsEqual("*")) {
          // The chapter's heading.
          int strong = chapter.Find("<strong>");
          int small = strong >= 0 ? chapter.Find("</small>", strong) : -1;
          if (small >= 0) {
            int end = small + 9 < chapter.GetLength() ? small + 9 : chapter.GetLength();
            out.Append(chapter.GetBuffer() + strong, end - strong);
          }
        } else {
          int start = FindVerse(chapter, verse);
          AppendPiece(out, chapter, start, VerseEnd(chapter, start));
        }
      }
    }
  }

  // Tidy the verses into blocks.
  out.Replace("#", "<s>");
  if (EndsWith(out, "(")) out.SetLength(out.GetLength() - 1);
  if (EndsWith(out, "\r\n　　")) out.SetLength(out.GetLength() - 6);
  if (EndsWith(out, "}")) CutAt(out, out.ReverseFind("{"));
  if (out.GetLength() == 0) {
    out.Assign(Message(5));
  } else {
    out.Replace("\r\n", "");
    for (bool cut = true; cut;) {
      cut = false;
      for (const char* tail : {"　", "<br>", "<hr>"}) {
        while (EndsWith(out, tail)) {
          out.SetLength(out.GetLength() - static_cast<int>(std::strlen(tail)));
          cut = true;
        }
      }
    }
    if (EndsWith(out, "</big>")) CutAt(out, out.ReverseFind("<big>"));
  }
  int book = code / 1000;
  if ((book == 19 || book == 20) && ReferenceChapterCode(book, code % 1000)) {
    if (*Message(33)) {
      std::string from = std::string(Message(33)) + "</small>";
      std::string to = from + "<br>";
      out.Replace(from.c_str(), to.c_str());
    }
  } else {
    out.Replace("\r\n", "");
    if (settings.readModel == 0) out.Replace("<s>1</s>", "<br>　　<s>1</s>");
    out.Replace("　<br>　　", "　");
  }
  const char* open = settings.readModel == 0 ? "<SPAN " : "<div ";
  const char* close = settings.readModel == 0 ? "</SPAN>" : "</div";
  int lastOpen = out.ReverseFind(open);
  if (lastOpen >= 0 && out.ReverseFind(close) < lastOpen) CutAt(out, lastOpen);
  // Verses from the first verse on begin with its line break.
  if (out.Find("<s>") == 0 || out.Find("<br>　　<s>") == 0)
    out.Insert(0, settings.readModel == 0 ? "<SPAN id=BGCLR class=chn>" : "<div id=BGCLR class=chn>");

  TextString title(heading.GetLength() + 32);
  if (settings.readModel == 0) title.Assign("<br>");
  title.Append("【<tt>");
  title.Append(heading);
  title.Append("</tt>】");
  const char* blockStart = " id=BGCLR class=chn>";
  int at = out.Find(blockStart);
  out.Insert(at >= 0 ? at + static_cast<int>(std::strlen(blockStart)) : 0, title);

  // A heading that starts the next section goes.
  int lastBig = out.ReverseFind("<big>");
  int lastBigEnd = out.ReverseFind("</big>");
  int lastBlockEnd = out.ReverseFind(settings.readModel == 0 ? "</SPAN" : "</div");
  if (lastBig > 0 && lastBig < lastBigEnd && lastBlockEnd > 0 && lastBig > lastBlockEnd) CutAt(out, lastBig);

  out.Replace("<hr>", "");
  out.Replace("】<br>　　", "】");
  // Line breaks next to tags go, except after a heading and before an indent.
  out.Replace("</big><br>", "</big><xx>");
  if (settings.readModel == 0) out.Replace("<br>　　", "<xx>　　");
  out.Replace("><br>", ">");
  out.Replace("<br><", "<");
  out.Replace("> <br>", ">");
  out.Replace("<xx>", "<br>");
  out.Replace("</div>　　", "</div>");
  out.Replace("about:blank", "");
  out.Replace(kHeldHash, "#");
  return out;
}
