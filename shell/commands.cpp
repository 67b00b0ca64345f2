// The menu bar, the toolbars and the command handlers of the main frame.
#include "commands.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "command_ids.h"
#include "customize_dialog.h"
#include "dialog_answers.h"
#include "images.h"
#include "main_frame.h"
#include "notes_transfer.h"
#include "page_view.h"
#include "shell_state.h"

namespace {

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

const std::map<int, const char*>& CommandTexts() {
  static const std::map<int, const char*> texts = {
      {ID_NEW_PAGE, "建新页\n新页"},
      {ID_SEARCH, "查找"},
      {ID_EXPORT_NOTES, "导出心得笔记"},
      {ID_IMPORT_NOTES, "导入心得笔记"},
      {ID_SLIDE_MODE, "幻灯模式\n幻灯"},
      {ID_FIND, "查找\n查找"},
      {ID_PREV_DAY, "前一天\n前一天"},
      {ID_NEXT_DAY, "后一天\n后一天"},
      {ID_BACK, "退后\n退后"},
      {ID_FORWARD, "向前\n向前"},
      {ID_FULL_SCREEN, "全屏\n全屏"},
      {ID_FRAME_MANNA, "隐藏的吗哪"},
      {ID_FRAME_NOTES, "Orvith查经笔记"},
      {ID_MSG_MODE, "浮动信息\n经文人地名笔记等信息以浮动窗显示"},
      {ID_FRAME_OUTLINE, "每日经文对照查经概要"},
      {ID_SIMPLIFIED, "简\n简体"},
      {ID_NEW_LAYOUT, "新\nVeltari新版式"},
      {ID_PANE_BIBLE, "新旧约全书\n圣经"},
      {ID_PANE_STUDY, "查经进度辅读资料\n查经"},
      {ID_PANE_POEMS, "好诗精选\n诗选"},
      {ID_PANE_REFER, "参考资料\n参考"},
      {ID_PANE_SETTINGS, "运行参数\n选项"},
      {ID_PANE_RESULTS, "经文查找结果窗口\n查找结果"},
      {ID_PANE_NOTES, "读经笔记\n读经笔记"},
      {ID_SAVE_ALL, "全部保存"},
      {ID_THEME_BARS, "标签"},
      {ID_THEME_PANES, "导航板"},
      {ID_THEME_TASKPANEL, "Visual Studio 2005"},
      {ID_THEME_GRID, "属性页"},
      {ID_SEARCH_RANGE, "查找范围"},
      {ID_FILE_NEW, "建立新文档\n新建"},
      {ID_FILE_SAVE, "保存活动文档\n保存"},
      {ID_EDIT_COPY, "复制被选对象并将其置于剪贴板上\n复制"},
      {ID_FILE_PRINT, "打印活动文档\n打印"},
      {ID_OPEN_STUDY_NOTES, "圣经对查笔记 - 主仆带领同工查经笔记"},
      {ID_OPEN_MANNA, "隐藏的吗哪 - 主仆倒嚼祷题"},
      {ID_OPEN_DAILY_BREAD, "同工灵粮"},
      {ID_OPEN_OUTLINE, "圣经对照查经概要"},
  };
  return texts;
}

// Menu 128. Kinds: a plain item, a check item, a separator, the popup of
// recent files.
enum class Item { kPlain, kCheck, kSeparator, kRecent, kToolbars };
struct MenuItemSpec {
  int id;
  const char* text;
  Item kind;
};
struct MenuSpec {
  const char* title;
  std::vector<MenuItemSpec> items;
};

const std::vector<MenuSpec>& MenuBarSpec() {
  const Item plain = Item::kPlain, check = Item::kCheck;
  const MenuItemSpec separator{0, "", Item::kSeparator};
  static const std::vector<MenuSpec> menus = {
      {"文档&F",
       {{ID_NEW_PAGE, "新页&N\tCtrl+N", plain},
        {ID_FILE_CLOSE, "关闭&C", plain},
        {ID_FILE_SAVE, "保存&S\tCtrl+S", plain},
        {ID_FILE_SAVE_AS, "另存为&A", plain},
        separator,
        {ID_IMPORT_NOTES, "导入笔记", plain},
        {ID_EXPORT_NOTES, "导出笔记", plain},
        separator,
        {ID_FILE_PRINT, "打印...&P\tCtrl+P", plain},
        {ID_FILE_PRINT_PREVIEW, "打印预览&v", plain},
        {ID_FILE_PRINT_SETUP, "打印设置&r", plain},
        separator,
        {ID_FILE_MRU_FIRST, "最近文件&F", Item::kRecent},
        separator,
        {ID_APP_EXIT, "退出&x", plain}}},
      {"面版&V",
       {separator,
        {ID_PANE_BIBLE, "圣经&E", plain},
        {ID_PANE_REFER, "参考资料", plain},
        {ID_PANE_STUDY, "查经资料&R", plain},
        {ID_PANE_POEMS, "好诗精选", plain},
        {ID_PANE_SETTINGS, "配置&W", plain},
        separator,
        {ID_PANE_NOTES, "读经笔记", plain},
        {ID_PANE_RESULTS, "查找结果&O", plain},
        {ID_FULL_SCREEN, "全屏", check}}},
      {"浏览",
       {{ID_BACK, "退后", plain},
        {ID_FORWARD, "向前", plain},
        {ID_SLIDE_MODE, "幻灯", check},
        {ID_FIND, "查找", plain},
        separator,
        {ID_FRAME_MANNA, "隐藏吗哪", check},
        {ID_FRAME_NOTES, "笔记", check},
        {ID_FRAME_OUTLINE, "概要", check},
        separator,
        {ID_MSG_MODE, "浮动信息窗", check},
        {ID_SIMPLIFIED, "简体", check},
        {ID_NEW_LAYOUT, "新版式", check}}},
      {"工具栏", {{ID_VIEW_TOOLBAR, "&T工具栏", Item::kToolbars}}},
      {"窗口&W",
       {{ID_WINDOW_NEW, "新窗口&N", plain},
        separator,
        {ID_AUTOHIDE_ALL, "自动隐藏所有A", plain},
        {ID_WORKSPACE, "工作空间", plain},
        {ID_CLOSE_ALL, "关闭所有文档&l", plain},
        separator,
        {ID_WINDOW_LIST, "窗口列表", plain},
        separator,
        {ID_MORE_WINDOWS, "更多窗口...", plain}}},
      {"帮助&H", {separator, {ID_APP_ABOUT, "关于&A", plain}}},
  };
  return menus;
}

// A menu text without its shortcut and access key: a Chinese text's access
// key is a Latin letter of its own ("新页&N"), dropped with its mark.
wxString PlainMenuText(const char* text) {
  wxString plain = U(text).BeforeFirst('\t');
  bool chinese = false;
  for (wxUniChar c : plain)
    if (c.GetValue() > 0x7f) chinese = true;
  int mark = plain.Find('&');
  if (mark != wxNOT_FOUND)
    plain.erase(static_cast<size_t>(mark), chinese && mark + 1 < static_cast<int>(plain.length()) ? 2 : 1);
  return plain;
}

}  // namespace

