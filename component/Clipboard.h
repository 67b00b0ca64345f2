// The reader's clipboard as the component sees it: text put here goes to
// the reader through the window seam. Tests replace the sink to see what
// was copied.
#pragma once
#include <string>

#include "platform/base/wintypes.h"

namespace clipboard {

// Puts text on the clipboard for owner, or empties the clipboard when text
// is empty. False when the clipboard could not be opened.
using Sink = bool (*)(HWND owner, const std::u16string& text);

// Null puts back the default: the reader's clipboard through the window
// host when it offers one, else no clipboard at all (nothing is copied).
void SetSink(Sink sink);
bool Put(HWND owner, const std::u16string& text);

}  // namespace clipboard
