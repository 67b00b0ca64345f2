#include "main_frame.h"

#include <limits>

#include <wx/filename.h>

#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "commands.h"
#include "page_tables.h"
#include "page_view.h"
#include "shell_state.h"
#include "tree_panes.h"

namespace {

CMainFrame* g_mainFrame = nullptr;

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

}  // namespace

CMainFrame* CMainFrame::Get() { return g_mainFrame; }

wxFileHistory& CMainFrame::fileHistory() {
  // The toolkit's menu items take ids below 0x7FFF, so the recent files use
  // its own file ids (wxID_FILE1...) in place of ID_FILE_MRU_FIRST.
  static wxFileHistory history(4, wxID_FILE1);
  return history;
}

int CMainFrame::StartPane(bool restore) {
  if (!restore || g_nActiveTable == 1) return ID_PANE_BIBLE;
  return g_nActiveTable == 2 ? ID_PANE_STUDY : ID_PANE_REFER;
}

PageRecord* CMainFrame::StartTable() {
  if (!ReadIniInt("config", "DEFAULT")) return BibleTable;
  int pane = StartPane(true);
  for (const PageTableInfo& info : kPageTables)
    if (info.paneId == pane) return info.table;
  return BibleTable;
}

CMainFrame::CMainFrame()
    : m_paneGroups(this, m_mgr,
                   [this](int id, wxWindow* parent) { return CreatePaneWindow(id, parent); }) {
  g_mainFrame = this;
  // The display switches kept in memory for the commands and their checks.
  g_bUseGbk = ReadIniInt("config", "USEGBK");
  g_bClassic = ReadIniInt("config", "CLASSIC");
  g_bDefaultPage = ReadIniInt("config", "DEFAULT");
  g_nHob = static_cast<unsigned short>(ReadIniInt("config", "HOB"));
  g_bBookDefault = ReadIniInt("config", "BOOKDEFAULT");
  g_bSlideMode = ReadIniInt("PPTMODE", "MODE");
  // The settings pane's values (they set g_bMsgMode too).
  m_cfgValues = ReadCfgValues();
  g_bPageLoaded = 0;
  g_pCurTable = BibleTable;
  m_strLayoutFile =
      LayoutFilePath(wxStandardPaths::Get().GetExecutablePath().utf8_string());
}

CMainFrame::~CMainFrame() {
  if (m_recentMenu) fileHistory().RemoveMenu(m_recentMenu);
  m_mgr.UnInit();
  if (g_mainFrame == this) g_mainFrame = nullptr;
  g_pSavedTree = nullptr;
  g_pOutputPane = nullptr;
}

bool CMainFrame::Create(const wxRect& rect) {
  if (!wxAuiMDIParentFrame::Create(nullptr, wxID_ANY, "Pendrik", rect.GetPosition(),
                                   rect.GetSize(), wxDEFAULT_FRAME_STYLE))
    return false;
  SetWindowMenu(nullptr);
  m_mgr.SetManagedWindow(this);
  m_mgr.SetFlags(wxAUI_MGR_DEFAULT | wxAUI_MGR_ALLOW_ACTIVE_PANE);

  CreateStatusBarFields();
  CreateMenuBar();
  CreateToolbars();

  m_mgr.AddPane(GetClientWindow(), wxAuiPaneInfo().Name("pages").CenterPane());
  m_paneGroups.Create();

  int pane = StartPane(g_bDefaultPage != 0);
  ShowPane(ID_PANE_NOTES, false);
  ShowPane(pane, false);
  if (g_bDefaultPage) {
    if (auto* treePane = dynamic_cast<CTreePane*>(PaneContent(pane))) {
      g_pSavedTree = treePane->tree();
      g_pCurTable = treePane->info().table;
    }
  }
  m_mgr.Update();
  LoadLayout();
  // The manager lays the panes out on a size change: the toolbars' rows
  // are fitted to the new width first.
  m_mgr.Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    if (ArrangeToolbars()) m_mgr.Update();
    e.Skip();
  });
  if (ArrangeToolbars()) m_mgr.Update();

  BindCommands();
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
  Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);
  // A recent file chosen from the menu opens as a dropped one does.
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent& e) {
        size_t index = static_cast<size_t>(e.GetId() - wxID_FILE1);
        if (index < fileHistory().GetCount())
          OpenDocumentFile(fileHistory().GetHistoryFile(index).utf8_string());
      },
      wxID_FILE1, wxID_FILE9);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) { OnMoveOrSize(); e.Skip(); });
  Bind(wxEVT_MOVE, [this](wxMoveEvent& e) { OnMoveOrSize(); e.Skip(); });
  GetNotebook()->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& e) {
    UpdateFrameTitle();
    e.Skip();
  });
  return true;
}

