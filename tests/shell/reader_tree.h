// The fixture of the reader's window tests (window_*_test.cpp): the reader
// on a display of the test's own, run by a script whose pauses let the test
// act as a user would, with the menu bar, the toolbars, the trees, the keys,
// the pane menus, the settings grid and the file dialogs.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dump_keys.h"
#include "reader_fixture.h"

namespace reader {

// Settings of the tests, with further [config] lines; `restore` sets "DEFAULT".
std::string BaseIni(const std::string& config = "", bool restore = false);

// Where the value of a settings item shows, when all of it shows in the
// grid (a row cut off at the grid's edge takes no click in the part that does
// not show); empty otherwise.
Box SettingInView(DumpValues& d, const std::string& item);
// Turns the wheel (button 4 up, 5 down) over the settings grid at most
// `turns` times, until the value of the item shows; `next` gives the state
// anew. Each turn is awaited until it shows and the grid stands still, and
// the value's box is given only then (empty: it never showed).
Box WheelToSetting(DumpValues d, const std::string& item, int button, int turns,
                   const std::function<DumpValues()>& next);

class ReaderTree : public ReaderFixture {
 protected:
  ReaderTree() : ReaderFixture("shell_win_") {}

  // A run of the reader driven by real input: the steps of its script and,
  // at its pauses, the input the test sends (Play sends it in order).
  using Input = std::function<void(DumpValues& dump)>;
  void Script(const std::vector<std::string>& steps);
  // The reader dumps its state and waits while `input` acts on it.
  void Act(Input input);
  // The reader dumps its state again and again while `input` acts on it;
  // `fresh` gives a dump made after the input sent so far.
  using Watching = std::function<void(DumpValues& dump, const std::function<DumpValues()>& fresh)>;
  void Watch(Watching input);
  // The step that dumps the state to `name` at every tick until the test
  // says Go, and a dump of it made after the input sent so far.
  std::string WatchStep(const std::string& name);
  DumpValues Fresh(const std::string& name);
  // The command chosen in the menu bar: its menu opened by a click on the
  // title (again when a click came too early to open it), then its item
  // clicked.
  void Menu(int id);
  // The toolbar button of the command clicked.
  void Button(int id);
  // The record clicked in the tree of its table (the tree shown and the
  // item brought into view first).
  void ChooseInTree(int table, int record);
  // Keys pressed (xdotool names) in the active page, the pointer over it
  // (the page given the focus first, so that no click lands on a link).
  void PageKeys(const std::vector<std::string>& keys);
  // A command of a pane's menu: a right click on the pane's tab opens the
  // menu, the item's key (its underlined letter) chooses.
  void PaneMenu(int pane, const std::string& key);
  // The settings pane slid out by its button on the edge and clicked into
  // once it has settled, as a person would (in the captions' column, so
  // that no editor opens).
  void OpenSettingsPane();
  // A settings item used as a person reaches it: the wheel turned down over
  // the grid until its value shows, then `use` given the value's box. The
  // items are reached in the order the grid shows them.
  void UseSetting(const std::string& item, std::function<void(const Box&)> use);
  // A settings item's value typed: its value clicked and `text` typed over
  // it.
  void EditSetting(const std::string& item, const std::string& text);
  // A click into the active page (the focus leaves the panes).
  void ClickPage();
  // The file dialog answered by the keys: a name typed into its name field
  // and Enter, or Escape ("").
  void AnswerFileDialog(const std::string& path, bool open = false);
  // The message box that shows next read from its window ("CAPTION:TEXT",
  // its lines joined by spaces) and answered by a click on its button
  // ("ok", "cancel").
  void AnswerMessageBox(const std::string& expected, const std::string& button);
  // Runs the reader with the steps and acts; its exit status.
  int Play();

 private:
  struct Acted {
    std::string name;
    Input input;
  };
  std::vector<std::string> script_;
  std::vector<Acted> acts_;
};

// The window tests that scroll the settings grid with the wheel.
class SettingsGrid : public ReaderTree {
 protected:
  // Turns the wheel (button 4 up, 5 down) over the grid while the reader
  // is at the step WatchStep(name), until the value of the item shows, and
  // says Go; gives its box (empty: it never showed).
  Box ScrollTo(const std::string& name, const std::string& item, int button);
};

}  // namespace reader
