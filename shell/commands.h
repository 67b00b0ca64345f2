// The reader's commands as first built: their texts (tool tips and
// captions), which are check items, the menu bar, the toolbars and the
// keyboard shortcuts. The main frame builds its bars from these tables.
#pragma once
#include <wx/string.h>

#include <utility>
#include <vector>

// String-table text of a command id: the tool tip, and after the line break
// the short caption.
wxString TipOf(int id);
wxString CaptionOf(int id);
bool IsCheckCommand(int id);

// The menu bar (menu 128), popup by popup. Kinds of item: a plain item, a
// check item, a separator, the popup of recent files, the toolbars' items.
enum class MenuItemKind { kPlain, kCheck, kSeparator, kRecent, kToolbars };
struct MenuItemSpec {
  int id;
  const char* text;  // UTF-8, with its access key and shortcut
  MenuItemKind kind;
};
struct MenuSpec {
  const char* title;
  std::vector<MenuItemSpec> items;
};
const std::vector<MenuSpec>& MenuBarSpec();

// The commands of the menu bar, in menu order (no separators, no popups of
// their own): what the customize dialog offers for toolbars and shortcuts.
struct MenuCommand {
  int id;
  wxString category;  // the menu bar popup that holds it
  wxString text;      // its menu text without the access key and shortcut
};
std::vector<MenuCommand> MenuBarCommands();

// Buttons of the toolbars as first built ("0" is a separator).
struct ToolbarSpec {
  const char* caption;
  std::vector<int> buttons;
  bool textual;  // its buttons show their captions too
};
const std::vector<ToolbarSpec>& DefaultToolbars();

// A command a toolbar may hold: the buttons and boxes of the four bars and
// the commands of the menu bar; 0 is a separator.
bool IsToolbarCommand(int id);

// The keyboard shortcuts before any customizing: command id and key.
std::vector<std::pair<int, wxString>> DefaultShortcuts();
