// The page-state list: one node per page window that has opened a page,
// remembering what it opened last so that a configuration reload can open
// it again. The head node belongs to no window.
#pragma once
#include <cstdint>

#include "common/TextString.h"

namespace dom {
class Window;
}

struct PageStateEntry {
  PageStateEntry* next = nullptr;
  PageStateEntry* previous = nullptr;
  // The page window (borrowed); null only in the head node.
  dom::Window* window = nullptr;
  // The key opened last in that window.
  TextString key;
  // The link text of that opening, "seti" for the reading calendar or
  // "pget" for a study page.
  TextString text;
  // The link value of that opening.
  int16_t value = 0;
  // What the window's body shows: the last opening written into the body
  // (a chapter shown in the pop-up leaves it alone), the reading calendar
  // or a study page. The reload reopens this one.
  bool shown = false;
  TextString shownKey;
  TextString shownText;
  int16_t shownValue = 0;

  void MarkShown() {
    shown = true;
    shownKey.Assign(key);
    shownText.Assign(text);
    shownValue = value;
  }
};