wxString TipOf(int id) {
  auto it = CommandTexts().find(id);
  if (it == CommandTexts().end()) return wxString();
  return U(it->second).BeforeFirst('\n');
}

wxString CaptionOf(int id) {
  auto it = CommandTexts().find(id);
  if (it == CommandTexts().end()) return wxString();
  wxString text = U(it->second);
  return text.Contains("\n") ? text.AfterFirst('\n') : text;
}

bool IsCheckCommand(int id) {
  switch (id) {
    case ID_SLIDE_MODE: case ID_FULL_SCREEN: case ID_FRAME_MANNA: case ID_FRAME_NOTES:
    case ID_MSG_MODE: case ID_FRAME_OUTLINE: case ID_SIMPLIFIED: case ID_NEW_LAYOUT:
    case ID_THEME_BARS: case ID_THEME_PANES: case ID_THEME_TASKPANEL: case ID_THEME_GRID:
      return true;
    default:
      return false;
  }
}

std::vector<MenuCommand> MenuBarCommands() {
  std::vector<MenuCommand> commands;
  for (const MenuSpec& menu : MenuBarSpec())
    for (const MenuItemSpec& item : menu.items)
      if (item.kind == Item::kPlain || item.kind == Item::kCheck)
        commands.push_back({item.id, PlainMenuText(menu.title), PlainMenuText(item.text)});
  return commands;
}

