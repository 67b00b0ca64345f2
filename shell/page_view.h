// Page views: the view of a page window, the notes view and the
// search-results view, each a browser view of the shared web context.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "browser_view.h"
#include "page_scripts.h"
#include "page_window.h"

class CChildFrame;

// The view of a page window.
class CPendrikView : public CBrowserView {
 public:
  CPendrikView(wxWindow* parent, CChildFrame* frame);
  ~CPendrikView() override;

  // Shows the request in the new page window's view.
  void OnInitialUpdate(const PageRequest& request);
  // Shows a record: the view keeps the request and, once the page has
  // loaded, opens the record in it.
  void Open(const PageRequest& request);
  // Shows the current table's selected record.
  void NavigateCurrentRecord();
  // The record this view was asked for last.
  const PageRequest& request() const { return m_request; }
  // A view made beside another shows that view's record.
  void KeepRequest(const PageRequest& request) { m_request = request; }
  void OpenPageInNewWindow(const std::string& name);
  int ToggleIniFlag(const char* section, const char* key);
  int SwitchFrame(int bit);
  void OnReconfigure();
  // Message 8001 from the component with the page title.
  void OnPageTitle(const wxString& title);
  void OnRefresh();
  void History(int step);
  // The commands a page view carries: each id with its body.
  struct Command {
    int id;
    void (*run)(CPendrikView& view);
  };
  static const std::vector<Command>& Commands();
  const wxString& pageTitle() const { return m_title; }
  int navigations() const { return m_nNavigations; }

 protected:
  void OnDocumentComplete(const std::string& uri) override;
  void OnDocumentCommitted() override;
  void OnTitleChange(const wxString& title) override;

 private:
  void ShowTitle(const wxString& title);
  void NoteFirstPaint(const wxString& title);
  // Asks the page whether the document is a frameset (answered later).
  void AskFrameset();
  void OnFrameset(unsigned document);

  CChildFrame* m_frame;
  PageRequest m_request;
  wxString m_title;
  // The component has named the current document (its title then wins over
  // the document's own until the next document).
  bool m_componentTitle = false;
  // The current document has a title of its own.
  bool m_ownTitle = false;
  // The current document is a frameset: the titles its frames' components
  // send are theirs, not the window's.
  bool m_frameset = false;
  // Counts the documents, so that late answers about an old one are dropped.
  unsigned m_document = 0;
  // What each entry of the browser's history opened when it was first
  // shown (by PageView::HistoryItem), to open again when back or forward
  // comes to it; and whether the load under way is a new one.
  struct Visited {
    PageRequest request;
    std::string script;
  };
  std::map<unsigned, Visited> m_visited;
  bool m_newLoad = false;
  int m_nNavigations = 0;
};

// The notes view (pane 207) and the search-results view (pane 206). They do
// not take the activation from the page windows.
class CNoteView : public CBrowserView {
 public:
  explicit CNoteView(wxWindow* parent);
};

class COutputPane : public CBrowserView {
 public:
  explicit COutputPane(wxWindow* parent);
  // Runs a search for the words (UTF-8) in this view; a search asked for
  // while the results page is still loading runs when it has loaded.
  void RunSearch(const std::string& words);

 protected:
  void OnDocumentComplete(const std::string& uri) override;

 private:
  bool m_loaded = false;
  std::string m_pending;
};
