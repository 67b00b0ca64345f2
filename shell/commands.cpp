// The reader's commands as first built: their texts, the menu bar, the
// toolbars and the keyboard shortcuts. The frame builds its bars from these
// tables (main_frame_bars.cpp) and binds the ids (main_frame_commands.cpp).
#include "commands.h"

#include <map>

#include "command_ids.h"
#include "wx_utf8.h"

namespace {

// Each text is a tip, then optionally a line feed and a shorter caption; TipOf and CaptionOf split
// it there. A text without a line feed serves as both. The map is built at the first call and
// shared afterwards.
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

// A menu text without its shortcut and access key: a Chinese text's access
// key is a Latin letter of its own ("新页&N"), dropped with its mark.
wxString PlainMenuText(const char* text) {
  // The shortcut goes first, so that only the visible label is searched for the mark; a text
  // without a tab stays whole.
  wxString plain = U(text).BeforeFirst('\t');
  bool chinese = false;
  for (wxUniChar c : plain)
    if (c.GetValue() > 0x7f) chinese = true;
  // Only the first mark is handled. "新页&N" loses two characters and gives "新页", "&T工具栏" gives
  // "工具栏", and a purely Latin "&File" would lose just the mark and keep its F. A mark at the very
  // end has no letter after it, so one character is erased.
  int mark = plain.Find('&');
  if (mark != wxNOT_FOUND)
    plain.erase(static_cast<size_t>(mark), chinese && mark + 1 < static_cast<int>(plain.length()) ? 2 : 1);
  return plain;
}

}  // namespace

const std::vector<MenuSpec>& MenuBarSpec() {
  const MenuItemKind plain = MenuItemKind::kPlain, check = MenuItemKind::kCheck;
  // Id 0 is no command; the toolbar tables below use the same 0 for their separators.
  const MenuItemSpec separator{0, "", MenuItemKind::kSeparator};
  // The kRecent and kToolbars entries are not single commands, and MenuBarCommands leaves them out
  // by their kind. An item meant to appear in that list must therefore be kPlain or kCheck. The
  // table is built once, so references to it stay valid.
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
        {ID_FILE_MRU_FIRST, "最近文件&F", MenuItemKind::kRecent},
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
      {"工具栏", {{ID_VIEW_TOOLBAR, "&T工具栏", MenuItemKind::kToolbars}}},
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

wxString TipOf(int id) {
  auto it = CommandTexts().find(id);
  if (it == CommandTexts().end()) return wxString();
  // BeforeFirst returns the whole text when there is no line feed, so a text of one part needs no
  // special case here.
  return U(it->second).BeforeFirst('\n');
}

wxString CaptionOf(int id) {
  auto it = CommandTexts().find(id);
  if (it == CommandTexts().end()) return wxString();
  wxString text = U(it->second);
  // AfterFirst would return an empty string without a line feed, hence the test. ID_SLIDE_MODE has
  // the tip "幻灯模式" and the caption "幻灯", while ID_SAVE_ALL uses "全部保存" for both.
  return text.Contains("\n") ? text.AfterFirst('\n') : text;
}

// These are the kCheck items of MenuBarSpec plus the four theme buttons, which stand on a toolbar
// but in no menu. The list is kept by hand: a new kCheck item in the menu table has to be added
// here as well.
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
  // The result follows the order of the menu bar, and each command carries the plain title of its
  // menu: ID_NEW_PAGE comes out with "文档" and "新页". The list is made anew at each call.
  for (const MenuSpec& menu : MenuBarSpec())
    for (const MenuItemSpec& item : menu.items)
      if (item.kind == MenuItemKind::kPlain || item.kind == MenuItemKind::kCheck)
        commands.push_back({item.id, PlainMenuText(menu.title), PlainMenuText(item.text)});
  return commands;
}

const std::vector<ToolbarSpec>& DefaultToolbars() {
  // The order matters: the first bar goes with ID_VIEW_TOOLBAR and the next three with
  // ID_TOOLBAR_SECOND to ID_TOOLBAR_LAST, so a fifth bar would need one more id. The ids are the
  // reader's own numbers; those from 32767 up must pass through WxId before the toolkit sees them,
  // as ID_THEME_BARS, 32786, becomes 6019.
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
  // 0 is accepted because it marks a separator in a button list.
  if (id == 0) return true;
  for (const ToolbarSpec& bar : DefaultToolbars())
    for (int button : bar.buttons)
      if (button == id) return true;
  // Menu commands count even when no default bar shows them, such as ID_FILE_CLOSE. Ids found in
  // neither table, such as ID_NEXT_PANE, are refused.
  for (const MenuCommand& command : MenuBarCommands())
    if (command.id == id) return true;
  return false;
}

// Keyboard shortcuts of the frame. The editing keys (Ctrl+C, Ctrl+X,
// Ctrl+V, Ctrl+Z and their alternatives) are left to the page, whose
// script hands Ctrl+C and Ctrl+X to the component.
std::vector<std::pair<int, wxString>> DefaultShortcuts() {
  // The key names after the tabs in MenuBarSpec are separate text, so a key changed here has to be
  // changed there too. The list is returned by value, and a caller may alter its copy without
  // touching these defaults.
  return {{ID_FILE_NEW, "Ctrl+N"},   {ID_FILE_SAVE, "Ctrl+S"},    {ID_FILE_PRINT, "Ctrl+P"},
          {ID_NEXT_PANE, "F6"},      {ID_PREV_PANE, "Shift+F6"},
          {ID_FULL_SCREEN, "Alt+Shift+Enter"}};
}