const std::vector<ToolbarSpec>& DefaultToolbars() {
  static const std::vector<ToolbarSpec> bars = {
      {"标准栏",
       {ID_NEW_PAGE, ID_APP_BUTTON, ID_FILE_OPEN, ID_FILE_SAVE, ID_SAVE_ALL, 0, ID_EDIT_CUT,
        ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_SEARCH_RANGE, 0,
        ID_SEARCH_WORDS, ID_SEARCH, 0, ID_PANE_BIBLE, ID_PANE_REFER, ID_PANE_STUDY,
        ID_OTHER_PANES},
       false},
      {"网页栏",
       {ID_BACK, ID_FORWARD, ID_STOP, ID_REFRESH, ID_FIND, 0, ID_SLIDE_MODE, ID_FRAME_MANNA,
        ID_FRAME_NOTES, ID_FRAME_OUTLINE, ID_PREV_DAY, ID_NEXT_DAY, ID_MSG_MODE, ID_SIMPLIFIED,
        ID_NEW_LAYOUT, 0, ID_WEB_COMBO},
       false},
      {"风格栏", {ID_THEME_BARS, ID_THEME_PANES, ID_THEME_TASKPANEL, ID_THEME_GRID}, false},
      {"全屏", {ID_FULL_SCREEN}, true},
  };
  return bars;
}

bool IsToolbarCommand(int id) {
  if (id == 0) return true;
  for (const ToolbarSpec& bar : DefaultToolbars())
    for (int button : bar.buttons)
      if (button == id) return true;
  for (const MenuCommand& command : MenuBarCommands())
    if (command.id == id) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Building the bars.

void CMainFrame::CreateMenuBar() {
  auto* bar = new wxMenuBar;
  for (const MenuSpec& spec : MenuBarSpec()) {
    auto* menu = new wxMenu;
    for (const MenuItemSpec& item : spec.items) {
      switch (item.kind) {
        case Item::kSeparator: menu->AppendSeparator(); break;
        case Item::kPlain: menu->Append(item.id, U(item.text), TipOf(item.id)); break;
        case Item::kCheck: menu->AppendCheckItem(item.id, U(item.text), TipOf(item.id)); break;
        case Item::kRecent:
          m_recentMenu = new wxMenu;
          menu->AppendSubMenu(m_recentMenu, U(item.text));
          fileHistory().UseMenu(m_recentMenu);
          break;
        case Item::kToolbars:
          // The stock toolbar item stands for the list of the toolbars.
          AppendToolbarsItems(menu);
          break;
      }
    }
    bar->Append(menu, U(spec.title));
  }
  SetMenuBar(bar);
  m_shortcuts = DefaultShortcuts();
  ApplyShortcuts();
}

// Keyboard shortcuts of the frame. The editing keys (Ctrl+C, Ctrl+X,
// Ctrl+V, Ctrl+Z and their alternatives) are left to the page, whose
// script hands Ctrl+C and Ctrl+X to the component.
std::vector<std::pair<int, wxString>> DefaultShortcuts() {
  return {{ID_FILE_NEW, "Ctrl+N"},   {ID_FILE_SAVE, "Ctrl+S"},    {ID_FILE_PRINT, "Ctrl+P"},
          {ID_NEXT_PANE, "F6"},      {ID_PREV_PANE, "Shift+F6"},
          {ID_FULL_SCREEN, "Alt+Shift+Enter"}};
}

void CMainFrame::ApplyShortcuts() {
  std::vector<wxAcceleratorEntry> keys;
  for (const auto& shortcut : m_shortcuts) {
    wxAcceleratorEntry entry;
    if (entry.FromString(shortcut.second)) {
      entry.Set(entry.GetFlags(), entry.GetKeyCode(), shortcut.first);
      keys.push_back(entry);
    }
  }
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
}

void CMainFrame::AppendToolbarsItems(wxMenu* menu) {
  for (size_t i = 0; i < DefaultToolbars().size(); ++i)
    menu->AppendCheckItem(i == 0 ? ID_VIEW_TOOLBAR : ID_TOOLBAR_SECOND + static_cast<int>(i) - 1,
                          i == 0 ? U("&T工具栏") : U(DefaultToolbars()[i].caption));
  menu->AppendSeparator();
  menu->Append(ID_CUSTOMIZE, U("自定义&C..."));
}

wxAuiToolBar* CMainFrame::ToolbarOfCommand(int id) const {
  size_t index = id == ID_VIEW_TOOLBAR ? 0 : static_cast<size_t>(id - ID_TOOLBAR_SECOND + 1);
  return index < m_toolbars.size() ? m_toolbars[index] : nullptr;
}

// The customize dialog: what it changes is applied on OK and kept with the
// layout.
void CMainFrame::OnCustomize() {
  CustomizeState state;
  for (wxAuiToolBar* bar : m_toolbars)
    state.bars.push_back({bar->GetName(), m_mgr.GetPane(bar).IsShown(), ToolbarButtons(bar)});
  state.shortcuts = m_shortcuts;
  state.options = m_options;
  CCustomizeDialog dialog(this, state);
  if (dialog.ShowModal() != wxID_OK) return;
  const CustomizeState& chosen = dialog.state();
  m_options = chosen.options;
  for (size_t i = 0; i < m_toolbars.size() && i < chosen.bars.size(); ++i) {
    FillToolbar(m_toolbars[i], chosen.bars[i].buttons);
    m_mgr.GetPane(m_toolbars[i]).Show(chosen.bars[i].shown);
  }
  m_shortcuts = chosen.shortcuts;
  ApplyShortcuts();
  ArrangeToolbars();
  m_mgr.Update();
}

wxAuiToolBar* CMainFrame::AddToolbar(const wxString& caption, int position, long extraStyle) {
  auto* bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER | wxAUI_TB_OVERFLOW |
                                   extraStyle);
  bar->SetToolBitmapSize(wxSize(16, 16));
  bar->SetName(caption);
  // The chevron at the bar's end lists the buttons cut off by the window's
  // edge, and the customize dialog.
  wxAuiToolBarItemArray prepend, append;
  wxAuiToolBarItem customize;
  customize.SetKind(wxITEM_NORMAL);
  customize.SetId(ID_CUSTOMIZE);
  customize.SetLabel(U("自定义..."));
  wxAuiToolBarItem separator;
  separator.SetKind(wxITEM_SEPARATOR);
  append.Add(separator);
  append.Add(customize);
  bar->SetCustomOverflowItems(prepend, append);
  m_toolbars.push_back(bar);
  bar->Bind(wxEVT_SIZE, [this, bar](wxSizeEvent& e) {
    e.Skip();
    CallAfter([this, bar] { FitToolbarControls(bar); });
  });
  m_mgr.AddPane(bar, wxAuiPaneInfo()
                         .Name(caption)
                         .Caption(caption)
                         .ToolbarPane()
                         .Top()
                         .Row(0)
                         .Position(position)
                         .LeftDockable(false)
                         .RightDockable(false));
  return bar;
}

