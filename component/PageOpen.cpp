// Page opening: from a page key to a page on screen. The kind of key
// decides the builder; the result goes into the page body or the pop-up;
// the page scrolls to the verse of the link text and the reader learns the
// page's title. Also the small page operations every builder uses and the
// page-state list that a configuration reload reopens.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/ChapterCodes.h"
#include "common/ChineseForms.h"
#include "component/Forzvq.h"
#include "component/HtmlText.h"
#include "component/TextFile.h"
#include "platform/base/bstr.h"
#include "platform/base/window.h"
#include "platform/dom/dom.h"
#include "platform/text/files.h"
#include "platform/text/gbk.h"
#include "platform/text/paths.h"
#include "platform/text/profile.h"

namespace {

constexpr UINT kPageTitleMessage = 8001;

std::u16string Wide(const TextString& text) { return GbkToUtf16(text.GetBuffer(), text.GetLength()); }

std::u16string Wide(const char* text) { return GbkToUtf16(text, std::strlen(text)); }

// Where the parts of a long list of lines begin when it is written in parts
// of about kPartLength characters, each ending with a line's "<br>\r\n";
// none (one part) for a short list.
constexpr size_t kPartLength = 8192;

std::vector<size_t> LineParts(const std::u16string& page) {
  std::vector<size_t> starts;
  if (page.size() < 2 * kPartLength) return starts;
  const std::u16string lineEnd = u"<br>\r\n";
  starts.push_back(0);
  for (size_t at = page.find(lineEnd, kPartLength); at != std::u16string::npos;
       at = page.find(lineEnd, at + kPartLength)) {
    at += lineEnd.size();
    if (at >= page.size()) break;
    starts.push_back(at);
  }
  if (starts.size() < 2) starts.clear();
  return starts;
}

// Whether an item of the traditional display's substitution lists holds
// an ASCII byte, which markup is made of.
bool SubstitutionsHoldMarkup() {
  for (const StringList* list : {&WORD_GB2, &WORD_GBK})
    for (int i = 0; i < list->GetCount(); ++i)
      for (const char* p = list->ItemText(i); p && *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x80) return true;
  return false;
}

// The book-page record of "BOOKPAGE": 68 characters, character b the last
// chapter read of book b as chapter mod 93 + 32; character 67 the hundreds
// of Psalms as chapter div 93 + 33.
constexpr int kBookPageLength = 68;

}  // namespace

// ---------------------------------------------------------------------------
// Small page operations

HRESULT Forzvq::WriteBody(TextString& html, TextString* head, bool lines) {
  if (!pageWindow) return 0;
  dom::Document* document = pageWindow->GetDocument();
  if (!document || !document->HasBody()) return 0;
  // A substitution of the traditional display that holds markup bytes
  // could reach across the seam: such lists see the page whole.
  if (head && USEGBK && SubstitutionsHoldMarkup()) {
    html.Insert(0, *head);
    head = nullptr;
  }
  std::u16string wide;
  wide.reserve(static_cast<size_t>(html.GetLength()) + (head ? head->GetLength() : 0));
  for (TextString* part : {head, &html}) {
    if (!part) continue;
    part->Replace("\x04\x04", "&#");
    if (part->GetLength() && USEGBK) part->ToTraditional();
    AppendGbkToUtf16(wide, part->GetBuffer(), static_cast<size_t>(part->GetLength()));
  }
  return WriteBody(wide, lines);
}

HRESULT Forzvq::WriteBody(const std::u16string& page, bool lines) {
  if (!pageWindow) return 0;
  dom::Document* document = pageWindow->GetDocument();
  if (!document || !document->HasBody()) return 0;
  HRESULT result = document->SetBodyHtmlInParts(page, lines ? LineParts(page) : std::vector<size_t>()) ? S_OK : E_FAIL;
  changedFlags |= 2;
  // The page's script may have taken the page away while it ran.
  if (pageWindow && pageWindow->GetDocument() == document) {
    pageWindow->Focus();
    ApplyStyleSwitches(document);
  }
  return result;
}

HRESULT Forzvq::ReadBody(TextString& out) {
  if (!pageWindow) return 0;
  dom::Document* document = pageWindow->GetDocument();
  if (!document) return 0;
  if (!document->HasBody()) {
    out.Empty();
    return 0;
  }
  // Every character comes back: one that GBK lacks as its character
  // reference, which the page shows as itself when the body is written.
  TextFromPage(document->BodyHtml(), out);
  return S_OK;
}

