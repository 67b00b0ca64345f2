// What the main frame keeps between runs: the layout of its bars and panes
// in the layout file, the second layout of full screen, and the window's
// place (watched once it shows, written at closing).
#include <limits>

#include "commands.h"
#include "main_frame.h"
#include "shell_state.h"
#include "wx_utf8.h"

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

void CMainFrame::OnViewFullScreen() {
  m_bFullScreen = !m_bFullScreen;
  LayoutNode leaving = CaptureLayout(false);
  if (!m_fullScreenLayout.present || !m_fullScreenLayout.hasCommandBars ||
      !ApplyLayout(m_fullScreenLayout)) {
    // No stored arrangement: only the menu bar and the one-button bar stay,
    // and every pane closes.
    for (wxAuiToolBar* bar : m_toolbars) m_mgr.GetPane(bar).Show(bar->GetName() == U("全屏"));
    m_paneGroups.CloseAll();
  }
  m_fullScreenLayout = leaving;
  if (m_bFullScreen) {
    m_rcNormal = GetRect();
    ShowFullScreen(true, wxFULLSCREEN_NOBORDER | wxFULLSCREEN_NOCAPTION | wxFULLSCREEN_NOSTATUSBAR);
  } else {
    ShowFullScreen(false);
    if (!m_rcNormal.IsEmpty()) SetSize(m_rcNormal);
  }
  m_mgr.Update();
}

wxRect CMainFrame::NormalRect() const {
  if (IsMaximized() || IsFullScreen() || IsIconized() || m_rcNormal.IsEmpty()) return m_rcNormal;
  return GetRect();
}

void CMainFrame::KeepPlaceWhenShown(const wxRect& place) {
  m_place = place;
  m_placeClient = GetClientSize();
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
    if (GetPosition() != m_place.GetPosition()) Move(m_place.GetPosition());
    // Its borders, told after the window was shown, grow the window around
    // an unchanged inside: it is brought back to its size once. A window
    // resized by other means keeps its new size.
    if (GetSize() != m_place.GetSize() && GetClientSize() == m_placeClient) SetSize(m_place.GetSize());
  }, m_placeTimer.GetId());
  m_placeTimer.Start(50);
}

void CMainFrame::OnMoveOrSize() {
  if (!IsMaximized() && !IsFullScreen() && !IsIconized() && IsShown()) m_rcNormal = GetRect();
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
  WriteWindowPlacement({r.GetLeft(), r.GetTop(), r.GetLeft() + r.GetWidth(), r.GetTop() + r.GetHeight()});
  event.Skip();
}