void CMainFrame::CreateStatusBarFields() {
  wxStatusBar* bar = CreateStatusBar(4, wxSTB_DEFAULT_STYLE, ID_STATUS_BAR);
  int widths[] = {-1, 40, 40, 40};
  bar->SetStatusWidths(4, widths);
}

wxWindow* CMainFrame::CreatePaneWindow(int id, wxWindow* parent) {
  switch (id) {
    case ID_PANE_BIBLE: return new CBiblePane(parent, this);
    case ID_PANE_STUDY: return new CStudyPane(parent, this);
    case ID_PANE_POEMS: return new CPsmPane(parent, this);
    case ID_PANE_REFER: return new CReferPane(parent, this);
    case ID_PANE_SETTINGS: {
      auto* cfg = new CCfgPane(parent, m_cfgValues);
      if (m_nGridTheme != 2) cfg->SetGridTheme(m_nGridTheme);
      return cfg;
    }
    case ID_PANE_RESULTS: return new COutputPane(parent);
    case ID_PANE_NOTES: return new CNoteView(parent);
    default: return nullptr;
  }
}

CChildFrame* CMainFrame::OpenPageWindow() { return OpenPageWindow(TableSelection::Current()); }

CChildFrame* CMainFrame::OpenPageWindow(const PageRequest& request) {
  ++m_nPageNumber;
  wxString title = U("页") + wxString::Format("%d", m_nPageNumber);
  auto* child = new CChildFrame(this, this, title);
  child->Show();
  child->view()->OnInitialUpdate(request);
  UpdateFrameTitle();
  return child;
}

void CMainFrame::OpenRecord(const PageRequest& request) {
  if (CChildFrame* child = ActivePage()) child->view()->Open(request);
  else OpenPageWindow(request);
}

void CMainFrame::OpenDocumentFile(const std::string& path) {
  for (CChildFrame* page : PageWindows()) {
    if (page->documentPath() == path) {
      page->Activate();
      return;
    }
  }
  CChildFrame* child = OpenPageWindow();
  child->SetDocumentPath(path);
  child->SetDocumentTitle(wxFileName(wxString::FromUTF8(path.c_str())).GetFullName());
  fileHistory().AddFileToHistory(wxString::FromUTF8(path.c_str()));
}

CChildFrame* CMainFrame::ActivePage() const {
  return dynamic_cast<CChildFrame*>(const_cast<CMainFrame*>(this)->GetActiveChild());
}

std::vector<CChildFrame*> CMainFrame::PageWindows() const {
  std::vector<CChildFrame*> pages;
  wxAuiNotebook* notebook = const_cast<CMainFrame*>(this)->GetNotebook();
  if (!notebook) return pages;
  for (size_t i = 0; i < notebook->GetPageCount(); ++i)
    if (auto* child = dynamic_cast<CChildFrame*>(notebook->GetPage(i))) pages.push_back(child);
  return pages;
}

void CMainFrame::OnDocumentTitle(CChildFrame* child) {
  if (child == ActivePage()) UpdateFrameTitle();
}

void CMainFrame::UpdateFrameTitle() {
  CChildFrame* child = ActivePage();
  wxString title = "Pendrik";
  if (child) title += " - " + child->documentTitle();
  if (GetTitle() != title) {
    SetTitle(title);
    NotifyMainCaption(title.utf8_string());
  }
}

