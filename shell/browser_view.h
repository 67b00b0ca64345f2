// The reader's browser view: a page view of the shared web context in a
// native window, with a find bar above it. The page window's view, the notes
// view and the search-results view derive from it.
#pragma once
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
class wxNativeWindow;
namespace webhost {
class PageView;
}

// Sets up the shared web context (the "res" scheme over the page set, the
// bridge, the main window's id and caption). Called once before any view.
// `onMainCaption` receives the captions pages set on the main window.
void InitPageViews(const std::string& programPath, const std::string& caption,
                   std::function<void(const wxString&)> onMainCaption);
bool PageViewsAvailable();
// Tells the pages the main window's caption.
void NotifyMainCaption(const std::string& captionUtf8);

// Makes the first page view and starts loading the built-in page `name` in
// it, so that the engine starts its web process, the bridge and the page
// while the frame is still being built. The first page window's view takes
// this view over (CBrowserView with `takeFirstView`).
void StartFirstPageView(const std::string& name);

// The page setup dialog; its choice is used by every later print.
void RunPrintSetup(wxWindow* parent);

class CBrowserView : public wxPanel {
 public:
  // `takeFirstView`: hold the view made by StartFirstPageView when there
  // is one; its events so far reach the view at TakeFirstViewEvents.
  explicit CBrowserView(wxWindow* parent, bool takeFirstView = false);
  ~CBrowserView() override;

  // The browser itself; null when the web context is not available.
  WebKitWebView* web() const;
  // Loads a built-in page by name through the "res" scheme.
  void LoadFromResource(const std::string& name);
  // Loads an address as it is (another view's page).
  void LoadAddress(const std::string& uri);
  // Runs a script (UTF-8) in the page; false when nothing is loaded.
  bool ExecScript(const std::string& script);
  bool HasDocument() const;
  std::string Address() const;
  int completedLoads() const { return m_nCompleted; }

  void ShowFindBar();
  bool findBarShown() const;
  // Gives the keyboard focus to the browser itself.
  void FocusBrowser();
  void StopLoading();
  void GoHistory(int step);
  void Print();

 protected:
  webhost::PageView* page() const { return m_page.get(); }
  // A document completed loading (the top document).
  virtual void OnDocumentComplete(const std::string& uri) {}
  // A new document replaces the old one (the top document).
  virtual void OnDocumentCommitted() {}
  // The top document's own title changed (its title element or script).
  virtual void OnTitleChange(const wxString& title) {}
  // The built-in page the first view was started with when this view holds
  // it and its events have not been taken yet; else empty.
  const std::string& FirstViewPage() const { return m_firstViewPage; }
  // Connects the first view's events to this view; with `replay`, what it
  // reported before is delivered first.
  void TakeFirstViewEvents(bool replay);

 private:
  void ConnectPageEvents();
  void Find(bool backwards);

  std::unique_ptr<webhost::PageView> m_page;
  wxNativeWindow* m_native = nullptr;
  wxPanel* m_findBar = nullptr;
  wxTextCtrl* m_findText = nullptr;
  int m_nCompleted = 0;
  std::string m_firstViewPage;
};