void CMainFrame::FillToolbar(wxAuiToolBar* bar, const std::vector<int>& ids) {
  bar->ClearTools();
  // The captions show beside the icons when the options ask for it.
  long style = bar->GetWindowStyleFlag();
  bool textual = style & wxAUI_TB_HORZ_TEXT;
  if (!textual || bar->GetName() != U("全屏")) {
    style &= ~(wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT);
    if (m_options.labels) style |= wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT;
    bar->SetWindowStyleFlag(style);
  }
  auto tip = [this](int id) { return m_options.tooltips ? TipOf(id) : wxString(); };
  // The boxes stay children of their bar, shown while the bar holds them.
  for (wxComboBox* combo : {m_searchRange, m_searchWords, m_webCombo})
    if (combo && combo->GetParent() == bar) combo->Hide();
  for (int id : ids) {
    wxComboBox* combo = id == ID_SEARCH_RANGE   ? m_searchRange
                        : id == ID_SEARCH_WORDS ? m_searchWords
                        : id == ID_WEB_COMBO    ? m_webCombo
                                                : nullptr;
    if (id == 0) {
      bar->AddSeparator();
    } else if (combo) {
      if (combo->GetParent() != bar) continue;
      combo->Show();
      bar->AddControl(combo, tip(id));
    } else if (id == ID_OTHER_PANES) {
      // The split button shows the pane it opens.
      bar->AddTool(id, CaptionOf(m_nBottomPane), CommandIcon(m_nBottomPane), tip(m_nBottomPane));
      bar->SetToolDropDown(id, true);
    } else {
      wxString label = CaptionOf(id).empty() ? CommandLabel(id) : CaptionOf(id);
      if (id == ID_SEARCH) label = TipOf(id);
      bar->AddTool(id, label, CommandIcon(id), tip(id),
                   IsCheckCommand(id) ? wxITEM_CHECK : wxITEM_NORMAL);
    }
  }
  bar->Realize();
  m_mgr.GetPane(bar).BestSize(bar->GetBestSize());
  CallAfter([this, bar] { FitToolbarControls(bar); });
}

