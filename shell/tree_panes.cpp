/*
 * Shows the page tables as trees and turns a selection into an opened page. A pane fills its tree
 * once, when it is built. Later a selection change sets g_pCurTable and goes to
 * HandleTreeSelChanged, which updates the table's selection, moves the path highlight and asks the
 * host to open the record. That handler takes the table from g_pCurTable, so the variable must be
 * set before the call. The saved selections in g_nTableSel must be loaded before the panes are
 * built.
 */
#include "tree_panes.h"

#include "command_ids.h"

#include <wx/sizer.h>

#include <algorithm>

#include "images.h"
#include "page_window.h"
#include "shell_state.h"

std::vector<PaneIndex*> g_paneIndexRecords;
PaneIndex* g_pPaneIndexList = nullptr;

COfficeTreeCtrl::COfficeTreeCtrl(wxWindow* parent, int id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE |
                     wxBORDER_STATIC) {}

// OnSelChangedTree drops changes while the flag is set. The former value is put back rather than
// false, so a nested call does not end an outer quiet stretch. An invalid item clears the
// selection.
void COfficeTreeCtrl::SelectQuietly(const wxTreeItemId& item) {
  bool was = m_bQuiet;
  m_bQuiet = true;
  if (item.IsOk()) {
    SelectItem(item);
    Expand(item);
  } else {
    UnselectAll();
  }
  m_bQuiet = was;
}

// An item without data, such as the hidden root, counts as record 0, the header.
int RecordOfItem(const wxTreeCtrl* tree, const wxTreeItemId& item) {
  auto* data = static_cast<RecordData*>(tree->GetItemData(item));
  return data ? data->record : 0;
}

void FillTreeFromTable(PageRecord* table, COfficeTreeCtrl* tree, int count, int expandLevel) {
  tree->m_nSelRecord = TableSelected(table);
  wxTreeItemId root = tree->AddRoot(wxString());
  if (count < 2) return;
  // Record 1 is the first top item, with image 0; choosing it selects the
  // header (record 0), whose root page opens.
  wxTreeItemId first = tree->AppendItem(root, wxString::FromUTF8(table[1].title), 0, 0,
                                        new RecordData(0));
  tree->Expand(first);
  std::vector<wxTreeItemId> slots(8);
  slots[0] = first;
  int prev = table[1].level;
  for (int r = 2; r < count; ++r) {
    const PageRecord& rec = table[r];
    // slots has eight entries, so the level is clamped to 0..7 before it is used as an index.
    int cur = std::max(0, std::min(rec.level, 7));
    // A record deeper than the one before hangs under that one's level, any other under the level
    // above its own. Levels 0, 1, 2, 1 for records 1 to 4 put 2 under 1, 3 under 2, and 4 under 1
    // again.
    int parentLevel = cur > prev ? prev : cur - 1;
    wxTreeItemId parent = root;
    if (parentLevel >= 0 && slots[parentLevel].IsOk()) parent = slots[parentLevel];
    wxTreeItemId item = tree->AppendItem(parent, wxString::FromUTF8(rec.title), rec.image,
                                         rec.selImage, new RecordData(r));
    if (cur != prev || cur == 0) slots[cur] = item;
    // The parent is opened once it has a child at expandLevel: 1 opens top items that have
    // children, 0 opens nothing.
    if (cur == expandLevel && parentLevel >= 0 && slots[parentLevel].IsOk())
      tree->Expand(slots[parentLevel]);
    // The item is kept but not selected; HandleTreeSelChanged may select it at the tree's first
    // change. The loop starts at record 2, so a saved 0 or 1 leaves m_hSelItem unset.
    if (r == tree->m_nSelRecord) {
      tree->m_hSelItem = item;
      tree->Expand(item);
    }
    prev = cur;
  }
}

CTreePane::CTreePane(wxWindow* parent, const PageTableInfo& info, PageWindowHost* host)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      m_info(info),
      m_host(host) {
  m_tree = new COfficeTreeCtrl(this, info.treeId);
  if (CreatePaneImageList(m_images, info.bitmap)) {
    // SetImageList does not take ownership, so the list is a member of the pane.
    m_tree->SetImageList(&m_images);
    TableSelected(info.table) = g_nTableSel[info.id];
    // The saved number comes from the settings file and may not fit the table: with a count of 50,
    // 0 to 49 are kept and anything else falls back to the header.
    if (TableSelected(info.table) < 0 || TableSelected(info.table) >= info.count)
      TableSelected(info.table) = 0;
    FillTreeFromTable(info.table, m_tree, info.count, info.expandLevel);
  }
  Bind(wxEVT_SIZE, &CTreePane::OnSize, this);
  Bind(wxEVT_SET_FOCUS, &CTreePane::OnSetFocus, this);
  // Bound after the fill, so nothing that happens during it is taken for a choice in the tree.
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &CTreePane::OnSelChangedTree, this);
}

void CTreePane::OnSize(wxSizeEvent& event) {
  if (m_tree) {
    wxSize size = GetClientSize();
    m_tree->SetSize(0, 0, size.x, size.y);
  }
  event.Skip();
}

void CTreePane::OnSetFocus(wxFocusEvent&) { TakeFocus(); }

void CTreePane::TakeFocus() {
  if (m_tree) m_tree->SetFocus();
  // A view showing another table's page re-navigates at the next reconfigure.
  g_bRenavigate = g_pCurTable != m_info.table;
  // Set after the comparison above, which would otherwise always find the two equal.
  g_pCurTable = m_info.table;
}

