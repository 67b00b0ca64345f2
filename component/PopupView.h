// view: the preview pop-up window of one page object. A small top-most
// window that the reader makes on the component's request and that holds an
// HTML document of its own; the component writes the preview into that
// document as it writes page bodies.
#pragma once
#include <cstdint>
#include <memory>

#include "common/TextString.h"
#include "platform/base/window.h"

class Forzvq;

class view {
 public:
  // Creation styles: a caption-less pop-up with a frame (picture mode), and
  // the same with a vertical scroll bar (text mode); the framed style of an
  // activated pop-up; the extended style (top-most, control parent, edge).
  static constexpr int32_t kPictureStyle = static_cast<int32_t>(0x80CF0000u);
  static constexpr int32_t kTextStyle = static_cast<int32_t>(0x80EF0000u);
  static constexpr int32_t kFramedStyle = static_cast<int32_t>(0x90CF0000u);
  static constexpr DWORD kExStyle = 0x30008;

  // Creates the window hidden, placed for the display mode (0 text,
  // 1 picture), owned by the window active at that moment.
  explicit view(int mode = 0);
  // Destroys the window.
  virtual ~view();
  view(const view&) = delete;
  view& operator=(const view&) = delete;

  // Shows html (GBK) in the pop-up in the display mode.
  void ShowPage(TextString& html, int mode);
  // Computes the window rectangle from the engine's placement.
  void PlaceAtCursor(int mode);
  // The window of the pop-up's document: E_POINTER for a null out, E_FAIL
  // while the window holds no document.
  HRESULT GetDocument(dom::Window** out);

  // The window's own messages; returns the message's result.
  LRESULT ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnNcActivate();
  void OnClose();
  void OnShowWindow();
  // Slide mode: font size by step (0: the starting size), colours and family.
  void OnMouseWheel(int step);
  // The pointer came into the window (kills the close delay of this pop-up
  // and of the pop-ups it hangs from) or left it (starts them: a pop-up
  // the pointer has left closes, unless the pointer went on into one of
  // its own pop-ups).
  void OnPointerEnter();
  void OnPointerLeave();

  // The pop-up whose document made this one (a pop-up of a pop-up), or
  // null for a pop-up of a page. A pop-up never outlives it: hiding a
  // pop-up closes the pop-ups made from its document.
  view* Parent() const;
  // Starts the close delay unless one is pending or slide mode is on.
  void StartCloseTimer();
  // The pop-up whose close-delay timer has that id; null when none has.
  static view* WithCloseTimer(int32_t timer);

  // 0 text, 1 picture; set by every placement.
  uint8_t displayMode = 0;
  // 1 until the page script has been run in the pop-up's document.
  uint8_t firstShow = 1;
  // Message mode to restore when the pop-up closes; -1 when none is kept.
  int32_t rememberedMessageMode = -1;
  HWND window = nullptr;
  // 0 closed, 1 being shown, 2 shown and activated.
  int32_t state = 0;
  // Close-delay timer, 0 when none is pending.
  int32_t closeTimer = 0;
  int32_t creationStyle = 0;
  int32_t savedStyle = 0;
  int32_t framedStyle = 0;
  // Font size in slide mode.
  int32_t fontSize = 0;
  // Screen rectangle.
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  // The page whose object made the pop-up (borrowed; cleared when it goes).
  dom::Window* ownerPage = nullptr;
  // The window is on the screen.
  bool visible = false;
  // Content that arrived before the window's document could be reached;
  // shown when the reader reports the document ready.
  TextString pendingHtml;
  int pendingMode = -1;

 private:
  static LRESULT Procedure(void* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The rectangle as the window gets it: kept within the screen.
  RECT ScreenRect() const;
  void Move(bool repaint);
  void Hide();
  void KillCloseTimer();
  void CloseChildren();
};
