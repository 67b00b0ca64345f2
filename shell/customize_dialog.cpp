/*
 * Edits a private copy of the toolbar, shortcut and option settings, which the caller takes from
 * state() after OK. The constructor copies the state, then builds four notebook pages that all
 * work on it. The commands and keyboard pages change the copy at each click, while the check boxes
 * are read only in the OK handler. List rows stand for entries by position or by a stored id, so
 * each change to the data is followed by a refill of the control that shows it. Cancelling needs
 * no undo, since the caller's own state is not touched.
 */
#include "customize_dialog.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "command_ids.h"
#include "wx_utf8.h"

namespace {

// Names of the toolbar buttons that have no text of their own.
const std::vector<std::pair<int, const char*>>& ButtonNames() {
  // The static table is built on the first call and then shared, so the returned reference stays
  // valid for the rest of the run.
  static const std::vector<std::pair<int, const char*>> names = {
      {ID_APP_BUTTON, "程序窗口"}, {ID_FILE_OPEN, "打开"},     {ID_EDIT_CUT, "剪切"},
      {ID_EDIT_PASTE, "粘贴"},     {ID_EDIT_UNDO, "撤消"},     {ID_EDIT_REDO, "重做"},
      {ID_SEARCH_WORDS, "查找词"}, {ID_WEB_COMBO, "网页框"},   {ID_STOP, "停止"},
      {ID_REFRESH, "刷新"},        {ID_OTHER_PANES, "其它窗体"}};
  return names;
}

// Commands with a shortcut of their own that no menu item shows.
const std::vector<std::pair<int, const char*>>& KeyOnlyCommands() {
  // These ids go into the keyboard page's list after the menu commands; without them the user
  // could not select these commands there.
  static const std::vector<std::pair<int, const char*>> commands = {
      {ID_FILE_NEW, "新建"}, {ID_NEXT_PANE, "下一个面版"}, {ID_PREV_PANE, "上一个面版"}};
  return commands;
}

// Id 0 is caught here because it marks a separator and is no command that CommandLabel could name.
wxString ButtonLabel(int id) { return id == 0 ? U("—— 分隔符 ——") : CommandLabel(id); }

}  // namespace

// The sources are tried in a fixed order and the first match wins, so a command that is in the
// menu bar and in ButtonNames shows its menu text. The menu list is built anew on each call. An id
// that no table knows still gets a visible row: 1234 shows as "1234".
wxString CommandLabel(int id) {
  for (const MenuCommand& command : MenuBarCommands())
    if (command.id == id) return command.text;
  for (const auto& command : KeyOnlyCommands())
    if (command.first == id) return U(command.second);
  for (const auto& name : ButtonNames())
    if (name.first == id) return U(name.second);
  if (!CaptionOf(id).empty()) return CaptionOf(id);
  if (!TipOf(id).empty()) return TipOf(id);
  return wxString::Format("%d", id);
}

// m_state and m_commands are filled before the body runs, and the page builders rely on both. The
// pages must also exist before the OK handler can fire, because it reads the check boxes they
// create.
CCustomizeDialog::CCustomizeDialog(wxWindow* parent, const CustomizeState& state)
    : wxDialog(parent, wxID_ANY, U("自定义"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_state(state),
      m_commands(MenuBarCommands()) {
  SetName("customize");
  auto* book = new wxNotebook(this, wxID_ANY);
  book->AddPage(BuildToolbarsPage(book), U("工具栏"));
  book->AddPage(BuildCommandsPage(book), U("命令"));
  book->AddPage(BuildKeyboardPage(book), U("键盘"));
  book->AddPage(BuildOptionsPage(book), U("选项"));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(book, 1, wxEXPAND | wxALL, 8);
  sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  // The standard buttons get their own captions before SetSizerAndFit, so the fitted size counts
  // the new texts.
  if (wxWindow* ok = FindWindow(wxID_OK)) ok->SetLabel(U("确定"));
  if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetLabel(U("取消"));
  SetSizerAndFit(sizer);
  // Read back into the state when the dialog is closed with OK.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    // Box i belongs to bar i: the boxes were made in the order of m_state.bars, and no page adds,
    // removes or reorders bars. Code that did so would have to keep m_barBoxes in step.
    for (size_t i = 0; i < m_barBoxes.size(); ++i) m_state.bars[i].shown = m_barBoxes[i]->GetValue();
    m_state.options.tooltips = m_tooltips->GetValue();
    m_state.options.labels = m_labels->GetValue();
    // Skip passes the click on to wxDialog's own handling, which ends the dialog with wxID_OK.
    // Without it the state would be read but the dialog would stay open.
    e.Skip();
  }, wxID_OK);
}

