/*
 * Wraps one browser view from webhost so that its owner deals in strings and callbacks instead of
 * GTK signals. Load and title changes, keyboard focus and dropped files arrive as signals that
 * carry the PageView pointer and are passed on to its callbacks. Answers from scripts come later
 * on the main loop, tied to one cancellable that the destructor cancels. The page setup chosen in
 * RunPageSetup is shared by every view and used by the next Print.
 */
#include "platform/web/webview.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/web/first_paint.h"
#include "platform/web/webhost.h"

namespace webhost {
namespace {

// Null until RunPageSetup has been called once; after that it holds one owned reference.
GtkPageSetup* g_pageSetup = nullptr;

// GTK returns the topmost ancestor even when that is not a window, as for a widget not yet placed
// in one, so the type is checked; dialogs then get a null parent.
GtkWindow* ToplevelOf(GtkWidget* widget) {
  GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
  return top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// WebKit also reports a load as finished after it failed, so onFinished alone does not prove that
// the page arrived.
void LoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer self) {
  auto* page = static_cast<PageView*>(self);
  if (event == WEBKIT_LOAD_COMMITTED && page->onCommitted) page->onCommitted();
  if (event != WEBKIT_LOAD_FINISHED || !page->onFinished) return;
  const char* uri = webkit_web_view_get_uri(web);
  page->onFinished(uri ? uri : "");
}

void TitleChanged(WebKitWebView* web, GParamSpec*, gpointer self) {
  auto* page = static_cast<PageView*>(self);
  const char* title = webkit_web_view_get_title(web);
  if (page->onTitle) page->onTitle(title ? title : "");
}

gboolean FocusIn(GtkWidget*, GdkEvent*, gpointer self) {
  auto* page = static_cast<PageView*>(self);
  if (page->onFocus) page->onFocus();
  // FALSE lets the view's own focus handling run as well.
  return FALSE;
}

// The drag offers file names (a URI list).
bool OffersFiles(GtkWidget* widget, GdkDragContext* context) {
  g_autoptr(GtkTargetList) targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, 0);
  return gtk_drag_dest_find_target(widget, context, targets) != GDK_NONE;
}

}  // namespace

PageView::PageView() : m_web(CreateView()), m_cancel(g_cancellable_new()) {
  // Turns the new widget's floating reference into one owned here, so the view outlives its
  // removal from a container.
  g_object_ref_sink(m_web);
  g_signal_connect(m_web, "load-changed", G_CALLBACK(LoadChanged), this);
  g_signal_connect(m_web, "notify::title", G_CALLBACK(TitleChanged), this);
  g_signal_connect(m_web, "focus-in-event", G_CALLBACK(FocusIn), this);
}

// Handlers hold a bare pointer to this object, and a container may keep the widget alive after the
// unref below, so every handler is disconnected while m_web is still valid.
PageView::~PageView() {
  g_cancellable_cancel(m_cancel);
  g_object_unref(m_cancel);
  g_signal_handlers_disconnect_by_data(m_web, this);
  SetMessageHandler(m_web, nullptr);
  g_object_unref(m_web);
}

GtkWidget* PageView::widget() const { return GTK_WIDGET(m_web); }

void PageView::Load(const std::string& uri) { webkit_web_view_load_uri(m_web, uri.c_str()); }

std::string PageView::Uri() const {
  const char* uri = webkit_web_view_get_uri(m_web);
  return uri ? uri : "";
}

std::string PageView::Title() const {
  const char* title = webkit_web_view_get_title(m_web);
  return title ? title : "";
}

