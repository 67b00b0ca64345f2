/*
 * Drives real web views inside the test process and makes their asynchronous calls look
 * synchronous. Load, WritePng and RunScript each start an operation whose callback sets a flag,
 * and RunUntil turns the main loop until the flag is seen or time runs out. Messages from pages
 * arrive during those turns, are queued per view by Record, and are taken out by WaitForMessage.
 */
#include "tests/bridge/bridge_host.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

BridgeHost& BridgeHost::Get() {
  static BridgeHost host;
  return host;
}

BridgeHost::BridgeHost() {
  // Without a display no test here can run, so the whole process ends with status 1 instead of
  // failing test by test.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "bridge tests need a display: run them under xvfb-run\n");
    std::exit(1);
  }
  webhost::Config config;
  config.extensionDir = BRIDGE_EXTENSION_DIR;
  config.resolver = resources_.AsResolver();
  config.activeWindow = kMainWindow;
  config.activeCaption = "Pendrik";
  // Without the variable, registryPath keeps the default of Config.
  if (const char* registry = std::getenv("PENDRIK_REGISTRY")) config.registryPath = registry;
  webhost::Init(config);
  webhost::SetWindowHandler([this](webhost::PageMessage& m) { Record(nullptr, m); });
}

// Stores a copy at the back, so each queue stays in order of arrival.
void BridgeHost::Record(WebKitWebView* view, const webhost::PageMessage& m) {
  messages_[view].push_back(m);
}

void BridgeHost::AddPage(const std::string& name, const std::string& bytes,
                         const std::string& mimeType) {
  resources_.Add(name, bytes, mimeType);
}

WebKitWebView* BridgeHost::NewView() {
  WebKitWebView* view = webhost::CreateView();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  windows_[view] = window;
  webhost::SetMessageHandler(view, [this, view](webhost::PageMessage& m) { Record(view, m); });
  return view;
}

// A view that is unknown or already closed is ignored. Destroying the window destroys the view
// inside it, so afterwards the pointer serves only as a map key.
void BridgeHost::CloseView(WebKitWebView* view) {
  auto it = windows_.find(view);
  if (it == windows_.end()) return;
  gtk_widget_destroy(it->second);
  windows_.erase(it);
  messages_.erase(view);
}

bool BridgeHost::Load(WebKitWebView* view, const std::string& uri) {
  struct State {
    bool finished = false;
    bool failed = false;
  } state;
  // Both handlers are connected before the load starts so that no event is missed, and
  // disconnected before the return because they write to the local state.
  gulong changed = g_signal_connect(
      view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        if (event == WEBKIT_LOAD_FINISHED) static_cast<State*>(data)->finished = true;
      }),
      &state);
  gulong failed = g_signal_connect(
      view, "load-failed",
      G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
        static_cast<State*>(data)->failed = true;
        return FALSE;
      }),
      &state);
  webkit_web_view_load_uri(view, uri.c_str());
  // WebKit reports a failed load as finished too, after "load-failed". Waiting for the finish is
  // therefore enough, and the failed flag tells the two outcomes apart.
  RunUntil([&] { return state.finished; });
  g_signal_handler_disconnect(view, changed);
  g_signal_handler_disconnect(view, failed);
  return state.finished && !state.failed;
}

bool BridgeHost::WritePng(WebKitWebView* view, const std::string& path) {
  struct Shot {
    bool done = false;
    cairo_surface_t* surface = nullptr;
  } shot;
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* s = static_cast<Shot*>(data);
        s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        s->done = true;
      },
      &shot);
  // done is kept apart from surface so that a failed snapshot, which has no surface, ends the wait
  // at once.
  if (!RunUntil([&] { return shot.done; }) || !shot.surface) return false;
  bool written = cairo_surface_write_to_png(shot.surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(shot.surface);
  return written;
}

// The script "1 + 1" gives ok with the value "2", and one that yields undefined gives ok with
// "undefined". An exception leaves ok false and puts its message in error.
ScriptResult BridgeHost::RunScript(WebKitWebView* view, const std::string& script) {
  struct State {
    bool done = false;
    ScriptResult result;
  } state;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* async, gpointer data) {
        auto* s = static_cast<State*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error);
        if (value) {
          gchar* text = jsc_value_to_string(value);
          s->result.ok = true;
          s->result.value = text ? text : "";
          g_free(text);
          g_object_unref(value);
        } else {
          s->result.error = error ? error->message : "no result";
          if (error) g_error_free(error);
        }
        s->done = true;
      },
      &state);
  // On a timeout ok is still false, so only the error text has to be filled in.
  if (!RunUntil([&] { return state.done; })) state.result.error = "script did not finish";
  return state.result;
}

bool BridgeHost::WaitForMessage(WebKitWebView* view, const std::string& name,
                                webhost::PageMessage* out) {
  // Takes the first message of that name and leaves the others queued: waiting for b in a, b, a
  // leaves a, a. The copy to out comes before the erase, which invalidates the iterator.
  auto find = [&]() {
    auto& queue = messages_[view];
    for (auto it = queue.begin(); it != queue.end(); ++it) {
      if (it->name != name) continue;
      if (out) *out = *it;
      queue.erase(it);
      return true;
    }
    return false;
  };
  bool found = false;
  // RunUntil asks before it turns the loop, so a message already queued is returned without
  // waiting. find removes what it matches, and found keeps a repeated question from taking a
  // second message.
  RunUntil([&] { return found = found || find(); });
  return found;
}

// Empties the queues of all views and of the null key, so a later wait cannot match an earlier
// message.
void BridgeHost::ClearMessages() { messages_.clear(); }

webhost::WebProcessInfo BridgeHost::Process(WebKitWebView* view) {
  webhost::WebProcessInfo info;
  webhost::QueryWebProcess(view, &info);
  return info;
}