void CTreePane::OnSelChangedTree(wxTreeEvent& event) {
  if (m_tree->quiet()) return;
  g_pCurTable = m_info.table;
  HandleTreeSelChanged(event.GetItem(), m_tree, m_host);
}

CBiblePane::CBiblePane(wxWindow* parent, PageWindowHost* host) : CTreePane(parent, *TableInfoById(1), host) {}
CStudyPane::CStudyPane(wxWindow* parent, PageWindowHost* host) : CTreePane(parent, *TableInfoById(2), host) {}
CPsmPane::CPsmPane(wxWindow* parent, PageWindowHost* host) : CTreePane(parent, *TableInfoById(4), host) {}

CReferPane::CReferPane(wxWindow* parent, PageWindowHost* host) : CTreePane(parent, *TableInfoById(3), host) {
  // Its one button keeps command 160 enabled and does nothing; the tree
  // covers the pane as in the other panes.
  m_toolbar = new wxToolBar(this, WxId(ID_VIEW_TOOLBAR), wxDefaultPosition, wxDefaultSize, wxTB_FLAT);
  m_toolbar->AddTool(ID_REFER_TOOL, wxString(), CommandIcon(ID_REFER_TOOL));
  m_toolbar->Realize();
  m_toolbar->Hide();
  // The handler does not call Skip, so the command ends at this pane instead of travelling on to
  // the parent windows.
  Bind(wxEVT_MENU, [](wxCommandEvent&) {}, ID_REFER_TOOL);
}

void HandleTreeSelChanged(const wxTreeItemId& item, COfficeTreeCtrl* tree, PageWindowHost* host) {
  if (!item.IsOk() || !g_pCurTable) return;
  PageRecord* table = g_pCurTable;
  // The first change a tree reports after start restores its saved item
  // instead; the restoring selection is not reported again.
  if (g_bDefaultPage && TableRestored(table) == 0) {
    TableRestored(table) = 1;
    tree->SelectQuietly(tree->m_hSelItem);
    return;
  }
  PageRequest request = TableSelection::Select(table, RecordOfItem(tree, item));

  if (!g_pPaneIndexList) {
    auto* rec = new PaneIndex;
    rec->tree = tree;
    PaneIndexNode node;
    node.item = item;
    node.tree = tree;
    rec->chain.push_back(node);
    rec->selected = item;
    g_paneIndexRecords.push_back(rec);
    g_pPaneIndexList = rec;
  } else {
    // Update still needs the old g_pPaneIndexList to undo its highlight, so the pointer is
    // replaced only by the result.
    g_pPaneIndexList = PaneIndex::Update(tree, item);
  }

  if (host) host->OpenRecord(request);
}

PaneIndex* PaneIndex::Update(wxTreeCtrl* tree, const wxTreeItemId& item) {
  PaneIndex* rec = nullptr;
  for (PaneIndex* r : g_paneIndexRecords)
    if (r->tree == tree) {
      rec = r;
      break;
    }
  if (!rec) {
    rec = new PaneIndex;
    rec->tree = tree;
    PaneIndexNode node;
    node.item = item;
    node.tree = tree;
    rec->chain.push_back(node);
    g_paneIndexRecords.push_back(rec);
  }
  // Give the path of the tree chosen last its own images back.
  if (g_pPaneIndexList) {
    for (const PaneIndexNode& node : g_pPaneIndexList->chain) {
      if (node.item.IsOk() && node.tree && node.savedImage > 0 && node.savedSelImage > 0) {
        node.tree->SetItemImage(node.item, node.savedImage, wxTreeItemIcon_Normal);
        node.tree->SetItemImage(node.item, node.savedSelImage, wxTreeItemIcon_Selected);
      }
    }
  }
  // Record the ancestors of the item with their current images.
  size_t cursor = 0;
  wxTreeItemId root = tree->GetRootItem();
  for (wxTreeItemId a = tree->GetItemParent(item); a.IsOk() && a != root;
       a = tree->GetItemParent(a)) {
    if (cursor >= rec->chain.size()) rec->chain.push_back(PaneIndexNode{a, -1, -1, tree});
    PaneIndexNode& node = rec->chain[cursor];
    node.item = a;
    node.tree = tree;
    node.savedImage = tree->GetItemImage(a, wxTreeItemIcon_Normal);
    node.savedSelImage = tree->GetItemImage(a, wxTreeItemIcon_Selected);
    ++cursor;
    // The spare entry's images are -1, so the loops that restore and highlight pass it by until it
    // is filled. Growing the vector may move its entries, so node is not used after this.
    if (cursor >= rec->chain.size()) rec->chain.push_back(PaneIndexNode{a, -1, -1, tree});
  }
  // Highlight: every recorded node shows its selected image.
  for (const PaneIndexNode& node : rec->chain) {
    // The test leaves out unfilled entries (-1) and also image 0, which the first top item has.
    if (node.item.IsOk() && node.savedImage > 0 && node.savedSelImage > 0) {
      node.tree->SetItemImage(node.item, node.savedSelImage, wxTreeItemIcon_Normal);
      node.tree->SetItemImage(node.item, node.savedSelImage, wxTreeItemIcon_Selected);
    }
  }
  rec->selected = item;
  return rec;
}

// The vector owns the records and g_pPaneIndexList only points at one of them. Clearing the
// pointer makes the next selection start a new first record. No tree is touched here.
void FreePaneIndexList() {
  for (PaneIndex* r : g_paneIndexRecords) delete r;
  g_paneIndexRecords.clear();
  g_pPaneIndexList = nullptr;
}
