#include "platform/web/bridge/winhost.h"

#include "platform/text/gbk.h"
#include "platform/web/protocol.h"

namespace bridge {

BridgeWindowHost::BridgeWindowHost(WebKitWebExtension* extension, uint64_t activeWindow,
                                   const std::string& captionUtf8)
    : extension_(extension), active_(activeWindow) {
  if (activeWindow) captions_[activeWindow] = Utf8ToGbk(captionUtf8);
}

HWND BridgeWindowHost::ActiveWindow() { return webproto::HandleFromId(active_); }

std::string BridgeWindowHost::WindowText(HWND window) {
  auto it = captions_.find(webproto::IdFromHandle(window));
  return it == captions_.end() ? std::string() : it->second;
}

void BridgeWindowHost::SetWindowText(HWND window, const std::string& text) {
  uint64_t id = webproto::IdFromHandle(window);
  captions_[id] = text;
  Send(id, webproto::kSetWindowText,
       g_variant_new(webproto::kSetWindowTextFormat, static_cast<guint64>(id), GbkToUtf8(text).c_str()));
}

LRESULT BridgeWindowHost::SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  uint64_t id = webproto::IdFromHandle(window);
  std::string text;
  gint64 number = static_cast<gint64>(wParam);
  if (message == kTitleMessage && wParam) {
    const auto* wide = reinterpret_cast<const char16_t*>(wParam);
    std::u16string title(wide);
    glong n = 0;
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(title.data()),
                                  static_cast<glong>(title.size()), nullptr, &n, nullptr);
    if (utf8) text.assign(utf8, n);
    g_free(utf8);
    number = 0;
  }
  Send(id, webproto::kSendMessage,
       g_variant_new(webproto::kSendMessageFormat, static_cast<guint64>(id), message, number,
                     text.c_str(), static_cast<gint64>(lParam)));
  return 0;
}

void BridgeWindowHost::OnWindowState(uint64_t window, const std::string& captionUtf8, bool active) {
  captions_[window] = Utf8ToGbk(captionUtf8);
  if (active) active_ = window;
}

// A message for a view goes through that view's page; one for another window
// of the reader goes to the web context.
void BridgeWindowHost::Send(uint64_t window, const char* name, GVariant* parameters) {
  WebKitUserMessage* message = webkit_user_message_new(name, parameters);
  WebKitWebPage* page = window < webproto::kFirstReaderWindowId
                            ? webkit_web_extension_get_page(extension_, window)
                            : nullptr;
  if (page)
    webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
  else
    webkit_web_extension_send_message_to_context(extension_, message, nullptr, nullptr, nullptr);
}

}  // namespace bridge
