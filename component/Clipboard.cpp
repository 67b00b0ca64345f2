#include "component/Clipboard.h"

namespace clipboard {

namespace {

Sink g_sink = nullptr;

// The window seam does not carry the clipboard yet: without it the
// clipboard cannot be opened.
bool ReaderClipboard(HWND, const std::u16string&) { return false; }

}  // namespace

void SetSink(Sink sink) { g_sink = sink; }

bool Put(HWND owner, const std::u16string& text) {
  return g_sink ? g_sink(owner, text) : ReaderClipboard(owner, text);
}

}  // namespace clipboard
