// Ces: the snapshot of the last page event and the element it happened on.
// One lives in the engine; every capture overwrites it.
#pragma once
#include <cstdint>

#include "common/TextString.h"

class Ces {
 public:
  Ces() = default;
  virtual ~Ces() = default;
  Ces(const Ces&) = delete;
  Ces& operator=(const Ces&) = delete;

  // 1 after every capture; 0 while the pop-up lays out a dated table.
  uint8_t layoutFlag = 0;
  // 1 when the element is one that previews.
  uint8_t linkLike = 0;
  // GBK texts of the element.
  TextString tagName;
  TextString id;
  TextString href;
  TextString innerText;
  TextString title;
  TextString innerHtml;
  // Screen size in pixels, from the page window's screen.
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  // From the event.
  int32_t button = 0;
  int32_t keyCode = 0;
  // Alt 1, Ctrl 2, Shift 4.
  int32_t modifiers = 0;
};
