/*
 * Draws 16 by 16 pictures in code and turns them into tree image lists or single command icons. A
 * painter function draws one picture on a DC that Picture has cleared to the mask colour.
 * CreatePaneImageList runs a row of painters and adds the results in order, so a painter's place
 * in the row is its image index. CommandIcon takes a picture from wxArtProvider, a painter or a
 * drawn letter, and makes the background transparent with a mask for the last two.
 */
#include "images.h"

#include "command_ids.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>

#include <map>
#include <vector>

namespace {

// Each picture starts filled with this colour and the masks turn it transparent, so a painter that
// drew with it would punch a hole in its picture.
const wxColour kMask(0, 128, 128);

// One 16x16 picture of a strip.
using Painter = void (*)(wxDC&);

// The outline counts as part of the size: 14 by 12 at (1, 2) covers columns 1 to 14 and rows 2 to
// 13. The title strip is drawn second, over the top three rows.
void DrawWindow(wxDC& dc, int x, int y, int w, int h) {
  dc.SetPen(wxPen(wxColour(0, 0, 128)));
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(x, y, w, h);
  dc.SetBrush(wxBrush(wxColour(0, 0, 160)));
  dc.DrawRectangle(x, y, w, 3);
}

void AppWindow(wxDC& dc) { DrawWindow(dc, 1, 2, 14, 12); }

void WindowsPlus(wxDC& dc) {
  DrawWindow(dc, 4, 1, 11, 9);
  // The front window is drawn after the back one to overlap it, and the green plus comes last, on
  // top of both.
  DrawWindow(dc, 1, 5, 10, 9);
  dc.SetPen(wxPen(wxColour(0, 128, 0), 2));
  dc.DrawLine(12, 10, 12, 16);
  dc.DrawLine(9, 13, 15, 13);
}

void Folder(wxDC& dc, bool open) {
  dc.SetPen(wxPen(wxColour(128, 96, 0)));
  dc.SetBrush(wxBrush(wxColour(240, 200, 80)));
  dc.DrawRectangle(1, 3, 6, 3);
  dc.DrawRectangle(1, 5, 14, 9);
  if (open) {
    // The flap covers the lower part of the closed folder. Its points at x = 16 lie just past the
    // last column, 15, and the bitmap clips them.
    wxPoint flap[] = {{3, 8}, {16, 8}, {13, 14}, {0, 14}};
    dc.SetBrush(wxBrush(wxColour(255, 232, 150)));
    dc.DrawPolygon(4, flap);
  }
}
void ClosedFolder(wxDC& dc) { Folder(dc, false); }
void OpenFolder(wxDC& dc) { Folder(dc, true); }

void Book(wxDC& dc, bool open) {
  dc.SetPen(wxPen(wxColour(64, 0, 0)));
  if (open) {
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(1, 3, 7, 10);
    dc.DrawRectangle(8, 3, 7, 10);
    dc.SetPen(wxPen(wxColour(96, 96, 96)));
    // Draws text lines on both pages at rows 5, 7, 9 and 11.
    for (int y = 5; y < 12; y += 2) {
      dc.DrawLine(2, y, 7, y);
      dc.DrawLine(9, y, 14, y);
    }
  } else {
    dc.SetBrush(wxBrush(wxColour(160, 32, 32)));
    dc.DrawRectangle(3, 1, 10, 14);
    // The closed cover gets a line near its top and a cross below it.
    dc.SetPen(wxPen(wxColour(240, 200, 80)));
    dc.DrawLine(5, 4, 11, 4);
    dc.DrawLine(8, 6, 8, 11);
    dc.DrawLine(6, 8, 11, 8);
  }
}
void ClosedBook(wxDC& dc) { Book(dc, false); }
void OpenBook(wxDC& dc) { Book(dc, true); }

void Hand(wxDC& dc) {
  DrawWindow(dc, 6, 1, 9, 8);
  dc.SetPen(wxPen(wxColour(128, 64, 0)));
  dc.SetBrush(wxBrush(wxColour(255, 220, 170)));
  dc.DrawRectangle(1, 9, 8, 5);
  dc.DrawRectangle(7, 10, 5, 2);
}

void Form(wxDC& dc) {
  DrawWindow(dc, 1, 1, 14, 14);
  dc.SetPen(wxPen(wxColour(96, 96, 96)));
  dc.SetBrush(wxBrush(wxColour(220, 220, 220)));
  // Two rows, each a short line as the label and a grey box as the field.
  dc.DrawRectangle(6, 5, 7, 3);
  dc.DrawRectangle(6, 10, 7, 3);
  dc.DrawLine(3, 6, 5, 6);
  dc.DrawLine(3, 11, 5, 11);
}

void Grid(wxDC& dc) {
  dc.SetPen(wxPen(wxColour(64, 64, 64)));
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(1, 2, 14, 12);
  // The inner lines fall at x = 5, 9, 13 and y = 6, 10, which gives cells four pixels apart inside
  // the frame.
  for (int x = 5; x < 15; x += 4) dc.DrawLine(x, 2, x, 14);
  for (int y = 6; y < 14; y += 4) dc.DrawLine(1, y, 15, y);
}

void List(wxDC& dc) {
  dc.SetPen(wxPen(wxColour(0, 0, 128)));
  dc.SetBrush(wxBrush(wxColour(0, 0, 128)));
  // Three rows, at y = 3, 7 and 11, each a 2 by 2 bullet with a line beside it.
  for (int y = 3; y < 15; y += 4) {
    dc.DrawRectangle(2, y, 2, 2);
    dc.DrawLine(6, y + 1, 14, y + 1);
  }
}

void Text(wxDC& dc, const wxString& text, const wxColour& colour) {
  wxFont font(wxFontInfo(7).Family(wxFONTFAMILY_SWISS).Bold());
  dc.SetFont(font);
  dc.SetTextForeground(colour);
  wxSize ext = dc.GetTextExtent(text);
  // Centres the text by its measured size: 12 by 10 pixels starts at (2, 3). Text wider than 16
  // gets a negative start and is cut at both sides.
  dc.DrawText(text, (16 - ext.x) / 2, (16 - ext.y) / 2);
}
void Abc(wxDC& dc) { Text(dc, "abc", wxColour(0, 0, 160)); }
void Version(wxDC& dc) { Text(dc, "1.0", wxColour(0, 96, 0)); }

void Control(wxDC& dc) {
  dc.SetPen(wxPen(wxColour(64, 64, 64)));
  dc.SetBrush(wxBrush(wxColour(212, 208, 200)));
  dc.DrawRoundedRectangle(1, 4, 14, 8, 2);
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawLine(5, 8, 11, 8);
}

// marks chooses what is drawn in white on the diamond: 0 nothing, 1 two lines, 2 a key. The
// outline is the fill colour darkened, since a lightness of 100 would leave it unchanged.
void Gem(wxDC& dc, const wxColour& colour, int marks) {
  wxPoint shape[] = {{8, 1}, {15, 8}, {8, 15}, {1, 8}};
  dc.SetPen(wxPen(colour.ChangeLightness(60)));
  dc.SetBrush(wxBrush(colour));
  dc.DrawPolygon(4, shape);
  dc.SetPen(*wxWHITE_PEN);
  if (marks == 1) {
    dc.DrawLine(5, 7, 11, 7);
    dc.DrawLine(5, 9, 11, 9);
  } else if (marks == 2) {  // a key
    dc.DrawCircle(6, 8, 2);
    dc.DrawLine(8, 8, 12, 8);
    dc.DrawLine(11, 8, 11, 10);
  }
}
// Gems with the same marks differ in colour, so each of the five can be told apart.
void Gem1(wxDC& dc) { Gem(dc, wxColour(200, 0, 0), 0); }
void Gem2(wxDC& dc) { Gem(dc, wxColour(0, 128, 200), 1); }
void Gem3(wxDC& dc) { Gem(dc, wxColour(0, 160, 64), 0); }
void Gem4(wxDC& dc) { Gem(dc, wxColour(160, 0, 160), 2); }
void Gem5(wxDC& dc) { Gem(dc, wxColour(220, 160, 0), 1); }

wxBitmap Picture(Painter paint) {
  wxBitmap bmp(16, 16, 24);
  wxMemoryDC dc(bmp);
  dc.SetBackground(wxBrush(kMask));
  dc.Clear();
  paint(dc);
  // The bitmap must leave the DC before it is used elsewhere, such as for converting it or setting
  // its mask.
  dc.SelectObject(wxNullBitmap);
  return bmp;
}

}  // namespace