void PageView::RunScript(const std::string& script) {
  webkit_web_view_evaluate_javascript(m_web, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

// The answer is called at most once, and not at all when the script fails or is cancelled. The
// value is judged by JavaScript truthiness: the number 0 gives false, the string "0" gives true.
void PageView::AskBoolean(const std::string& expression, std::function<void(bool)> answer) {
  using Answer = std::function<void(bool)>;
  webkit_web_view_evaluate_javascript(
      m_web, expression.c_str(), -1, nullptr, nullptr, m_cancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back the heap copy made for this call, so it is freed on the error path too.
        std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
        g_autoptr(GError) error = nullptr;
        g_autoptr(JSCValue) value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (error) return;  // also when the view has gone
        (*answer)(value && jsc_value_to_boolean(value));
      },
      new Answer(std::move(answer)));
}

void PageView::WhenPainted(std::function<void()> painted) {
  WhenViewPainted(m_web, m_cancel, std::move(painted));
}

void PageView::Stop() { webkit_web_view_stop_loading(m_web); }

// Only the sign of step counts: -3 goes back one page, and 0 does nothing.
void PageView::GoHistory(int step) {
  if (step < 0 && webkit_web_view_can_go_back(m_web)) webkit_web_view_go_back(m_web);
  if (step > 0 && webkit_web_view_can_go_forward(m_web)) webkit_web_view_go_forward(m_web);
}

// Gives the current history entry a number that stays with it: the first entry asked about gets 1
// and gets 1 again when revisited, the next new one gets 2. The counter is shared by all views, so
// numbers do not repeat between them; 0 means there is no entry.
unsigned PageView::HistoryItem() {
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(m_web);
  WebKitBackForwardListItem* item = list ? webkit_back_forward_list_get_current_item(list) : nullptr;
  if (!item) return 0;
  static unsigned named = 0;
  gpointer id = g_object_get_data(G_OBJECT(item), "pendrik-history-item");
  if (!id) {
    id = GUINT_TO_POINTER(++named);
    g_object_set_data(G_OBJECT(item), "pendrik-history-item", id);
  }
  return GPOINTER_TO_UINT(id);
}

void PageView::GrabFocus() { gtk_widget_grab_focus(widget()); }

// A changed text starts a new search, the same text steps to the next or previous match, and an
// empty one ends the search. The comparison heeds case although the search does not: "Light" after
// "light" starts afresh.
void PageView::Find(const std::string& text, bool backwards) {
  WebKitFindController* find = webkit_web_view_get_find_controller(m_web);
  if (text.empty()) {
    webkit_find_controller_search_finish(find);
    return;
  }
  const char* current = webkit_find_controller_get_search_text(find);
  if (!current || text != current) {
    guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    if (backwards) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
    webkit_find_controller_search(find, text.c_str(), options, 1000);
  } else if (backwards) {
    webkit_find_controller_search_previous(find);
  } else {
    webkit_find_controller_search_next(find);
  }
}

void PageView::FinishFind() {
  webkit_find_controller_search_finish(webkit_web_view_get_find_controller(m_web));
}

void PageView::Print() {
  g_autoptr(WebKitPrintOperation) op = webkit_print_operation_new(m_web);
  if (g_pageSetup) webkit_print_operation_set_page_setup(op, g_pageSetup);
  webkit_print_operation_run_dialog(op, ToplevelOf(widget()));
}

// The browser answers drags itself (its class handlers run after ours): a
// drag of files is taken here and stops there; any other drag goes on to it.
void PageView::AcceptFileDrops(std::function<void(const std::vector<std::string>&)> dropped) {
  m_dropped = std::move(dropped);
  GtkWidget* w = widget();
  // The browser's own target list may lack file names: add them.
  GtkTargetList* targets = gtk_drag_dest_get_target_list(w);
  if (!targets) {
    gtk_drag_dest_set(w, GtkDestDefaults(0), nullptr, 0, GDK_ACTION_COPY);
    targets = gtk_drag_dest_get_target_list(w);
  }
  if (targets) gtk_target_list_add_uri_targets(targets, 0);
  g_signal_connect(w, "drag-motion",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* context, gint, gint,
                                  guint time, gpointer) -> gboolean {
                     if (!OffersFiles(widget, context)) return FALSE;
                     gdk_drag_status(context, GDK_ACTION_COPY, time);
                     g_signal_stop_emission_by_name(widget, "drag-motion");
                     return TRUE;
                   }),
                   this);
  g_signal_connect(w, "drag-leave",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* context, guint, gpointer) {
                     // This signal has no return value to claim it with, so stopping the emission
                     // is what keeps it from the browser.
                     if (OffersFiles(widget, context))
                       g_signal_stop_emission_by_name(widget, "drag-leave");
                   }),
                   this);
  g_signal_connect(w, "drag-drop",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* context, gint, gint,
                                  guint time, gpointer) -> gboolean {
                     if (!OffersFiles(widget, context)) return FALSE;
                     g_autoptr(GtkTargetList) uris = gtk_target_list_new(nullptr, 0);
                     gtk_target_list_add_uri_targets(uris, 0);
                     GdkAtom target = gtk_drag_dest_find_target(widget, context, uris);
                     // The data comes later through "drag-data-received"; returning TRUE promises
                     // that the drag will be finished there.
                     gtk_drag_get_data(widget, context, target, time);
                     g_signal_stop_emission_by_name(widget, "drag-drop");
                     return TRUE;
                   }),
                   this);
  g_signal_connect(
      w, "drag-data-received",
      G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* context, gint, gint,
                     GtkSelectionData* data, guint, guint time, gpointer self) {
        // Data of other drags, which the browser requested itself, passes through untouched.
        if (!OffersFiles(widget, context)) return;
        g_signal_stop_emission_by_name(widget, "drag-data-received");
        std::vector<std::string> paths;
        g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
        for (int i = 0; uris && uris[i]; ++i) {
          g_autofree char* path = g_filename_from_uri(uris[i], nullptr, nullptr);
          if (path) paths.push_back(path);
        }
        // Ends the drag before the callback runs, so the source does not wait for it. A drop
        // without a usable path is reported as failed, and FALSE tells the source not to delete
        // its files.
        gtk_drag_finish(context, !paths.empty(), FALSE, time);
        auto* page = static_cast<PageView*>(self);
        if (!paths.empty() && page->m_dropped) page->m_dropped(paths);
      }),
      this);
}

void RunPageSetup(GtkWidget* parent) {
  // The dialog starts from the current setup and returns an owned reference even when cancelled,
  // so the old one is released only afterwards.
  GtkPageSetup* chosen = gtk_print_run_page_setup_dialog(ToplevelOf(parent), g_pageSetup, nullptr);
  if (g_pageSetup) g_object_unref(g_pageSetup);
  g_pageSetup = chosen;
}

}  // namespace webhost
