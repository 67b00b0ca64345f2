// What a page window is asked to show: one record of a page table. A tree
// click makes one through the table selection and hands it to the frame
// (PageWindowHost::OpenRecord); the view that loads it keeps it and builds
// the page's open script from it.
#pragma once
#include <string>

struct PageRecord;

struct PageRequest {
  PageRecord* table = nullptr;
  int record = -1;

  // The record's page; with `orNext`, an empty page is replaced by the next
  // record's. False when the request names no record of its table.
  bool Page(bool orNext, std::string* page) const;
  // The built-in page a page window loads for it: a book's record shows the
  // reader page. False when there is none.
  bool LoadedPage(std::string* name) const;
};

// The selected record of each table and the current table. It alone writes
// [config] "DEFAULTPAGE".
class TableSelection {
 public:
  // The current table's selected record.
  static PageRequest Current();
  // The selected record of `table`.
  static PageRequest SelectedIn(PageRecord* table);
  // Selects `record` of `table` and saves the selection; returns the request
  // that shows it.
  static PageRequest Select(PageRecord* table, int record);
};