void CMainFrame::FitToolbarControls(wxAuiToolBar* bar) {
  int edge = bar->GetClientSize().x;
  if (bar->GetOverflowVisible()) edge -= bar->GetArtProvider()->GetElementSize(wxAUI_TBART_OVERFLOW_SIZE);
  for (size_t i = 0; i < bar->GetToolCount(); ++i) {
    wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i));
    wxWindow* control = item->GetWindow();
    if (!control) continue;
    wxRect place = bar->GetToolRect(item->GetId());
    int width = control->GetEffectiveMinSize().x;
    // A box cut off goes past the bar's end, out of sight: squeezed to
    // nothing, the toolkit would leave it drawn where it stood before.
    if (place.x + width > edge || place.width < width)
      control->SetSize(bar->GetClientSize().x, control->GetPosition().y, width, control->GetSize().y);
  }
}

std::vector<int> CMainFrame::ToolbarButtons(const wxAuiToolBar* bar) const {
  std::vector<int> ids;
  for (size_t i = 0; i < bar->GetToolCount(); ++i) {
    wxAuiToolBarItem* item = const_cast<wxAuiToolBar*>(bar)->FindToolByIndex(i);
    if (item->GetKind() == wxITEM_SEPARATOR)
      ids.push_back(0);
    else
      ids.push_back(item->GetWindow() ? item->GetWindow()->GetId() : item->GetId());
  }
  return ids;
}

void CMainFrame::CreateToolbars() {
  const std::vector<ToolbarSpec>& specs = DefaultToolbars();
  for (size_t i = 0; i < specs.size(); ++i)
    AddToolbar(U(specs[i].caption), static_cast<int>(i),
               specs[i].textual ? wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT : 0);
  // "标准栏": the search controls and the pane buttons; "网页栏" its box.
  wxAuiToolBar* standard = m_toolbars[0];
  m_searchRange = new wxComboBox(standard, ID_SEARCH_RANGE, wxString(), wxDefaultPosition,
                                 wxSize(100, -1), 0, nullptr, wxCB_READONLY);
  m_searchRange->SetToolTip(TipOf(ID_SEARCH_RANGE));
  const wxString presets[] = {U("恶人 喜悦"), U("基督教"), U("试 临 兄")};
  m_searchWords = new wxComboBox(standard, ID_SEARCH_WORDS, wxString(), wxDefaultPosition,
                                 wxSize(100, -1), 3, presets, wxTE_PROCESS_ENTER);
  m_searchWords->SetSelection(0);
  m_strSearch = presets[0];
  m_webCombo = new wxComboBox(m_toolbars[1], ID_WEB_COMBO, wxString(), wxDefaultPosition,
                              wxSize(100, -1), 0, nullptr, wxCB_READONLY);
  for (size_t i = 0; i < specs.size(); ++i) FillToolbar(m_toolbars[i], specs[i].buttons);
  m_searchWords->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnSearchWordsEnter(); });
  m_searchWords->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSearchWordsEnter(); });
  m_searchRange->Bind(wxEVT_COMBOBOX,
                      [this](wxCommandEvent&) { m_nSearchRangeSel = m_searchRange->GetSelection(); });
  standard->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CMainFrame::OnSplitDropDown, this,
                 ID_OTHER_PANES);
  m_mgr.GetPane(m_toolbars[3]).Hide();
  // A right click on a toolbar gives the list of the toolbars.
  for (wxAuiToolBar* bar : m_toolbars)
    bar->Bind(wxEVT_AUITOOLBAR_RIGHT_CLICK, [this, bar](wxAuiToolBarEvent&) {
      wxMenu menu;
      AppendToolbarsItems(&menu);
      bar->PopupMenu(&menu);
    });
}

