/*
 * Keeps the tool panes of the main frame in three tabbed groups at its left, bottom and right. The
 * dock manager sees a group as two panes of its own: the notebook, and an edge bar that stands in
 * for it while the group is collapsed. Create builds both and must run before the rest, which
 * works on the group list and pane map it fills. Show, the edge buttons, the tab and caption menus
 * and the pin then change a group's autoHidden and flyout marks together with the manager's pane
 * info. Such changes become visible with the manager's Update, which some methods call and others
 * leave to their caller. A pane's content is made by the factory when the pane is first needed.
 */
#include "pane_groups.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "command_ids.h"
#include "commands.h"
#include "focus_util.h"
#include "images.h"
#include "tree_panes.h"
#include "wx_utf8.h"

namespace {

// The events of a pane notebook must not travel up to the frame, whose page
// tabs are a notebook too.
const wxEventTypeTag<wxAuiNotebookEvent> kNotebookEvents[] = {
    wxEVT_AUINOTEBOOK_PAGE_CHANGING,   wxEVT_AUINOTEBOOK_PAGE_CLOSE,
    wxEVT_AUINOTEBOOK_PAGE_CLOSED,     wxEVT_AUINOTEBOOK_BUTTON,
    wxEVT_AUINOTEBOOK_BEGIN_DRAG,      wxEVT_AUINOTEBOOK_END_DRAG,
    wxEVT_AUINOTEBOOK_DRAG_MOTION,     wxEVT_AUINOTEBOOK_ALLOW_DND,
    wxEVT_AUINOTEBOOK_DRAG_DONE,       wxEVT_AUINOTEBOOK_TAB_MIDDLE_DOWN,
    wxEVT_AUINOTEBOOK_TAB_MIDDLE_UP,   wxEVT_AUINOTEBOOK_TAB_RIGHT_DOWN,
    wxEVT_AUINOTEBOOK_BG_DCLICK};

// A floating group's frame draws its own caption outside the client area;
// the press of the right button there opens the pane menu of its group.
struct CaptionMenuTarget {
  PaneGroups* groups;
  // Position in the group list; it is checked again when the menu is about to open.
  int group;
};

}  // namespace

// Makes no windows yet; the notebooks and edge bars come with Create.
PaneGroups::PaneGroups(wxFrame* frame, CMyDockingPaneManager& manager, ContentFactory factory)
    : m_frame(frame), m_mgr(manager), m_factory(std::move(factory)) {}

