// Keys of a page: zoom of the map pictures, the two layouts of chapter and
// study pages, the preview level, scrolling and auto-scroll, copying.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ChineseForms.h"
#include "component/Forzvq.h"
#include "component/HtmlText.h"
#include "platform/base/window.h"
#include "platform/dom/dom.h"
#include "platform/text/gbk.h"
#include "platform/timer/timer.h"

namespace {

// Keypress character codes.
constexpr int kCtrlC = 3;
constexpr int kCtrlEnter = 10;
constexpr int kCtrlX = 24;
constexpr int kSpace = 32;
constexpr int kScrollFirst = 33;  // "!" to "$"
constexpr int kScrollLast = 36;
constexpr int kStar = 42;
constexpr int kPlus = 43;
constexpr int kMinus = 45;
constexpr int kSlash = 47;

// Modifier bits of the snapshot.
constexpr int kCtrlOnly = 2;

// Slowest auto-scroll step, ms.
constexpr int kMaxScrollPeriod = 60000;

struct Replacement {
  const char* from;
  const char* to;
};

// The tables below match the body as the browser writes it out: tags and
// attribute names in lower case, attribute values in double quotes, line
// breaks as LF.

// Study page, running text to compact layout.
const Replacement kStudyCompact[] = {
    {"<br><a name", "<a name"},
    {"</strong>　<br>　", "</strong>　"},
    {"<hr>\n", "<hr>　　"},
    {"</big>", "</big><br>　　"},
    {"<td valign=\"top\">", "<td valign=\"top\">　　"},
    {"　　<strong>", "<strong>"},
    {"td class=\"td1\" valign=\"top\">　　<font", "td class=\"td1\" valign=\"top\"><font"},
    {"　　<big>", "<big>"},
    {"<br>　　<br>", "<br>"},
};

// Study page, back to running text. "Ｘ" protects the spaces that stay.
const Replacement kStudyRunning[] = {
    {"　神", "Ｘ神"},
    {">　<", ">Ｘ<"},
    {"　", ""},
    {"Ｘ", "　"},
    {"<a name=", "<br><a name="},
    {"<br><br>", "<br>"},
    {"top\"><br>", "top\">"},
    {"<td valign=\"top\"><br>", "<td valign=\"top\">"},
    {"<a>", ""},
    {"　　<big>", "<big>"},
    {"<hr>\n<br>", "<hr>"},
    {"</big><br>　<br>", "</big><br>"},
    {"　　<big>", "<big>"},
};

// Chapter page, one verse per line.
const Replacement kChapterLines[] = {
    {"<s>", "<br><s>"},
    {"r>　　<br>", "r>　　"},
    {"top\">　　<br><s>", "top\"><s>"},
};

// Chapter page, back to running text.
const Replacement kChapterRunning[] = {
    {"top\"><s>", "top\">　　<s>"},
    {"<br><s>", "<s>"},
};

// Every "+"/"-" tidies the page: fewer indenting spaces, no break before a
// line end.
const Replacement kTidy[] = {
    {"　　　　", "　　"},
    {"<br>\n", "\n"},
};

// One pass of a replacement over a body: occurrences are found in its
// lower-cased copy, so that the rest of the body keeps its letter case.
void ReplaceKeepingCase(TextString& original, TextString& lower, const Replacement& r) {
  const int fromLength = static_cast<int>(std::strlen(r.from));
  int p = lower.Find(r.from);
  if (p < 0) return;
  TextString keptOriginal(original.GetLength() + 64), keptLower(lower.GetLength() + 64);
  TextString to(r.to);
  int done = 0;
  for (; p >= 0; p = lower.Find(r.from, done)) {
    keptOriginal.Mid(original, done, p - done, true);
    keptLower.Mid(lower, done, p - done, true);
    keptOriginal.Append(to);
    keptLower.Append(to);
    done = p + fromLength;
  }
  keptOriginal.Mid(original, done, original.GetLength() - done, true);
  keptLower.Mid(lower, done, lower.GetLength() - done, true);
  original.Assign(keptOriginal);
  lower.Assign(keptLower);
}

template <size_t N>
void Apply(TextString& original, TextString& lower, const Replacement (&table)[N]) {
  for (const Replacement& r : table) ReplaceKeepingCase(original, lower, r);
}

// True when the message item is there and stands in html after its start.
bool HoldsItem(const TextString& html, const char* item) { return *item && html.Find(item) > 0; }

// Scales the number that starts at p (after an optional quote); returns the
// position after it, or p when no number stands there.
int ScaleNumberAt(TextString& html, int p, double factor) {
  const char* text = html.GetBuffer();
  int length = html.GetLength();
  if (p < length && (text[p] == '"' || text[p] == '\'')) ++p;
  int end = p;
  while (end < length && text[end] >= '0' && text[end] <= '9' && end - p < 9) ++end;
  if (end == p) return p;
  long value = std::strtol(std::string(text + p, end - p).c_str(), nullptr, 10);
  double scaled = std::trunc(static_cast<double>(value) * factor);
  if (scaled < Forzvq::kMinPictureSide) scaled = Forzvq::kMinPictureSide;
  if (scaled > Forzvq::kMaxPictureSide) scaled = Forzvq::kMaxPictureSide;
  TextString number(16);
  number.AppendNumber(static_cast<int>(scaled));
  html.Delete(p, end - p);
  html.Insert(p, number);
  return p + number.GetLength();
}

}  // namespace