// The toolbars keep the rows they were given while they fit the window; a
// row too long for it wraps onto further rows, and a bar longer than the
// window is cut at its edge, where its chevron lists the buttons cut off.
// When the window grows again the bars go back to their own rows.
bool CMainFrame::ArrangeToolbars(int width) {
  if (width <= 0) width = GetClientSize().x;
  if (width <= 0) return false;
  struct Bar {
    wxAuiToolBar* bar;
    wxAuiPaneInfo* info;
  };
  std::vector<Bar> bars;
  for (wxAuiToolBar* bar : m_toolbars) {
    wxAuiPaneInfo& info = m_mgr.GetPane(bar);
    if (!info.IsOk() || info.IsFloating() || info.dock_direction != wxAUI_DOCK_TOP) continue;
    // A bar moved by the user (or by a loaded layout) gets a new home row.
    auto last = m_barRows.find(bar);
    if (last == m_barRows.end() || last->second.assigned != info.dock_row)
      m_barRows[bar] = BarRow{info.dock_row, info.dock_row};
    bars.push_back({bar, &info});
  }
  std::stable_sort(bars.begin(), bars.end(), [this](const Bar& a, const Bar& b) {
    int rowA = m_barRows[a.bar].home, rowB = m_barRows[b.bar].home;
    return rowA != rowB ? rowA < rowB : a.info->dock_pos < b.info->dock_pos;
  });
  bool changed = false;
  int row = -1, used = 0, home = -1;
  for (Bar& b : bars) {
    int barWidth = b.bar->GetBestSize().x;
    if (!b.info->IsShown()) continue;
    if (row < 0 || m_barRows[b.bar].home != home || (used > 0 && used + barWidth > width)) {
      ++row;
      used = 0;
    }
    home = m_barRows[b.bar].home;
    if (b.info->dock_row != row || b.info->dock_pos != used) {
      b.info->Row(row).Position(used);
      changed = true;
    }
    m_barRows[b.bar].assigned = row;
    used += barWidth;
  }
  return changed;
}

// ---------------------------------------------------------------------------
// The commands.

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
      {ID_FULL_SCREEN, [this] { OnViewFullScreen(); }},
  };
  std::set<int> own;
  for (const auto& command : commands) {
    Bind(wxEVT_MENU, [run = command.second](wxCommandEvent&) { run(); }, command.first);
    own.insert(command.first);
  }

  Bind(wxEVT_MENU, &CMainFrame::OnShowPane, this, ID_PANE_BIBLE, ID_PANE_SETTINGS);
  Bind(wxEVT_MENU, &CMainFrame::OnShowBottomPane, this, ID_PANE_RESULTS, ID_PANE_NOTES);
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnSwitchTheme(e.GetId()); }, ID_THEME_BARS,
       ID_THEME_GRID);
  Bind(wxEVT_MENU, &CMainFrame::OnNextPane, this, ID_NEXT_PANE, ID_PREV_PANE);
  // Show or hide a toolbar.
  auto toggleBar = [this](wxCommandEvent& e) {
    if (wxAuiToolBar* bar = ToolbarOfCommand(e.GetId())) {
      wxAuiPaneInfo& info = m_mgr.GetPane(bar);
      info.Show(!info.IsShown());
      ArrangeToolbars();
      m_mgr.Update();
    }
  };
  Bind(wxEVT_MENU, toggleBar, ID_VIEW_TOOLBAR);
  Bind(wxEVT_MENU, toggleBar, ID_TOOLBAR_SECOND, ID_TOOLBAR_LAST);
  auto checkBar = [this](wxUpdateUIEvent& e) {
    if (wxAuiToolBar* bar = ToolbarOfCommand(e.GetId())) e.Check(m_mgr.GetPane(bar).IsShown());
  };
  Bind(wxEVT_UPDATE_UI, checkBar, ID_VIEW_TOOLBAR);
  Bind(wxEVT_UPDATE_UI, checkBar, ID_TOOLBAR_SECOND, ID_TOOLBAR_LAST);
  // The other numbers of the page commands and the skins button stay
  // enabled and do nothing when no page view takes them.
  auto nothing = [](wxCommandEvent&) {};
  for (int id = ID_PAGE_FIRST; id <= ID_PAGE_LAST; ++id)
    if (!own.count(id)) Bind(wxEVT_MENU, nothing, id);
  Bind(wxEVT_MENU, nothing, ID_SKINS);
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUI, this);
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
      at = (i + (event.GetId() == ID_NEXT_PANE ? 1 : shown.size() - 1)) % shown.size();
  PaneContent(shown[at])->SetFocus();
}