// Builds the groups hidden and binds the handlers. It does not call Update on the manager, so the
// collapsed settings bar appears with the next update.
void PaneGroups::Create() {
  struct GroupSpec {
    const char* name;
    std::vector<int> panes;
    wxAuiPaneInfo info;
    int direction;
  };
  // The order counts: a group's position here becomes its index, and the end of Create collapses
  // index 2, the right group. The first pane of a group also gives the starting caption, and the
  // pane order is the one RestoreTab keeps to.
  GroupSpec specs[] = {
      {"left",
       {ID_PANE_BIBLE, ID_PANE_REFER, ID_PANE_STUDY, ID_PANE_POEMS},
       wxAuiPaneInfo().Left().BestSize(200, 140).MinSize(100, 100),
       wxAUI_DOCK_LEFT},
      {"bottom",
       {ID_PANE_RESULTS, ID_PANE_NOTES},
       wxAuiPaneInfo().Bottom().BestSize(150, 200).MinSize(100, 80),
       wxAUI_DOCK_BOTTOM},
      {"right",
       {ID_PANE_SETTINGS},
       wxAuiPaneInfo().Right().BestSize(200, 140).MinSize(100, 100),
       wxAUI_DOCK_RIGHT},
  };
  for (GroupSpec& spec : specs) {
    PaneGroup group;
    group.name = spec.name;
    group.notebook = new wxAuiNotebook(m_frame, wxID_ANY, wxDefaultPosition, wxSize(200, 200),
                                       wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE |
                                           wxAUI_NB_SCROLL_BUTTONS);
    group.panes = spec.panes;
    // Taken before the group is appended, so it equals the position the group will have: 0 left, 1
    // bottom, 2 right.
    int index = static_cast<int>(m_groups.size());
    for (int id : spec.panes) {
      DockingPane pane;
      pane.id = id;
      pane.title = CaptionOf(id);
      pane.group = index;
      // The holder's window id is the pane id. SelectedPane and the tab menu rely on that to get
      // from a notebook page back to its pane. The holder is the page for good, while the content
      // is put into it later.
      pane.holder = new wxPanel(group.notebook, id);
      pane.holder->SetSizer(new wxBoxSizer(wxVERTICAL));
      group.notebook->AddPage(pane.holder, pane.title, false, CommandIcon(id));
      m_panes[id] = pane;
    }
    for (const auto& type : kNotebookEvents)
      group.notebook->Bind(type, [](wxAuiNotebookEvent& e) {
        // Stopping propagation keeps the event from the frame, while Skip still lets the
        // notebook's own handlers see it; without Skip the tabs would no longer react properly.
        e.StopPropagation();
        e.Skip();
      });
    group.notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &PaneGroups::OnPageChanged, this);
    // A right click on a tab: the tab strip sends it with its own index.
    group.notebook->Bind(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, [this, notebook = group.notebook](
                                                             wxAuiNotebookEvent& e) {
      e.StopPropagation();
      // Tabs can be split into several strips, and a strip counts only its own tabs: index 0 in a
      // second strip may be page 2 of the notebook. So the index is looked up in the strip when a
      // strip sent it, and in the notebook otherwise.
      auto* tabs = dynamic_cast<wxAuiTabCtrl*>(e.GetEventObject());
      wxWindow* page = nullptr;
      if (tabs && e.GetSelection() >= 0)
        page = tabs->GetWindowFromIdx(static_cast<size_t>(e.GetSelection()));
      else if (e.GetSelection() >= 0 && static_cast<size_t>(e.GetSelection()) < notebook->GetPageCount())
        page = notebook->GetPage(static_cast<size_t>(e.GetSelection()));
      if (page && m_panes.count(page->GetId()))
        ShowContextMenu(page->GetId(), tabs ? static_cast<wxWindow*>(tabs) : notebook,
                        wxDefaultPosition);
    });
    m_mgr.AddPane(group.notebook, spec.info.Name(spec.name)
                                      .Caption(m_panes[spec.panes[0]].title)
                                      .CloseButton(true)
                                      .PinButton(true)
                                      .Hide());
    // The edge bar of the group while it is collapsed.
    bool vertical = spec.direction != wxAUI_DOCK_BOTTOM;
    // The side bars are vertical and show icons only; the bottom bar is horizontal and has the
    // titles beside the icons.
    group.edge = new wxAuiToolBar(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  vertical ? wxAUI_TB_VERTICAL : (wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT));
    group.edge->SetName(wxString("edge-") + spec.name);
    group.edge->SetToolBitmapSize(wxSize(16, 16));
    for (int id : spec.panes)
      group.edge->AddTool(WxId(kEdgeToolBase + id), m_panes[id].title, CommandIcon(id), m_panes[id].title);
    group.edge->Realize();
    // A right click on a collapsed pane's button: the menu of that pane.
    group.edge->Bind(wxEVT_AUITOOLBAR_RIGHT_CLICK, [this, edge = group.edge](wxAuiToolBarEvent& e) {
      // Tool ids are the pane id plus kEdgeToolBase. A click that hits no pane's button gives an
      // id that is not in the map, and no menu opens.
      int id = CommandOfWxId(e.GetToolId()) - kEdgeToolBase;
      if (m_panes.count(id)) ShowContextMenu(id, edge, edge->ScreenToClient(wxGetMousePosition()));
    });
    // ToolbarPane turns the gripper on and picks a layer itself, so Layer and Gripper have to come
    // after it. Layer 3 lies outside the groups' layer 0, which leaves the bar at the very edge
    // with a slid-out group next to it.
    m_mgr.AddPane(group.edge, wxAuiPaneInfo()
                                  .Name(wxString("edge-") + spec.name)
                                  .ToolbarPane()
                                  .Direction(spec.direction)
                                  .Layer(3)
                                  .Gripper(false)
                                  .Floatable(false)
                                  .Movable(false)
                                  .Hide());
    // The list gets a copy, so changes to the local group after this point would be lost. The
    // handlers above capture the window pointers rather than the group for the same reason.
    m_groups.push_back(group);
  }
  // One binding serves the buttons of all edge bars, so pane ids must lie from ID_PANE_BIBLE to
  // ID_PANE_NOTES to be reached. Show ignores an id in between that is no pane.
  m_frame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { Show(CommandOfWxId(e.GetId()) - kEdgeToolBase, true); },
                WxId(kEdgeToolBase + ID_PANE_BIBLE), WxId(kEdgeToolBase + ID_PANE_NOTES));
  m_frame->Bind(wxEVT_CHILD_FOCUS, &PaneGroups::OnChildFocus, this);
  m_frame->Bind(wxEVT_RIGHT_UP, &PaneGroups::OnCaptionRightUp, this);
  // The manager makes floating frames during its own updates, so idle time is used to find new
  // ones.
  m_frame->Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
    WatchFloatingFrames();
    e.Skip();
  });
  // The manager is the frame's first event handler and floats a pane on its
  // pin by itself: the groups take the caption buttons before it.
  m_mgr.Bind(wxEVT_AUI_PANE_BUTTON, &PaneGroups::OnPaneButton, this);
  m_mgr.Bind(wxEVT_AUI_PANE_CLOSE, &PaneGroups::OnPaneClose, this);
  // The settings pane starts collapsed at the right edge.
  SetAutoHidden(m_groups[2], true);
}

