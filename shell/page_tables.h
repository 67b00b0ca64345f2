// The four page tables behind the tree panes. Record 0 of a table is its
// header, whose fields mean {pane title, table id, selected record, restored
// flag, root page}.
#pragma once

struct PageRecord {
  const char* title;  // UTF-8
  int image;
  int selImage;
  int level;
  const char* page;  // a page name, "" (the next record's) or a book "01".."66"
};

extern PageRecord BibleTable[78];
extern PageRecord StudyTable[80];
extern PageRecord ReferTable[42];
extern PageRecord PsmTable[183];

struct PageTableInfo {
  PageRecord* table;
  int id;
  int count;
  int paneId;
  int treeId;
  int bitmap;
  int expandLevel;
};

// The tables in pane order of the left group: Bible, reference, study, poems.
extern const PageTableInfo kPageTables[4];
const PageTableInfo* TableInfoById(int id);
const PageTableInfo* TableInfoOf(const PageRecord* table);

inline int TableId(const PageRecord* table) { return table[0].image; }
inline int& TableSelected(PageRecord* table) { return table[0].selImage; }
inline int& TableRestored(PageRecord* table) { return table[0].level; }
inline const char* TableRootPage(const PageRecord* table) { return table[0].page; }
// Sets every header's selected record from g_nTableSel (the poem table's
// slot is never loaded, so it stays 0).
void LoadTableSelections();
