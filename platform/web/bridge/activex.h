// ActiveXObject: the constructor that our own pages use to create registered
// objects, and the bookkeeping of the objects each frame document holds.
#pragma once
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <string>

#include "platform/dom/dom.h"

namespace bridge {

// True for the schemes of our own pages, the only ones that get ActiveXObject.
bool IsOwnScheme(const char* uri);

// A frame's window object was made for a new document: the objects of its
// previous document are released, and when the new document is one of ours
// ActiveXObject is defined in it.
void OnWindowObjectCleared(WebKitWebPage* page, WebKitFrame* frame);

// The view of page `pageId` is a preview pop-up: its pages give their
// objects no browser.
void MarkPopupPage(uint64_t pageId);

// The window of the page's main document when it is one of ours and alive;
// kept for the life of the process (it reads as empty once the document has
// gone). Null otherwise.
dom::Window* MainDocumentWindow(WebKitWebPage* page);

// The page whose object the scripts created or called last (0: none yet).
uint64_t CallerPageId();

// Where the mouse was last seen over one of our documents, in screen pixels.
void CursorPosition(int* x, int* y);

// The view of page `pageId` has gone: release every object of its frames.
void ReleasePage(uint64_t pageId);

// Count of live objects: the reply to a ping tells it (webproto::kPing).
int LiveObjectCount();

// Starts loading the library registered for the ProgID ahead of its first
// object, on a thread of its own (one library at most); the first object
// asked for waits for it. A library that is not registered or does not load
// is left alone: the first object asked for reports why.
void PreloadServer(const std::string& progid);

}  // namespace bridge
