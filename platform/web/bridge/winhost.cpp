/*
 * Gives callers in the web process a Windows-style window interface by turning calls into user
 * messages to a page's view or to the web context. Captions, pop-up entries, the active window and
 * the screen size are kept here, so queries about them need no round trip; the On... methods bring
 * in news from outside. Plain commands are sent and forgotten, while Ask waits for a reply by
 * running the main loop. A pop-up is registered first, then tied to a page, and becomes ready once
 * that page's document has loaded. Text is GBK on the caller's side and UTF-8 in the messages.
 */
#include "platform/web/bridge/winhost.h"

#include <memory>

#include "platform/text/gbk.h"
#include "platform/web/bridge/activex.h"
#include "platform/web/protocol.h"

namespace bridge {
namespace {

// The answer to a question; shared with the reply callback, which may come
// after the asker has stopped waiting.
struct Answer {
  // True once the request has finished, even if it failed; done with a null reply means no answer
  // will come.
  bool done = false;
  // One owned reference, until Ask hands it to its caller.
  GVariant* reply = nullptr;
  ~Answer() {
    if (reply) g_variant_unref(reply);
  }
};
using AnswerPtr = std::shared_ptr<Answer>;

// Takes over the reference the finish call returned, which is null when the request failed. The
// parameters belong to the message, so they need a reference of their own to outlive it.
void TakeReply(WebKitUserMessage* message, Answer* answer) {
  g_autoptr(WebKitUserMessage) owned = message;
  if (owned) {
    GVariant* p = webkit_user_message_get_parameters(owned);
    if (p) answer->reply = g_variant_ref(p);
  }
  // Set on failure too, since an Ask without a time limit would otherwise wait for ever.
  answer->done = true;
}

void OnPageReply(GObject* source, GAsyncResult* result, gpointer data) {
  // The data is the heap copy of the shared pointer made in Ask. Deleting it here lets the last
  // holder free the Answer, so a reply that comes after a timeout still has somewhere to go and is
  // then released.
  std::unique_ptr<AnswerPtr> answer(static_cast<AnswerPtr*>(data));
  TakeReply(webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr),
            answer->get());
}

void OnContextReply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<AnswerPtr> answer(static_cast<AnswerPtr*>(data));
  TakeReply(webkit_web_extension_send_message_to_context_finish(WEBKIT_WEB_EXTENSION(source), result,
                                                                 nullptr),
            answer->get());
}

}  // namespace

BridgeWindowHost::BridgeWindowHost(WebKitWebExtension* extension, uint64_t activeWindow,
                                   const std::string& captionUtf8)
    : extension_(extension), active_(activeWindow), nextPopup_(webproto::kFirstPopupWindowId) {
  if (activeWindow) captions_[activeWindow] = Utf8ToGbk(captionUtf8);
}

HWND BridgeWindowHost::ActiveWindow() { return webproto::HandleFromId(active_); }

std::string BridgeWindowHost::WindowText(HWND window) {
  auto it = captions_.find(webproto::IdFromHandle(window));
  return it == captions_.end() ? std::string() : it->second;
}

void BridgeWindowHost::SetWindowText(HWND window, const std::string& text) {
  uint64_t id = webproto::IdFromHandle(window);
  // Stored before the message goes out, so WindowText returns the new caption at once.
  captions_[id] = text;
  GVariant* p = g_variant_new(webproto::kSetWindowTextFormat, static_cast<guint64>(id), GbkToUtf8(text).c_str());
  if (popups_.count(id))
    SendFromCaller(webproto::kSetWindowText, p);
  else
    Send(id, webproto::kSetWindowText, p);
}

LRESULT BridgeWindowHost::SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  uint64_t id = webproto::IdFromHandle(window);
  std::string text;
  gint64 number = static_cast<gint64>(wParam);
  // For this message wParam points to zero-terminated UTF-16 text. A pointer means nothing in
  // another process, so the text itself is sent and the number goes as 0.
  if (message == kTitleMessage && wParam) {
    const auto* wide = reinterpret_cast<const char16_t*>(wParam);
    std::u16string title(wide);
    // Receives the length in bytes of the UTF-8 text, not in characters.
    glong n = 0;
    g_autofree gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(title.data()),
                                             static_cast<glong>(title.size()), nullptr, &n, nullptr);
    if (utf8) text.assign(utf8, n);
    number = 0;
  }
  Send(id, webproto::kSendMessage,
       g_variant_new(webproto::kSendMessageFormat, static_cast<guint64>(id), message, number,
                     text.c_str(), static_cast<gint64>(lParam)));
  // The message is not waited for, so there is no real result to return.
  return 0;
}