// ---------------------------------------------------------------------------
// Keys

HRESULT Forzvq::KeyPress(int32_t& layout, LayoutKeep* keep) {
  element.Capture(pageWindow);
  iniText.Empty();
  ReadBody(iniText);
  // The edits find their patterns in a lower-cased copy; the body keeps its
  // own letter case.
  TextString lower(iniText);
  lower.MakeLower();
  dom::Document* document = pageWindow ? pageWindow->GetDocument() : nullptr;
  element.href.Assign(document ? Utf16ToGbk(document->Url()).c_str() : "");

  const int code = element.keyCode;
  switch (code) {
    case kPlus:
    case kMinus: {
      TextString address(element.href);
      address.MakeLower();
      if (address.Find("/tu") >= 0) {
        ZoomPictures(iniText, code == kPlus ? 1.1 : 0.9);
        WriteBody(iniText);
        CancelEvent();
        break;
      }
      bool cancelOnly = false;
      const int32_t was = layout;
      TextString body(iniText);
      if (SwitchLayout(iniText, lower, layout, &cancelOnly)) {
        // Back from the compact layout that this page made itself: the body
        // it had before comes back byte for byte.
        if (keep && was == 1 && layout == 0 && keep->written.GetLength() > 0 &&
            body.GetLength() == keep->written.GetLength() &&
            std::memcmp(body.GetBuffer(), keep->written.GetBuffer(), body.GetLength()) == 0)
          iniText.Assign(keep->before);
        WriteBody(iniText);
        if (keep && was == 0 && layout == 1) {
          keep->before.Assign(body);
          ReadBody(keep->written);
        } else if (keep && was != layout) {
          keep->before.Empty();
          keep->written.Empty();
        }
        CancelEvent();
      } else if (cancelOnly) {
        CancelEvent();
      }
      break;
    }
    case kCtrlEnter:
      if (element.modifiers == kCtrlOnly) {
        int level = settings.extendNote % 4;
        settings.extendNote = (level < 0 ? 0 : level + 1) % 4;
      }
      break;
    case kStar:
      settings.extendNote = 3;
      break;
    case kSlash:
      settings.extendNote = 2;
      break;
    case kSpace:
      ToggleAutoScroll();
      CancelEvent();
      break;
    case kCtrlC:
      CopySelection();
      break;
    case kCtrlX:
      if (element.modifiers == kCtrlOnly) CopySelection();
      break;
    default:
      if (code >= kScrollFirst && code <= kScrollLast) {
        HRESULT hr = ScrollKey(code);
        CancelEvent();
        return hr;
      }
      break;
  }
  return S_OK;
}

int Forzvq::ZoomPictures(TextString& html, double factor) {
  // Every size of every picture, whatever the order of its attributes, the
  // case of their names and whether the page quoted them. Only digits
  // change, so the lower-cased copy keeps the positions of the body.
  TextString lower(html);
  lower.MakeLower();
  int changed = 0;
  for (const char* name : {"height=", "width="}) {
    const int n = static_cast<int>(std::strlen(name));
    for (int p = lower.Find(name); p >= 0; p = lower.Find(name, p)) {
      // A longer attribute name ("line-height=") is no picture size.
      const char before = p > 0 ? lower.GetBuffer()[p - 1] : ' ';
      int next = p + n;
      if (before == ' ' || before == '\t' || before == '\n' || before == '\r') {
        int after = ScaleNumberAt(html, p + n, factor);
        ScaleNumberAt(lower, p + n, factor);
        if (after != p + n) ++changed;
        next = after;
      }
      p = next;
    }
  }
  return changed;
}