// Swaps the notebook and the edge bar: one is shown, the other hidden, and a slid-out state ends.
// Passing false therefore shows the group even if it was closed before. The caller must run Update
// on the manager.
void PaneGroups::SetAutoHidden(PaneGroup& group, bool hidden) {
  group.autoHidden = hidden;
  group.flyout = false;
  wxAuiPaneInfo& info = Info(group);
  // A collapsed group belongs to its edge: a floating one docks again.
  if (hidden && info.IsFloating()) info.Dock();
  info.Show(!hidden);
  m_mgr.GetPane(group.edge).Show(hidden);
}

// A pane slid out from the edge collapses again when the focus goes to a
// window outside it.
void PaneGroups::OnChildFocus(wxChildFocusEvent& event) {
  wxWindow* focus = event.GetWindow();
  bool changed = false;
  for (PaneGroup& group : m_groups) {
    if (!group.flyout || !focus) continue;
    // A list or dialog opened inside the pane does not take it away.
    if (IsWithinWindow(group.notebook, focus)) continue;
    // Only the slide-out ends; autoHidden stays set and the edge bar stays in place.
    group.flyout = false;
    Info(group).Hide();
    changed = true;
  }
  if (changed) m_mgr.Update();
  event.Skip();
}

bool PaneGroups::IsEdgeBarShown(int id) const {
  const PaneGroup* group = GroupOf(id);
  return group && m_mgr.GetPane(group->edge).IsShown();
}

// Creates the content once. If the factory returns null nothing is stored, so the next call tries
// again.
void PaneGroups::EnsureContent(int id) {
  auto it = m_panes.find(id);
  if (it == m_panes.end() || it->second.content) return;
  DockingPane& pane = it->second;
  wxWindow* content = m_factory(id, pane.holder);
  if (!content) return;
  pane.content = content;
  pane.holder->GetSizer()->Add(content, 1, wxEXPAND);
  pane.holder->Layout();
  // The holder may get its final size only after this call, so it is laid out once more from the
  // event loop. Posting to the holder itself means the call is dropped if the holder is destroyed
  // first.
  pane.holder->CallAfter([holder = pane.holder] { holder->Layout(); });
}

// The pointer leads into the group list, which does not grow after Create. An unknown pane gives
// null.
const PaneGroup* PaneGroups::GroupOf(int id) const {
  auto it = m_panes.find(id);
  return it == m_panes.end() ? nullptr : &m_groups[it->second.group];
}

PaneGroup* PaneGroups::GroupOfWindow(const wxWindow* notebook) {
  for (PaneGroup& group : m_groups)
    if (group.notebook == notebook) return &group;
  return nullptr;
}

// Returns 0 when the notebook has no current pane, so callers can test the result directly; no
// pane may have the id 0.
int PaneGroups::SelectedPane(const PaneGroup& group) const {
  wxWindow* page = group.notebook->GetCurrentPage();
  return page && m_panes.count(page->GetId()) ? page->GetId() : 0;
}

