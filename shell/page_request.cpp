/*
 * Turns a table and record number into the page to load, and records which row of a table is
 * selected. The selected row sits in the table's header record, where SelectedIn reads it back,
 * with a copy in g_nTableSel for saving.
 */
#include "page_request.h"

#include <cstdio>

#include "page_tables.h"
#include "shell_state.h"

bool PageRequest::Page(bool orNext, std::string* page) const {
  const PageTableInfo* info = table ? TableInfoOf(table) : nullptr;
  if (!info || record < 0 || record >= info->count) return false;
  *page = table[record].page;
  if (orNext && page->empty() && record + 1 < info->count) *page = table[record + 1].page;
  return true;
}

bool PageRequest::LoadedPage(std::string* name) const {
  if (!Page(true, name)) return false;
  // A two-character page is a book such as "01"; its number goes into the open script, not the
  // address.
  if (name->size() == 2) *name = "pendrik.htm";
  return true;
}

PageRequest TableSelection::Current() { return SelectedIn(g_pCurTable); }

PageRequest TableSelection::SelectedIn(PageRecord* table) {
  PageRequest request;
  request.table = table;
  if (table) request.record = TableSelected(table);
  return request;
}

PageRequest TableSelection::Select(PageRecord* table, int record) {
  TableSelected(table) = record;
  int id = TableId(table);
  if (id >= 0 && id < 5) g_nTableSel[id] = record;
  char value[64];
  snprintf(value, sizeof value, "%d,%d,%d,%d", id, g_nTableSel[1], g_nTableSel[2], g_nTableSel[3]);
  WriteIniString("config", "DEFAULTPAGE", value);
  return PageRequest{table, record};
}