// Makes one check box per bar and keeps the pointers for the OK handler; a click here does not
// change m_state yet.
wxWindow* CCustomizeDialog::BuildToolbarsPage(wxWindow* parent) {
  auto* page = new wxPanel(parent);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(page, wxID_ANY, U("显示的工具栏:")), 0, wxALL, 6);
  for (const CustomizeState::Bar& bar : m_state.bars) {
    auto* box = new wxCheckBox(page, wxID_ANY, bar.name);
    box->SetValue(bar.shown);
    m_barBoxes.push_back(box);
    sizer->Add(box, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
  }
  page->SetSizer(sizer);
  return page;
}

// Returns a reference into m_state, so callers edit the bar in place. With no selection (-1) it
// falls back to the first bar, which means that m_state.bars must hold at least one.
CustomizeState::Bar& CCustomizeDialog::CurrentBar() {
  int at = m_barChoice->GetSelection();
  return m_state.bars[at < 0 ? 0 : static_cast<size_t>(at)];
}

// Rebuilds the whole list so that row i again shows buttons[i]. Clearing also drops the selection,
// so callers that want one must set it afterwards.
void CCustomizeDialog::FillButtons() {
  m_buttons->Clear();
  for (int id : CurrentBar().buttons) m_buttons->Append(ButtonLabel(id));
}