// Takes the tab out but keeps the holder and its content, so RestoreTab can bring the pane back as
// it was. The holder is hidden because it remains a child window after RemovePage. The caller runs
// Update.
void PaneGroups::RemoveTab(PaneGroup& group, DockingPane& pane) {
  int page = group.notebook->GetPageIndex(pane.holder);
  if (page == wxNOT_FOUND) return;
  group.notebook->RemovePage(static_cast<size_t>(page));
  pane.holder->Hide();
  if (int shown = SelectedPane(group)) Info(group).Caption(m_panes[shown].title);
  FillEdgeBar(group);
}

void PaneGroups::RestoreTab(PaneGroup& group, DockingPane& pane) {
  if (group.notebook->GetPageIndex(pane.holder) != wxNOT_FOUND) return;
  // Behind the panes of the group that come before it and are shown.
  size_t index = 0;
  // Counts the earlier panes that still have a tab. With panes A, B, C, D of which B and C were
  // removed, restoring C counts A, skips B, and inserts at index 1, between A and D.
  for (int id : group.panes) {
    if (id == pane.id) break;
    if (group.notebook->GetPageIndex(m_panes[id].holder) != wxNOT_FOUND) ++index;
  }
  index = std::min(index, group.notebook->GetPageCount());
  group.notebook->InsertPage(index, pane.holder, pane.title, false, CommandIcon(pane.id));
  pane.holder->Show();
  FillEdgeBar(group);
}

// A button on the edge bar for each pane the group shows.
void PaneGroups::FillEdgeBar(PaneGroup& group) {
  group.edge->ClearTools();
  for (int id : group.panes)
    if (group.notebook->GetPageIndex(m_panes[id].holder) != wxNOT_FOUND)
      group.edge->AddTool(WxId(kEdgeToolBase + id), m_panes[id].title, CommandIcon(id), m_panes[id].title);
  group.edge->Realize();
  // The manager keeps its own copy of the best size, which would otherwise still fit the old set
  // of buttons.
  m_mgr.GetPane(group.edge).BestSize(group.edge->GetBestSize());
}

// Brings a pane to the front, whatever state it was in: tab removed, group collapsed or group
// closed. The tab has to be restored before its page index is asked for. An unknown id does
// nothing.
void PaneGroups::Show(int id, bool focus) {
  auto it = m_panes.find(id);
  if (it == m_panes.end()) return;
  DockingPane& pane = it->second;
  PaneGroup& group = m_groups[pane.group];
  RestoreTab(group, pane);
  // A collapsed pane slides out and stays collapsed.
  if (group.autoHidden) group.flyout = true;
  int page = group.notebook->GetPageIndex(pane.holder);
  // The content is made before the page is selected, so that it is there when SetSelection raises
  // the page-changed event and OnPageChanged updates the layout.
  EnsureContent(id);
  if (page != wxNOT_FOUND && group.notebook->GetSelection() != page)
    group.notebook->SetSelection(page);
  wxAuiPaneInfo& info = Info(group);
  info.Caption(pane.title);
  if (!info.IsShown()) {
    info.Show();
    m_mgr.Update();
  }
  if (focus && pane.content) {
    if (auto* tree = dynamic_cast<CTreePane*>(pane.content))
      tree->TakeFocus();
    else
      pane.content->SetFocus();
  }
}

// True only for the front tab of a visible group; a pane behind another tab does not count, while
// one in a slid-out group does.
bool PaneGroups::IsShown(int id) const {
  const PaneGroup* group = GroupOf(id);
  if (!group || !Info(*group).IsShown()) return false;
  return group->notebook->GetCurrentPage() == m_panes.at(id).holder;
}

bool PaneGroups::IsCreated(int id) const {
  auto it = m_panes.find(id);
  return it != m_panes.end() && it->second.content;
}

// Stays true while the group is slid out, since that does not change autoHidden.
bool PaneGroups::IsAutoHidden(int id) const {
  const PaneGroup* group = GroupOf(id);
  return group && group->autoHidden;
}

wxWindow* PaneGroups::Content(int id) const {
  auto it = m_panes.find(id);
  return it == m_panes.end() ? nullptr : it->second.content;
}

// Finds the pane whose content is the window or contains it, or 0 if none does. The cast is needed
// because IsDescendant takes a non-const pointer.
int PaneGroups::PaneHolding(const wxWindow* window) const {
  for (const auto& entry : m_panes) {
    wxWindow* content = entry.second.content;
    if (window && content && (window == content || content->IsDescendant(const_cast<wxWindow*>(window))))
      return entry.first;
  }
  return 0;
}

