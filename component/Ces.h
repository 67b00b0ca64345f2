// Ces: the snapshot of the last page event and the element it happened on.
// One lives in the engine; every capture overwrites it.
#pragma once
#include <cstdint>

#include "common/TextString.h"

namespace dom {
class Window;
}

class Ces {
 public:
  Ces() = default;
  virtual ~Ces() = default;
  Ces(const Ces&) = delete;
  Ces& operator=(const Ces&) = delete;

  // Fills the snapshot from the event being dispatched in window: the
  // flags and the six texts are reset first; button, key code and
  // modifiers keep their values when there is no event.
  void Capture(dom::Window* window);
  // The link target written in an A element's outer HTML: the value of its
  // first href="...", without an "about:blank" or "about:" in front.
  static void HrefFromOuterHtml(const TextString& outerHtml, TextString& href);
  // Whether an element with this tag, id and href previews (see Capture).
  static bool IsLinkLike(const TextString& tag, const TextString& id, const TextString& href);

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