void Forzvq::ApplyStyleSwitches(dom::Document* document) {
  if (!document) return;
  std::vector<dom::StyleSheetInfo> sheets = document->StyleSheets();
  if (sheets.empty()) {
    document->CreateStyleSheet(u"BIBLE.CSS", 0);
    return;
  }
  std::string href = Utf16ToGbk(sheets[0].href);
  if (href.compare(0, 9, "bible.css") != 0) return;
  // The cfg copy of the style sheet, without its wrapping.
  TextString css(styleText.GetLength() + 16);
  int length = styleText.GetLength() - 19 - 8;
  if (length > 0) css.Mid(styleText, 19, length);
  if (settings.classic == 0) css.Replace("display:none", "");
  document->SetStyleSheetText(0, Wide(css));
}

void Forzvq::ScrollToAnchor(const TextString& name) {
  if (!pageWindow) return;
  dom::Document* document = pageWindow->GetDocument();
  if (!document) return;
  dom::ElementPtr anchor = document->Anchor(Wide(name));
  if (!anchor) return;
  int y = anchor->OffsetTop();
  dom::ElementPtr parent = anchor->OffsetParent();
  if (parent) {
    y += parent->OffsetTop();
    if (parent->OffsetTop() != 0) {
      for (dom::ElementPtr up = parent->OffsetParent(); up; up = up->OffsetParent()) {
        if (up->TagName() == u"TABLE") {
          y += up->OffsetTop();
          break;
        }
      }
    }
  }
  pageWindow->ScrollTo(0, y);
}

int Forzvq::GetScrollTop() {
  dom::Document* document = pageWindow ? pageWindow->GetDocument() : nullptr;
  dom::ElementPtr body = document && document->HasBody() ? document->Body() : nullptr;
  return body ? body->ScrollTop() : 0;
}

int Forzvq::GetBodyHeight() {
  dom::Document* document = pageWindow ? pageWindow->GetDocument() : nullptr;
  dom::ElementPtr body = document && document->HasBody() ? document->Body() : nullptr;
  return body ? body->OffsetHeight() : 0;
}

void Forzvq::SetPageBgColor(const char* colour) {
  dom::Document* document = pageWindow ? pageWindow->GetDocument() : nullptr;
  if (document) document->SetBgColor(Wide(colour ? colour : ""));
}

void Forzvq::CancelEvent() {
  if (!pageWindow) return;
  dom::EventPtr event = pageWindow->CurrentEvent();
  if (event) event->Cancel();
}

void Forzvq::AppendMenu(TextString& html) {
  static const char kMenu[] = "<div id=menu1";
  if (memmem(html.GetBuffer(), html.GetLength(), kMenu, sizeof kMenu - 1) && html.Find(kMenu) >= 0) return;
  char menu[512];
  GetPrivateProfileStringA("MENUS", "MENU1", "", menu, sizeof menu, iniPathChars);
  html.Append(menu);
}

// ---------------------------------------------------------------------------
// The page-state list

PageStateEntry* Forzvq::FindPageState(dom::Window* window) {
  if (!window) return nullptr;
  for (PageStateEntry* node = pageStates; node; node = node->next)
    if (node->window == window) return node;
  return nullptr;
}

void Forzvq::RebuildMenus() {
  dom::Window* current = pageWindow;
  dom::Browser* currentBrowser = browser;
  recordPageState = 0;
  lastKey.Empty();
  // The windows first: a page's script may end another page (and its node)
  // while a page is being written, so each node is looked up again.
  std::vector<dom::Window*> windows;
  for (PageStateEntry* node = pageStates; node; node = node->next)
    if (node->window) windows.push_back(node->window);
  TextString key(256), text(256);
  for (dom::Window* window : windows) {
    PageStateEntry* node = FindPageState(window);
    if (!node || !node->shown) continue;
    pageWindow = window;
    dom::Browser* view = pageViews.Of(window);
    browser = view ? view : currentBrowser;
    key.Assign(node->shownKey);
    text.Assign(node->shownText);
    int16_t value = node->shownValue;
    if (text.IsEqual("seti")) BuildReadingCalendar(key);
    else if (text.IsEqual("pget")) BuildStudyPage(key);
    else OpenPage(key, value, text);
  }
  pageWindow = current;
  browser = currentBrowser;
  recordPageState = 1;
}

// ---------------------------------------------------------------------------
// Opening a page