// Gives at most one pane per group, as IsShown accepts only the current tab.
std::vector<int> PaneGroups::ShownPanes() const {
  std::vector<int> shown;
  for (const auto& entry : m_panes)
    if (IsShown(entry.first) && entry.second.content) shown.push_back(entry.first);
  return shown;
}

// Covers tabs chosen by the user as well as those selected by Show: a pane seen for the first time
// gets its content here, and the group's caption follows the tab.
void PaneGroups::OnPageChanged(wxAuiNotebookEvent& event) {
  if (PaneGroup* group = GroupOfWindow(dynamic_cast<wxWindow*>(event.GetEventObject()))) {
    if (int id = SelectedPane(*group)) {
      EnsureContent(id);
      Info(*group).Caption(m_panes[id].title);
      m_mgr.Update();
    }
  }
  event.StopPropagation();
  event.Skip();
}

// The caller owns the menu. Float and dock are disabled for a collapsed group, which has to be
// docked again first.
wxMenu* PaneGroups::BuildMenu(int paneId) const {
  const PaneGroup* group = GroupOf(paneId);
  auto* menu = new wxMenu;
  gtk_widget_set_name(menu->m_menu, wxString::Format("pane-menu-%d", paneId).utf8_str());
  menu->AppendCheckItem(WxId(ID_PANE_FLOAT), U("浮动&F"));
  menu->AppendCheckItem(WxId(ID_PANE_DOCK), U("停靠&k"));
  menu->AppendCheckItem(WxId(ID_PANE_AUTOHIDE), U("自动隐藏&A"));
  menu->Append(WxId(ID_PANE_HIDE), U("隐藏&H"));
  if (!group) return menu;
  if (group->autoHidden) {
    menu->Check(WxId(ID_PANE_AUTOHIDE), true);
    menu->Enable(WxId(ID_PANE_FLOAT), false);
    menu->Enable(WxId(ID_PANE_DOCK), false);
  } else {
    // Checked "浮动" tells that the group may not be docked by dragging.
    menu->Check(WxId(Info(*group).IsDockable() ? ID_PANE_DOCK : ID_PANE_FLOAT), true);
  }
  return menu;
}

// Works on the pane's whole group, except that hiding takes away the single pane while others
// remain. A command that is not one of the four leaves without an update.
void PaneGroups::RunMenuCommand(int paneId, int command) {
  auto it = m_panes.find(paneId);
  if (it == m_panes.end()) return;
  PaneGroup& group = m_groups[it->second.group];
  wxAuiPaneInfo& info = Info(group);
  switch (command) {
    case ID_PANE_AUTOHIDE:  // collapsed to the edge, or docked again
      SetAutoHidden(group, !group.autoHidden);
      break;
    case ID_PANE_HIDE:
      // The pane alone leaves its group; the last pane shown hides the group.
      if (group.notebook->GetPageCount() > 1) {
        RemoveTab(group, it->second);
        break;
      }
      // Ending the collapsed state removes the edge bar but also shows the group, so Hide must
      // follow it. The last tab stays in the notebook, ready for Show.
      if (group.autoHidden) SetAutoHidden(group, false);
      info.Hide();
      break;
    case ID_PANE_FLOAT:
      // A group already dragged out is left where it is and only loses its right to dock. Dockable
      // is what BuildMenu reads to place the check mark.
      if (info.IsDockable()) {
        if (!info.IsFloating()) info.Float();
        info.Dockable(false);
      }
      break;
    case ID_PANE_DOCK:
      // It may be docked again by dragging; it stays where it is.
      if (!info.IsDockable()) info.Dockable(true);
      break;
    default:
      return;
  }
  m_mgr.Update();
}

// Runs the menu to its end and takes the choice as a return value, so the menu can be deleted
// before the command changes the layout. With wxDefaultPosition it opens at the mouse pointer.
void PaneGroups::ShowContextMenu(int paneId, wxWindow* over, const wxPoint& point) {
  wxMenu* menu = BuildMenu(paneId);
  int command = CommandOfWxId(over->GetPopupMenuSelectionFromUser(*menu, point));
  delete menu;
  if (command != wxID_NONE) RunMenuCommand(paneId, command);
}