wxWindow* CCustomizeDialog::BuildCommandsPage(wxWindow* parent) {
  auto* page = new wxPanel(parent);
  m_barChoice = new wxChoice(page, wxID_ANY);
  for (const CustomizeState::Bar& bar : m_state.bars) m_barChoice->Append(bar.name);
  m_barChoice->SetSelection(0);
  m_buttons = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(180, 240));
  m_commandList = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(200, 240));
  // Row i of this list is m_commands[i]; the add button relies on it, so the list must not be
  // sorted or filtered.
  for (const MenuCommand& command : m_commands)
    m_commandList->Append(command.category + ": " + command.text);
  FillButtons();
  m_barChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FillButtons(); });

  wxButton* add = new wxButton(page, wxID_ANY, U("<< 添加"));
  auto* separator = new wxButton(page, wxID_ANY, U("分隔符"));
  auto* remove = new wxButton(page, wxID_ANY, U("删除"));
  auto* up = new wxButton(page, wxID_ANY, U("上移"));
  auto* down = new wxButton(page, wxID_ANY, U("下移"));
  // A new button goes after the selected one (or at the end).
  auto insert = [this](int id) {
    // With row 1 of 4 selected, the new id goes to position 2; with no selection it goes to
    // position 4, the end. The new row is then selected, so repeated adding keeps the order of the
    // clicks.
    std::vector<int>& buttons = CurrentBar().buttons;
    int at = m_buttons->GetSelection();
    size_t pos = at == wxNOT_FOUND ? buttons.size() : static_cast<size_t>(at) + 1;
    buttons.insert(buttons.begin() + static_cast<long>(pos), id);
    FillButtons();
    m_buttons->SetSelection(static_cast<int>(pos));
  };
  // The handlers hold copies of insert, as of move below, because these local lambdas are gone
  // when the page builder returns.
  add->Bind(wxEVT_BUTTON, [this, insert](wxCommandEvent&) {
    int at = m_commandList->GetSelection();
    if (at != wxNOT_FOUND) insert(m_commands[static_cast<size_t>(at)].id);
  });
  separator->Bind(wxEVT_BUTTON, [insert](wxCommandEvent&) { insert(0); });
  remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    std::vector<int>& buttons = CurrentBar().buttons;
    int at = m_buttons->GetSelection();
    if (at == wxNOT_FOUND) return;
    buttons.erase(buttons.begin() + at);
    FillButtons();
    // The selection stays at the same row, so repeated clicks delete onward. After the last of
    // three rows (row 2) is removed, two remain and min(2, 1) selects row 1.
    if (!buttons.empty()) m_buttons->SetSelection(std::min(at, static_cast<int>(buttons.size()) - 1));
  });
  auto move = [this](int step) {
    std::vector<int>& buttons = CurrentBar().buttons;
    int at = m_buttons->GetSelection();
    int to = at + step;
    // The test for no selection is needed beside the range test: wxNOT_FOUND is -1, so a step down
    // would give row 0, which is in range. Moves past either end do nothing.
    if (at == wxNOT_FOUND || to < 0 || to >= static_cast<int>(buttons.size())) return;
    std::swap(buttons[static_cast<size_t>(at)], buttons[static_cast<size_t>(to)]);
    FillButtons();
    m_buttons->SetSelection(to);
  };
  up->Bind(wxEVT_BUTTON, [move](wxCommandEvent&) { move(-1); });
  down->Bind(wxEVT_BUTTON, [move](wxCommandEvent&) { move(1); });

  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(page, wxID_ANY, U("工具栏:")), 0, wxBOTTOM, 4);
  left->Add(m_barChoice, 0, wxEXPAND | wxBOTTOM, 4);
  left->Add(m_buttons, 1, wxEXPAND);
  auto* middle = new wxBoxSizer(wxVERTICAL);
  for (wxButton* b : {add, separator, remove, up, down}) middle->Add(b, 0, wxEXPAND | wxBOTTOM, 4);
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(new wxStaticText(page, wxID_ANY, U("命令:")), 0, wxBOTTOM, 4);
  right->Add(m_commandList, 1, wxEXPAND);
  lists->Add(left, 1, wxEXPAND | wxALL, 6);
  lists->Add(middle, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
  lists->Add(right, 1, wxEXPAND | wxALL, 6);
  page->SetSizer(lists);
  return page;
}

// A command may have several keys, and they are joined as "Ctrl+M, F5". With no command selected,
// the field is emptied.
void CCustomizeDialog::ShowShortcut() {
  int at = m_keyCommands->GetSelection();
  wxString keys;
  if (at != wxNOT_FOUND) {
    int id = static_cast<int>(reinterpret_cast<intptr_t>(m_keyCommands->GetClientData(at)));
    for (const auto& key : m_state.shortcuts)
      if (key.first == id) keys << (keys.empty() ? "" : ", ") << key.second;
  }
  m_currentKey->SetValue(keys);
}

