// Page views: the browser view of a page window, the notes view and the
// search-results view. Each holds a WebKitWebView of the shared web context.
#pragma once
#include <wx/aui/aui.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
class wxNativeWindow;

// Sets up the shared web context (the "res" scheme over the page set, the
// bridge, the main window's id and caption). Called once before any view.
void InitPageViews(const std::string& programPath, const std::string& caption);
bool PageViewsAvailable();
// The main window's id as the pages know it.
uint64_t MainWindowId();
// Tells the pages the main window's caption.
void NotifyMainCaption(const std::string& captionUtf8);
std::string ProgramPath();

// A browser view: the WebKitWebView in a native window, with a find bar.
class CBrowserView : public wxPanel {
 public:
  explicit CBrowserView(wxWindow* parent);
  ~CBrowserView() override;

  WebKitWebView* web() const { return m_web; }
  // Loads a built-in page by name through the "res" scheme.
  void LoadFromResource(const std::string& name);
  // Runs a script (UTF-8) in the page; false when nothing is loaded.
  bool ExecScript(const std::string& script);
  bool HasDocument() const;
  std::string Address() const;
  int completedLoads() const { return m_nCompleted; }
  // The scripts run in this view so far (for the tests' state dump).
  const std::vector<std::string>& scripts() const { return m_scripts; }

  void ShowFindBar();
  bool findBarShown() const;
  // The id of the web process that runs the page (0 when it does not answer).
  long long WebProcessId();
  // Gives the keyboard focus to the browser itself.
  void FocusBrowser();
  void StopLoading();
  void GoHistory(int step);
  void Print();

 protected:
  // A document completed loading (the top document).
  virtual void OnDocumentComplete(const std::string& uri) {}
  // Message 8001 from the component with the page title.
  virtual void OnPageTitle(const wxString& title) {}
  // A new document replaces the old one (the top document).
  virtual void OnDocumentCommitted() {}
  // The top document's own title changed (its title element or script).
  virtual void OnTitleChange(const wxString& title) {}

 private:
  static void LoadChanged(WebKitWebView* web, int event, void* self);
  static void TitleChanged(WebKitWebView* web, void* spec, void* self);
  void Find(bool backwards);

  WebKitWebView* m_web = nullptr;
  wxNativeWindow* m_native = nullptr;
  wxPanel* m_findBar = nullptr;
  wxTextCtrl* m_findText = nullptr;
  int m_nCompleted = 0;
  std::vector<std::string> m_scripts;
};

class CChildFrame;

// The view of a page window.
class CPendrikView : public CBrowserView {
 public:
  CPendrikView(wxWindow* parent, CChildFrame* frame);
  ~CPendrikView() override;

  void OnInitialUpdate();
  void NavigateCurrentRecord();
  void OpenPageInNewWindow(const std::string& name);
  int ToggleIniFlag(const char* section, const char* key);
  int SwitchFrame(int bit);
  void OnReconfigure();
  void OnRefresh();
  void History(int step);
  // Handles a command of the page view; false when it is not one.
  bool OnCommand(int id);
  const wxString& pageTitle() const { return m_title; }
  int navigations() const { return m_nNavigations; }

 protected:
  void OnDocumentComplete(const std::string& uri) override;
  void OnPageTitle(const wxString& title) override;
  void OnDocumentCommitted() override;
  void OnTitleChange(const wxString& title) override;

 private:
  void ShowTitle(const wxString& title);
  // Asks the page whether the document is a frameset (answered later).
  void AskFrameset();
  void OnFrameset(unsigned document);

  CChildFrame* m_frame;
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
  struct _GCancellable* m_cancel = nullptr;
  int m_nNavigations = 0;
};

// The window of one page: a tab of the main frame holding its view. Its
// title is the title of its document ("页" and a number until a page is
// shown): the title the component sends, else the page's own title, else
// the page's file name.
class CChildFrame : public wxAuiMDIChildFrame {
 public:
  CChildFrame(wxAuiMDIParentFrame* parent, const wxString& title);
  CPendrikView* view() const { return m_view; }
  void SetDocumentTitle(const wxString& title);
  const wxString& documentTitle() const { return m_docTitle; }

 private:
  void OnCommand(wxCommandEvent& event);
  CPendrikView* m_view;
  wxString m_docTitle;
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

// The page setup dialog; its choice is used by every later print.
void RunPrintSetup(wxWindow* parent);

// The search script: a component object of its own calls SearchWord with the
// words as a script string literal.
std::string BuildSearchScript(const std::string& words);
// The script run after a page has loaded; `page` is the record's page and
// `bookPage` the [config] "BOOKPAGE" value (used when bookDefault is set).
// May set *writeEmptyBookPage when "BOOKPAGE" must be reset to 68 "!".
std::string BuildOpenScript(const std::string& page, bool bookDefault,
                            const std::string& bookPage, bool* writeEmptyBookPage);
// The new value of a 0/1 setting toggled from v.
int ToggledValue(int v);
// The frames word after switching `bit`; unchanged when no frame would stay.
unsigned short SwitchedHob(unsigned short hob, int bit);
