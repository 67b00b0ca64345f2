// The preview pop-up: where it goes on the screen, how its content is
// finished, and the window's own behaviour (activation, closing, hiding and
// the slide style).
#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include "component/Forzvq.h"
#include "component/PopupView.h"
#include "platform/base/bstr.h"
#include "platform/dom/dom.h"
#include "platform/text/gbk.h"
#include "platform/text/script_string.h"
#include "platform/timer/timer.h"

namespace {

std::u16string Wide(TextString& text, BSTR& scratch) {
  text.ToBstr(scratch);
  return scratch ? std::u16string(scratch, SysStringLen(scratch)) : std::u16string();
}

// The mark that ends the pop-up's content, and the margin below it.
constexpr char16_t kEndMark[] = u"<div id=pendrikPopupEnd></div>";
constexpr char16_t kEndMarkId[] = u"pendrikPopupEnd";
constexpr int kBodyMargin = 8;

std::u16string WideOf(const char* gbk) { return GbkToUtf16(gbk ? gbk : ""); }

// A COLORREF (0x00BBGGRR) as six hexadecimal digits red, green, blue.
void AppendColour(TextString& out, int colour) {
  char digits[16];
  unsigned rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  std::snprintf(digits, sizeof digits, "%06x", rgb);
  out.Append(digits);
}

// Every pop-up that exists, in the order they were made.
std::vector<view*>& LivePopups() {
  static std::vector<view*> popups;
  return popups;
}

// Deletes every piece from `open` to the next `close` (inclusive), left to
// right; stops at a piece at position 0 or one that is not closed.
void DeletePieces(TextString& text, const char* open, const char* close) {
  int closeLength = static_cast<int>(std::char_traits<char>::length(close));
  for (int p = text.Find(open); p > 0; p = text.Find(open, p)) {
    int end = text.Find(close, p);
    if (end < 0) break;
    text.Delete(p, end + closeLength - p);
  }
}

}  // namespace

// --- Placement ---------------------------------------------------------------------

int Forzvq::PopupScreenWidth() const {
  return element.screenWidth > 0 ? element.screenWidth : GetSystemMetrics(SM_CXSCREEN);
}

int Forzvq::PopupScreenHeight() const {
  return element.screenHeight > 0 ? element.screenHeight : GetSystemMetrics(SM_CYSCREEN);
}

void Forzvq::LayoutPopup(TextString& text) {
  lineHeight = 16;
  POINT cursor;
  GetCursorPos(&cursor);
  cursorX = cursor.x;
  cursorY = cursor.y;
  const int screenWidth = element.screenWidth;
  const int screenHeight = element.screenHeight;
  popupRect[0] = (screenWidth - maxPopupWidth) / 2;
  popupRect[1] = cursorY;
  popupRect[3] = 1;
  const int halfWidth = screenWidth / 2;
  const int halfHeight = screenHeight / 2;
  if (halfWidth == 0) return;
  if (element.layoutFlag == 1) {
    popupRect[2] = maxPopupWidth;
    if (cursorX < halfWidth && cursorY < halfHeight) {
      popupRect[3] = 1;
      popupRect[1] = cursorY + 16;
    } else if (cursorX > halfWidth && cursorY < halfHeight) {
      popupRect[3] = 2;
      popupRect[1] = cursorY + 16;
    } else if (cursorX < halfWidth && cursorY > halfHeight) {
      popupRect[3] = 3;
      popupRect[1] = cursorY - 16;
    } else {
      popupRect[3] = 4;
      popupRect[1] = cursorY - 16;
    }
    return;
  }
  // A dated table: the date stands from the text's fifth byte on.
  previewKind = 1;
  today.Parse(text.GetLength() > 4 ? text.GetBuffer() + 4 : "");
  BuildLiveWheelTable(today);
  popupRect[2] = settings.songWidth * lineHeight;
  popupRect[0] = (screenWidth - popupRect[2]) / 2;
  if (cursorY > halfHeight) {
    popupRect[3] = 4;
    popupRect[1] = cursorY - 24;
  } else {
    popupRect[3] = 1;
    popupRect[1] = cursorY + 16;
  }
}

void Forzvq::ForgetPopupsOf(dom::Window* window) {
  if (!window) return;
  if (enginePopup && enginePopup->ownerPage == window) {
    if (popupView == enginePopup.get()) popupView = nullptr;
    enginePopup.reset();
  }
  if (popupView && popupView->ownerPage == window) popupView->ownerPage = nullptr;
}

