// The docking panes of the main frame and the groups that hold them: each
// group is one AUI pane holding a notebook of panes, docked at an edge,
// floating, or collapsed to an edge bar (auto-hidden) from which a pane slides
// out while it has the focus. The pane context menu (float, dock, auto-hide,
// hide) is reached by a right click on a group's caption or on a pane's tab.
#pragma once
#include <wx/aui/aui.h>

#include <functional>
#include <map>
#include <vector>

#include "layout_file.h"

// One docking pane: a page of a pane group. Its window is created the first
// time the pane is shown.
struct DockingPane {
  int id = 0;
  wxString title;
  int group = 0;              // index into the groups
  wxPanel* holder = nullptr;  // the page of the group's notebook
  wxWindow* content = nullptr;
};

// A docking place of the layout: one AUI pane holding a notebook of panes.
struct PaneGroup {
  wxString name;
  wxAuiNotebook* notebook = nullptr;
  std::vector<int> panes;  // pane ids in tab order
  // Collapsed to the frame's edge: its edge bar holds a button per pane,
  // and a pane asked for slides out (flyout) until the focus leaves it.
  bool autoHidden = false;
  bool flyout = false;
  wxAuiToolBar* edge = nullptr;
};

// The docking manager of the frame; it can tell which pane's caption lies
// under a point of the frame.
class CMyDockingPaneManager : public wxAuiManager {
 public:
  // While updates are held (the frame being built), the panes are laid out
  // once, when they are released.
  void HoldUpdates() { m_holding = true; }
  void ReleaseUpdates() {
    m_holding = false;
    if (m_pending) Update();
  }
  void Update() {
    m_pending = m_holding;
    if (!m_holding) wxAuiManager::Update();
  }
  wxAuiPaneInfo* CaptionPaneAt(const wxPoint& point) {
    wxAuiDockUIPart* part = HitTest(point.x, point.y);
    return part && part->type == wxAuiDockUIPart::typeCaption ? part->pane : nullptr;
  }
  // The rectangle (in the frame's client area) of a part of a pane's frame:
  // its caption, or one of its caption buttons.
  wxRect PartRect(const wxWindow* paneWindow, int type, int button = -1) const {
    for (size_t i = 0; i < m_uiParts.GetCount(); ++i) {
      const wxAuiDockUIPart& part = m_uiParts.Item(i);
      if (part.pane && part.pane->window == paneWindow && part.type == type &&
          (button < 0 || part.button == button))
        return part.rect;
    }
    return wxRect();
  }

 private:
  bool m_holding = false;
  bool m_pending = false;
};

class PaneGroups {
 public:
  // Makes the window of a pane the first time it is shown.
  using ContentFactory = std::function<wxWindow*(int id, wxWindow* parent)>;

  PaneGroups(wxFrame* frame, CMyDockingPaneManager& manager, ContentFactory factory);

  // Builds the groups (left: the four trees, bottom: results and notes,
  // right: the settings, collapsed).
  void Create();

  void Show(int id, bool focus);
  bool IsShown(int id) const;
  bool IsCreated(int id) const;
  wxWindow* Content(int id) const;
  const PaneGroup* GroupOf(int id) const;
  bool IsAutoHidden(int id) const;
  bool IsEdgeBarShown(int id) const;
  const std::vector<PaneGroup>& groups() const { return m_groups; }
  // The AUI pane of a group (its notebook's).
  wxAuiPaneInfo& Info(const PaneGroup& group) const { return m_mgr.GetPane(group.notebook); }
  // The pane whose group has its caption at a point of the frame (0: none).
  int PaneAtCaption(const wxPoint& point) const;
  // The pane whose content holds a window (0: none).
  int PaneHolding(const wxWindow* window) const;
  // The panes shown, with a window, in pane-id order.
  std::vector<int> ShownPanes() const;

  // The pane context menu: its items checked and enabled for the pane (its
  // toolkit menu is named "pane-menu-ID" after the pane), and its commands.
  wxMenu* BuildMenu(int paneId) const;
  void RunMenuCommand(int paneId, int command);
  void ShowContextMenu(int paneId, wxWindow* over, const wxPoint& point);
  // Where a group's caption and its pin lie on the screen (empty when the
  // group has no caption drawn by the manager).
  wxRect CaptionRect(const PaneGroup& group) const;
  wxRect PinRect(const PaneGroup& group) const;
  // The menu of a floating group, at the pointer, once the press is over.
  void ShowFloatingMenuLater(int groupIndex);

  // Collapses every open group that is not collapsed yet.
  void AutoHideAll();
  // Closes every group (and its edge bar).
  void CloseAll();
  // The look of the captions and tabs of a docking-pane theme number.
  void ApplyTheme(int theme);

  // The groups' own state for the layout file, and back.
  std::vector<LayoutGroupState> States() const;
  void ApplyStates(const std::vector<LayoutGroupState>& states);

 private:
  void EnsureContent(int id);
  // 隐藏 on one pane of a group with others takes its tab away; showing it
  // again puts the tab back in its place.
  void RemoveTab(PaneGroup& group, DockingPane& pane);
  void RestoreTab(PaneGroup& group, DockingPane& pane);
  void FillEdgeBar(PaneGroup& group);
  void SetAutoHidden(PaneGroup& group, bool hidden);
  void Pin(PaneGroup& group);
  PaneGroup* GroupOfWindow(const wxWindow* notebook);
  int SelectedPane(const PaneGroup& group) const;
  void OnChildFocus(wxChildFocusEvent& event);
  void OnPageChanged(wxAuiNotebookEvent& event);
  void OnPaneClose(wxAuiManagerEvent& event);
  void OnPaneButton(wxAuiManagerEvent& event);
  void OnCaptionRightUp(wxMouseEvent& event);
  void WatchFloatingFrames();

  wxFrame* m_frame;
  CMyDockingPaneManager& m_mgr;
  ContentFactory m_factory;
  std::map<int, DockingPane> m_panes;
  std::vector<PaneGroup> m_groups;
};
