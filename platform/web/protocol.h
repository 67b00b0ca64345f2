// Names and parameter formats of the user messages between the reader's views
// (the UI process) and the bridge in the web process. Shared by both sides.
#pragma once
#include <cstdint>

#include "platform/base/wintypes.h"

namespace webproto {

// Initialization data of the bridge, GVariant "(tssat)": the window active
// when the reader started (its id), that window's caption (UTF-8), the name
// of the registry file the bridge resolves ProgIDs in ("" for the default)
// and the page ids of the pop-up views made so far.
constexpr const char* kInitFormat = "(tssat)";

// Page -> view, GVariant "(tuxsx)": SendMessage(window, message, wParam,
// lParam); wParam carries the text that the component passed as a wide
// string (message 8001: the page title), converted to UTF-8.
constexpr const char* kSendMessage = "pendrik.window.send";
constexpr const char* kSendMessageFormat = "(tuxsx)";

// Page -> view, GVariant "(ts)": a window's new caption (UTF-8).
constexpr const char* kSetWindowText = "pendrik.window.settext";
constexpr const char* kSetWindowTextFormat = "(ts)";

// View -> every web process, GVariant "(tsb)": a window's caption changed or
// it became the active one (third member true).
constexpr const char* kWindowState = "pendrik.window.state";
constexpr const char* kWindowStateFormat = "(tsb)";

// View -> every web process, GVariant "(t)": the view of that page id is a
// preview pop-up; objects created in its pages get no browser.
constexpr const char* kPopupView = "pendrik.view.popup";
constexpr const char* kPopupViewFormat = "(t)";

// View -> page, no parameters; the reply, GVariant "(tt)", carries the web
// process's id and the count of objects that pages hold.
constexpr const char* kPing = "pendrik.ping";
constexpr const char* kPingReplyFormat = "(tt)";

// Window ids. A view's id is its page id; ids of the reader's other windows
// (the main frame) are chosen by the reader from kFirstReaderWindowId on.
constexpr uint64_t kFirstReaderWindowId = uint64_t{1} << 62;

inline HWND HandleFromId(uint64_t id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }
inline uint64_t IdFromHandle(HWND window) { return reinterpret_cast<uintptr_t>(window); }

}  // namespace webproto
