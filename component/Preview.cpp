// The preview of the element under the mouse: what it shows (verses, a map
// picture, a dated table, keyed texts, notes on names and places) and the
// last compaction of the content before the pop-up shows it.
#include <cstdlib>
#include <string>

#include "component/Forzvq.h"
#include "platform/com/registry.h"

namespace {

// The engine's busy flag, held for the length of a scope.
class BusyScope {
 public:
  explicit BusyScope(int& flag) : flag_(flag) { flag_ = 1; }
  // Clears the flag to 0 and does not restore an earlier value, so a scope may be opened only
  // after the flag was found to be 0.
  ~BusyScope() { flag_ = 0; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& flag_;
};

bool IsDayId(const TextString& id) { return id.IsGreater("000") && id.IsLess("479"); }

}  // namespace

// Shares the busy flag with BuildReadingCalendar: while either runs, a new request is dropped, not
// queued. The test must come before the scope, which sets the flag itself.
void Forzvq::ShowPreview() {
  if (busy) return;
  BusyScope hold(busy);
  if (settings.extendNote == 0 || !element.linkLike) return;
  const TextString& id = element.id;
  // A link with some other id, such as "NTE", is previewed as an element and its href is not
  // looked at.
  if (element.tagName.IsEqual("A") &&
      (id.IsEqual("meta") || id.IsEqual("pch") || id.GetLength() == 0 || IsDayId(id)))
    PreviewLink();
  else
    PreviewElement();
}

void Forzvq::PreviewLink() {
  TextString href(element.href);
  if (href.Find("tu") >= 0) {
    // A map tile: the picture at its own size beside the cursor.
    TextString tile(16), list(256);
    // The last four characters name the tile and the two after "tu" its list: "tu0312" gives
    // "0312" and "03". In an entry such as "0312 640 480" the width starts 5 characters after the
    // tile's start and the height 9.
    tile.Right(href, 4);
    list.Mid(href, href.Find("tu") + 2, 2);
    GetPictureList(list);
    int p = list.Find(tile.GetBuffer());
    if (p < 0) return;
    TextString width(8), height(8);
    width.Mid(list, p + 5, 3);
    height.Mid(list, p + 9, 3);
    // The page's own address serves the pictures of cfg.
    pageHtml.Assign("<img src='pic/tu");
    pageHtml.Append(tile);
    pageHtml.Append(".jpg' style='width:100%;height:100%;' width=");
    pageHtml.Append(width);
    pageHtml.Append(" height=");
    pageHtml.Append(height);
    pageHtml.Append(" border=0>");
    int w = std::atoi(width.GetBuffer());
    int h = std::atoi(height.GetBuffer());
    popupRect[2] = w;
    // In picture mode this slot is the window's height, which ShowPage adds to the top; in text
    // mode it is a position code from 1 to 4. LayoutPopup would overwrite it, so this path goes
    // straight to ShowPopup.
    popupRect[3] = h + 9;
    POINT cursor;
    GetCursorPos(&cursor);
    // With a screen 1024 wide and a picture 300 wide, a cursor at 800 puts the left edge at 490,
    // and one at 200 puts it at 210.
    popupRect[0] = cursor.x > element.screenWidth / 2 ? cursor.x - w - 10 : cursor.x + 10;
    popupRect[1] = cursor.y > element.screenHeight / 2 ? cursor.y - (h + 9) - 10 : cursor.y + 10;
    ShowPopup(1);
    return;
  }
  href.MakeLower();
  // The chapter navigation links preview nothing.
  TextString labels(256);
  // The labels are joined into one text, so a link is skipped when its text occurs anywhere in it.
  for (int i = 25; i <= 30; ++i) labels.Append(Message(i));
  if (labels.Find(element.innerText.GetBuffer()) >= 0) return;
  TextString key(href);
  int slash = key.ReverseFindChar('/');
  if (slash >= 0) key.Delete(0, slash + 1);
  const TextString& id = element.id;
  if (IsChapterCode(key, 1) || id.IsEqual("meta") || id.IsEqual("pch")) {
    BuildReferenceText(pageHtml, key, element.innerText);
    previewKind = 0;
  } else if (key.Find("hiddenmanna") >= 0) {
    TextString day(element.id);
    BuildHiddenMannaPage(day);
  } else if (key.Find("orcjbj") >= 0) {
    previewKind = 4;
    LoadTextByKey(key, element.id, 1, pageHtml);
    // The notes' tables follow the size at which the browser shows text.
    if (const char* from = settings.columnWidths.ItemText(5)) {
      if (const char* to = settings.columnWidths.ItemText(GetIEFontSize())) {
        TextString wanted(from);
        pageHtml.Replace(wanted.GetBuffer(), to);
      }
    }
  } else if (key.GetLength() == 0) {
    pageHtml.Empty();
    const char* marker = messages.GetCount() > 9 ? Message(9) : nullptr;
    int markerLength = marker ? static_cast<int>(std::string(marker).size()) : 0;
    // Only the last four bytes of message 9 are looked for. Without them the page text stays empty
    // and no pop-up appears.
    if (markerLength >= 4 && element.title.Find(marker + markerLength - 4) >= 0) {
      // A dated table: the layout reads the date from the title.
      pageHtml.Assign(element.title);
      element.layoutFlag = 0;
    } else {
      element.layoutFlag = 1;
    }
  } else {
    previewKind = 4;
    OpenAnchoredText(key, element.innerText, pageHtml);
  }
  if (pageHtml.GetLength() > 0) ShowInPopup(pageHtml);
}

void Forzvq::PreviewElement() {
  const TextString& tag = element.tagName;
  if (tag.IsEqual("S")) return;
  if (settings.extendNote < 1) return;
  pageHtml.Assign(element.innerText);
  if (tag.IsEqual("SUP")) {
    // The element's id holds the reference list of the mark.
    previewKind = 0;
    pageHtml.Assign(element.id);
    LinkParenReferences(pageHtml, 1);
    // The outer characters go only after the references are linked, and the last cut needs the
    // length left by the replacement before it.
    pageHtml.Delete(0, 1);
    pageHtml.Replace("</div>;", "</div>");
    pageHtml.Delete(pageHtml.GetLength() - 1, 1);
    ShowInPopup(pageHtml);
    return;
  }
  if (element.id.IsEqual("NTE") && slide.mode == 1) {
    previewKind = 2;
    pageHtml.Assign(noteKey);
    int end = pageHtml.Find("</Q>");
    if (end >= 1) pageHtml.Delete(0, end + 4);
    // ShowPopup cuts the first and last character of this title, and uses it only when the text
    // has no reference heading of its own.
    previewTitle.Assign("@笔记#");
    ShowInPopup(pageHtml);
    return;
  }
  if (tag.IsEqual("B")) {
    previewKind = 2;
    pageHtml.Assign("<b>");
    pageHtml.Append(element.innerText);
    pageHtml.Append("</b>");
  } else {
    previewKind = 3;
    pageHtml.Assign("<u>");
    pageHtml.Append(element.innerText);
    pageHtml.Append("</u>");
  }
  // Names and places need level 2; level 1 stops here, after the marks and notes above.
  if (element.innerText.GetLength() == 0 || settings.extendNote < 2) return;
  BuildBiblefixText(pageHtml);
  ShowInPopup(pageHtml);
}

// Pass pageHtml here: the closing step works on that member, whatever the argument is.
void Forzvq::ShowInPopup(TextString& html) {
  if (html.GetLength() == 0) return;
  if (messages.GetCount() > 23) {
    const char* ending = Message(23);
    int at = html.ReverseFind(ending);
    // Text whose last six bytes begin with message 23 is not shown.
    if (at >= 0 && at == html.GetLength() - 6) return;
  }
  html.Replace("<big>", "<br><big>");
  html.Replace("</strong>　<br>　　", "</strong>　");
  if (html.Find("<br>") == 0) html.Delete(0, 4);
  html.Replace("<hr>", "<br>");
  html.Replace("-<br>", "-");
  html.Replace(";<br>", "<br>");
  // Merging comes last because earlier steps create pairs: "A<hr><big>B" becomes
  // "A<hr><br><big>B", then "A<br><br><big>B", and here "A<br><big>B".
  html.Replace("<br><br>", "<br>");
  // The layout must be set before the pop-up is shown, since PlaceAtCursor reads popupRect.
  LayoutPopup(html);
  FinishPopupText();
}

int Forzvq::FinishPopupText() {
  pageHtml.Replace("<br></small>", "</small>");
  pageHtml.Replace("<br>)", ")");
  ShowPopup(0);
  return 1;
}

// The result picks an item of columnWidths: 2 when the registry or the key is absent, 0 when the
// key lacks the value or it is not a number.
int Forzvq::GetIEFontSize() {
  static const char kKey[] = "Software\\Microsoft\\Internet Explorer\\International\\Scripts\\3";
  reg::Tree tree;
  if (!reg::Store().Read(&tree) || !tree.HasKey(reg::Hive::CurrentUser, kKey)) return 2;
  std::string value;
  if (!tree.QueryValue(reg::Hive::CurrentUser, kKey, "IEFontSize", &value)) return 0;
  return std::atoi(value.c_str());
}