wxWindow* CCustomizeDialog::BuildKeyboardPage(wxWindow* parent) {
  auto* page = new wxPanel(parent);
  m_keyCommands = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(220, 240));
  auto addCommand = [this](int id, const wxString& text) {
    // The id itself is stored in the pointer value, so there is nothing to free, and readers must
    // cast it back through intptr_t. Unlike the commands page, this list needs no matching row in
    // m_commands, which lets the key-only commands join it.
    m_keyCommands->Append(text, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
  };
  for (const MenuCommand& command : m_commands) addCommand(command.id, command.category + ": " + command.text);
  for (const auto& command : KeyOnlyCommands()) addCommand(command.first, U(command.second));
  m_currentKey = new wxTextCtrl(page, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxTE_READONLY);
  m_newKey = new wxTextCtrl(page, wxID_ANY);
  m_newKey->SetHint("Ctrl+M");
  m_keyNote = new wxStaticText(page, wxID_ANY, wxString());
  auto* assign = new wxButton(page, wxID_ANY, U("指定"));
  auto* remove = new wxButton(page, wxID_ANY, U("删除"));
  m_keyCommands->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowShortcut(); });
  assign->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    int at = m_keyCommands->GetSelection();
    wxAcceleratorEntry entry;
    if (at == wxNOT_FOUND) return;
    // Text that wx cannot parse as a shortcut leaves the list unchanged and only sets the note.
    if (!entry.FromString(m_newKey->GetValue())) {
      m_keyNote->SetLabel(U("无效的快捷键"));
      return;
    }
    int id = static_cast<int>(reinterpret_cast<intptr_t>(m_keyCommands->GetClientData(at)));
    // The key is stored in wx's own spelling, however the user typed it.
    wxString keys = entry.ToString();
    // One key runs one command: it leaves the command that had it.
    auto& list = m_state.shortcuts;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::pair<int, wxString>& k) {
                                // Keys are compared by modifiers and key code, so "ctrl+m" and
                                // "Ctrl+M" count as the same. A stored text that does not parse
                                // matches nothing and stays. Assigning a key the command already
                                // has removes it first, so it is not listed twice.
                                wxAcceleratorEntry other;
                                return other.FromString(k.second) &&
                                       other.GetFlags() == entry.GetFlags() &&
                                       other.GetKeyCode() == entry.GetKeyCode();
                              }),
               list.end());
    // The new key is added to the command's other keys and does not replace them.
    list.emplace_back(id, keys);
    m_keyNote->SetLabel(wxString());
    ShowShortcut();
  });
  remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    int at = m_keyCommands->GetSelection();
    if (at == wxNOT_FOUND) return;
    int id = static_cast<int>(reinterpret_cast<intptr_t>(m_keyCommands->GetClientData(at)));
    auto& list = m_state.shortcuts;
    // Removes every key of the selected command at once, not just one of those shown.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [id](const std::pair<int, wxString>& k) { return k.first == id; }),
               list.end());
    ShowShortcut();
  });
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(m_keyCommands, 1, wxEXPAND | wxALL, 6);
  auto* side = new wxBoxSizer(wxVERTICAL);
  side->Add(new wxStaticText(page, wxID_ANY, U("当前快捷键:")), 0, wxBOTTOM, 4);
  side->Add(m_currentKey, 0, wxEXPAND | wxBOTTOM, 8);
  side->Add(new wxStaticText(page, wxID_ANY, U("新快捷键:")), 0, wxBOTTOM, 4);
  side->Add(m_newKey, 0, wxEXPAND | wxBOTTOM, 4);
  side->Add(m_keyNote, 0, wxBOTTOM, 4);
  side->Add(assign, 0, wxEXPAND | wxBOTTOM, 4);
  side->Add(remove, 0, wxEXPAND);
  sizer->Add(side, 1, wxEXPAND | wxALL, 6);
  page->SetSizer(sizer);
  return page;
}

// The boxes start from the copied options, and their pointers are kept because the OK handler
// reads them.
wxWindow* CCustomizeDialog::BuildOptionsPage(wxWindow* parent) {
  auto* page = new wxPanel(parent);
  m_tooltips = new wxCheckBox(page, wxID_ANY, U("在工具栏上显示屏幕提示"));
  m_tooltips->SetValue(m_state.options.tooltips);
  m_labels = new wxCheckBox(page, wxID_ANY, U("按钮显示文字标签"));
  m_labels->SetValue(m_state.options.labels);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_tooltips, 0, wxALL, 6);
  sizer->Add(m_labels, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
  page->SetSizer(sizer);
  return page;
}
