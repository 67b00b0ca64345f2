#include "platform/base/window.h"

#include <cstdio>
#include <cstring>

namespace {
WindowHost* g_host = nullptr;

// Stands in while no host is installed.
class NoReader : public WindowHost {
 public:
  HWND ActiveWindow() override { return nullptr; }
  std::string WindowText(HWND) override { return {}; }
  void SetWindowText(HWND, const std::string&) override {}
  LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
};

WindowHost& Host() {
  // One instance serves the whole process, so clipboard text set while no host is installed can be
  // read back later. It isn't carried over to a host installed afterwards.
  static NoReader none;
  return g_host ? *g_host : none;
}
}  // namespace

// Without a reader nobody can answer: the text goes to standard error and
// the answer is the one that changes nothing.
int WindowHost::MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  // The low four bits select the buttons and the icon bits lie above them: MB_YESNO |
  // MB_ICONWARNING is 0x34, which masks to 4 and answers IDNO.
  switch (type & 0xF) {
    case MB_YESNO:
      return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
      return IDCANCEL;
    default:
      return IDOK;
  }
}

void SetWindowHost(WindowHost* host) { g_host = host; }
WindowHost* GetWindowHost() { return g_host; }

HWND GetActiveWindow() { return g_host ? g_host->ActiveWindow() : nullptr; }

int GetWindowTextA(HWND window, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Terminated before the next check, so the caller has an empty string even without a host or
  // window.
  buffer[0] = 0;
  if (!g_host || !window) return 0;
  std::string text = g_host->WindowText(window);
  int n = static_cast<int>(text.size());
  // Leaves a byte for the zero: with size 8, a 10-byte caption gives n = 7 and the zero lands in
  // buffer[7].
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
}

BOOL SetWindowTextA(HWND window, const char* text) {
  if (!g_host || !window) return FALSE;
  g_host->SetWindowText(window, text ? text : "");
  return TRUE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g_host || !window) return 0;
  return g_host->SendMessage(window, message, wParam, lParam);
}

int GetSystemMetrics(int index) {
  POINT size = Host().ScreenSize();
  switch (index) {
    case SM_CXSCREEN:
      return size.x;
    case SM_CYSCREEN:
      return size.y;
    default:
      return 0;
  }
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = Host().CursorPos();
  return TRUE;
}

bool ChooseColour(HWND owner, uint32_t initial, uint32_t* chosen) {
  // A null `chosen` returns false before the host is asked to show a dialog.
  return chosen && Host().ChooseColour(owner, initial, chosen);
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  return Host().MessageBox(owner, text ? text : "", caption ? caption : "", type);
}

BOOL SetClipboardTextA(const char* text) {
  Host().SetClipboardText(text ? text : "");
  return TRUE;
}

std::string GetClipboardTextA() { return Host().ClipboardText(); }

HWND CreatePopupWindow(const PopupWindowSpec& spec) { return Host().CreatePopupWindow(spec); }
BOOL DestroyWindow(HWND window) { return window && Host().DestroyWindow(window); }
BOOL IsWindow(HWND window) { return window && Host().IsWindow(window); }
BOOL MoveWindow(HWND window, const RECT& rect, BOOL repaint) {
  return window && Host().MoveWindow(window, rect, repaint != FALSE);
}
BOOL ShowWindow(HWND window, int command) { return window && Host().ShowWindow(window, command); }
BOOL SetFocus(HWND window) { return window && Host().SetFocus(window); }
BOOL SetWindowStyle(HWND window, DWORD style, DWORD exStyle) {
  return window && Host().SetWindowStyle(window, style, exStyle);
}
DWORD GetWindowStyle(HWND window) { return window ? Host().GetWindowStyle(window) : 0; }
void CaptureWheel(HWND window, bool capture) {
  if (window) Host().CaptureWheel(window, capture);
}
dom::Window* WindowDocument(HWND window) { return window ? Host().WindowDocument(window) : nullptr; }
