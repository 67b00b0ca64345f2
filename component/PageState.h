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
};