namespace {

// The "BOOKPAGE" value with the chapter of a five-character chapter key as
// the last chapter read of its book (a value of another length is replaced).
void WithLastChapter(const TextString& key, TextString& buffer) {
  int code = std::atoi(key.GetBuffer());
  int book = code / 1000;
  int chapter = code % 1000;
  if (buffer.GetLength() == kBookPageLength) {
    unsigned char c = static_cast<unsigned char>(chapter);
    buffer.At(book)[0] = static_cast<char>(c % 93 + 32);
    if (book == 19) buffer.At(67)[0] = static_cast<char>(c / 93 + 33);
  } else {
    buffer.Empty();
    for (int i = 0; i < kBookPageLength; ++i) buffer.Append("!");
  }
}

// Stores the chapter of a five-character chapter key as the last chapter
// read of its book.
void StoreLastChapter(const TextString& key, TextString& buffer, const char* iniPath) {
  if (buffer.GetCapacity() < 256) buffer.SetLength(256);
  char value[128];
  // A chapter read again changes nothing: the file is not locked or written.
  GetPrivateProfileStringA("config", "BOOKPAGE", "", value, sizeof value, iniPath);
  buffer.Assign(value);
  WithLastChapter(key, buffer);
  if (buffer.IsEqual(value)) return;
  // One book's place changes: the value is read and written back under the
  // file's lock, so another process's change of another book stays.
  files::Lock lock(NativePath(iniPath));
  if (!lock.Held()) return;
  GetPrivateProfileStringA("config", "BOOKPAGE", "", value, sizeof value, iniPath);
  buffer.Assign(value);
  WithLastChapter(key, buffer);
  WritePrivateProfileStringA("config", "BOOKPAGE", buffer.GetBuffer(), iniPath);
}

}  // namespace

namespace {

// Text of the key as it enters the page: markup characters as references.
void AppendEscaped(TextString& html, const TextString& text) {
  const char* p = text.GetBuffer();
  for (int i = 0; i < text.GetLength(); ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 0x80 && i + 1 < text.GetLength()) {
      char pair[3] = {p[i], p[i + 1], 0};
      html.Append(pair);
      ++i;
      continue;
    }
    switch (c) {
      case '&': html.Append("&amp;"); break;
      case '<': html.Append("&lt;"); break;
      case '>': html.Append("&gt;"); break;
      case '"': html.Append("&quot;"); break;
      case '\'': html.Append("&#39;"); break;
      default: {
        char one[2] = {static_cast<char>(c), 0};
        html.Append(one);
      }
    }
  }
}

}  // namespace

void Forzvq::BuildNotFoundPage(const TextString& key, const TextString& name, bool chapterLike) {
  pageHtml.Empty();
  // "找不到“key”": the heading, which also names the page in the caption.
  pageHtml.Append("<big>\xD5\xD2\xB2\xBB\xB5\xBD\xA1\xB0");
  AppendEscaped(pageHtml, key);
  pageHtml.Append("\xA1\xB1</big><br><br>");
  if (chapterLike) {
    pageHtml.Append("\xCA\xA5\xBE\xAD\xD6\xD0\xC3\xBB\xD3\xD0\xD5\xE2\xD2\xBB\xD5\xC2\xA1\xA3");  // "圣经中没有这一章。"
    return;
  }
  // Where a text of that name would lie.
  TextString path(name);
  path.KeepLastPathPart();
  if (settings.sysKeys.GetLength() > 0 && settings.sysKeys.Find(path.GetBuffer()) >= 0) path.Insert(0, settings.sysTextPath);
  path.Insert(0, baseFolder);
  path.Append(".txt");
  if (!IsPlainName(name.GetBuffer()) || !TextFile::Exists(path)) {
    // "没有找到文本文件“name.txt”。"
    pageHtml.Append("\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE\xA1\xB0");
    AppendEscaped(pageHtml, name);
    pageHtml.Append(".txt\xA1\xB1\xA1\xA3");
  } else {
    // "文本“name”中没有这一项。"
    pageHtml.Append("\xCE\xC4\xB1\xBE\xA1\xB0");
    AppendEscaped(pageHtml, name);
    pageHtml.Append("\xA1\xB1\xD6\xD0\xC3\xBB\xD3\xD0\xD5\xE2\xD2\xBB\xCF\xEE\xA1\xA3");
  }
}

