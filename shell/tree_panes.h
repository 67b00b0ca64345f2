// The four tree panes over the page tables, and the path highlight.
#pragma once
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include <vector>

#include "page_tables.h"

class PageWindowHost;

class COfficeTreeCtrl : public wxTreeCtrl {
 public:
  COfficeTreeCtrl(wxWindow* parent, int id);
  // Selects and expands an item without reporting the change.
  void SelectQuietly(const wxTreeItemId& item);
  bool quiet() const { return m_bQuiet; }

  wxTreeItemId m_hSelItem;  // the item of the record saved in the header
  int m_nSelRecord = 0;     // the header's selected record at the fill
 private:
  bool m_bQuiet = false;
};

// Record of a tree item kept as the tree's item data.
class RecordData : public wxTreeItemData {
 public:
  explicit RecordData(int record) : record(record) {}
  int record;
};
int RecordOfItem(const wxTreeCtrl* tree, const wxTreeItemId& item);

void FillTreeFromTable(PageRecord* table, COfficeTreeCtrl* tree, int count, int expandLevel);

// The window of one tree pane: a tree over its table.
class CTreePane : public wxPanel {
 public:
  // `host` shows the records chosen in the tree.
  CTreePane(wxWindow* parent, const PageTableInfo& info, PageWindowHost* host);
  COfficeTreeCtrl* tree() const { return m_tree; }
  const PageTableInfo& info() const { return m_info; }
  // The pane takes the focus: its tree gets it and its table becomes current.
  void TakeFocus();

 protected:
  void OnSize(wxSizeEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void OnSelChangedTree(wxTreeEvent& event);

  const PageTableInfo& m_info;
  PageWindowHost* m_host;
  COfficeTreeCtrl* m_tree = nullptr;
  wxImageList m_images;
};

class CBiblePane : public CTreePane {
 public:
  CBiblePane(wxWindow* parent, PageWindowHost* host);
};
class CStudyPane : public CTreePane {
 public:
  CStudyPane(wxWindow* parent, PageWindowHost* host);
};
class CPsmPane : public CTreePane {
 public:
  CPsmPane(wxWindow* parent, PageWindowHost* host);
};
class CReferPane : public CTreePane {
 public:
  CReferPane(wxWindow* parent, PageWindowHost* host);
  wxToolBar* toolbar() const { return m_toolbar; }

 private:
  wxToolBar* m_toolbar = nullptr;
};

// The shared selection handler of the four trees: the item's record becomes
// the table's selection and `host` shows it.
void HandleTreeSelChanged(const wxTreeItemId& item, COfficeTreeCtrl* tree, PageWindowHost* host);

// The highlighted path of a tree: the ancestors of its chosen item show their
// selected image while that tree is the one chosen last.
struct PaneIndexNode {
  wxTreeItemId item;
  int savedImage = -1;
  int savedSelImage = -1;
  wxTreeCtrl* tree = nullptr;
};

struct PaneIndex {
  wxTreeCtrl* tree = nullptr;
  std::vector<PaneIndexNode> chain;
  wxTreeItemId selected;

  // Moves the highlight to the path of `item`; returns the tree's record.
  static PaneIndex* Update(wxTreeCtrl* tree, const wxTreeItemId& item);
};

// The records of every tree chosen so far, and the one chosen last.
extern std::vector<PaneIndex*> g_paneIndexRecords;
extern PaneIndex* g_pPaneIndexList;
void FreePaneIndexList();
