// view: the preview pop-up window of one page object. This header holds
// its state; the window itself is made through the reader's window seam.
#pragma once
#include <cstdint>

#include "platform/base/wintypes.h"

class view {
 public:
  view() = default;
  virtual ~view() = default;
  view(const view&) = delete;
  view& operator=(const view&) = delete;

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
};
