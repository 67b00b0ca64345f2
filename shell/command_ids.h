// The command ids of the reader: menu items, toolbar buttons, keyboard
// shortcuts, docking panes and the pane menu. Each number is named once here.
//
// The numbers must never change: the layout file keeps the toolbars' buttons
// and the keyboard shortcuts by them, the page view and the tree panes send
// them to the frame, and the file-dialog and print commands keep the numbers
// of the common document framework.
#pragma once

enum CommandId : int {
  // Page commands (the page view takes them first; the frame keeps them
  // enabled when no page view does).
  ID_PAGE_FIRST = 131,
  ID_FIND_ALT = 138,  // as ID_FIND; on no menu, toolbar or key
  ID_SEARCH = 142,
  ID_EXPORT_NOTES = 143,
  ID_IMPORT_NOTES = 144,
  ID_SLIDE_MODE = 149,
  ID_FIND = 150,
  ID_PREV_DAY = 151,
  ID_NEXT_DAY = 152,
  ID_BACK = 153,
  ID_FORWARD = 154,
  ID_FULL_SCREEN = 156,
  ID_APP_BUTTON = 159,
  ID_REFER_TOOL = 160,  // the reference pane's one toolbar button
  ID_STOP = 190,
  ID_REFRESH = 191,
  ID_FRAME_MANNA = 192,
  ID_FRAME_NOTES = 193,
  ID_RECONFIGURE = 194,  // internal: settings changed, reload the page
  ID_MSG_MODE = 195,
  ID_FRAME_OUTLINE = 196,
  ID_SIMPLIFIED = 199,
  ID_NEW_LAYOUT = 200,
  ID_PAGE_LAST = 200,
  ID_NEW_PAGE = 130,
  ID_SKINS = 620,

  // Docking panes: the pane id is the command that shows it.
  ID_PANE_BIBLE = 201,
  ID_PANE_STUDY = 202,
  ID_PANE_POEMS = 203,
  ID_PANE_REFER = 204,
  ID_PANE_SETTINGS = 205,
  ID_PANE_RESULTS = 206,
  ID_PANE_NOTES = 207,
  ID_OTHER_PANES = 208,  // split button: shows the pane chosen last

  // Pane context menu.
  ID_PANE_AUTOHIDE = 32782,
  ID_PANE_HIDE = 32783,
  ID_PANE_FLOAT = 32784,
  ID_PANE_DOCK = 32785,

  ID_SAVE_ALL = 32774,
  ID_THEME_BARS = 32786,
  ID_THEME_PANES = 32787,
  ID_THEME_TASKPANEL = 32788,
  ID_THEME_GRID = 32789,
  ID_OPEN_STUDY_NOTES = 32793,
  ID_OPEN_OUTLINE = 32794,
  ID_OPEN_MANNA = 32795,
  ID_OPEN_DAILY_BREAD = 32797,
  ID_SEARCH_RANGE = 32815,
  ID_SEARCH_WORDS = 32816,
  ID_WEB_COMBO = 32817,
  ID_AUTOHIDE_ALL = 32818,
  // The toolbars menu: one item a toolbar after the first, which keeps
  // ID_VIEW_TOOLBAR.
  ID_TOOLBAR_SECOND = 32901,
  ID_TOOLBAR_LAST = 32903,
  ID_CLOSE_ALL = 32821,
  ID_MORE_WINDOWS = 32822,

  ID_WINDOW_LIST = 35000,
  ID_CUSTOMIZE = 35001,
  ID_WORKSPACE = 35002,

  // Numbers of the common document framework.
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_CLOSE = 57602,
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_FILE_MRU_FIRST = 57616,
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_UNDO = 57643,
  ID_EDIT_REDO = 57644,
  ID_WINDOW_NEW = 57648,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
  ID_NEXT_PANE = 57680,
  ID_PREV_PANE = 57681,
  ID_VIEW_TOOLBAR = 59392,
  ID_STATUS_BAR = 59393,
};

// The pane ids run without a gap: ranges of handlers rely on it.
static_assert(ID_PANE_NOTES - ID_PANE_BIBLE == 6, "pane ids are one range");
static_assert(ID_PANE_DOCK - ID_PANE_AUTOHIDE == 3, "pane menu ids are one range");
static_assert(ID_THEME_GRID - ID_THEME_BARS == 3, "theme ids are one range");
static_assert(ID_FILE_NEW == 57600 && ID_VIEW_TOOLBAR == 59392, "framework numbers");
static_assert(ID_RECONFIGURE == 194, "sent by the page view to the frame");

// The buttons of the pane groups' edge bars: this base plus the pane id.
constexpr int kEdgeToolBase = 41000;

// Property-grid toolbar of the settings pane.
constexpr int ID_GRID_SORT_CATEGORIZED = 32771;
constexpr int ID_GRID_SORT_ALPHABETICAL = 32772;
constexpr int ID_GRID_PROPERTY_PAGES = 32773;

// The toolkit takes window, menu and tool ids from 0 to 32766 only (its own
// negative ids aside). The numbers from 32767 up (the framework's, the pane
// menu's, the toolbars', the edge bar buttons') keep their values wherever
// they are stored, sent or compared, and are moved down into a band free of
// other ids where they meet the toolkit: WxId gives the id the toolkit sees,
// CommandOfWxId the number back. Smaller numbers pass unchanged.
constexpr int kWxIdLimit = 32767;
// Above the toolkit's own ids (wxID_LOWEST to wxID_HIGHEST, 4999 to 5999)
// and every number of the reader below kWxIdLimit.
constexpr int kWxBandStart = 6000;
constexpr int kWxBandShift = kWxIdLimit - kWxBandStart;
constexpr int WxId(int command) { return command >= kWxIdLimit ? command - kWxBandShift : command; }
constexpr int CommandOfWxId(int id) {
  return id >= kWxBandStart && id < kWxIdLimit ? id + kWxBandShift : id;
}
static_assert(WxId(ID_STATUS_BAR) < kWxIdLimit && WxId(kEdgeToolBase + ID_PANE_NOTES) < kWxIdLimit,
              "the largest numbers fit the toolkit's range");
static_assert(ID_SKINS < kWxBandStart && ID_PANE_NOTES < kWxBandStart && ID_OTHER_PANES < kWxBandStart,
              "no number below the limit lies in the band");
static_assert(CommandOfWxId(WxId(ID_FILE_NEW)) == ID_FILE_NEW && CommandOfWxId(WxId(ID_PAGE_FIRST)) == ID_PAGE_FIRST,
              "the mapping goes both ways");
