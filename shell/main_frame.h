// The main window: a tabbed multiple-page frame whose page tabs are the
// centre of a docking layout, with the menu bar, toolbars, status bar and the
// seven docking panes around them.
//
// Its members live in one file a concern:
//   main_frame.cpp           building the frame, creating the pane windows,
//                            idle, activation and the settings pane's focus;
//   main_frame_bars.cpp      the menu bar, the toolbars and their rows, the
//                            keyboard shortcuts, the split button, customize;
//   main_frame_commands.cpp  the binding of every command id to its body and
//                            its update handler, the pane commands, the search;
//   main_frame_pages.cpp     the page windows, the caption, window list, close
//                            all and save as;
//   main_frame_layout.cpp    the layout file, full screen and the window's
//                            place, and closing;
//   main_frame_themes.cpp    the theme commands.
// The texts, menus, toolbars and keys as first built are in commands.cpp; the
// docking itself is PaneGroups'.
#pragma once
#include <wx/aui/aui.h>
#include <wx/timer.h>
#include <wx/combobox.h>
#include <wx/filehistory.h>
#include <wx/weakref.h>

#include <map>
#include <string>
#include <vector>

#include "cfg_pane.h"
#include "command_ids.h"
#include "layout_file.h"
#include "page_window.h"
#include "pane_groups.h"

class CChildFrame;
struct PageRecord;
class CMainFrame;
class CBiblePane;
class CStudyPane;
class CReferPane;
class CPsmPane;
class CNoteView;
class COutputPane;

class CMainFrame : public wxAuiMDIParentFrame, public PageWindowHost {
 public:
  CMainFrame();
  ~CMainFrame() override;
  static CMainFrame* Get();
  // The tree pane shown at start: the one of the table active last when the
  // saved item is restored (`restore`), else the Bible's.
  static int StartPane(bool restore);
  // The table whose current record the first page window shows.
  static PageRecord* StartTable();

  // Creates the window at the given rectangle, so that the first layout of
  // the panes is made for the size the window opens with.
  bool Create(const wxRect& rect);
  // Moves the window to its saved place and size once it is on the screen: a
  // window manager may place a new window by a rule of its own, and its
  // borders, told only after the window is shown, would grow it.
  void KeepPlaceWhenShown(const wxRect& place);
  // A new page window showing the current record.
  CChildFrame* OpenPageWindow() override;
  CChildFrame* OpenPageWindow(const PageRequest& request);
  void OpenRecord(const PageRequest& request) override;
  CChildFrame* ActivePage() const;
  std::vector<CChildFrame*> PageWindows() const;

  void ShowPane(int id, bool focus) { m_paneGroups.Show(id, focus); }
  bool IsPaneShown(int id) const { return m_paneGroups.IsShown(id); }
  bool IsPaneCreated(int id) const { return m_paneGroups.IsCreated(id); }
  wxWindow* PaneContent(int id) const { return m_paneGroups.Content(id); }
  const PaneGroup* GroupOfPane(int id) const { return m_paneGroups.GroupOf(id); }
  bool IsAutoHidden(int id) const { return m_paneGroups.IsAutoHidden(id); }
  bool IsEdgeBarShown(int id) const { return m_paneGroups.IsEdgeBarShown(id); }
  // The pane whose caption lies at a point of the frame (0 when none).
  int PaneAtCaption(const wxPoint& point) const { return m_paneGroups.PaneAtCaption(point); }
  PaneGroups& paneGroups() { return m_paneGroups; }
  wxAuiManager& manager() { return m_mgr; }

  void OnDocumentTitle(CChildFrame* child) override;
  // A page window for the file (the open one, when there is one); the file
  // joins the recent-file list.
  void OpenDocumentFile(const std::string& path) override;
  void SetCaptionFromPage(const wxString& caption);
  void UpdateFrameTitle();

  // The toolbars by caption, and the menu bar's popups.
  std::vector<wxAuiToolBar*> toolbars() const { return m_toolbars; }
  wxAuiToolBar* toolbar(const wxString& caption) const;
  // The buttons of a bar (0: a separator; a box by its id).
  std::vector<int> ToolbarButtons(const wxAuiToolBar* bar) const;
  wxComboBox* searchWords() const { return m_searchWords; }
  int bottomPane() const { return m_nBottomPane; }
  bool fullScreen() const { return m_bFullScreen; }
  // The recent-file list; it outlives the frame.
  static wxFileHistory& fileHistory();

  // The window's restored rectangle (left, top, right, bottom).
  wxRect NormalRect() const;

  // The layout of the bars and panes as the layout file keeps it.
  // With the controls: the bars' buttons too (not for full screen).
  LayoutNode CaptureLayout(bool withControls = true);
  bool ApplyLayout(const LayoutNode& layout);
  const std::vector<std::pair<int, wxString>>& shortcuts() const { return m_shortcuts; }
  const std::string& layoutFile() const { return m_strLayoutFile; }
  bool hasFullScreenLayout() const { return m_fullScreenLayout.present; }
  CCfgPane* cfgPane() const;
  // The settings pane holds the activation (the focus is in it).
  bool settingsActive() const { return m_bSettingsActive; }
  // Theme numbers: command bars, docking panes, task panel, property grid.
  int theme(int command) const;