void BridgeWindowHost::OnWindowState(uint64_t window, const std::string& captionUtf8, bool active) {
  captions_[window] = Utf8ToGbk(captionUtf8);
  // A report of an inactive window leaves active_ alone; it changes only when some window is
  // reported active.
  if (active) active_ = window;
}

void BridgeWindowHost::OnScreenSize(int width, int height) {
  // A report with a zero or negative side is dropped and the previous size stays.
  if (width > 0 && height > 0) screen_ = POINT{width, height};
}

POINT BridgeWindowHost::ScreenSize() { return screen_; }

POINT BridgeWindowHost::CursorPos() {
  int x = 0, y = 0;
  CursorPosition(&x, &y);
  return POINT{x, y};
}

// Nobody can answer a question while the reader is busy with it, so a
// message box waits as long as the user takes; the clipboard answers at once.
int BridgeWindowHost::MessageBox(HWND owner, const std::string& text, const std::string& caption,
                                 UINT type) {
  g_autoptr(GVariant) reply =
      Ask(webproto::kMessageBox,
          g_variant_new(webproto::kMessageBoxFormat, static_cast<guint64>(webproto::IdFromHandle(owner)),
                        GbkToUtf8(text).c_str(), GbkToUtf8(caption).c_str(), type),
          0);
  // Without any reply the base class handles the box. A reply of an unexpected type counts as
  // IDCANCEL instead.
  if (!reply) return WindowHost::MessageBox(owner, text, caption, type);
  gint32 answer = IDCANCEL;
  if (g_variant_is_of_type(reply, G_VARIANT_TYPE(webproto::kMessageBoxReplyFormat)))
    g_variant_get(reply, webproto::kMessageBoxReplyFormat, &answer);
  return answer;
}

// The dialog waits as long as the user takes, as a message box does.
bool BridgeWindowHost::ChooseColour(HWND owner, uint32_t initial, uint32_t* chosen) {
  g_autoptr(GVariant) reply = Ask(
      webproto::kColourDialog,
      g_variant_new(webproto::kColourDialogFormat, static_cast<guint64>(webproto::IdFromHandle(owner)), initial),
      0);
  if (!reply) return false;
  gboolean ok = FALSE;
  guint32 colour = 0;
  if (g_variant_is_of_type(reply, G_VARIANT_TYPE(webproto::kColourDialogReplyFormat)))
    g_variant_get(reply, webproto::kColourDialogReplyFormat, &ok, &colour);
  // The caller's colour is written only on acceptance; after a cancel or a failed request it keeps
  // its old value.
  if (ok) *chosen = colour;
  return ok;
}

void BridgeWindowHost::SetClipboardText(const std::string& text) {
  // The text is GBK; a character GBK lacks comes as its character
  // reference and goes to the clipboard as itself.
  const std::u16string wide = GbkWithReferencesToUtf16(text);
  // The conversion returns null for malformed UTF-16, such as a lone surrogate; an empty string is
  // sent then.
  g_autofree gchar* utf8 =
      g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(wide.data()), static_cast<glong>(wide.size()), nullptr, nullptr, nullptr);
  SendFromCaller(webproto::kClipboardSet, g_variant_new(webproto::kClipboardSetFormat, utf8 ? utf8 : ""));
}

std::string BridgeWindowHost::ClipboardText() {
  // Waits at most 5000 ms; a timeout, a failure or a reply of the wrong type all give an empty
  // string.
  g_autoptr(GVariant) reply = Ask(webproto::kClipboardGet, nullptr, 5000);
  std::string text;
  if (reply && g_variant_is_of_type(reply, G_VARIANT_TYPE(webproto::kClipboardGetReplyFormat))) {
    const gchar* utf8 = nullptr;
    // The & form borrows the string from the reply, so it must be converted before the reply is
    // released on return.
    g_variant_get(reply, "(&s)", &utf8);
    text = Utf8ToGbk(utf8 ? utf8 : "");
  }
  return text;
}

// --- Pop-ups ---------------------------------------------------------------------

