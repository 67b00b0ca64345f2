// The main frame's bars: the menu bar, the four toolbars with their boxes
// and the split button, the keyboard shortcuts, the toolbars' rows and the
// customize dialog. What they hold first is in commands.cpp.
#include <wx/menu.h>

#include "commands.h"
#include "customize_dialog.h"
#include "images.h"
#include "main_frame.h"
#include "wx_utf8.h"

// ---------------------------------------------------------------------------
// The menu bar and the keyboard shortcuts.

void CMainFrame::CreateMenuBar() {
  auto* bar = new wxMenuBar;
  for (const MenuSpec& spec : MenuBarSpec()) {
    auto* menu = new wxMenu;
    for (const MenuItemSpec& item : spec.items) {
      switch (item.kind) {
        case MenuItemKind::kSeparator: menu->AppendSeparator(); break;
        case MenuItemKind::kPlain: menu->Append(WxId(item.id), U(item.text), TipOf(item.id)); break;
        case MenuItemKind::kCheck: menu->AppendCheckItem(WxId(item.id), U(item.text), TipOf(item.id)); break;
        case MenuItemKind::kRecent:
          m_recentMenu = new wxMenu;
          menu->AppendSubMenu(m_recentMenu, U(item.text));
          fileHistory().UseMenu(m_recentMenu);
          break;
        case MenuItemKind::kToolbars:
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

void CMainFrame::ApplyShortcuts() {
  std::vector<wxAcceleratorEntry> keys;
  for (const auto& shortcut : m_shortcuts) {
    wxAcceleratorEntry entry;
    if (entry.FromString(shortcut.second)) {
      entry.Set(entry.GetFlags(), entry.GetKeyCode(), WxId(shortcut.first));
      keys.push_back(entry);
    }
  }
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
}

// ---------------------------------------------------------------------------
// The toolbars.

void CMainFrame::CreateToolbars() {
  const std::vector<ToolbarSpec>& specs = DefaultToolbars();
  for (size_t i = 0; i < specs.size(); ++i)
    AddToolbar(U(specs[i].caption), static_cast<int>(i),
               specs[i].textual ? wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT : 0);
  // "标准栏": the search controls and the pane buttons; "网页栏" its box.
  wxAuiToolBar* standard = m_toolbars[0];
  m_searchRange = new wxComboBox(standard, WxId(ID_SEARCH_RANGE), wxString(), wxDefaultPosition,
                                 wxSize(100, -1), 0, nullptr, wxCB_READONLY);
  m_searchRange->SetToolTip(TipOf(ID_SEARCH_RANGE));
  const wxString presets[] = {U("恶人 喜悦"), U("基督教"), U("试 临 兄")};
  m_searchWords = new wxComboBox(standard, WxId(ID_SEARCH_WORDS), wxString(), wxDefaultPosition,
                                 wxSize(100, -1), 3, presets, wxTE_PROCESS_ENTER);
  m_searchWords->SetSelection(0);
  m_strSearch = presets[0];
  m_webCombo = new wxComboBox(m_toolbars[1], WxId(ID_WEB_COMBO), wxString(), wxDefaultPosition,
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

wxAuiToolBar* CMainFrame::AddToolbar(const wxString& caption, int position, long extraStyle) {
  auto* bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER | wxAUI_TB_OVERFLOW |
                                   extraStyle);
  bar->SetToolBitmapSize(wxSize(16, 16));
  bar->SetName(caption);
  SetOverflowItems(bar);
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
      bar->FindTool(id)->SetUserData(m_nBottomPane);
    } else {
      wxString label = CaptionOf(id).empty() ? CommandLabel(id) : CaptionOf(id);
      if (id == ID_SEARCH) label = TipOf(id);
      bar->AddTool(WxId(id), label, CommandIcon(id), tip(id),
                   IsCheckCommand(id) ? wxITEM_CHECK : wxITEM_NORMAL);
    }
  }
  bar->Realize();
  m_mgr.GetPane(bar).BestSize(bar->GetBestSize());
  CallAfter([this, bar] { FitToolbarControls(bar); });
}

void CMainFrame::SetOverflowItems(wxAuiToolBar* bar) {
  // The chevron at the bar's end lists the buttons cut off by the window's
  // edge (boxes it cannot list), and the customize dialog.
  wxAuiToolBarItemArray prepend, append;
  auto item = [](int id, const wxString& label) {
    wxAuiToolBarItem one;
    one.SetKind(id ? wxITEM_NORMAL : wxITEM_SEPARATOR);
    one.SetId(id);
    one.SetLabel(label);
    return one;
  };
  if (m_searchWords && m_searchWords->GetParent() == bar && bar->FindTool(WxId(ID_SEARCH_WORDS)) &&
      !bar->GetToolFits(WxId(ID_SEARCH_WORDS))) {
    prepend.Add(item(WxId(ID_SEARCH_WORDS), U("查找词...")));
    prepend.Add(item(0, wxString()));
  }
  append.Add(item(0, wxString()));
  append.Add(item(WxId(ID_CUSTOMIZE), U("自定义...")));
  bar->SetCustomOverflowItems(prepend, append);
}

void CMainFrame::FitToolbarControls(wxAuiToolBar* bar) {
  SetOverflowItems(bar);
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
      ids.push_back(CommandOfWxId(item->GetWindow() ? item->GetWindow()->GetId() : item->GetId()));
  }
  return ids;
}

wxAuiToolBar* CMainFrame::toolbar(const wxString& caption) const {
  for (wxAuiToolBar* bar : m_toolbars)
    if (bar->GetName() == caption) return bar;
  return nullptr;
}

// Each toolbar by its name, the first one too (its command is the stock
// toolbar command): the customize dialog names them alike.
void CMainFrame::AppendToolbarsItems(wxMenu* menu) {
  for (size_t i = 0; i < DefaultToolbars().size(); ++i)
    menu->AppendCheckItem(WxId(i == 0 ? ID_VIEW_TOOLBAR : ID_TOOLBAR_SECOND + static_cast<int>(i) - 1),
                          U(DefaultToolbars()[i].caption));
  menu->AppendSeparator();
  menu->Append(WxId(ID_CUSTOMIZE), U("自定义&C..."));
}

wxAuiToolBar* CMainFrame::ToolbarOfCommand(int id) const {
  size_t index = id == ID_VIEW_TOOLBAR ? 0 : static_cast<size_t>(id - ID_TOOLBAR_SECOND + 1);
  return index < m_toolbars.size() ? m_toolbars[index] : nullptr;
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
    BarRow& given = m_barRows[b.bar];
    if (b.info->dock_row != row || given.position != used) {
      b.info->Row(row).Position(used);
      changed = true;
    }
    given.assigned = row;
    given.position = used;
    used += barWidth;
  }
  return changed;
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