void CMainFrame::SetCaptionFromPage(const wxString& caption) {
  // The caption names the page the active page window shows, as its tab
  // does: a frame of a frameset or a pop-up's page does not rename it.
  CChildFrame* child = ActivePage();
  wxString title = child && !child->documentTitle().empty() ? child->documentTitle() : caption;
  if (GetTitle() == title) return;
  SetTitle(title);
  NotifyMainCaption(title.utf8_string());
}

wxAuiToolBar* CMainFrame::toolbar(const wxString& caption) const {
  for (wxAuiToolBar* bar : m_toolbars)
    if (bar->GetName() == caption) return bar;
  return nullptr;
}

wxRect CMainFrame::NormalRect() const {
  if (IsMaximized() || IsFullScreen() || IsIconized() || m_rcNormal.IsEmpty()) return m_rcNormal;
  return GetRect();
}

void CMainFrame::KeepPlaceWhenShown(const wxPoint& place) {
  m_place = place;
  m_placeChecks = 40;  // two seconds at most
  m_placeTimer.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (!IsShownOnScreen()) return;
    // A maximised window is left alone.
    if (IsMaximized() || IsFullScreen() || IsIconized() || --m_placeChecks <= 0) {
      m_placeTimer.Stop();
      return;
    }
    // The window manager may place the window only some time after it was
    // mapped, after our first look found it where it belongs: it is watched
    // for the whole two seconds.
    if (GetPosition() != m_place) Move(m_place);
  }, m_placeTimer.GetId());
  m_placeTimer.Start(50);
}

void CMainFrame::OnMoveOrSize() {
  if (!IsMaximized() && !IsFullScreen() && !IsIconized() && IsShown()) m_rcNormal = GetRect();
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
  TrackSettingsFocus();
  if (wxStatusBar* bar = GetStatusBar()) {
    auto set = [bar](int field, bool on, const char* text) {
      wxString value = on ? U(text) : wxString();
      if (bar->GetStatusText(field) != value) bar->SetStatusText(value, field);
    };
    set(1, wxGetKeyState(WXK_CAPITAL), "大写");
    set(2, wxGetKeyState(WXK_NUMLOCK), "数字");
    set(3, wxGetKeyState(WXK_SCROLL), "滚动");
  }
  event.Skip();
}

// The settings pane is active while the focus is in it; when the focus goes
// elsewhere in the frame (another pane, a page or its browser), the pane has
// lost the activation and its settings are applied.
void CMainFrame::TrackSettingsFocus() {
  CCfgPane* cfg = cfgPane();
  if (!cfg) return;
  // While no window of the reader holds the focus (a colour or font dialog
  // the pane opened, or another program), the pane keeps its state: the
  // dialog's choice is applied when the focus goes elsewhere afterwards.
  wxWindow* focus = FindFocus();
  if (!focus) return;
  bool inside = cfg->HoldsFocus(focus);
  if (inside && !m_bSettingsActive) {
    m_bSettingsActive = true;
    cfg->RefreshSwitches();
  } else if (!inside && m_bSettingsActive) {
    m_bSettingsActive = false;
    cfg->ApplySettings();
  }
}

void CMainFrame::OnActivate(wxActivateEvent& event) {
  if (!event.GetActive()) {
    // Leaving: remember the focus when it is in a docking pane.
    wxWindow* focus = FindFocus();
    m_savedFocus = m_paneGroups.PaneHolding(focus) ? focus : nullptr;
  } else if (wxWindow* focus = m_savedFocus.get()) {
    m_savedFocus = nullptr;
    focus->SetFocus();
  }
  event.Skip();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  if (m_closing) {
    event.Skip();
    return;
  }
  m_closing = true;
  // Settings edited and not yet applied are not lost.
  // (also those an earlier apply could not write).
  CCfgPane* cfg = cfgPane();
  if (cfg && (m_bSettingsActive || cfg->hasFailedWrites())) {
    m_bSettingsActive = false;
    cfg->ApplySettings();
  }
  SaveLayout();
  wxRect r = NormalRect();
  if (r.IsEmpty()) r = GetRect();
  WriteWindowPlacementValue("LEFT", r.GetLeft());
  WriteWindowPlacementValue("TOP", r.GetTop());
  WriteWindowPlacementValue("BOTTOM", r.GetTop() + r.GetHeight());
  WriteWindowPlacementValue("RIGHT", r.GetLeft() + r.GetWidth());
  event.Skip();
}

