// The main frame's visual themes: the four theme commands step through the
// numbers of the command bars, the docking panes, the task panel and the
// property grid.
#include "main_frame.h"

int NextBarTheme(int theme) {
  theme = (theme + 1) % 8;
  return theme == 5 || theme == 6 ? 7 : theme;
}

int NextPaneTheme(int theme) {
  theme = (theme + 1) % 18;
  return theme >= 10 && theme <= 12 ? 13 : theme;
}

void CMainFrame::OnSwitchTheme(int command) {
  m_nThemeCmd = command;
  switch (command) {
    case ID_THEME_BARS: {
      // Command bars: a plain or a shaded background.
      m_nBarTheme = NextBarTheme(m_nBarTheme);
      for (wxAuiToolBar* bar : m_toolbars) {
        long style = bar->GetWindowStyleFlag() & ~wxAUI_TB_PLAIN_BACKGROUND;
        if (m_nBarTheme % 2) style |= wxAUI_TB_PLAIN_BACKGROUND;
        bar->SetWindowStyleFlag(style);
        bar->Refresh();
      }
      break;
    }
    case ID_THEME_PANES:
      // Docking panes: the caption shading and the tab look.
      m_nPaneTheme = NextPaneTheme(m_nPaneTheme);
      m_paneGroups.ApplyTheme(m_nPaneTheme);
      m_mgr.Update();
      break;
    case ID_THEME_TASKPANEL: m_nTaskPanelTheme = (m_nTaskPanelTheme + 1) % 14; break;
    case ID_THEME_GRID:
      m_nGridTheme = (m_nGridTheme + 1) % 8;
      if (CCfgPane* cfg = cfgPane()) cfg->SetGridTheme(m_nGridTheme);
      break;
  }
  Refresh();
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
