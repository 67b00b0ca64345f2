#include "platform/web/webview.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/web/webhost.h"

namespace webhost {
namespace {

GtkPageSetup* g_pageSetup = nullptr;

GtkWindow* ToplevelOf(GtkWidget* widget) {
  GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
  return top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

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

}  // namespace

PageView::PageView() : m_web(CreateView()), m_cancel(g_cancellable_new()) {
  g_object_ref_sink(m_web);
  g_signal_connect(m_web, "load-changed", G_CALLBACK(LoadChanged), this);
  g_signal_connect(m_web, "notify::title", G_CALLBACK(TitleChanged), this);
}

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

void PageView::AskBoolean(const std::string& expression, std::function<void(bool)> answer) {
  using Answer = std::function<void(bool)>;
  webkit_web_view_evaluate_javascript(
      m_web, expression.c_str(), -1, nullptr, nullptr, m_cancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
        g_autoptr(GError) error = nullptr;
        g_autoptr(JSCValue) value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (error) return;  // also when the view has gone
        (*answer)(value && jsc_value_to_boolean(value));
      },
      new Answer(std::move(answer)));
}

void PageView::Stop() { webkit_web_view_stop_loading(m_web); }

void PageView::GoHistory(int step) {
  if (step < 0 && webkit_web_view_can_go_back(m_web)) webkit_web_view_go_back(m_web);
  if (step > 0 && webkit_web_view_can_go_forward(m_web)) webkit_web_view_go_forward(m_web);
}

void PageView::GrabFocus() { gtk_widget_grab_focus(widget()); }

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

void RunPageSetup(GtkWidget* parent) {
  GtkPageSetup* chosen = gtk_print_run_page_setup_dialog(ToplevelOf(parent), g_pageSetup, nullptr);
  if (g_pageSetup) g_object_unref(g_pageSetup);
  g_pageSetup = chosen;
}

}  // namespace webhost
