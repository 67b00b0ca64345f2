// The keys of the reader's state dumps and the script steps that name a
// pane or a command, written with the command ids (never their numbers).
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "command_ids.h"

namespace reader {

inline std::string Id(int id) { return std::to_string(id); }
// The script step that waits until the pane has its window.
inline std::string WaitPane(int id) { return "wait-pane " + Id(id); }
inline std::string Pane(int id, const std::string& field = "") { return "pane" + Id(id) + field; }
// A pane's state and its group's, read with Pane(id, ".").
inline const std::vector<std::string> kPaneFields = {"shown", "created", "autohidden", "group",
                                                     "groupshown", "floating", "dockable"};
inline std::string Tree(int pane, const std::string& field) { return "tree" + Id(pane) + "." + field; }
// The prefix of a tree item's keys, and its fields (Fields in
// reader_fixture.h reads them by name).
inline std::string TreeItem(int pane, int record) { return Tree(pane, "item." + Id(record) + "."); }
inline const std::vector<std::string> kTreeItemFields = {"depth", "image", "selectedimage", "expanded", "text"};
// A settings item's prefix and fields.
inline std::string Setting(const std::string& item) { return "cfg." + item + "."; }
inline const std::vector<std::string> kSettingFields = {"value", "kind", "label"};
inline std::string PaneMenuItem(int id) { return "panemenu." + Id(id); }
inline std::string ToolRect(int id) { return "tool" + Id(id) + ".rect"; }
// A menu's items as the dump lists them: "a,b,c," with 0 a separator.
inline std::string MenuIds(std::initializer_list<int> ids) {
  std::string list;
  for (int id : ids) list += Id(id) + ",";
  return list;
}
// A toolbar's buttons as the dump lists them: "|" a separator, "c" before
// the id of a control.
inline std::string BarIds(std::initializer_list<int> ids) {
  std::string list;
  for (int id : ids) {
    bool control = id == ID_SEARCH_RANGE || id == ID_SEARCH_WORDS || id == ID_WEB_COMBO;
    list += id == 0 ? std::string("|") : (control ? "c" : "") + Id(id);
    list += ",";
  }
  return list;
}
// Ids as the layout file lists them: "a,b,c".
inline std::string Join(std::initializer_list<int> ids) {
  std::string list = MenuIds(ids);
  return list.substr(0, list.size() - 1);
}
// The submenu of the recent files has no id of its own: wx numbers it.
constexpr int kRecentFilesMenu = -2012;

}  // namespace reader
