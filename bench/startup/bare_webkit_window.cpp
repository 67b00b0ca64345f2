// The floor the reader's start-up is measured against: a bare GTK window
// with one WebKitWebView of a fresh web context, loading one local page.
// When the page has finished loading and its content has been painted (two
// animation frames of the page, then a draw of the view in this process), it
// writes "bare: painted" on standard error, the same signal the reader gives
// with PENDRIK_TIMING set.
//
//   bare_webkit_window PAGE.htm [WIDTH HEIGHT]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

gboolean OnDrawn(GtkWidget* widget, cairo_t*, gpointer) {
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(&OnDrawn), nullptr);
  fprintf(stderr, "bare: painted\n");
  fflush(stderr);
  return FALSE;
}

void OnFramesDone(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  g_signal_connect_after(source, "draw", G_CALLBACK(OnDrawn), nullptr);
  gtk_widget_queue_draw(GTK_WIDGET(source));
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(
      view, "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));", -1,
      nullptr, nullptr, nullptr, nullptr, OnFramesDone, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) {
    fprintf(stderr, "usage: %s PAGE [WIDTH HEIGHT]\n", argv[0]);
    return 2;
  }
  int width = argc > 3 ? atoi(argv[2]) : 700;
  int height = argc > 3 ? atoi(argv[3]) : 400;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  WebKitWebContext* context = webkit_web_context_new();
  GtkWidget* view = webkit_web_view_new_with_context(context);
  webkit_settings_set_default_charset(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), "GBK");
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  gchar* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
