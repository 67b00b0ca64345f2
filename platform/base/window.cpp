#include "platform/base/window.h"

#include <cstring>

namespace {
WindowHost* g_host = nullptr;
}

void SetWindowHost(WindowHost* host) { g_host = host; }
WindowHost* GetWindowHost() { return g_host; }

HWND GetActiveWindow() { return g_host ? g_host->ActiveWindow() : nullptr; }

int GetWindowTextA(HWND window, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!g_host || !window) return 0;
  std::string text = g_host->WindowText(window);
  int n = static_cast<int>(text.size());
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