bool Forzvq::SwitchLayout(TextString& html, TextString& lower, int32_t& layout, bool* cancelOnly) {
  *cancelOnly = false;
  if (HoldsItem(lower, Message(62))) return false;
  if (HoldsItem(lower, Message(63))) {
    layout = layout == 0 ? 1 : 0;
    if (layout == 1) Apply(html, lower, kStudyCompact);
    else Apply(html, lower, kStudyRunning);
  } else if (settings.readModel != 0) {
    *cancelOnly = true;
    return false;
  } else {
    int first = lower.Find("<s>");
    bool verses = first >= 0 && lower.Find("<s>", first + 3) >= 0;
    if (HoldsItem(lower, Message(25)) || HoldsItem(lower, Message(30)) || verses) {
      layout = layout == 0 ? 1 : 0;
      if (layout == 1) Apply(html, lower, kChapterLines);
      else Apply(html, lower, kChapterRunning);
    }
  }
  if (html.GetLength() == 0) return false;
  Apply(html, lower, kTidy);
  return true;
}

// ---------------------------------------------------------------------------
// Auto-scroll

void Forzvq::ToggleAutoScroll() {
  if (scrollTimer) {
    StopAutoScroll();
    return;
  }
  autoScrollLast = GetScrollTop();
  autoScrollWindow = pageWindow;
  int period = settings.scrollSpeed;
  if (period < 0) period = 0;
  if (period > kMaxScrollPeriod) period = kMaxScrollPeriod;
  scrollTimer = static_cast<int>(SetTimer(nullptr, 0, static_cast<UINT>(period), OnAutoScrollTimer));
}

void Forzvq::StopAutoScroll() {
  if (scrollTimer) KillTimer(nullptr, static_cast<UINT_PTR>(scrollTimer));
  scrollTimer = 0;
  autoScrollWindow = nullptr;
}

void Forzvq::OnAutoScrollTimer(HWND, UINT, uintptr_t, DWORD) { Instance().AutoScrollTick(); }

void Forzvq::AutoScrollTick() {
  // A page that has gone ends auto-scroll; another current page pauses it.
  if (!autoScrollWindow || !autoScrollWindow->GetDocument()) {
    StopAutoScroll();
    return;
  }
  if (pageWindow != autoScrollWindow) return;
  pageWindow->ScrollBy(0, 1);
  int p = GetScrollTop();
  if (p == autoScrollLast) StopAutoScroll();
  else autoScrollLast = p;
}

HRESULT Forzvq::ScrollKey(int code) {
  if (!pageWindow) return S_FALSE;
  pageWindow->ScrollBy(0, 1);
  const int p = GetScrollTop();
  dom::ScreenInfo screen;
  if (!pageWindow->Screen(screen)) return S_FALSE;
  const int h = screen.height;
  const int a = screen.availHeight;
  switch (code) {
    case 33:
      if (p > a) pageWindow->ScrollBy(0, p - a);
      else if (p > 0) pageWindow->ScrollTo(0, 0);
      break;
    case 34:
      if (p < h - a) pageWindow->ScrollBy(0, h);
      break;
    case 35:
      // Never above the page's top.
      if (p < h - a) pageWindow->ScrollTo(0, a - h > 0 ? a - h : 0);
      break;
    case 36:
      if (p > 0) pageWindow->ScrollTo(0, 0);
      break;
    default:
      break;
  }
  return S_OK;
}

// ---------------------------------------------------------------------------
// Copying

void Forzvq::CopySelection() {
  iniText.Empty();
  dom::Document* document = pageWindow ? pageWindow->GetDocument() : nullptr;
  if (!document) return;
  // A character GBK lacks is kept as its character reference, which the
  // clipboard takes as the character again.
  TextFromPage(document->SelectionHtml(), iniText);
  CopyPlainText(iniText);
}

void Forzvq::HtmlToPlainText(TextString& text) {
  text.Replace("<BR>", "\r\n");
  for (int p = text.Find("<SUP"); p >= 0; p = text.Find("<SUP", p)) {
    int end = text.Find("</SUP>", p + 4);
    if (end < 0) break;
    text.Delete(p, end + 6 - p);
  }
  for (int p = text.FindChar('<'); p >= 0; p = text.FindChar('<', p)) {
    int end = text.FindChar('>', p + 1);
    text.Delete(p, end < 0 ? text.GetLength() - p : end + 1 - p);
  }
  // A word the product's font draws from three user-defined characters.
  text.Replace("\xAA\xA1\xAA\xA2\xAA\xA3", "基路伯");
}

int Forzvq::CopyPlainText(TextString& text) {
  HtmlToPlainText(text);
  // As every text handed to the reader, with the traditional-character
  // switch applied. An empty text leaves the clipboard empty.
  if (USEGBK) text.ToTraditional();
  SetClipboardTextA(text.GetBuffer());
  return 0;
}