// The caption of a docked group belongs to the group's shown pane.
int PaneGroups::PaneAtCaption(const wxPoint& point) const {
  wxAuiPaneInfo* info = m_mgr.CaptionPaneAt(point);
  for (const PaneGroup& group : m_groups)
    if (info && info->window == group.notebook) return SelectedPane(group);
  return 0;
}

// The manager's rectangle is relative to the frame and is turned into screen coordinates; an empty
// one is returned unmoved.
wxRect PaneGroups::CaptionRect(const PaneGroup& group) const {
  wxRect rect = m_mgr.PartRect(group.notebook, wxAuiDockUIPart::typeCaption);
  if (!rect.IsEmpty()) rect.SetPosition(m_frame->ClientToScreen(rect.GetPosition()));
  return rect;
}

wxRect PaneGroups::PinRect(const PaneGroup& group) const {
  wxRect rect =
      m_mgr.PartRect(group.notebook, wxAuiDockUIPart::typePaneButton, wxAUI_BUTTON_PIN);
  if (!rect.IsEmpty()) rect.SetPosition(m_frame->ClientToScreen(rect.GetPosition()));
  return rect;
}

void PaneGroups::OnCaptionRightUp(wxMouseEvent& event) {
  // PaneAtCaption gives 0 away from a group's caption, and the click is then passed on to other
  // handlers.
  if (int paneId = PaneAtCaption(event.GetPosition()))
    ShowContextMenu(paneId, m_frame, event.GetPosition());
  else
    event.Skip();
}

namespace {

// Connected to "event", which comes before the frame's own press handler
// (that one would start moving the frame on any button).
gboolean OnFloatingCaptionPress(GtkWidget* caption, GdkEvent* event, gpointer data) {
  // Accepts only a single press of button 3 on the caption widget's own window; presses inside
  // child windows and second presses of a double click go on as usual.
  if (event->type != GDK_BUTTON_PRESS || event->button.button != 3 ||
      event->button.window != gtk_widget_get_window(caption))
    return FALSE;
  auto* target = static_cast<CaptionMenuTarget*>(data);
  // After the press: the menu tracks the pointer by itself.
  target->groups->ShowFloatingMenuLater(target->group);
  // TRUE ends the handling, so the frame does not start a move.
  return TRUE;
}

}  // namespace

void PaneGroups::ShowFloatingMenuLater(int index) {
  m_frame->CallAfter([this, index] {
    // Everything is checked again because the group may have been docked or lost its tabs between
    // the press and this call.
    if (index < 0 || index >= static_cast<int>(m_groups.size())) return;
    PaneGroup& group = m_groups[index];
    wxAuiPaneInfo& info = Info(group);
    int id = SelectedPane(group);
    if (!id || !info.IsFloating() || !info.frame) return;
    ShowContextMenu(id, info.frame, info.frame->ScreenToClient(wxGetMousePosition()));
  });
}

// Each floating frame of a group gets the pane menu on its caption once.
void PaneGroups::WatchFloatingFrames() {
  for (size_t i = 0; i < m_groups.size(); ++i) {
    wxAuiPaneInfo& info = Info(m_groups[i]);
    if (!info.IsFloating() || !info.frame) continue;
    GtkWidget* window = info.frame->GetHandle();
    // The mark sits on the GTK window and not in the group, because a group that is docked and
    // floated again gets a new frame, which needs its own handler.
    if (!window || g_object_get_data(G_OBJECT(window), "pane-menu")) continue;
    GtkWidget* caption = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
    if (!caption) continue;
    auto* target = new CaptionMenuTarget{this, static_cast<int>(i)};
    // The window owns the target and deletes it when it goes away itself. The target points back
    // to this object, which must outlive the floating frames.
    g_object_set_data_full(G_OBJECT(window), "pane-menu", target,
                           [](gpointer p) { delete static_cast<CaptionMenuTarget*>(p); });
    g_signal_connect(caption, "event", G_CALLBACK(OnFloatingCaptionPress), target);
    // Above the frame it belongs to, also where no window manager keeps a
    // tool window above its owner (a layout restored before the frame shows).
    info.frame->Raise();
  }
}

// Closing a slid-out group only ends the slide-out; its edge bar stays. Skip lets the manager do
// the closing.
void PaneGroups::OnPaneClose(wxAuiManagerEvent& event) {
  for (PaneGroup& group : m_groups)
    if (event.GetPane() && event.GetPane()->window == group.notebook) group.flyout = false;
  event.Skip();
}

