// The window of one page: a tab of the main frame holding its page views.
// A page window can be split, by dragging the split boxes at its top and left
// edges, into up to 2 x 2 views of the same page (none smaller than 25 x 25
// pixels); dragging a split bar onto an edge removes the views on that side.
// Files dropped onto it are opened as documents of their own, and its tab's
// context menu is the window's own menu.
#pragma once
#include <wx/aui/aui.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

#include "page_request.h"

class CChildFrame;
class CPendrikView;

// What a page window asks of the frame that holds it.
class PageWindowHost {
 public:
  virtual ~PageWindowHost() = default;
  // A new page window showing the current record.
  virtual CChildFrame* OpenPageWindow() = 0;
  // Shows a record chosen in a tree: in the active page window's view, or in
  // a new page window when there is none.
  virtual void OpenRecord(const PageRequest& request) = 0;
  // The page window's document title changed.
  virtual void OnDocumentTitle(CChildFrame* child) = 0;
  // Opens a file as a document (files dropped on a page window).
  virtual void OpenDocumentFile(const std::string& path) = 0;
};

// The views of a page window, in rows and columns.
class CPageSplitter : public wxWindow {
 public:
  static constexpr int kMaxRows = 2, kMaxCols = 2;
  static constexpr int kMinPane = 25;  // the smallest view, either way
  static constexpr int kBar = 6;       // split bars and split boxes

  CPageSplitter(CChildFrame* frame);

  int rows() const { return m_rows; }
  int cols() const { return m_cols; }
  CPendrikView* view(int row, int col) const { return m_views[row][col]; }
  std::vector<CPendrikView*> views() const;
  // Where the split boxes (absent while split that way) and the split bars
  // (absent while not split) lie, in the splitter's coordinates.
  wxRect rowBox() const;
  wxRect colBox() const;
  wxRect rowBar() const;
  wxRect colBar() const;

 private:
  enum class Drag { kNone, kRowBox, kColBox, kRowBar, kColBar };
  void Arrange();
  Drag HitTest(const wxPoint& p) const;
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  void SplitRows(int y);
  void SplitCols(int x);
  void RemoveRow(int row);
  void RemoveCol(int col);
  CPendrikView* NewView();

  CChildFrame* m_frame;
  int m_rows = 1, m_cols = 1;
  int m_splitY = 0, m_splitX = 0;  // where the second row and column start
  CPendrikView* m_views[kMaxRows][kMaxCols] = {};
  Drag m_drag = Drag::kNone;
  wxPoint m_dragAt;
};

// Its title is the title of its document ("页" and a number until a page is
// shown): the title the component sends, else the page's own title, else
// the page's file name.
class CChildFrame : public wxAuiMDIChildFrame {
 public:
  CChildFrame(wxAuiMDIParentFrame* parent, PageWindowHost* host, const wxString& title);
  ~CChildFrame() override;
  // The view that has the focus last (the first view until another had it).
  CPendrikView* view() const { return m_active ? m_active : m_splitter->view(0, 0); }
  CPageSplitter* splitter() const { return m_splitter; }
  PageWindowHost* host() const { return m_host; }
  void SetDocumentTitle(const wxString& title);
  const wxString& documentTitle() const { return m_docTitle; }
  // The file this window's document was opened from (empty: none).
  const std::string& documentPath() const { return m_docPath; }
  void SetDocumentPath(const std::string& path) { m_docPath = path; }
  // A page window is a child window made from the frame classes: it is
  // realized as the child window it is. (The frames' own handling would take
  // its widget for a GTK toplevel window and warn that it is none.)
  void GTKHandleRealized() override { wxWindow::GTKHandleRealized(); }

  // A view of the window took the focus; one is going.
  void OnViewFocused(CPendrikView* view) { m_active = view; }
  void OnViewRemoved(CPendrikView* view);
  // Files dropped on one of its views.
  void OnFilesDropped(const std::vector<std::string>& paths);
  // The window's own menu (its tab's context menu): close and next window;
  // it has no restore, minimise, maximise, move or size.
  void ShowWindowMenu();

 private:
  void OnTabRightUp(wxAuiNotebookEvent& event);
  PageWindowHost* m_host;
  wxWeakRef<wxAuiNotebook> m_tabs;
  CPageSplitter* m_splitter;
  CPendrikView* m_active = nullptr;
  wxString m_docTitle;
  std::string m_docPath;
};
