// The reader's windows as the web process sees them: captions are kept here
// as the reader last reported them (or as the component last set them), and
// everything the component does to a window is sent to the reader as a user
// message without waiting for an answer.
#pragma once
#include <webkit2/webkit-web-extension.h>

#include <map>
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

  // A window-state message of the reader.
  void OnWindowState(uint64_t window, const std::string& captionUtf8, bool active);

 private:
  void Send(uint64_t window, const char* name, GVariant* parameters);

  WebKitWebExtension* extension_;
  uint64_t active_;
  std::map<uint64_t, std::string> captions_;  // GBK
};

}  // namespace bridge
