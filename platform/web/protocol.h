// Names and parameter formats of the user messages between the reader's views
// (the UI process) and the bridge in the web process. Shared by both sides.
#pragma once
#include <cstdint>

#include "platform/base/wintypes.h"

namespace webproto {

// Initialization data of the bridge, GVariant "(tssatiias)": the window
// active when the reader started (its id), that window's caption (UTF-8), the
// name of the registry file the bridge resolves ProgIDs in ("" for the
// default), the page ids of the pop-up views made so far, the screen's width
// and height in pixels, and the ProgIDs whose libraries the bridge loads as
// soon as the web process is idle, before a page asks for them.
constexpr const char* kInitFormat = "(tssatiias)";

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

// --- Pop-up windows -----------------------------------------------------------
// The component's pop-ups are top-level windows with the frame their window
// style asks for (a caption, a close box and a sizing border), kept above the
// reader's windows and shown without taking the focus; each holds a view of
// its own. The bridge names them with ids from
// kFirstPopupWindowId on; every request goes through the page that called
// the component last (the view that owns the pop-up), or to the context.

// Page -> view, GVariant "(ttiiiiuu)": make pop-up window `window` (hidden),
// owned by window `owner`, at x, y with width and height (the outer
// rectangle, frame included), with a window style and an extended style
// (kPopupStyle tells which bits count). Its view loads an empty document at
// the address of the requesting view's page.
constexpr const char* kPopupCreate = "pendrik.popup.create";
constexpr const char* kPopupCreateFormat = "(ttiiiiuu)";
// Page -> view, GVariant "(tuu)": the window's new style and extended style.
// Of the style: WS_CAPTION gives the caption (and the frame), WS_SYSMENU
// the close box, WS_THICKFRAME the sizing border, WS_MAXIMIZEBOX the
// maximise box; of the extended style, WS_EX_TOPMOST keeps it above.
constexpr const char* kPopupStyle = "pendrik.popup.style";
constexpr const char* kPopupStyleFormat = "(tuu)";
// Page -> view, GVariant "(tiiiib)": new place and size (the outer
// rectangle); the flag asks for a repaint.
constexpr const char* kPopupMove = "pendrik.popup.move";
constexpr const char* kPopupMoveFormat = "(tiiiib)";
// Page -> view, GVariant "(ti)": show command, 0 hide, 1 show.
constexpr const char* kPopupShow = "pendrik.popup.show";
constexpr const char* kPopupShowFormat = "(ti)";
// Page -> view, GVariant "(t)": give the pop-up the focus.
constexpr const char* kPopupFocus = "pendrik.popup.focus";
constexpr const char* kPopupFocusFormat = "(t)";
// Page -> view, GVariant "(tb)": whether the wheel is reported
// (pendrik.popup.event with WM_MOUSEWHEEL) instead of scrolling the view.
constexpr const char* kPopupWheel = "pendrik.popup.wheel";
constexpr const char* kPopupWheelFormat = "(tb)";
// Page -> view, GVariant "(t)": the pop-up goes.
constexpr const char* kPopupDestroy = "pendrik.popup.destroy";
constexpr const char* kPopupDestroyFormat = "(t)";
// View -> every web process, GVariant "(tt)": pop-up `window` shows its
// document in the view of that page id.
constexpr const char* kPopupCreated = "pendrik.popup.created";
constexpr const char* kPopupCreatedFormat = "(tt)";
// View -> every web process, GVariant "(tuxx)": what happened to pop-up
// `window`, as a window message with its two parameters: WM_NCACTIVATE (1
// activated, 0 deactivated), WM_CLOSE (the user closed it), WM_SHOWWINDOW
// (0: hidden by the reader), WM_MOUSEWHEEL (the delta in the high word).
constexpr const char* kPopupEvent = "pendrik.popup.event";
constexpr const char* kPopupEventFormat = "(tuxx)";
constexpr uint64_t kFirstPopupWindowId = uint64_t{1} << 61;

// --- Questions that wait for the reader's answer ----------------------------
// Page -> view, GVariant "(tssu)": a message box owned by `window` with text,
// caption (UTF-8) and type; the reply, "(i)", is the button chosen.
constexpr const char* kMessageBox = "pendrik.window.messagebox";
constexpr const char* kMessageBoxFormat = "(tssu)";
constexpr const char* kMessageBoxReplyFormat = "(i)";
// Page -> view, GVariant "(tu)": the colour dialog, owned by `window`,
// starting at a colour (0x00BBGGRR); the reply, "(bu)", tells whether the
// user chose a colour and which.
constexpr const char* kColourDialog = "pendrik.window.colour";
constexpr const char* kColourDialogFormat = "(tu)";
constexpr const char* kColourDialogReplyFormat = "(bu)";
// Page -> view, GVariant "(s)": the clipboard's new text (UTF-8).
constexpr const char* kClipboardSet = "pendrik.clipboard.set";
constexpr const char* kClipboardSetFormat = "(s)";
// Page -> view, no parameters; the reply, "(s)", is the clipboard's text.
constexpr const char* kClipboardGet = "pendrik.clipboard.get";
constexpr const char* kClipboardGetReplyFormat = "(s)";
// View -> every web process, GVariant "(ii)": the screen's size changed.
constexpr const char* kScreenSize = "pendrik.screen.size";
constexpr const char* kScreenSizeFormat = "(ii)";

// Window ids. A view's id is its page id; ids of the reader's other windows
// (the main frame) are chosen by the reader from kFirstReaderWindowId on.
constexpr uint64_t kFirstReaderWindowId = uint64_t{1} << 62;

inline HWND HandleFromId(uint64_t id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }
inline uint64_t IdFromHandle(HWND window) { return reinterpret_cast<uintptr_t>(window); }

}  // namespace webproto
