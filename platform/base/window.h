// Windows of the reader as the component sees them. In the web process the
// bridge installs a WindowHost that forwards each call to the reader over the
// user-message channel; without one (unit tests, no reader) there is no
// active window and every call does nothing.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"

typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual HWND ActiveWindow() = 0;
  // Caption texts are GBK bytes.
  virtual std::string WindowText(HWND window) = 0;
  virtual void SetWindowText(HWND window, const std::string& text) = 0;
  virtual LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

void SetWindowHost(WindowHost* host);
WindowHost* GetWindowHost();

HWND GetActiveWindow();
// Copies at most size - 1 bytes of the caption and a zero; returns the count copied.
int GetWindowTextA(HWND window, char* buffer, int size);
BOOL SetWindowTextA(HWND window, const char* text);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
