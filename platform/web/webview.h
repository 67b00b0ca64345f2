// One page view of the reader as a GTK widget: a WebKitWebView made by
// webhost::CreateView, with the operations the reader's windows ask of it
// (load, scripts, history, find, print) and the events it reports. The
// reader's windows hold a PageView and never call WebKit themselves.
//
//   webhost::PageView page;                   // after webhost::Init
//   page.onFinished = [](const std::string& uri) { ... };
//   gtk_container_add(box, page.widget());
//   page.Load(webhost::ResUri(path, "pendrik.htm"));
//   page.RunScript("fso.Recfg();");
//
// Callbacks run on the UI thread; none runs after the PageView is gone.
#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace webhost {

class PageView {
 public:
  PageView();
  ~PageView();
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  WebKitWebView* web() const { return m_web; }
  GtkWidget* widget() const;

  // A new document replaces the old one (top document only).
  std::function<void()> onCommitted;
  // The top document finished loading; its address.
  std::function<void(const std::string& uri)> onFinished;
  // The top document's own title changed.
  std::function<void(const std::string& title)> onTitle;
  // The view took the keyboard focus.
  std::function<void()> onFocus;

  // Files dragged onto the view are given to `dropped` (native paths of
  // local files) instead of being opened by the browser; other drags (text,
  // links inside the page) stay the browser's.
  void AcceptFileDrops(std::function<void(const std::vector<std::string>& paths)> dropped);

  void Load(const std::string& uri);
  // The current address; empty before anything was loaded.
  std::string Uri() const;
  std::string Title() const;
  void RunScript(const std::string& script);
  // Evaluates a boolean expression in the page; `answer` runs later with its
  // value, unless the view is gone first or the script fails.
  void AskBoolean(const std::string& expression, std::function<void(bool)> answer);
  void Stop();
  // `painted` runs once what the page shows now is on the screen: after two
  // animation frames of the page (its rendering has been painted) and the
  // next draw of the view here. Not at all when the view goes first.
  void WhenPainted(std::function<void()> painted);
  // One step back (negative) or forward in the browser's own history.
  void GoHistory(int step);
  // A number naming the entry of the browser's history the view is at, the
  // same whenever the view comes back to that entry; 0 before any.
  unsigned HistoryItem();
  void GrabFocus();

  // Finds the text (again: the next or previous match; an empty text ends
  // the search), ignoring case and wrapping around.
  void Find(const std::string& text, bool backwards);
  void FinishFind();

  // The print dialog, with the page setup chosen last by RunPageSetup.
  void Print();

 private:
  WebKitWebView* m_web = nullptr;
  GCancellable* m_cancel = nullptr;
  std::function<void(const std::vector<std::string>&)> m_dropped;
};

// The page setup dialog over the window; its choice serves every later print.
void RunPageSetup(GtkWidget* parent);

}  // namespace webhost
