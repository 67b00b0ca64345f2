// The reader's windows as the web process sees them: captions are kept here
// as the reader last reported them (or as the component last set them), and
// everything the component does to a window is sent to the reader as a user
// message. Questions (message boxes, the clipboard's text) wait for the
// reader's answer on the main loop; the pop-ups the component makes are
// windows of the reader whose events come back to their window procedures.
#pragma once
#include <webkit2/webkit-web-extension.h>

#include <map>
#include <set>
#include <string>

#include "platform/base/window.h"

namespace bridge {

// Window message whose wParam is a wide string: the page title.
constexpr UINT kTitleMessage = 8001;

class BridgeWindowHost : public WindowHost {
 public:
  BridgeWindowHost(WebKitWebExtension* extension, uint64_t activeWindow, const std::string& captionUtf8);

  HWND ActiveWindow() override;
  std::string WindowText(HWND window) override;
  void SetWindowText(HWND window, const std::string& text) override;
  LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  POINT ScreenSize() override;
  POINT CursorPos() override;
  int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
  bool ChooseColour(HWND owner, uint32_t initial, uint32_t* chosen) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;

  HWND CreatePopupWindow(const PopupWindowSpec& spec) override;
  bool DestroyWindow(HWND window) override;
  bool IsWindow(HWND window) override;
  bool MoveWindow(HWND window, const RECT& rect, bool repaint) override;
  bool ShowWindow(HWND window, int command) override;
  bool SetFocus(HWND window) override;
  bool SetWindowStyle(HWND window, DWORD style, DWORD exStyle) override;
  DWORD GetWindowStyle(HWND window) override;
  void CaptureWheel(HWND window, bool capture) override;
  dom::Window* WindowDocument(HWND window) override;

  // A window-state message of the reader.
  void OnWindowState(uint64_t window, const std::string& captionUtf8, bool active);
  void OnScreenSize(int width, int height);
  // The reader made pop-up `window` in the view of page `pageId`.
  void OnPopupCreated(uint64_t window, uint64_t pageId);
  // The reader reports an event of pop-up `window`.
  void OnPopupEvent(uint64_t window, UINT message, WPARAM wParam, LPARAM lParam);
  // A page has loaded its document (a pop-up's document may now be ready).
  void OnDocumentLoaded(uint64_t pageId);

 private:
  struct Popup {
    WindowProc proc = nullptr;
    void* context = nullptr;
    DWORD style = 0;
    uint64_t pageId = 0;  // 0 until the reader has made its view
    bool ready = false;   // its document has loaded
  };

  void Send(uint64_t window, const char* name, GVariant* parameters);
  // Sends through the page that called the component last (or the context)
  // and waits for the reply; null when none came within timeoutMs (0: no
  // limit). The reply's reference goes to the caller.
  GVariant* Ask(const char* name, GVariant* parameters, int timeoutMs);
  void SendFromCaller(const char* name, GVariant* parameters);
  Popup* FindPopup(HWND window);
  void Deliver(uint64_t window, UINT message, WPARAM wParam, LPARAM lParam);

  WebKitWebExtension* extension_;
  uint64_t active_;
  std::map<uint64_t, std::string> captions_;  // GBK
  POINT screen_{1280, 1024};
  std::map<uint64_t, Popup> popups_;
  uint64_t nextPopup_;
  // Pages whose document loaded before any pop-up was known to show it.
  std::set<uint64_t> loadedPages_;
};

}  // namespace bridge
