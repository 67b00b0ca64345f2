// The two study texts shown as fragments: the biblefix notes on words and
// names (keyed by the word, bold and underline written "@...#" and
// "%...^") and the dated hymn table of a reading number.
#include <cstring>

#include "component/Forzvq.h"

namespace {

// The other marking of a key: a bold key ("@...#") as underlined
// ("%...^"), anything else as bold.
void OtherMarking(TextString& key) {
  if (key.GetLength() == 0) return;
  TextString first(8), last(8);
  first.Mid(key, 0, Forzvq::CharLengthAt(key, 0));
  int lastStart = 0;
  for (int p = 0; p < key.GetLength(); p += Forzvq::CharLengthAt(key, p)) lastStart = p;
  last.Mid(key, lastStart, key.GetLength() - lastStart);
  key.Replace(first.GetBuffer(), first.IsEqual("@") ? "%" : "@");
  key.Replace(last.GetBuffer(), last.IsEqual("#") ? "^" : "#");
}

}  // namespace

void Forzvq::BuildBiblefixText(TextString& text) {
  if (settings.extendNote < 2) {
    text.Assign(Message(22));
  } else {
    TextString& key = previewTitle;
    key.Assign(text);
    key.MakeUpper();
    static const char* const kTags[][2] = {{"<I>", ""},  {"</I>", ""}, {"<B>", "@"},
                                           {"</B>", "#"}, {"<U>", "%"}, {"</U>", "^"}};
    for (const auto& tag : kTags) key.Replace(tag[0], tag[1]);

    const TextString name("biblefix");
    LoadTextByKey(name, key, 0, text);
    const char* missing = Message(0);
    if (text.GetLength() == 0 || (*missing && text.Find(missing) >= 0)) {
      TextString other(key);
      OtherMarking(other);
      LoadTextByKey(name, other, 0, text);
    }
    if (settings.noSpirit) {
      int p = text.Find("灵意:");
      if (p > 0) text.SetLength(p);
    }
    LinkParenReferences(text, settings.extendNote == 3);
    LinkBracketReferences(text, "");
  }
  if (text.GetLength() == 0) text.Assign(Message(0));
}

void Forzvq::BuildLiveWheelTable(otime date) {
  TextString key(16);
  key.AppendPadded(ReadingOfDate(date), "000");
  LoadTextByKey(TextString("livewheel"), key, 0, pageHtml);
  pageHtml.Replace("_", "<br>");
  StringList fields;
  TextString source(pageHtml);
  fields.Split(source, ",", 5);
  // A record shorter than fifteen fields leaves the missing cells empty.
  auto field = [&](int i) {
    const char* f = fields.ItemText(i);
    return f ? f : "";
  };

  // The table: each literal followed by a field (F) or a message (M).
  struct Piece {
    const char* text;
    char kind;
    int index;
  };
  static const Piece kTable[] = {
      {"<table class=tb><tr><td class=ttd1 width=68% colspan=2>", 'F', 0},
      {"<br>(", 'F', 2}, {"", 'M', 13}, {"", 'F', 3}, {"", 'M', 14}, {"", 'F', 4}, {"", 'M', 15}, {"", 'F', 5},
      {"<td class=ttd2 width=32%>", 'F', 1},
      {"<tr><td class=ttd1 width=68% colspan=2><big>", 'F', 6},
      {"</big><br><ins>", 'F', 8},
      {"</ins><td class=ttd6 width=32% rowspan=2><big>", 'F', 7},
      {"</big><br><ins>", 'F', 13},
      {"</ins><tr><td class=ttd1>", 'F', 9},
      {"<td class=ttd1>", 'F', 11},
      {"<tr><td class=ttd3 width=34%>", 'F', 10},
      {"<td class=ttd3 width=34%>", 'F', 12},
      {"<td class=ttd8 width=32%>", 'F', 14},
      {"</td></table>", 0, 0},
  };
  pageHtml.Empty();
  for (const Piece& piece : kTable) {
    pageHtml.Append(piece.text);
    if (piece.kind == 'F') pageHtml.Append(field(piece.index));
    if (piece.kind == 'M') pageHtml.Append(Message(piece.index));
  }
  previewTitle.Assign("@查经诗歌#");
}
