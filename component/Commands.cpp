// The command entry of page scripts and of the reader's page views, and the
// picture tables of the map pages.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "component/Forzvq.h"
#include "platform/base/window.h"

namespace {

bool StartsWith(const TextString& text, const char* command) {
  return std::strncmp(text.GetBuffer(), command, std::strlen(command)) == 0;
}

// The number that starts at byte pos of text; 0 past its end.
int NumberAt(const TextString& text, int pos) {
  return pos < text.GetLength() ? std::atoi(text.GetBuffer() + pos) : 0;
}

// A tile name of a picture list: letters, digits, "-" and "_" only, so that
// the picture stays a file of the picture folder and the name cannot leave
// its attribute.
bool IsTileName(const char* name, int length) {
  if (length <= 0 || length > 32) return false;
  for (int i = 0; i < length; ++i) {
    char c = name[i];
    bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
              c == '_';
    if (!ok) return false;
  }
  return true;
}

int ScaledSide(double scale, int side) {
  double value = std::trunc(scale * side);
  if (!(value >= 0)) return 0;
  if (value > Forzvq::kMaxPictureSide) return Forzvq::kMaxPictureSide;
  return static_cast<int>(value);
}

}  // namespace

const char* Forzvq::ReadingColor() const { return BgColor(6); }

void Forzvq::RunCommand(TextString& text, dom::Browser* caller) {
  if (StartsWith(text, "GetPath()")) {
    text.Assign(baseFolder);
  } else if (StartsWith(text, "SetNote()")) {
    // Shown in the notes view, from any page but the notes view itself.
    if (notesBrowser && caller != notesBrowser) {
      text.Delete(0, 9);
      OpenNotes(text, 1);
    } else {
      text.Empty();
    }
  } else if (StartsWith(text, "EditCopy()")) {
    TextString args(text.GetLength() + 16);
    args.Mid(text, 10, text.GetLength() - 10);
    CopySelection();
    if (iniText.GetLength() > 0) text.Assign(iniText);
    else CopyReference(args, text);
  } else if (StartsWith(text, "SetTitle()")) {
    TextString title(text.GetLength() + 64);
    title.Mid(text, 11, text.GetLength() - 11);
    int code = NumberAt(title, 5);
    if (code > 0) {
      TextString caption(title.GetLength() + 64);
      caption.Left(title, 5);
      const char* book = longBookNames.ItemText(code / 1000 - 1);
      caption.Append(book ? book : "");
      caption.AppendNumber(code % 1000, true);
      caption.Append(":");
      caption.AppendNumber(NumberAt(title, 11), true);
      title.Assign(caption);
    }
    for (const char* mark : {"@", "#", "%", "^"}) title.Replace(mark, "");
    SetWindowTextA(GetActiveWindow(), title.GetBuffer());
    text.Empty();
  } else if (text.IsEqual("GetRdClr")) {
    text.Assign(slide.mode == 0 ? ReadingColor() : "");
  } else if (StartsWith(text, "COPY()")) {
    // The reader's Copy command: the selection as plain text.
    CopySelection();
    text.Assign(iniText);
  } else {
    // Edited notes: normalised, and saved when they carry a "Save:=" tail.
    SaveEditedNote(text);
  }
}

void Forzvq::CopyReference(const TextString& args, TextString& out) {
  const int style = NumberAt(args, 0);
  const int code = NumberAt(args, 2);
  const int verse = NumberAt(args, 8);
  const int book = code / 1000;

  TextString reference(64);
  if (book >= 1 && book * 5 - 1 <= settings.bookNames.GetLength()) {
    reference.Mid(settings.bookNames, book * 5 - 5, 4);
    reference.Replace("。", "");
  }
  reference.AppendNumber(code % 1000, true);
  reference.Append(":");
  if (style > 1) reference.AppendNumber(verse, true);

  TextString verseText(args.GetLength() + 16);
  int blank = args.FindChar(' ');
  if (blank >= 0) verseText.Mid(args, blank + 1, args.GetLength() - blank - 1);
  SaveEditedNote(verseText);

  TextString copy(verseText.GetLength() + reference.GetLength() + 16);
  switch (style) {
    case 1:
      copy.Assign(reference);
      copy.Append(verseText);
      break;
    case 2:
      copy.Assign(verseText);
      copy.Append("(");
      copy.Append(reference);
      copy.Append(")");
      break;
    case 3:
      copy.Assign(verseText);
      copy.Append("——");
      copy.Append(reference);
      break;
    default:
      copy.Assign(verseText);
      break;
  }
  CopyPlainText(copy);
  out.Assign(reference);
}

// ---------------------------------------------------------------------------
// Map pictures

void Forzvq::GetPictureList(TextString& name) {
  LoadIniText(iniText, iniPath);
  previewTitle.Assign("TU");
  previewTitle.Append(name);
  previewTitle.Append("=");
  GetIniValue(previewTitle.GetBuffer(), name);
}

void Forzvq::BuildPictureTable(const TextString& key) {
  TextString list(64);
  list.Left(key, 2);
  const bool smallMap = list.IsLess("11");
  GetPictureList(list);
  TextString html(list.GetLength() * 8 + 256);
  PictureTableHtml(list, smallMap, html);
  WriteBody(html);
}

void Forzvq::PictureTableHtml(const TextString& list, bool smallMap, TextString& html) {
  const char* s = list.GetBuffer();
  const int n = list.GetLength();
  // Where in an entry the character stands whose change starts a table row.
  int offset;
  if (smallMap) {
    offset = n > 15 && s[2] == s[15] ? 2 : 3;
  } else {
    offset = list.FindChar('-') - 1;
    if (offset < 0) offset = 0;
  }

  html.Assign("<table border=0 cellpadding=0 cellspacing=0>");
  char rowMark = 0;
  for (int q = 0; q < n;) {
    int equals = list.FindChar('=', q);
    if (equals < 0) break;
    int semicolon = list.FindChar(';', equals);
    int end = semicolon < 0 ? n : semicolon;
    int comma = list.FindChar(',', equals);
    int width = std::atoi(s + equals + 1);
    int height = comma >= 0 && comma < end ? std::atoi(s + comma + 1) : 0;

    // An entry whose name is no tile name is left out altogether.
    if (IsTileName(s + q, equals - q)) {
      char mark = q + offset < n ? s[q + offset] : 0;
      if (mark != rowMark) html.Append("</tr>\n<tr>");
      rowMark = mark;
      TextString name(equals - q + 16);
      name.Mid(list, q, equals - q);
      html.Append("<td><img src='pic/tu");
      html.Append(name);
      html.Append(".jpg' name=");
      html.Append(name);
      html.Append(" width=");
      html.AppendNumber(ScaledSide(pictureScale, width), true);
      html.Append(" height=");
      html.AppendNumber(ScaledSide(pictureScale, height), true);
      html.Append(" border=0></td>");
    }
    if (semicolon < 0) break;
    q = semicolon + 1;
  }
  int open = html.Find("=0></tr>");
  if (open >= 0) html.Delete(open + 3, 5);
  html.Append("</tr></table>");
}
