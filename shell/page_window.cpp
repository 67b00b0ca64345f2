/*
 * Runs a page window: a splitter that shows page views in up to two rows and two columns, inside a
 * frame that sends menu commands to the active view. A mouse press picks a split box or bar, and
 * the release changes the counts or bar positions, from which Arrange then places the views. Cells
 * in use stay packed towards m_views[0][0], which new views take their page from. The frame must
 * be told of a view before it is destroyed.
 */
#include "page_window.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <filesystem>

#include "command_ids.h"
#include "page_view.h"
#include "wx_utf8.h"

namespace {

// The commands of the page window's own menu.
enum { kMenuClose = 1, kMenuNext = 2 };

}  // namespace

// ---------------------------------------------------------------------------
// CPageSplitter

CPageSplitter::CPageSplitter(CChildFrame* frame)
    : wxWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE),
      m_frame(frame) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_views[0][0] = new CPendrikView(this, frame);
  Bind(wxEVT_SIZE, [this](wxSizeEvent&) { Arrange(); });
  Bind(wxEVT_PAINT, &CPageSplitter::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CPageSplitter::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CPageSplitter::OnMouse, this);
  Bind(wxEVT_MOTION, &CPageSplitter::OnMouse, this);
  // When another window takes the mouse, no release will come, so the drag ends with the split
  // unchanged.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_drag = Drag::kNone; });
}

std::vector<CPendrikView*> CPageSplitter::views() const {
  std::vector<CPendrikView*> all;
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_cols; ++c) all.push_back(m_views[r][c]);
  return all;
}

wxRect CPageSplitter::rowBox() const {
  if (m_rows > 1) return wxRect();
  // Without a column split the column box takes the left strip, so this box starts beside it.
  int left = m_cols == 1 ? kBar : 0;
  return wxRect(left, 0, GetClientSize().x - left, kBar);
}

wxRect CPageSplitter::colBox() const {
  if (m_cols > 1) return wxRect();
  int top = m_rows == 1 ? kBar : 0;
  return wxRect(0, top, kBar, GetClientSize().y - top);
}

wxRect CPageSplitter::rowBar() const {
  if (m_rows < 2) return wxRect();
  return wxRect(0, m_splitY, GetClientSize().x, kBar);
}

wxRect CPageSplitter::colBar() const {
  if (m_cols < 2) return wxRect();
  return wxRect(m_splitX, 0, kBar, GetClientSize().y);
}

// Where the views of one direction start and how long they are: one view
// leaves room for its split box, two share the extent around their bar.
static void Spans(int count, int split, int extent, int start[2], int length[2]) {
  // With kBar at 6 and a split at 150 in 400, the second view would start at 156 and be 244 long.
  // With one view the second entries stay unset and must not be read.
  if (count == 1) {
    start[0] = CPageSplitter::kBar;
    length[0] = extent - CPageSplitter::kBar;
  } else {
    start[0] = 0;
    length[0] = split;
    start[1] = split + CPageSplitter::kBar;
    length[1] = extent - start[1];
  }
}

void CPageSplitter::Arrange() {
  wxSize size = GetClientSize();
  // Bars that the window's new size leaves too close to an edge move in.
  if (m_rows > 1) m_splitY = std::max(kMinPane, std::min(m_splitY, size.y - kBar - kMinPane));
  // The minimum is applied last, so in a window too small for both panes the first keeps kMinPane
  // and the second shrinks.
  if (m_cols > 1) m_splitX = std::max(kMinPane, std::min(m_splitX, size.x - kBar - kMinPane));
  int top[2], height[2], left[2], width[2];
  Spans(m_rows, m_splitY, size.y, top, height);
  Spans(m_cols, m_splitX, size.x, left, width);
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_cols; ++c)
      m_views[r][c]->SetSize(left[c], top[r], std::max(width[c], 0), std::max(height[r], 0));
  Refresh();
}

void CPageSplitter::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  dc.SetBrush(wxBrush(face));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
  // The split boxes: a raised handle with a grip in its middle.
  dc.SetPen(wxPen(shadow));
  for (const wxRect& box : {rowBox(), colBox()}) {
    if (box.IsEmpty()) continue;
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(box);
    wxPoint mid(box.x + box.width / 2, box.y + box.height / 2);
    for (int d = -6; d <= 6; d += 3) {
      if (box.width > box.height) dc.DrawPoint(mid.x + d, mid.y);
      else dc.DrawPoint(mid.x, mid.y + d);
    }
  }
}

