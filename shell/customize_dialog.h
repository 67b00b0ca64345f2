// The customize dialog of the command bars: which toolbars show, the buttons
// of each toolbar (from the commands of the menu bar), the keyboard
// shortcuts and a few options. It edits a copy; the frame applies it on OK.
#pragma once
#include <wx/dialog.h>

#include <vector>

#include "commands.h"
#include "layout_file.h"

class wxCheckBox;
class wxChoice;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

struct CustomizeState {
  struct Bar {
    wxString name;
    bool shown = true;
    std::vector<int> buttons;  // 0: a separator
  };
  std::vector<Bar> bars;
  std::vector<std::pair<int, wxString>> shortcuts;
  LayoutOptions options;
};

// The text a list shows for a command: its menu text, else its caption or
// tool tip, else its number.
wxString CommandLabel(int id);

class CCustomizeDialog : public wxDialog {
 public:
  CCustomizeDialog(wxWindow* parent, const CustomizeState& state);
  const CustomizeState& state() const { return m_state; }

 private:
  wxWindow* BuildToolbarsPage(wxWindow* parent);
  wxWindow* BuildCommandsPage(wxWindow* parent);
  wxWindow* BuildKeyboardPage(wxWindow* parent);
  wxWindow* BuildOptionsPage(wxWindow* parent);
  void FillButtons();
  void ShowShortcut();
  CustomizeState::Bar& CurrentBar();

  CustomizeState m_state;
  std::vector<MenuCommand> m_commands;
  std::vector<wxCheckBox*> m_barBoxes;
  wxChoice* m_barChoice = nullptr;
  wxListBox* m_buttons = nullptr;
  wxListBox* m_commandList = nullptr;
  wxListBox* m_keyCommands = nullptr;
  wxTextCtrl* m_currentKey = nullptr;
  wxTextCtrl* m_newKey = nullptr;
  wxStaticText* m_keyNote = nullptr;
  wxCheckBox* m_tooltips = nullptr;
  wxCheckBox* m_labels = nullptr;
};
