// When what a WebKit view shows now is on the screen: after two animation
// frames of its page (the page's rendering has been painted into the view's
// backing store) and the next draw of the view in this process. The reader's
// views and the start-up benchmark's bare window detect a painted page with
// this one function, so their times compare.
//
//   webhost::WhenViewPainted(view, cancellable, [] { ... });
//
// `painted` runs once on the UI thread, and not at all when `cancel` is
// cancelled or the view goes before it is drawn.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <utility>

namespace webhost {

inline void WhenViewPainted(WebKitWebView* view, GCancellable* cancel, std::function<void()> painted) {
  struct Wait {
    std::function<void()> painted;
    GCancellable* cancel;
    gulong handler = 0;
    ~Wait() {
      if (cancel) g_object_unref(cancel);
    }
  };
  auto* wait = new Wait{std::move(painted), cancel ? G_CANCELLABLE(g_object_ref(cancel)) : nullptr};
  webkit_web_view_call_async_javascript_function(
      view, "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));", -1, nullptr,
      nullptr, nullptr, cancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* wait = static_cast<Wait*>(data);
        GError* error = nullptr;
        if (JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error))
          g_object_unref(value);
        bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error) g_error_free(error);
        if (cancelled) {
          delete wait;
          return;
        }
        // The wait goes with the handler: after the draw, or with the view.
        wait->handler = g_signal_connect_data(
            source, "draw", G_CALLBACK(+[](GtkWidget* widget, cairo_t*, gpointer data) -> gboolean {
              auto* wait = static_cast<Wait*>(data);
              std::function<void()> painted;
              painted.swap(wait->painted);
              bool cancelled = wait->cancel && g_cancellable_is_cancelled(wait->cancel);
              g_signal_handler_disconnect(widget, wait->handler);
              if (painted && !cancelled) painted();
              return FALSE;
            }),
            wait, +[](gpointer data, GClosure*) { delete static_cast<Wait*>(data); }, G_CONNECT_AFTER);
        gtk_widget_queue_draw(GTK_WIDGET(source));
      },
      wait);
}

}  // namespace webhost