bool CreatePaneImageList(wxImageList& list, int bitmapId) {
  // The order is the image index, so the repeated ClosedFolder in 168 has to stay: without it Hand
  // would move from index 2 to 1, and so would all that follow. New pictures belong at the end.
  static const std::map<int, std::vector<Painter>> strips = {
      {181, {AppWindow, WindowsPlus, ClosedFolder, OpenFolder, ClosedBook, OpenBook}},
      {168, {ClosedFolder, ClosedFolder, Hand, Form, Grid, List, Abc, Control, Version, WindowsPlus}},
      {167, {WindowsPlus, ClosedFolder, OpenFolder, Gem1, Gem2, Gem3, Gem4, Gem5}},
  };
  auto it = strips.find(bitmapId);
  // An unknown id returns before Create, so the caller's list is left as it was.
  if (it == strips.end()) return false;
  if (!list.Create(16, 16, true, 0)) return false;
  for (Painter paint : it->second) {
    wxBitmap bmp = Picture(paint);
    // The strip's top-left pixel is its transparent colour.
    wxImage image = bmp.ConvertToImage();
    // The colour is read from the finished picture, so a painter must leave pixel (0, 0) alone;
    // otherwise its own colour there would become the transparent one.
    wxColour mask(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
    list.Add(bmp, mask);
  }
  return true;
}

namespace {

wxBitmap Letter(const wxString& text, const wxColour& colour) {
  wxBitmap bmp(16, 16, 24);
  {
    // The inner block ends the DC's life, which releases the bitmap before its mask is set.
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(kMask));
    dc.Clear();
    wxFont font(wxFontInfo(9).Bold());
    dc.SetFont(font);
    dc.SetTextForeground(colour);
    wxSize ext = dc.GetTextExtent(text);
    dc.DrawText(text, (16 - ext.x) / 2, (16 - ext.y) / 2);
  }
  // The bitmap takes ownership of the mask, so it is not deleted here.
  bmp.SetMask(new wxMask(bmp, kMask));
  return bmp;
}

wxBitmap Drawn(Painter paint) {
  wxBitmap bmp = Picture(paint);
  bmp.SetMask(new wxMask(bmp, kMask));
  return bmp;
}

wxBitmap Art(const wxArtID& art, const wxString& fallback) {
  wxBitmap bmp = wxArtProvider::GetBitmap(art, wxART_TOOLBAR, wxSize(16, 16));
  // The provider may return another size than the one asked for. A bitmap 16 wide is used as it
  // is, any other is scaled to 16 by 16, and only a missing one falls back to the letter.
  if (bmp.IsOk() && bmp.GetWidth() == 16) return bmp;
  if (bmp.IsOk()) {
    wxImage img = bmp.ConvertToImage().Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(img);
  }
  return Letter(fallback, wxColour(0, 0, 128));
}

}  // namespace

