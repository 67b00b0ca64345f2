// Windows of the reader as the component sees them. In the web process the
// bridge installs a WindowHost that forwards each call to the reader over the
// user-message channel; without one (unit tests, no reader) there is no
// active window, the screen has a usual size, message boxes go to standard
// error with their safe answer, and the clipboard is a text kept in the
// process.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"

typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

// Messages the reader reports for a window the component made.
constexpr UINT WM_SHOWWINDOW = 0x0018;    // wParam 0: the window is being hidden
constexpr UINT WM_CLOSE = 0x0010;         // the user asks to close it
constexpr UINT WM_NCACTIVATE = 0x0086;    // wParam 1 activated, 0 deactivated
constexpr UINT WM_MOUSEWHEEL = 0x020A;    // wParam: the wheel delta in its high word
constexpr UINT WM_MOUSELEAVE = 0x02A3;    // the pointer has left the window
// The window's document can be reached now (WindowDocument gives it).
constexpr UINT WM_DOCUMENTREADY = 0x8001;
// The pointer has come into the window.
constexpr UINT WM_MOUSEENTER = 0x8002;

// Window styles of a pop-up window (the bits the reader acts on).
constexpr DWORD WS_CAPTION = 0x00C00000;      // a caption and a frame: movable
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_SYSMENU = 0x00080000;      // the close box
constexpr DWORD WS_THICKFRAME = 0x00040000;   // the sizing border
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;   // kept above other windows

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;

// Message box types and answers.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Screen metrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// The procedure of a window the component made; context is the value given
// at creation.
typedef LRESULT (*WindowProc)(void* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creation data of a pop-up window: a top-most window without a caption,
// created hidden, holding a document of its own.
struct PopupWindowSpec {
  HWND owner = nullptr;
  RECT rect;
  DWORD style = 0;
  DWORD exStyle = 0;
  WindowProc proc = nullptr;
  void* context = nullptr;
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual HWND ActiveWindow() = 0;
  // Caption texts are GBK bytes.
  virtual std::string WindowText(HWND window) = 0;
  virtual void SetWindowText(HWND window, const std::string& text) = 0;
  virtual LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

  // Screen size in pixels.
  virtual POINT ScreenSize() { return POINT{1280, 1024}; }
  // Where the mouse was last seen on the screen.
  virtual POINT CursorPos() { return POINT{}; }
  // Shows a message box (GBK texts) and returns the button chosen.
  virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
  // The colour dialog, starting at `initial` (0x00BBGGRR): true with the
  // colour chosen, false when the user cancelled (or no one can ask).
  virtual bool ChooseColour(HWND owner, uint32_t initial, uint32_t* chosen) {
    (void)owner, (void)initial, (void)chosen;
    return false;
  }
  // The clipboard's text (GBK).
  virtual void SetClipboardText(const std::string& text) { clipboard_ = text; }
  virtual std::string ClipboardText() { return clipboard_; }

  // Pop-up windows. Without a reader, none can be made (null).
  virtual HWND CreatePopupWindow(const PopupWindowSpec& spec) {
    (void)spec;
    return nullptr;
  }
  virtual bool DestroyWindow(HWND window) {
    (void)window;
    return false;
  }
  virtual bool IsWindow(HWND window) {
    (void)window;
    return false;
  }
  virtual bool MoveWindow(HWND window, const RECT& rect, bool repaint) {
    (void)window, (void)rect, (void)repaint;
    return false;
  }
  virtual bool ShowWindow(HWND window, int command) {
    (void)window, (void)command;
    return false;
  }
  virtual bool SetFocus(HWND window) {
    (void)window;
    return false;
  }
  // Gives the window a new style and extended style (its frame changes at
  // once); the style a window has now, 0 for an unknown window.
  virtual bool SetWindowStyle(HWND window, DWORD style, DWORD exStyle) {
    (void)window, (void)style, (void)exStyle;
    return false;
  }
  virtual DWORD GetWindowStyle(HWND window) {
    (void)window;
    return 0;
  }
  // Whether the pop-up takes the mouse wheel for itself (WM_MOUSEWHEEL)
  // instead of scrolling its document.
  virtual void CaptureWheel(HWND window, bool capture) { (void)window, (void)capture; }
  // The document inside a pop-up window; null until WM_DOCUMENTREADY.
  virtual dom::Window* WindowDocument(HWND window) {
    (void)window;
    return nullptr;
  }

 private:
  std::string clipboard_;
};

void SetWindowHost(WindowHost* host);
WindowHost* GetWindowHost();

HWND GetActiveWindow();
// Copies at most size - 1 bytes of the caption and a zero; returns the count copied.
int GetWindowTextA(HWND window, char* buffer, int size);
BOOL SetWindowTextA(HWND window, const char* text);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

int GetSystemMetrics(int index);
BOOL GetCursorPos(POINT* point);
// GBK texts; the answer is IDOK, IDCANCEL, IDYES or IDNO.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
// The colour dialog (colours as 0x00BBGGRR); true when the user chose one.
bool ChooseColour(HWND owner, uint32_t initial, uint32_t* chosen);
BOOL SetClipboardTextA(const char* text);
std::string GetClipboardTextA();

HWND CreatePopupWindow(const PopupWindowSpec& spec);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL MoveWindow(HWND window, const RECT& rect, BOOL repaint);
BOOL ShowWindow(HWND window, int command);
BOOL SetFocus(HWND window);
BOOL SetWindowStyle(HWND window, DWORD style, DWORD exStyle);
DWORD GetWindowStyle(HWND window);
void CaptureWheel(HWND window, bool capture);
dom::Window* WindowDocument(HWND window);
