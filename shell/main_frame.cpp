// The main frame: building it, the pane windows it creates when a pane is
// first shown, and what it does on idle and activation. main_frame.h says
// which file holds its other members.
#include "main_frame.h"

#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "page_tables.h"
#include "page_view.h"
#include "shell_state.h"
#include "tree_panes.h"
#include "wx_utf8.h"

namespace {

CMainFrame* g_mainFrame = nullptr;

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
  // The bars, panes and kept layout are laid out once, when all are there.
  m_mgr.HoldUpdates();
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
  LoadLayout();
  // The manager lays the panes out on a size change: the toolbars' rows
  // are fitted to the new width first.
  m_mgr.Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    if (ArrangeToolbars()) m_mgr.Update();
    e.Skip();
  });
  ArrangeToolbars();
  m_mgr.ReleaseUpdates();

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
  wxStatusBar* bar = CreateStatusBar(4, wxSTB_DEFAULT_STYLE, WxId(ID_STATUS_BAR));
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

CCfgPane* CMainFrame::cfgPane() const { return dynamic_cast<CCfgPane*>(PaneContent(ID_PANE_SETTINGS)); }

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