 private:
  // main_frame.cpp
  void CreateStatusBarFields();
  wxWindow* CreatePaneWindow(int id, wxWindow* parent);
  void OnIdle(wxIdleEvent& event);
  void OnActivate(wxActivateEvent& event);
  void TrackSettingsFocus();

  // main_frame_bars.cpp
  void CreateMenuBar();
  void ApplyShortcuts();
  void CreateToolbars();
  wxAuiToolBar* AddToolbar(const wxString& caption, int position, long extraStyle);
  // Puts the buttons (0: a separator) on a bar, in place of those it had.
  void FillToolbar(wxAuiToolBar* bar, const std::vector<int>& ids);
  // Puts the boxes of a bar that are cut off by its edge out of sight.
  void FitToolbarControls(wxAuiToolBar* bar);
  // The items the bar's chevron adds to the buttons cut off: the customize
  // dialog, and where the search words' box is cut off, a way to type them.
  void SetOverflowItems(wxAuiToolBar* bar);
  // The toolbars' check items and the customize item of a menu.
  void AppendToolbarsItems(wxMenu* menu);
  wxAuiToolBar* ToolbarOfCommand(int id) const;
  // Wraps the toolbars' rows to a width (0: the window's); true when one
  // moved.
  bool ArrangeToolbars(int width = 0);
  void UpdateSplitButton();
  void OnSplitDropDown(wxAuiToolBarEvent& event);
  void OnCustomize();

  // main_frame_commands.cpp: the command handlers, bound by id.
  void BindCommands();
  void OnShowPane(wxCommandEvent& event);
  void OnShowBottomPane(wxCommandEvent& event);
  void OnNextPane(wxCommandEvent& event);
  void OnSearch();
  void OnSearchWordsEnter();
  // The search words typed into a dialog (when their box is cut off), then
  // the search.
  void OnTypeSearchWords();
  void OnAbout();

  // main_frame_pages.cpp
  void OnWindowList();
  void OnCloseAllDocuments();
  void OnSaveAs();

  // main_frame_layout.cpp
  void LoadLayout();
  void SaveLayout();
  void OnViewFullScreen();
  void OnMoveOrSize();
  void OnClose(wxCloseEvent& event);

  // main_frame_themes.cpp
  void OnSwitchTheme(int command);

  CMyDockingPaneManager m_mgr;
  PaneGroups m_paneGroups;
  std::vector<wxAuiToolBar*> m_toolbars;
  // The row each toolbar was given (home) and the row it has now.
  struct BarRow {
    int home = 0;
    int assigned = 0;
    // The place in its row given last: the manager moves a bar on where it
    // would overlap the one before, and that is no change of ours.
    int position = -1;
  };
  std::map<wxAuiToolBar*, BarRow> m_barRows;
  // Keyboard shortcuts (command, key) and the bars' options.
  std::vector<std::pair<int, wxString>> m_shortcuts;
  LayoutOptions m_options;
  wxComboBox* m_searchRange = nullptr;
  wxComboBox* m_searchWords = nullptr;
  wxComboBox* m_webCombo = nullptr;
  wxMenu* m_recentMenu = nullptr;

  int m_nBottomPane = ID_PANE_SETTINGS;
  int m_nSearchWordSel = 0;
  int m_nSearchRangeSel = 0;
  int m_nThemeCmd = ID_THEME_PANES;
  int m_nPageNumber = 0;
  int m_nBarTheme = 2;
  int m_nPaneTheme = 1;
  int m_nTaskPanelTheme = 2;
  int m_nGridTheme = 2;
  bool m_bFullScreen = false;
  // The layout that is not on screen: the stored full-screen one while
  // windowed, the windowed one while in full screen (absent when none yet).
  LayoutNode m_fullScreenLayout;
  std::string m_strLayoutFile;
  // The settings the settings pane shows, read when the frame is built.
  CfgValues m_cfgValues;
  // The focus is in the settings pane: leaving it applies the settings.
  bool m_bSettingsActive = false;
  // The focus in a pane when the frame was deactivated; it gets it back.
  wxWeakRef<wxWindow> m_savedFocus;
  wxString m_strSearch;
  wxString m_pageCaption;  // the caption a page set, until the title changes
  wxRect m_rcNormal;
  // The saved rectangle the shown window is held to, and the checks left.
  wxTimer m_placeTimer;
  wxRect m_place;
  wxSize m_placeClient;  // the inside the window was shown with
  int m_placeChecks = 0;
  bool m_closing = false;
};

// Sends the internal reconfigure command (ID_RECONFIGURE) to the main frame above the
// window (through the owner of a floating pane); nothing when there is none.
// The frame routes it to the active page view.
void SendReconfigureToFrame(wxWindow* window);

// The next theme number of the command bars and of the docking panes (the
// numbers the two theme commands skip are passed over).
int NextBarTheme(int theme);
int NextPaneTheme(int theme);
