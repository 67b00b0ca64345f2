// The main frame's commands: every command id is bound here to its body and
// to the update handler that checks and enables it (the page commands go to
// the active page view first, see CPendrikView::Commands), with the pane
// commands and the search.
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include <functional>
#include <set>

#include "commands.h"
#include "main_frame.h"
#include "notes_transfer.h"
#include "page_view.h"
#include "shell_state.h"
#include "wx_utf8.h"

void CMainFrame::BindCommands() {
  // Commands of no family: one body each.
  const std::pair<int, std::function<void()>> commands[] = {
      // New page (57600 only when no page view takes it: it navigates there).
      {ID_NEW_PAGE, [this] { OpenPageWindow(); }},
      {ID_FILE_NEW, [this] { OpenPageWindow(); }},
      {ID_WINDOW_NEW, [this] { OpenPageWindow(); }},
      {ID_FILE_CLOSE,
       [this] {
         if (CChildFrame* child = ActivePage()) child->Close(true);
         UpdateFrameTitle();
       }},
      {ID_CLOSE_ALL, [this] { OnCloseAllDocuments(); }},
      {ID_APP_EXIT, [this] { Close(); }},
      // The print dialog has the preview.
      {ID_FILE_PRINT_PREVIEW,
       [this] {
         if (CChildFrame* child = ActivePage()) child->view()->Print();
       }},
      {ID_FILE_PRINT_SETUP, [this] { RunPrintSetup(this); }},
      {ID_FILE_SAVE_AS, [this] { OnSaveAs(); }},
      {ID_EXPORT_NOTES, [this] { OnExportNotes(this); }},
      {ID_IMPORT_NOTES, [this] { OnImportNotes(this); }},
      {ID_APP_ABOUT, [this] { OnAbout(); }},
      {ID_OTHER_PANES, [this] { ShowPane(m_nBottomPane, true); }},
      {ID_AUTOHIDE_ALL, [this] { m_paneGroups.AutoHideAll(); }},
      {ID_WINDOW_LIST, [this] { OnWindowList(); }},
      {ID_MORE_WINDOWS, [this] { OnWindowList(); }},
      {ID_WORKSPACE, [this] { ShowPane(ID_PANE_BIBLE, true); }},
      {ID_CUSTOMIZE, [this] { OnCustomize(); }},
      {ID_SEARCH, [this] { OnSearch(); }},
      // Once the chevron's menu and the toolbar's click are done with.
      {ID_SEARCH_WORDS, [this] { CallAfter([this] { OnTypeSearchWords(); }); }},
      {ID_FULL_SCREEN, [this] { OnViewFullScreen(); }},
  };
  std::set<int> own;
  for (const auto& command : commands) {
    Bind(wxEVT_MENU, [run = command.second](wxCommandEvent&) { run(); }, WxId(command.first));
    own.insert(command.first);
  }

  Bind(wxEVT_MENU, &CMainFrame::OnShowPane, this, ID_PANE_BIBLE, ID_PANE_SETTINGS);
  Bind(wxEVT_MENU, &CMainFrame::OnShowBottomPane, this, ID_PANE_RESULTS, ID_PANE_NOTES);
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnSwitchTheme(CommandOfWxId(e.GetId())); },
       WxId(ID_THEME_BARS), WxId(ID_THEME_GRID));
  Bind(wxEVT_MENU, &CMainFrame::OnNextPane, this, WxId(ID_NEXT_PANE), WxId(ID_PREV_PANE));
  // Show or hide a toolbar.
  auto toggleBar = [this](wxCommandEvent& e) {
    if (wxAuiToolBar* bar = ToolbarOfCommand(CommandOfWxId(e.GetId()))) {
      wxAuiPaneInfo& info = m_mgr.GetPane(bar);
      info.Show(!info.IsShown());
      ArrangeToolbars();
      m_mgr.Update();
    }
  };
  Bind(wxEVT_MENU, toggleBar, WxId(ID_VIEW_TOOLBAR));
  Bind(wxEVT_MENU, toggleBar, WxId(ID_TOOLBAR_SECOND), WxId(ID_TOOLBAR_LAST));
  auto checkBar = [this](wxUpdateUIEvent& e) {
    if (wxAuiToolBar* bar = ToolbarOfCommand(CommandOfWxId(e.GetId()))) e.Check(m_mgr.GetPane(bar).IsShown());
  };
  Bind(wxEVT_UPDATE_UI, checkBar, WxId(ID_VIEW_TOOLBAR));
  Bind(wxEVT_UPDATE_UI, checkBar, WxId(ID_TOOLBAR_SECOND), WxId(ID_TOOLBAR_LAST));
  // The other numbers of the page commands and the skins button stay
  // enabled and do nothing when no page view takes them.
  auto nothing = [](wxCommandEvent&) {};
  for (int id = ID_PAGE_FIRST; id <= ID_PAGE_LAST; ++id)
    if (!own.count(id)) Bind(wxEVT_MENU, nothing, id);
  Bind(wxEVT_MENU, nothing, ID_SKINS);

  // The update handlers: what checks and enables each command.
  auto dayCommand = [](wxUpdateUIEvent& e) { e.Enable(g_bPageLoaded != 0); };
  auto frameCommand = [](unsigned short bit) {
    return [bit](wxUpdateUIEvent& e) {
      e.Enable((g_nHob & 8) != 0);
      e.Check((g_nHob & bit) != 0);
    };
  };
  const std::pair<int, std::function<void(wxUpdateUIEvent&)>> updates[] = {
      {ID_SLIDE_MODE, [](wxUpdateUIEvent& e) { e.Check(g_bSlideMode != 0); }},
      {ID_PREV_DAY, dayCommand},
      {ID_NEXT_DAY, dayCommand},
      {ID_FULL_SCREEN, [this](wxUpdateUIEvent& e) { e.Check(m_bFullScreen); }},
      {ID_FRAME_MANNA, frameCommand(1)},
      {ID_FRAME_NOTES, frameCommand(2)},
      {ID_FRAME_OUTLINE, frameCommand(4)},
      {ID_MSG_MODE, [](wxUpdateUIEvent& e) { e.Check(g_bMsgMode != 0); }},
      {ID_SIMPLIFIED, [](wxUpdateUIEvent& e) { e.Check(g_bUseGbk == 0); }},
      {ID_NEW_LAYOUT, [](wxUpdateUIEvent& e) { e.Check(g_bClassic != 0); }},
      {ID_OTHER_PANES,
       [this](wxUpdateUIEvent& e) {
         e.Enable(true);
         UpdateSplitButton();
       }},
  };
  for (const auto& update : updates) Bind(wxEVT_UPDATE_UI, update.second, WxId(update.first));
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(CommandOfWxId(e.GetId()) == m_nThemeCmd); },
       WxId(ID_THEME_BARS), WxId(ID_THEME_GRID));
}