void SendReconfigureToFrame(wxWindow* window) {
  for (wxWindow* w = window; w; w = w->GetParent()) {
    if (auto* frame = dynamic_cast<CMainFrame*>(w)) {
      wxCommandEvent reconfigure(wxEVT_MENU, ID_RECONFIGURE);
      reconfigure.SetEventObject(frame);
      frame->ProcessWindowEvent(reconfigure);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// The layout file and the themes.

CCfgPane* CMainFrame::cfgPane() const { return dynamic_cast<CCfgPane*>(PaneContent(ID_PANE_SETTINGS)); }

LayoutNode CMainFrame::CaptureLayout(bool withControls) {
  LayoutNode layout;
  layout.present = true;
  layout.hasCommandBars = true;
  if (withControls)
    for (wxAuiToolBar* bar : m_toolbars) layout.bars.push_back({bar->GetName(), ToolbarButtons(bar)});
  layout.shortcuts = m_shortcuts;
  layout.hasShortcuts = true;
  layout.options = m_options;
  // The bars are kept on their own rows, not on those a narrow window
  // wrapped them onto.
  ArrangeToolbars(std::numeric_limits<int>::max());
  for (const wxString& part : PerspectiveParts(m_mgr.SavePerspective())) {
    wxString name = part.StartsWith("name=") ? part.Mid(5).BeforeFirst(';') : wxString();
    (toolbar(name) ? layout.commandBars : layout.dockingPane) += part + "|";
  }
  ArrangeToolbars();
  layout.groups = m_paneGroups.States();
  return layout;
}

bool CMainFrame::ApplyLayout(const LayoutNode& layout) {
  wxString before = m_mgr.SavePerspective();
  if (!m_mgr.LoadPerspective(JoinPerspective(layout.commandBars, layout.dockingPane), false)) {
    m_mgr.LoadPerspective(before, false);
    return false;
  }
  // The page area always stays.
  m_mgr.GetPane(GetClientWindow()).Show();
  m_options = layout.options;
  for (wxAuiToolBar* bar : m_toolbars) {
    // The bar's buttons as kept, of the commands a bar can hold; else the
    // ones it has (again with the options).
    std::vector<int> buttons = ToolbarButtons(bar);
    for (const LayoutBarButtons& kept : layout.bars) {
      if (kept.name != bar->GetName()) continue;
      buttons.clear();
      for (int id : kept.buttons)
        if (IsToolbarCommand(id)) buttons.push_back(id);
    }
    bool shown = m_mgr.GetPane(bar).IsShown();
    FillToolbar(bar, buttons);
    m_mgr.GetPane(bar).Show(shown);
  }
  if (layout.hasShortcuts) {
    m_shortcuts = layout.shortcuts;
    ApplyShortcuts();
  }
  m_paneGroups.ApplyStates(layout.groups);
  ArrangeToolbars();
  m_mgr.Update();
  return true;
}

void CMainFrame::LoadLayout() {
  std::string text;
  LayoutFile file;
  if (!ReadLayoutFile(m_strLayoutFile, &text) || !ParseLayoutFile(text, &file)) return;
  if (!ApplyLayout(file.normal)) return;
  if (file.fullScreen.present && file.fullScreen.hasCommandBars) m_fullScreenLayout = file.fullScreen;
}

void CMainFrame::SaveLayout() {
  // Back to windowed mode first, so that the normal layout is the windowed one.
  if (m_bFullScreen) OnViewFullScreen();
  LayoutFile file;
  file.normal = CaptureLayout();
  file.fullScreen = m_fullScreenLayout;
  WriteFileAtomically(m_strLayoutFile, SerializeLayoutFile(file));
}

int CMainFrame::theme(int command) const {
  switch (command) {
    case ID_THEME_BARS: return m_nBarTheme;
    case ID_THEME_PANES: return m_nPaneTheme;
    case ID_THEME_TASKPANEL: return m_nTaskPanelTheme;
    case ID_THEME_GRID: return m_nGridTheme;
    default: return -1;
  }
}