// The pin of a group's caption collapses the group to its edge; on a group
// slid out from its edge it docks the group again.
void PaneGroups::OnPaneButton(wxAuiManagerEvent& event) {
  PaneGroup* group = event.GetPane() ? GroupOfWindow(event.GetPane()->window) : nullptr;
  if (event.GetButton() != wxAUI_BUTTON_PIN || !group) {
    event.Skip();
    return;
  }
  // Pin updates the whole layout, so it waits until the manager is done with the button event. The
  // index is passed on instead of the pointer. Not skipping the event keeps the manager from
  // floating the pane.
  m_frame->CallAfter([this, index = group - m_groups.data()] { Pin(m_groups[index]); });
}

void PaneGroups::Pin(PaneGroup& group) {
  SetAutoHidden(group, !group.autoHidden);
  m_mgr.Update();
}

// Closed groups are passed over, as collapsing them would bring up their edge bars; groups already
// collapsed keep their state, slid out or not.
void PaneGroups::AutoHideAll() {
  for (PaneGroup& group : m_groups)
    if (Info(group).IsShown() && !group.autoHidden) SetAutoHidden(group, true);
  m_mgr.Update();
}

// Hides notebook and bar directly, since SetAutoHidden would show one of the two. Tabs and
// contents are kept, and the caller runs Update.
void PaneGroups::CloseAll() {
  for (PaneGroup& group : m_groups) {
    group.autoHidden = false;
    group.flyout = false;
    Info(group).Hide();
    m_mgr.GetPane(group.edge).Hide();
  }
}

void PaneGroups::ApplyTheme(int theme) {
  static const int kGradients[] = {wxAUI_GRADIENT_NONE, wxAUI_GRADIENT_VERTICAL,
                                   wxAUI_GRADIENT_HORIZONTAL};
  // The remainder by 3 picks the gradient and the parity picks the tab art: theme 4 gives a
  // vertical gradient (4 % 3 = 1) and generic tabs. The theme must not be negative, as it indexes
  // the array. Each notebook owns its art provider, so each gets a new one.
  m_mgr.GetArtProvider()->SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, kGradients[theme % 3]);
  for (PaneGroup& group : m_groups) {
    if (theme % 2)
      group.notebook->SetArtProvider(new wxAuiSimpleTabArt);
    else
      group.notebook->SetArtProvider(new wxAuiGenericTabArt);
    group.notebook->Refresh();
  }
}

std::vector<LayoutGroupState> PaneGroups::States() const {
  std::vector<LayoutGroupState> states;
  for (const PaneGroup& group : m_groups) {
    LayoutGroupState state;
    state.name = group.name;
    state.autoHidden = group.autoHidden;
    state.flyout = group.flyout;
    state.selected = SelectedPane(group);
    states.push_back(state);
  }
  return states;
}

// Groups are matched by name; one without a saved state keeps its autoHidden but is no longer slid
// out. The caller runs Update afterwards.
void PaneGroups::ApplyStates(const std::vector<LayoutGroupState>& states) {
  for (PaneGroup& group : m_groups) {
    group.flyout = false;
    for (const LayoutGroupState& state : states) {
      if (state.name != group.name) continue;
      auto it = m_panes.find(state.selected);
      // A saved pane counts only if it belongs to this very group and still has a tab.
      // ChangeSelection sends no event, so caption and content are seen to below.
      if (it != m_panes.end() && &m_groups[it->second.group] == &group) {
        int page = group.notebook->GetPageIndex(it->second.holder);
        if (page != wxNOT_FOUND) group.notebook->ChangeSelection(page);
      }
      group.autoHidden = state.autoHidden;
      // Only a collapsed group can be slid out, so a saved flyout without autoHidden is dropped.
      group.flyout = state.autoHidden && state.flyout;
    }
    wxAuiPaneInfo& info = Info(group);
    if (group.autoHidden && info.IsFloating()) info.Dock();
    if (group.autoHidden && !group.flyout) info.Hide();
    m_mgr.GetPane(group.edge).Show(group.autoHidden);
    if (int id = SelectedPane(group)) {
      info.Caption(m_panes[id].title);
      // Hidden groups get their content later, through Show.
      if (info.IsShown()) EnsureContent(id);
    }
  }
}