void CMainFrame::OnShowPane(wxCommandEvent& event) { ShowPane(event.GetId(), true); }

void CMainFrame::OnShowBottomPane(wxCommandEvent& event) {
  m_nBottomPane = event.GetId();
  UpdateSplitButton();
  ShowPane(m_nBottomPane, true);
}

// Next and previous pane: the focus goes round the shown panes.
void CMainFrame::OnNextPane(wxCommandEvent& event) {
  std::vector<int> shown = m_paneGroups.ShownPanes();
  if (shown.empty()) return;
  size_t at = 0;
  int current = m_paneGroups.PaneHolding(FindFocus());
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i] == current)
      at = (i + (CommandOfWxId(event.GetId()) == ID_NEXT_PANE ? 1 : shown.size() - 1)) % shown.size();
  PaneContent(shown[at])->SetFocus();
}

namespace {

// Puts new search words at the top of the combo's list, unless an entry
// begins with them already; true when they were added.
bool RememberSearchWords(wxComboBox* combo, const wxString& words) {
  if (words.empty()) return false;
  for (unsigned i = 0; i < combo->GetCount(); ++i)
    if (combo->GetString(i).Lower().StartsWith(words.Lower())) return false;
  combo->Insert(words, 0);
  return true;
}

}  // namespace

void CMainFrame::OnSearchWordsEnter() {
  m_nSearchWordSel = m_searchWords->GetSelection();
  m_strSearch = m_searchWords->GetValue();
  if (RememberSearchWords(m_searchWords, m_strSearch)) m_nSearchWordSel = 0;
}

void CMainFrame::OnTypeSearchWords() {
  wxTextEntryDialog dialog(this, U("查找词"), U("查找"), m_searchWords->GetValue());
  if (dialog.ShowModal() != wxID_OK) return;
  m_searchWords->SetValue(dialog.GetValue());
  OnSearch();
}

void CMainFrame::OnSearch() {
  m_strSearch = m_searchWords->GetValue();
  RememberSearchWords(m_searchWords, m_strSearch);
  ShowPane(ID_PANE_RESULTS, true);
  if (auto* output = dynamic_cast<COutputPane*>(PaneContent(ID_PANE_RESULTS)))
    output->RunSearch(m_strSearch.utf8_string());
}

void CMainFrame::OnAbout() {
  wxDialog dialog(this, 100, U("关于 Pendrik"));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(&dialog, 1003, U("Pendrik 圣经阅读 3.0.8955 β")), 0, wxALL, 10);
  sizer->Add(new wxStaticText(&dialog, 1004, U("Veltari圣经")), 0, wxLEFT | wxRIGHT, 10);
  sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK), 0, wxALL | wxALIGN_RIGHT, 10);
  dialog.SetSizerAndFit(sizer);
  dialog.ShowModal();
}
