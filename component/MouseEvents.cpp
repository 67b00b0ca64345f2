// The page's mouse events: hovering an element that previews starts the
// open delay, whose end shows the preview; leaving it cancels a pending
// open delay and starts the pop-up's close delay; a click is cancelled
// before anything else and then decided here: history moves, day links and
// the link's key opened in the pop-up or the page.
#include <strings.h>

#include <cstring>

#include "common/TextString.h"
#include "component/Forzvq.h"
#include "component/PopupView.h"
#include "platform/dom/dom.h"
#include "platform/timer/timer.h"

namespace {

bool IsDayId(const TextString& id) { return id.IsGreater("000") && id.IsLess("479"); }

}  // namespace

// ---------------------------------------------------------------------------
// Hover

void Forzvq::HoverOver(view*& popup) {
  if (!popup) popup = MakeHoverPopup();
  popupView = popup;
  element.Capture(pageWindow);
  if (std::strcmp(element.innerText.GetBuffer(), lastHoverText.GetBuffer()) == 0) return;
  // The tag is what the next element's text is compared with.
  lastHoverText.Assign(element.tagName);
  if (!element.linkLike) return;
  if (openTimer > 0) {
    KillTimer(nullptr, static_cast<UINT_PTR>(openTimer));
    openTimer = 0;
  }
  bosk = 0;
  openTimer = static_cast<int>(SetTimer(nullptr, 0, static_cast<UINT>(settings.openDelay), &Forzvq::OnOpenDelayTimer));
}

void Forzvq::LeaveElement() {
  element.Capture(pageWindow);
  if (openTimer > 0) {
    KillTimer(nullptr, static_cast<UINT_PTR>(openTimer));
    openTimer = 0;
  }
}

void Forzvq::StartCloseDelay(view* popup) {
  bosk = element.title.Find("BoSk") >= 0 ? 1 : 0;
  if (popup) popup->StartCloseTimer();
}

void Forzvq::OnOpenDelayTimer(HWND, UINT, uintptr_t id, DWORD) {
  KillTimer(nullptr, id);
  Forzvq& engine = Forzvq::Instance();
  engine.openTimer = -1;
  engine.ShowHoverPreview();
}

void Forzvq::OnCloseDelayTimer(HWND, UINT, uintptr_t id, DWORD) {
  KillTimer(nullptr, id);
  Forzvq& engine = Forzvq::Instance();
  // A pending open delay (the mouse is on the next element already) stays
  // known, so that leaving that element still cancels it.
  if (engine.openTimer < 0) engine.openTimer = 0;
  // The pop-up whose delay this was (not the one hovered last: that can be
  // another page's, or a pop-up's own hidden one).
  view* popup = view::WithCloseTimer(static_cast<int32_t>(id));
  if (!popup) return;
  popup->closeTimer = 0;
  engine.CloseHoverPopup(popup);
}

// ---------------------------------------------------------------------------
// Clicks

bool Forzvq::DecideClick(HRESULT& result) {
  result = S_OK;
  clickDeclined = changedFlags == 4 ? 1 : 0;
  changedFlags &= 3;
  element.Capture(pageWindow);
  // No link, form field or other element acts by itself: the component
  // decides every click.
  if (pageWindow) CancelEvent();
  if (element.tagName.IsEqual("INPUT")) {
    result = S_FALSE;
    return false;
  }
  if (!element.tagName.IsEqual("A")) return false;
  if (element.title.Find("BoSk") >= 0) return false;
  if (element.href.GetLength() == 0 && !element.id.IsEqual("fd") && !element.id.IsEqual("bk")) return false;
  return true;
}

HRESULT Forzvq::FollowClickedLink() {
  // A key of its own: scripts that the opened page runs may call members
  // that use the shared scratch string.
  TextString key(element.href);
  key.KeepLastPathPart();
  // Links the component leaves alone (and every link without a key).
  const char* ignored = messages.GetCount() > 79 ? Message(79) : nullptr;
  if (key.GetLength() == 0 ||
      (ignored && strncasecmp(key.GetBuffer(), ignored, static_cast<size_t>(key.GetLength())) == 0))
    return S_OK;

  busy = 1;
  if (scrollTimer) {
    KillTimer(nullptr, static_cast<UINT_PTR>(scrollTimer));
    scrollTimer = 0;
  }
  if (element.button == 2 || clickDeclined) {
    busy = 0;
    CancelEvent();
    return S_FALSE;
  }
  // Mail and web pages open nothing.
  if (std::strncmp(element.href.GetBuffer(), "mailto:", 7) == 0 || element.href.Find(".htm") >= 0) {
    busy = 0;
    return S_OK;
  }
  busy = 0;

  // A calendar day with its date.
  if (IsDayId(element.id) && element.title.GetLength() > 0) {
    TextString date(element.title);
    BuildReadingCalendar(date);
    return S_OK;
  }

  opening = 0;
  int32_t scrollTarget = -1;
  TextString label(element.innerHtml);
  bool studyPage = false;
  bool open = true;
  const bool haveHistory = SelectWindow(pageWindow, &history);
  if (IsDayId(element.id)) {
    key.Append("#");
    key.Append(element.id);
    TrackLink(key, pageWindow, &history, label);
  } else if (element.id.IsEqual("bar")) {
    TrackLnkEntry* entry = haveHistory ? currentHistory->current : nullptr;
    TrackLnkEntry* target = entry ? (key.IsEqual("bk") ? entry->previous : entry->next) : nullptr;
    if (!target) {
      open = false;
    } else {
      currentHistory->current = target;
      key.Assign(target->key ? target->key : "");
      label.Assign(target->text ? target->text : "");
      scrollTarget = target->scrollTop;
      if (label.IsEqual("PGW")) {
        BuildStudyPage(key);
        studyPage = true;
      }
    }
  } else {
    TrackLink(key, pageWindow, &history, label);
    if (haveHistory && currentHistory->current) scrollTarget = currentHistory->current->scrollTop;
  }
  if (open) {
    if (!studyPage && !key.IsEqual("bk")) OpenPage(key, 0, label);
    if (scrollTarget >= 0) ScrollTwice(scrollTarget);
  }
  RunPageFix();
  busy = 0;
  return S_OK;
}

// ---------------------------------------------------------------------------
// The pop-up's side of the hover delays: making a page object's pop-up, the
// preview the open delay ends in and the closing the close delay ends in.

view* Forzvq::MakeHoverPopup() { return new view(0); }

void Forzvq::ShowHoverPreview() { ShowPreview(); }

void Forzvq::CloseHoverPopup(view* popup) {
  if (popup && IsWindow(popup->window)) popup->OnClose();
}