HWND BridgeWindowHost::CreatePopupWindow(const PopupWindowSpec& spec) {
  // Numbers count up from kFirstPopupWindowId and are not used again after a pop-up is destroyed.
  // Send relies on this range to tell pop-ups from pages.
  uint64_t id = nextPopup_++;
  Popup& popup = popups_[id];
  popup.proc = spec.proc;
  popup.context = spec.context;
  popup.style = spec.style;
  // The rectangle's edges become position and size: left 100 and right 340 are sent as x 100 and
  // width 240.
  SendFromCaller(webproto::kPopupCreate,
                 g_variant_new(webproto::kPopupCreateFormat, static_cast<guint64>(id),
                               static_cast<guint64>(webproto::IdFromHandle(spec.owner)),
                               static_cast<gint32>(spec.rect.left), static_cast<gint32>(spec.rect.top),
                               static_cast<gint32>(spec.rect.right - spec.rect.left),
                               static_cast<gint32>(spec.rect.bottom - spec.rect.top),
                               static_cast<guint32>(spec.style), static_cast<guint32>(spec.exStyle)));
  // The handle is returned without waiting for the pop-up; WindowDocument gives null until its
  // document has loaded.
  return webproto::HandleFromId(id);
}

BridgeWindowHost::Popup* BridgeWindowHost::FindPopup(HWND window) {
  auto it = popups_.find(webproto::IdFromHandle(window));
  return it == popups_.end() ? nullptr : &it->second;
}

bool BridgeWindowHost::DestroyWindow(HWND window) {
  uint64_t id = webproto::IdFromHandle(window);
  // Dropping the entry first makes a second call return false without sending anything, and events
  // still on their way find no procedure to call.
  if (!popups_.erase(id)) return false;
  captions_.erase(id);
  SendFromCaller(webproto::kPopupDestroy, g_variant_new(webproto::kPopupDestroyFormat, static_cast<guint64>(id)));
  return true;
}

// True only for pop-ups made here; the reader's own windows are not in the map.
bool BridgeWindowHost::IsWindow(HWND window) { return FindPopup(window) != nullptr; }

bool BridgeWindowHost::MoveWindow(HWND window, const RECT& rect, bool repaint) {
  if (!FindPopup(window)) return false;
  SendFromCaller(webproto::kPopupMove,
                 g_variant_new(webproto::kPopupMoveFormat, static_cast<guint64>(webproto::IdFromHandle(window)),
                               static_cast<gint32>(rect.left), static_cast<gint32>(rect.top),
                               static_cast<gint32>(rect.right - rect.left),
                               static_cast<gint32>(rect.bottom - rect.top), repaint));
  return true;
}

bool BridgeWindowHost::ShowWindow(HWND window, int command) {
  if (!FindPopup(window)) return false;
  SendFromCaller(webproto::kPopupShow, g_variant_new(webproto::kPopupShowFormat,
                                                     static_cast<guint64>(webproto::IdFromHandle(window)),
                                                     static_cast<gint32>(command)));
  return true;
}

bool BridgeWindowHost::SetFocus(HWND window) {
  if (!FindPopup(window)) return false;
  SendFromCaller(webproto::kPopupFocus, g_variant_new(webproto::kPopupFocusFormat,
                                                      static_cast<guint64>(webproto::IdFromHandle(window))));
  return true;
}

bool BridgeWindowHost::SetWindowStyle(HWND window, DWORD style, DWORD exStyle) {
  Popup* popup = FindPopup(window);
  if (!popup) return false;
  // Kept so that GetWindowStyle can answer locally; the extended style is only sent on.
  popup->style = style;
  SendFromCaller(webproto::kPopupStyle,
                 g_variant_new(webproto::kPopupStyleFormat, static_cast<guint64>(webproto::IdFromHandle(window)),
                               static_cast<guint32>(style), static_cast<guint32>(exStyle)));
  return true;
}

DWORD BridgeWindowHost::GetWindowStyle(HWND window) {
  Popup* popup = FindPopup(window);
  return popup ? popup->style : 0;
}

void BridgeWindowHost::CaptureWheel(HWND window, bool capture) {
  if (!FindPopup(window)) return;
  SendFromCaller(webproto::kPopupWheel,
                 g_variant_new(webproto::kPopupWheelFormat,
                               static_cast<guint64>(webproto::IdFromHandle(window)), capture));
}

dom::Window* BridgeWindowHost::WindowDocument(HWND window) {
  Popup* popup = FindPopup(window);
  if (!popup || !popup->ready) return nullptr;
  return MainDocumentWindow(webkit_web_extension_get_page(extension_, popup->pageId));
}

