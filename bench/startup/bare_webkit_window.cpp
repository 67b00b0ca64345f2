// The floor the reader's start-up is measured against: a bare GTK window
// with one WebKitWebView of a fresh web context, drawn as the reader draws
// its views (no hardware acceleration), loading one local page. It writes
// two lines on standard error, the same moments the reader notes with
// PENDRIK_TIMING set: "bare: page loaded" when the page has finished loading
// (the page is there), and "bare: painted" once it is on the screen, found
// the way the reader finds it (webhost::WhenViewPainted).
//
//   bare_webkit_window PAGE.htm [WIDTH HEIGHT]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include "platform/web/first_paint.h"

namespace {

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  fprintf(stderr, "bare: page loaded\n");
  fflush(stderr);
  webhost::WhenViewPainted(view, nullptr, [] {
    fprintf(stderr, "bare: painted\n");
    fflush(stderr);
  });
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
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_default_charset(settings, "GBK");
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  gchar* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
