// Whether a window lies within another one, counting the pop-ups and dialogs
// its controls open (a drop-down list, a colour or font dialog): their parent
// chain leads back to the control, although they are windows of their own.
#pragma once
#include <wx/window.h>

inline bool IsWithinWindow(const wxWindow* ancestor, const wxWindow* window) {
  for (const wxWindow* w = window; w; w = w->GetParent())
    if (w == ancestor) return true;
  return false;
}