// --- Showing ---------------------------------------------------------------------------

void Forzvq::ShowPopup(int mode) {
  if (!popupView) {
    enginePopup = std::make_unique<view>(mode);
    popupView = enginePopup.get();
  }
  pageHtml.Append("</body></html>");
  if (slide.mode) {
    // Projection shows the text only: no links, pictures or reference marks.
    pageHtml.Replace("</a>", "");
    DeletePieces(pageHtml, "<a", ">");
    DeletePieces(pageHtml, "<img ", ">");
    DeletePieces(pageHtml, "<sup ", "</sup>");
    pageHtml.Replace("</sup>", "");
  }
  pageHtml.Insert(0, styleText);
  if (settings.messageMode == 0 && browser != notesBrowser) {
    OpenNotes(pageHtml, 0);
    return;
  }
  // The title: the heading of a reference, else the preview's own title,
  // else the element's text.
  TextString title(256);
  int open = pageHtml.Find("【<tt>");
  int close = open > 0 ? pageHtml.Find("</tt>】", open) : -1;
  if (open > 0 && close > open) {
    title.Mid(pageHtml, open + 6, close - open - 6);
  } else if (previewTitle.GetLength() >= 2) {
    previewTitle.Delete(previewTitle.GetLength() - 1, 1);
    previewTitle.Delete(0, 1);
    title.Assign(previewTitle);
  } else {
    title.Assign(element.innerText);
  }
  // Converted as every text handed to the browser (traditional characters
  // when switched on).
  SetWindowTextA(popupView->window, Utf16ToGbk(Wide(title, popupTitle)).c_str());
  popupView->ShowPage(pageHtml, mode);
}

// --- The window ------------------------------------------------------------------------

view::view(int mode) : pendingHtml(256) {
  creationStyle = mode == 1 ? kPictureStyle : kTextStyle;
  PlaceAtCursor(mode);
  Forzvq& engine = Forzvq::Instance();
  ownerPage = engine.pageWindow;
  PopupWindowSpec spec;
  spec.owner = GetActiveWindow();
  spec.rect = ScreenRect();
  spec.style = static_cast<DWORD>(creationStyle);
  spec.exStyle = kExStyle;
  spec.proc = Procedure;
  spec.context = this;
  window = CreatePopupWindow(spec);
  firstShow = 1;
  LivePopups().push_back(this);
}

view::~view() {
  auto& popups = LivePopups();
  popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
  KillCloseTimer();
  if (window) DestroyWindow(window);
  window = nullptr;
}

view* view::Parent() const {
  if (!ownerPage) return nullptr;
  for (view* other : LivePopups())
    if (other != this && other->window && WindowDocument(other->window) == ownerPage) return other;
  return nullptr;
}

view* view::WithCloseTimer(int32_t timer) {
  if (timer == 0) return nullptr;
  for (view* popup : LivePopups())
    if (popup->closeTimer == timer) return popup;
  return nullptr;
}

void view::CloseChildren() {
  // A copy: closing a child closes its own children.
  std::vector<view*> popups = LivePopups();
  for (view* child : popups) {
    auto& live = LivePopups();
    if (std::find(live.begin(), live.end(), child) == live.end()) continue;
    if (child != this && child->Parent() == this && (child->visible || child->state != 0)) child->OnClose();
  }
}

void view::StartCloseTimer() {
  Forzvq& engine = Forzvq::Instance();
  if (closeTimer != 0 || engine.slide.mode != 0) return;
  closeTimer = static_cast<int32_t>(
      SetTimer(nullptr, 0, static_cast<UINT>(engine.settings.closeDelay), &Forzvq::OnCloseDelayTimer));
}

void view::OnPointerEnter() {
  for (view* popup = this; popup; popup = popup->Parent()) popup->KillCloseTimer();
}

void view::OnPointerLeave() {
  if (!visible) return;
  // A pop-up the user has activated stays until it is closed.
  for (view* popup = this; popup; popup = popup->Parent())
    if (popup->visible && popup->state != 2) popup->StartCloseTimer();
}

LRESULT view::Procedure(void* context, HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  return context ? static_cast<view*>(context)->ProcessWindowMessage(message, wParam, lParam) : 0;
}