// The boxes are tested first because the bar of the other direction runs the full extent and
// crosses them; where two bars cross, the row bar wins.
CPageSplitter::Drag CPageSplitter::HitTest(const wxPoint& p) const {
  if (rowBox().Contains(p)) return Drag::kRowBox;
  if (colBox().Contains(p)) return Drag::kColBox;
  if (rowBar().Contains(p)) return Drag::kRowBar;
  if (colBar().Contains(p)) return Drag::kColBar;
  return Drag::kNone;
}

void CPageSplitter::OnMouse(wxMouseEvent& event) {
  wxPoint p = event.GetPosition();
  if (event.LeftDown()) {
    m_drag = HitTest(p);
    // Captured so that the release arrives even when the pointer has left the window.
    if (m_drag != Drag::kNone) CaptureMouse();
  } else if (event.LeftUp() && m_drag != Drag::kNone) {
    Drag drag = m_drag;
    m_drag = Drag::kNone;
    if (HasCapture()) ReleaseMouse();
    wxSize size = GetClientSize();
    // The pointer holds the middle of the bar, while split positions are its top or left edge.
    int y = p.y - kBar / 2, x = p.x - kBar / 2;
    switch (drag) {
      case Drag::kRowBox: SplitRows(y); break;
      case Drag::kColBox: SplitCols(x); break;
      // A bar dropped too near an edge closes the row it squeezes: 0 the upper, 1 the lower.
      case Drag::kRowBar:
        if (y < kMinPane) RemoveRow(0);
        else if (size.y - y - kBar < kMinPane) RemoveRow(1);
        else m_splitY = y;
        break;
      case Drag::kColBar:
        if (x < kMinPane) RemoveCol(0);
        else if (size.x - x - kBar < kMinPane) RemoveCol(1);
        else m_splitX = x;
        break;
      case Drag::kNone: break;
    }
    Arrange();
  }
  Drag over = m_drag != Drag::kNone ? m_drag : HitTest(p);
  bool rows = over == Drag::kRowBox || over == Drag::kRowBar;
  bool cols = over == Drag::kColBox || over == Drag::kColBar;
  SetCursor(rows ? wxCursor(wxCURSOR_SIZENS) : cols ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
}

// If the first view has no address yet, the new one opens the current table's selected record.
// Otherwise it is given the first view's request before the load, because the view builds its open
// script from that request when the document completes.
CPendrikView* CPageSplitter::NewView() {
  auto* view = new CPendrikView(this, m_frame);
  // A related view of the same page.
  std::string address = m_views[0][0]->Address();
  if (address.empty()) {
    view->NavigateCurrentRecord();
  } else {
    view->KeepRequest(m_views[0][0]->request());
    view->LoadAddress(address);
  }
  return view;
}

void CPageSplitter::SplitRows(int y) {
  if (m_rows >= kMaxRows) return;
  // Both rows must keep the smallest size.
  if (y < kMinPane || GetClientSize().y - y - kBar < kMinPane) return;
  m_splitY = y;
  // A row split adds a view for each column, and the count rises only once the cells are filled,
  // so no loop over the rows meets an empty one.
  for (int c = 0; c < m_cols; ++c) m_views[1][c] = NewView();
  m_rows = 2;
}

void CPageSplitter::SplitCols(int x) {
  if (m_cols >= kMaxCols) return;
  if (x < kMinPane || GetClientSize().x - x - kBar < kMinPane) return;
  m_splitX = x;
  for (int r = 0; r < m_rows; ++r) m_views[r][1] = NewView();
  m_cols = 2;
}

void CPageSplitter::RemoveRow(int row) {
  if (m_rows < 2) return;
  for (int c = 0; c < m_cols; ++c) {
    // The frame drops its pointer to the view first, since Destroy would leave it dangling.
    m_frame->OnViewRemoved(m_views[row][c]);
    m_views[row][c]->Destroy();
    if (row == 0) m_views[0][c] = m_views[1][c];
    m_views[1][c] = nullptr;
  }
  m_rows = 1;
}

void CPageSplitter::RemoveCol(int col) {
  if (m_cols < 2) return;
  for (int r = 0; r < m_rows; ++r) {
    m_frame->OnViewRemoved(m_views[r][col]);
    m_views[r][col]->Destroy();
    // When the left column goes, the right one moves over, because a single column is always
    // column 0.
    if (col == 0) m_views[r][0] = m_views[r][1];
    m_views[r][1] = nullptr;
  }
  m_cols = 1;
}

// ---------------------------------------------------------------------------
// CChildFrame

CChildFrame::CChildFrame(wxAuiMDIParentFrame* parent, PageWindowHost* host, const wxString& title)
    : wxAuiMDIChildFrame(parent, wxID_ANY, title), m_host(host), m_docTitle(title) {
  m_splitter = new CPageSplitter(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_splitter, 1, wxEXPAND);
  SetSizer(sizer);
  // The page commands go to the active view.
  for (const CPendrikView::Command& command : CPendrikView::Commands())
    Bind(wxEVT_MENU, [this, run = command.run](wxCommandEvent&) { run(*view()); }, WxId(command.id));
  m_tabs = parent->GetNotebook();
  // The notebook belongs to the parent and is shared, so every page window's handler can see a
  // right click on whichever tab.
  if (m_tabs) m_tabs->Bind(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, &CChildFrame::OnTabRightUp, this);
  // The native view gets its size only from a layout after creation.
  CallAfter([this] { Layout(); });
}

CChildFrame::~CChildFrame() {
  if (m_tabs) m_tabs->Unbind(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, &CChildFrame::OnTabRightUp, this);
}

void CChildFrame::SetDocumentTitle(const wxString& title) {
  m_docTitle = title;
  SetTitle(title);
  if (m_host) m_host->OnDocumentTitle(this);
}

void CChildFrame::OnViewRemoved(CPendrikView* view) {
  if (m_active == view) m_active = nullptr;
}

// As a document window does with files dropped on it: the main window comes
// forward and each file opens as a document of its own.
void CChildFrame::OnFilesDropped(const std::vector<std::string>& paths) {
  if (!m_host) return;
  if (wxWindow* top = wxGetTopLevelParent(this)) top->Raise();
  for (const std::string& path : paths) {
    std::error_code ec;
    // Folders and paths that cannot be examined are passed over without an exception.
    if (std::filesystem::is_regular_file(path, ec)) m_host->OpenDocumentFile(path);
  }
}

void CChildFrame::OnTabRightUp(wxAuiNotebookEvent& event) {
  // The tab strip sends it with its own index.
  auto* strip = dynamic_cast<wxAuiTabCtrl*>(event.GetEventObject());
  wxWindow* page = nullptr;
  // A notebook can be split into several strips, and an index from one counts only its own tabs,
  // so the strip is asked before the notebook.
  if (strip && event.GetSelection() >= 0)
    page = strip->GetWindowFromIdx(static_cast<size_t>(event.GetSelection()));
  else if (m_tabs && event.GetSelection() >= 0 &&
           static_cast<size_t>(event.GetSelection()) < m_tabs->GetPageCount())
    page = m_tabs->GetPage(static_cast<size_t>(event.GetSelection()));
  if (page != this) {
    // Skipping lets the handlers of the other page windows look at the click.
    event.Skip();
    return;
  }
  ShowWindowMenu();
}

void CChildFrame::ShowWindowMenu() {
  wxMenu menu;
  menu.Append(kMenuClose, U("关闭(&C)"));
  menu.AppendSeparator();
  menu.Append(kMenuNext, U("下一个(&T)"));
  wxWindow* owner = m_tabs ? static_cast<wxWindow*>(m_tabs) : this;
  // The choice is returned rather than sent as a menu event, so the small ids cannot run page
  // commands; a dismissed menu matches neither branch.
  int chosen = owner->GetPopupMenuSelectionFromUser(menu);
  if (chosen == kMenuClose) {
    Close();
  } else if (chosen == kMenuNext) {
    if (auto* parent = dynamic_cast<wxAuiMDIParentFrame*>(GetMDIParent())) parent->ActivateNext();
  }
}