void BridgeWindowHost::OnPopupCreated(uint64_t window, uint64_t pageId) {
  auto it = popups_.find(window);
  if (it == popups_.end()) return;
  // The page report and the load can come in either order. If page 7 loads first, OnDocumentLoaded
  // finds no pop-up and remembers 7; this call then sets the page, takes 7 out of the set and runs
  // OnDocumentLoaded again, which now finds the pop-up.
  it->second.pageId = pageId;
  // The document may have loaded before this report came.
  if (loadedPages_.erase(pageId)) OnDocumentLoaded(pageId);
}

void BridgeWindowHost::OnDocumentLoaded(uint64_t pageId) {
  for (auto& [id, popup] : popups_) {
    // A pop-up already ready is passed over, so a later load of its page brings no second
    // WM_DOCUMENTREADY.
    if (popup.pageId != pageId || popup.ready) continue;
    // Set before the delivery so that the procedure can already reach the document through
    // WindowDocument.
    popup.ready = true;
    Deliver(id, WM_DOCUMENTREADY, 0, 0);
    // The loop must end here: the procedure may have destroyed or created pop-ups, and the
    // iterator may no longer be valid.
    return;
  }
  loadedPages_.insert(pageId);
}

void BridgeWindowHost::OnPopupEvent(uint64_t window, UINT message, WPARAM wParam, LPARAM lParam) {
  Deliver(window, message, wParam, lParam);
}

// The procedure may destroy its own window: nothing of the entry is used
// after the call.
void BridgeWindowHost::Deliver(uint64_t window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Events can arrive after the window was destroyed; they are dropped.
  auto it = popups_.find(window);
  if (it == popups_.end() || !it->second.proc) return;
  WindowProc proc = it->second.proc;
  void* context = it->second.context;
  proc(context, webproto::HandleFromId(window), message, wParam, lParam);
}

// --- Sending ---------------------------------------------------------------------

// A message for a view goes through that view's page; one for another window
// of the reader goes to the web context.
void BridgeWindowHost::Send(uint64_t window, const char* name, GVariant* parameters) {
  WebKitUserMessage* message = webkit_user_message_new(name, parameters);
  // For the reader's windows the window number is also the page id, so it can be looked up
  // directly. A pop-up's number is not a page id and must not be.
  WebKitWebPage* page = window < webproto::kFirstPopupWindowId
                            ? webkit_web_extension_get_page(extension_, window)
                            : nullptr;
  if (page)
    webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
  else
    webkit_web_extension_send_message_to_context(extension_, message, nullptr, nullptr, nullptr);
}

void BridgeWindowHost::SendFromCaller(const char* name, GVariant* parameters) {
  Send(CallerPageId(), name, parameters);
}

GVariant* BridgeWindowHost::Ask(const char* name, GVariant* parameters, int timeoutMs) {
  // Returns a reference the caller must release, or null on timeout or failure. The wait
  // dispatches the main context, so other callbacks can run and change pop-ups, captions or the
  // active window before this returns; callers must not hold map entries across it.
  auto answer = std::make_shared<Answer>();
  WebKitUserMessage* message = webkit_user_message_new(name, parameters);
  uint64_t caller = CallerPageId();
  WebKitWebPage* page = caller && caller < webproto::kFirstPopupWindowId
                            ? webkit_web_extension_get_page(extension_, caller)
                            : nullptr;
  if (page)
    webkit_web_page_send_message_to_view(page, message, nullptr, OnPageReply, new AnswerPtr(answer));
  else
    webkit_web_extension_send_message_to_context(extension_, message, nullptr, OnContextReply,
                                                 new AnswerPtr(answer));
  // Shared with the timer, whose own heap copy is freed by its destroy function whether the timer
  // fires or is removed early.
  auto expired = std::make_shared<bool>(false);
  guint timer = 0;
  if (timeoutMs > 0)
    timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(timeoutMs),
        [](gpointer flag) {
          **static_cast<std::shared_ptr<bool>*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<bool>(expired), [](gpointer flag) { delete static_cast<std::shared_ptr<bool>*>(flag); });
  while (!answer->done && !*expired) g_main_context_iteration(nullptr, TRUE);
  // A timer that fired has already removed itself, and its number must not be removed again.
  if (timer && !*expired) g_source_remove(timer);
  if (!answer->done || !answer->reply) return nullptr;
  GVariant* reply = answer->reply;
  // Cleared because the reference now belongs to the caller; the Answer's destructor would
  // otherwise release it too.
  answer->reply = nullptr;
  return reply;
}

}  // namespace bridge