void view::PlaceAtCursor(int mode) {
  Forzvq& engine = Forzvq::Instance();
  displayMode = static_cast<uint8_t>(mode);
  POINT cursor;
  GetCursorPos(&cursor);
  left = engine.popupRect[0] < 0 ? 0 : engine.popupRect[0];
  int width = engine.popupRect[2] <= 0 ? 640 : engine.popupRect[2];
  right = left + width;
  top = engine.popupRect[1];
  if (engine.popupRect[3] >= 3) bottom = cursor.y - 24;
  if (engine.slide.mode) {
    left = engine.slide.left;
    top = engine.slide.top;
    right = engine.slide.left + engine.slide.width;
    bottom = engine.slide.top + engine.slide.height;
  }
}

RECT view::ScreenRect() const {
  const Forzvq& engine = Forzvq::Instance();
  const int screenWidth = engine.PopupScreenWidth();
  const int screenHeight = engine.PopupScreenHeight();
  RECT r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  // A window too small to hold anything gets a usable height.
  if (r.bottom <= r.top) r.bottom = r.top + 48;
  if (screenWidth <= 0 || screenHeight <= 0) return r;
  auto fit = [](LONG& low, LONG& high, int limit) {
    if (high - low > limit) high = low + limit;
    if (high > limit) {
      low -= high - limit;
      high = limit;
    }
    if (low < 0) {
      high -= low;
      low = 0;
    }
  };
  fit(r.left, r.right, screenWidth);
  fit(r.top, r.bottom, screenHeight);
  return r;
}

void view::Move(bool repaint) { MoveWindow(window, ScreenRect(), repaint); }

HRESULT view::GetDocument(dom::Window** out) {
  if (!out) return E_POINTER;
  *out = WindowDocument(window);
  return *out && (*out)->GetDocument() ? S_OK : E_FAIL;
}

void view::KillCloseTimer() {
  if (closeTimer) KillTimer(nullptr, static_cast<UINT_PTR>(closeTimer));
  closeTimer = 0;
}

void view::Hide() {
  bool wasVisible = visible;
  visible = false;
  ShowWindow(window, SW_HIDE);
  // The pop-ups made from this one's document go with it.
  CloseChildren();
  // Hiding a shown window tells it so.
  if (wasVisible) ProcessWindowMessage(WM_SHOWWINDOW, 0, 0);
}

void view::ShowPage(TextString& html, int mode) {
  Forzvq& engine = Forzvq::Instance();
  // A pop-up of a pop-up that has gone meanwhile does not show alone.
  if (view* parent = Parent(); parent && !parent->visible) {
    OnClose();
    return;
  }
  state = 1;
  Hide();
  PlaceAtCursor(mode);
  dom::Window* page = nullptr;
  dom::Document* document = nullptr;
  if (SUCCEEDED(GetDocument(&page))) document = page->GetDocument();
  if (!document) {
    // The reader is still making the window's document: show it when ready.
    pendingHtml.Assign(html);
    pendingMode = mode;
  } else {
    pendingMode = -1;
    pendingHtml.Empty();
    if (engine.settings.language)
      document->SetCharset(std::u16string(engine.settings.language, SysStringLen(engine.settings.language)));
    html.Replace("\x04\x04", "&#");
    // An empty block after the content marks where the content ends: the
    // body's own scroll height is never less than the window it fills.
    document->SetBodyHtml(Wide(html, engine.popupTitle) + kEndMark);
    if (mode == 0) {
      int kind = engine.previewKind;
      if (const char* colour = engine.settings.bgColors.ItemText(kind)) document->SetBgColor(WideOf(colour));
      if (const char* colour = engine.settings.textColors.ItemText(kind)) document->SetFgColor(WideOf(colour));
      Move(false);
      int height = 0;
      if (dom::ElementPtr body = document->Body()) {
        body->SetScrollTop(0);
        height = body->ScrollHeight();
        // The reader sizes the window after this call returns: the content
        // is measured at the width it is about to get.
        if (dom::ElementPtr end = document->ElementById(kEndMarkId)) {
          RECT r = ScreenRect();
          std::string width = std::to_string(r.right - r.left - 2 * kBodyMargin) + "px";
          body->SetStyle(u"width", std::u16string(width.begin(), width.end()));
          int content = end->OffsetTop() + kBodyMargin;
          body->SetStyle(u"width", u"");
          if (content > 0 && content < height) height = content;
        }
      }
      height += engine.settings.fixHeight + 52;
      if (!engine.slide.mode) {
        if (engine.popupRect[3] < 3) {
          bottom = top + height;
          int limit = engine.PopupScreenHeight() - 40;
          if (bottom > limit) bottom = limit;
        } else {
          top = bottom - height;
          if (top < 16) top = 16;
        }
      }
      Move(true);
      page->ScrollTo(0, 0);
      if (firstShow) {
        // The pop-up's document answers the mouse and the keys like a page.
        if (engine.pageScript)
          page->ExecScript(std::u16string(engine.pageScript, SysStringLen(engine.pageScript)));
        firstShow = 0;
      }
    } else {
      // A picture takes its own place and size beside the cursor.
      bottom = top + engine.popupRect[3];
      Move(true);
    }
  }
  if (engine.previewKind == 1) engine.PlayPopupHymn();
  if (engine.slide.mode == 1) OnMouseWheel(0);
  // In slide mode the wheel sizes the type instead of scrolling.
  CaptureWheel(window, engine.slide.mode != 0);
  visible = true;
  // The page the user reads keeps the focus: a preview that took it would
  // count as activated and stay instead of closing when the mouse leaves
  // the link. The user activates the pop-up by clicking it.
  ShowWindow(window, SW_SHOWNORMAL);
  if (engine.settings.messageMode == 0) {
    rememberedMessageMode = 0;
    engine.settings.messageMode = 1;
  }
  KillCloseTimer();
}