void CMainFrame::OnUpdateUI(wxUpdateUIEvent& event) {
  switch (event.GetId()) {
    case ID_SLIDE_MODE: event.Check(g_bSlideMode != 0); break;
    case ID_PREV_DAY: case ID_NEXT_DAY: event.Enable(g_bPageLoaded != 0); break;
    case ID_FULL_SCREEN: event.Check(m_bFullScreen); break;
    case ID_FRAME_MANNA:
      event.Enable((g_nHob & 8) != 0);
      event.Check((g_nHob & 1) != 0);
      break;
    case ID_FRAME_NOTES:
      event.Enable((g_nHob & 8) != 0);
      event.Check((g_nHob & 2) != 0);
      break;
    case ID_FRAME_OUTLINE:
      event.Enable((g_nHob & 8) != 0);
      event.Check((g_nHob & 4) != 0);
      break;
    case ID_MSG_MODE: event.Check(g_bMsgMode != 0); break;
    case ID_SIMPLIFIED: event.Check(g_bUseGbk == 0); break;
    case ID_NEW_LAYOUT: event.Check(g_bClassic != 0); break;
    case ID_THEME_BARS: case ID_THEME_PANES: case ID_THEME_TASKPANEL: case ID_THEME_GRID:
      event.Check(event.GetId() == m_nThemeCmd);
      break;
    case ID_OTHER_PANES:
      event.Enable(true);
      UpdateSplitButton();
      break;
    default: event.Skip();
  }
}

// The split button shows the pane it opens: its icon and caption.
void CMainFrame::UpdateSplitButton() {
  wxAuiToolBar* bar = toolbar(U("标准栏"));
  wxAuiToolBarItem* item = bar ? bar->FindTool(ID_OTHER_PANES) : nullptr;
  if (!item || item->GetUserData() == m_nBottomPane) return;
  item->SetUserData(m_nBottomPane);
  item->SetLabel(CaptionOf(m_nBottomPane));
  item->SetBitmap(CommandIcon(m_nBottomPane));
  item->SetShortHelp(TipOf(m_nBottomPane));
  bar->Realize();
  m_mgr.GetPane(bar).BestSize(bar->GetBestSize());
  m_mgr.Update();
  bar->Refresh();
}

void CMainFrame::OnSplitDropDown(wxAuiToolBarEvent& event) {
  if (!event.IsDropDownClicked()) {
    event.Skip();
    return;
  }
  auto* bar = static_cast<wxAuiToolBar*>(event.GetEventObject());
  wxMenu menu;
  menu.Append(ID_PANE_RESULTS, U("查找结果"));
  menu.Append(ID_PANE_NOTES, U("读经笔记"));
  bar->SetToolSticky(ID_OTHER_PANES, true);
  wxRect rect = bar->GetToolRect(ID_OTHER_PANES);
  bar->PopupMenu(&menu, rect.GetBottomLeft());
  bar->SetToolSticky(ID_OTHER_PANES, false);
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

void CMainFrame::OnSearch() {
  m_strSearch = m_searchWords->GetValue();
  RememberSearchWords(m_searchWords, m_strSearch);
  ShowPane(ID_PANE_RESULTS, true);
  if (auto* output = dynamic_cast<COutputPane*>(PaneContent(ID_PANE_RESULTS)))
    output->RunSearch(m_strSearch.utf8_string());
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

void CMainFrame::OnWindowList() {
  std::vector<CChildFrame*> pages = PageWindows();
  if (pages.empty()) return;
  wxArrayString names;
  for (CChildFrame* page : pages) names.Add(page->documentTitle());
  wxSingleChoiceDialog dialog(this, U("窗口列表"), U("更多窗口"), names);
  if (dialog.ShowModal() == wxID_OK) pages[dialog.GetSelection()]->Activate();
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

void CMainFrame::OnCloseAllDocuments() {
  for (CChildFrame* page : PageWindows()) page->Close(true);
  UpdateFrameTitle();
}

// Save as: the page document holds no data of its own, so the chosen file is
// written empty and the page window takes its name, as a document would.
void CMainFrame::OnSaveAs() {
  CChildFrame* child = ActivePage();
  if (!child) return;
  wxString path;
  FileRequest request{wxString(), wxString(), child->documentTitle(), "*.*",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT};
  if (!ChooseFile(this, request, &path)) return;
  std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
  if (!out) return;
  out.close();
  fileHistory().AddFileToHistory(path);
  child->SetDocumentTitle(wxFileName(path).GetFullName());
}