void Forzvq::OpenPage(TextString& key, int32_t linkValue, TextString& text) {
  if (busy) return;
  busy = 1;
  const int16_t low = static_cast<int16_t>(linkValue & 0xFFFF);
  const bool noLink = low == -2;
  const int32_t value = noLink ? 0 : linkValue;
  if (opening) {
    busy = 0;
    return;
  }
  opening = 1;

  // Only an opening written into the body changes what the reload redraws;
  // a key shown in the pop-up leaves the body's record alone.
  if (recordPageState) {
    PageStateEntry* node = RecordPageState(pageWindow, pageStates, key, text, low);
    if (node && (settings.noPad || noLink)) node->MarkShown();
    if (!pageViews.Of(pageWindow)) pageViews.Remember(pageWindow, browser);
  }

  if (key.Find(".htm") < 0 && key.GetLength() > 0) {
    bool startPage = false;
    if (key.Find("hiddenmanna") >= 0) {
      lastKey.Assign(key);
      key.Delete(0, 12);
      BuildHiddenMannaPage(key);
    } else if (IsChapterCode(key, 1)) {
      if (key.GetLength() == 5) StoreLastChapter(key, pageHtml, iniPathChars);
      lastKey.Assign(key);
      BuildChapterPage(pageHtml, static_cast<int16_t>(value), key);
      if (pageHtml.GetLength() == 0 && !key.IsEqual("0000000"))
        BuildNotFoundPage(key, TextString("Veltaribook"), false);
      if (settings.noPad && settings.bgColors.GetCount() >= 6) SetPageBgColor(BgColor(5));
    } else {
      TextString asked(key);
      int hash = key.FindChar('#');
      if (hash >= 0) {
        text.Mid(key, hash + 1, key.GetLength() - hash - 1);
        key.SetLength(hash);
      }
      OpenAnchoredText(key, text, pageHtml);
      // A key that names nothing gets a page that says so (a chapter code
      // out of range reads as a text name of digits).
      if (pageHtml.GetLength() == 0) {
        bool digits = key.GetLength() > 0;
        for (int i = 0; i < key.GetLength(); ++i)
          if (key.GetBuffer()[i] < '0' || key.GetBuffer()[i] > '9') digits = false;
        BuildNotFoundPage(asked, key, digits);
      }
    }
    startPage = key.IsEqual("0000000");

    if (!startPage) {
      char spacer[64];
      std::snprintf(spacer, sizeof spacer, "<div style='height:%d'></div>", GetBodyHeight() - 120);
      pageHtml.Append(spacer);
    }

    if (settings.noPad || noLink) WriteBody(pageHtml);
    else ShowInPopup(pageHtml);

    // The verse the link text names.
    const char* word1 = Message(1);
    const char* word2 = Message(2);
    char number[16];
    if ((*word1 && text.Find(word1) >= 0) || (*word2 && text.Find(word2) >= 0)) {
      int v = text.GetLength() > 4 ? std::atoi(text.GetBuffer() + 4) : 0;
      std::snprintf(number, sizeof number, "%d", v);
      ScrollToAnchor(TextString(number));
    } else {
      int colon = text.FindChar(':');
      int v = std::atoi(text.GetBuffer() + (colon >= 0 ? colon + 1 : 0));
      if (v > 0) {
        std::snprintf(number, sizeof number, "%d", v);
        ScrollToAnchor(TextString(number));
      }
    }

    // Only a page written into the page names it; one shown in the pop-up
    // leaves the page's title and the caption to what the page shows.
    if (settings.noPad || noLink) SendPageTitle(key);
  }

  opening = 0;
  busy = 0;
}

namespace {

// How far into a text page its heading may stand, and how long it may be.
constexpr int kHeadingReach = 96;

}  // namespace

void Forzvq::SendPageTitle(const TextString& key) {
  TextString title(titlePrefix);
  int code = IsChapterCode(key, 0);
  if (code) {
    int book = code / 1000;
    title.Mid(settings.bookNames, (book - 1) * 5, 4);
    title.Replace("\xA1\xA3", "");  // "。"
    title.AppendNumber(std::atoi(key.GetBuffer() + (key.GetLength() > 2 ? 2 : key.GetLength())), true);
    title.Append(Message(book == 19 ? 3 : 4));
  } else {
    // A text page that opens with its heading (the preface, an
    // introduction) is named by that heading, as a chapter by its name.
    const int open = pageHtml.Find("<big>");
    const int close = open >= 0 ? pageHtml.Find("</big>", open) : -1;
    if (open >= 0 && open < kHeadingReach && close > open + 5 && close - open - 5 < kHeadingReach) {
      TextString heading(64);
      heading.Mid(pageHtml, open + 5, close - open - 5);
      HtmlToPlainText(heading);
      // A caption shows the text, not how the page escapes it.
      UnescapeHtmlText(heading);
      heading.Replace("\r\n", "");
      if (heading.GetLength() > 0) title.Assign(heading);
    }
  }
  if (!startWindow) return;
  title.ToBstr(pageTitle);
  // The view that holds this page, which is not always the caller's.
  dom::Browser* view = pageViews.Of(pageWindow);
  if (!view) view = browser;
  HWND target = view ? view->HostWindow() : nullptr;
  if (target) SendMessage(target, kPageTitleMessage, reinterpret_cast<WPARAM>(pageTitle), 0);
  SetWindowTextA(startWindow, title.GetBuffer());
}