// Builds a new bitmap on each call and keeps no cache. Several ids may share one picture, as the
// search commands do. The letters passed to Art show only when the provider has no picture.
wxBitmap CommandIcon(int id) {
  const wxColour blue(0, 0, 160), red(160, 0, 0), green(0, 110, 0);
  switch (id) {
    case ID_NEW_PAGE: case ID_FILE_NEW: return Art(wxART_NEW, "N");
    case ID_FILE_OPEN: return Art(wxART_FILE_OPEN, "O");
    case ID_FILE_SAVE: return Art(wxART_FILE_SAVE, "S");
    case ID_SAVE_ALL: return Art(wxART_FILE_SAVE_AS, "S");
    case ID_EDIT_CUT: return Art(wxART_CUT, "X");
    case ID_EDIT_COPY: return Art(wxART_COPY, "C");
    case ID_EDIT_PASTE: return Art(wxART_PASTE, "V");
    case ID_EDIT_UNDO: return Art(wxART_UNDO, "U");
    case ID_EDIT_REDO: return Art(wxART_REDO, "R");
    case ID_FILE_PRINT: return Art(wxART_PRINT, "P");
    case ID_SEARCH: case ID_FIND: case ID_PANE_RESULTS: return Art(wxART_FIND, "F");
    case ID_BACK: return Art(wxART_GO_BACK, "<");
    case ID_FORWARD: return Art(wxART_GO_FORWARD, ">");
    // FromUTF8 states the encoding of the literal, so the character does not depend on the current
    // locale.
    case ID_STOP: return Letter(wxString::FromUTF8("停"), red);
    case ID_REFRESH: return Letter(wxString::FromUTF8("刷"), green);
    case ID_SLIDE_MODE: return Letter(wxString::FromUTF8("幻"), blue);
    case ID_PREV_DAY: return Letter(wxString::FromUTF8("前"), green);
    case ID_NEXT_DAY: return Letter(wxString::FromUTF8("后"), green);
    case ID_FRAME_MANNA: return Letter(wxString::FromUTF8("吗"), red);
    case ID_FRAME_NOTES: return Letter(wxString::FromUTF8("笔"), red);
    case ID_FRAME_OUTLINE: return Letter(wxString::FromUTF8("概"), red);
    case ID_MSG_MODE: return Letter(wxString::FromUTF8("浮"), blue);
    case ID_SIMPLIFIED: return Letter(wxString::FromUTF8("简"), blue);
    case ID_NEW_LAYOUT: return Letter(wxString::FromUTF8("新"), blue);
    case ID_PANE_BIBLE: return Drawn(ClosedBook);
    case ID_PANE_STUDY: return Drawn(Form);
    case ID_PANE_POEMS: return Letter(wxString::FromUTF8("诗"), green);
    case ID_PANE_REFER: return Drawn(Gem2);
    case ID_PANE_SETTINGS: return Drawn(Grid);
    case ID_PANE_NOTES: return Drawn(List);
    case ID_FULL_SCREEN: return Letter(wxString::FromUTF8("全"), blue);
    case ID_WINDOW_NEW: return Drawn(WindowsPlus);
    case ID_THEME_BARS: return Letter(wxString::FromUTF8("标"), blue);
    case ID_THEME_PANES: return Letter(wxString::FromUTF8("导"), blue);
    case ID_THEME_TASKPANEL: return Letter("V", blue);
    case ID_THEME_GRID: return Letter(wxString::FromUTF8("属"), blue);
    case ID_APP_BUTTON: return Drawn(AppWindow);
    case ID_GRID_SORT_CATEGORIZED: return Letter(wxString::FromUTF8("类"), blue);  // sort by category
    case ID_GRID_SORT_ALPHABETICAL: return Letter("Az", blue);                       // sort alphabetically
    case ID_GRID_PROPERTY_PAGES: return Drawn(Grid);                              // property pages
    // An id without a case still gets a valid bitmap, so callers need no check for an empty one.
    default: return Letter("?", blue);
  }
}
