// The reader's small pictures: the tree panes' image strips and the icons of
// the command ids. They are drawn at start, 16 by 16 pixels each.
#pragma once
#include <wx/bitmap.h>
#include <wx/imaglist.h>

// Fills the list with the strip of the given bitmap id (181, 168 or 167),
// with the strip's top-left colour as the transparent colour. False when the
// id names no strip.
bool CreatePaneImageList(wxImageList& list, int bitmapId);
// The icon of a command id (a blank picture with a letter for ids without one).
wxBitmap CommandIcon(int id);