LRESULT view::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_NCACTIVATE:
      if (displayMode == 1 || state == 2) return 1;
      OnNcActivate();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 1;
    case WM_SHOWWINDOW:
      if (wParam) return 0;
      OnShowWindow();
      return 1;
    case WM_MOUSEWHEEL: {
      if (wParam == 0) return 0;
      auto delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
      OnMouseWheel(delta < 0 ? 1 : -1);
      return 0;
    }
    case WM_MOUSEENTER:
      OnPointerEnter();
      return 0;
    case WM_MOUSELEAVE:
      OnPointerLeave();
      return 0;
    case WM_DOCUMENTREADY:
      // Content that came before the document: show it now, unless the
      // pop-up was closed meanwhile.
      if (pendingMode >= 0 && state != 0) {
        TextString html(pendingHtml);
        ShowPage(html, pendingMode);
      }
      return 0;
    default:
      return 0;
  }
}

void view::OnNcActivate() {
  if (!savedStyle) {
    // The first activation of this window: remember its style to restore
    // when it hides.
    savedStyle = static_cast<int32_t>(GetWindowStyle(window));
    if (!savedStyle) savedStyle = creationStyle;
    framedStyle = kFramedStyle;
  }
  SetWindowStyle(window, static_cast<DWORD>(framedStyle), kExStyle);
  Move(true);
  // The user has taken the pop-up: it stays.
  KillCloseTimer();
  state = 2;
}

void view::OnClose() {
  state = 0;
  if (rememberedMessageMode != -1) Forzvq::Instance().settings.messageMode = rememberedMessageMode;
  Hide();
}

void view::OnShowWindow() {
  if (savedStyle) SetWindowStyle(window, static_cast<DWORD>(savedStyle), kExStyle);
  Move(false);
  // The music ends with the pop-up.
  Forzvq::Instance().StopPopupHymn();
}

void view::OnMouseWheel(int step) {
  Forzvq& engine = Forzvq::Instance();
  if (!engine.slide.mode) return;
  if (step)
    fontSize += engine.slide.wheelStep * step;
  else
    fontSize = engine.slide.fontSize;
  if (fontSize < engine.slide.minFontSize) fontSize = engine.slide.minFontSize;
  if (fontSize > engine.slide.maxFontSize) fontSize = engine.slide.maxFontSize;
  TextString script(512);
  script.Assign("fns=");
  script.AppendNumber(fontSize, true);
  script.Append(";lh=\"");
  script.AppendNumber(engine.slide.lineHeight, true);
  script.Append(
      "%\";oj=document.styleSheets[0].rules;for(i=0;i<oj.length;i++){o=oj[i].style;"
      "o.fontWeitght=900;o.fontSize=fns;o.color=\"#");
  AppendColour(script, engine.slide.textColor);
  script.Append("\";o.backgroundColor=\"#");
  AppendColour(script, engine.slide.backColor);
  script.Append("\";o.fontFamily=");
  // The family named in the settings goes in as a string, never as code.
  std::u16string code = GbkToUtf16(script.GetBuffer());
  code += ScriptString(GbkToUtf16(engine.slide.font.GetBuffer(), static_cast<size_t>(engine.slide.font.GetLength())));
  code += u";if(o.lineHeight!=\"\"){o.lineHeight=lh;}}";
  dom::Window* page = nullptr;
  if (SUCCEEDED(GetDocument(&page))) page->ExecScript(code);
}
