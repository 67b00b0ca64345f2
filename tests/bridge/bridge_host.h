// A test host for pages with the bridge: GTK views under the real web
// engine, pages served from memory by the "res" scheme, scripts run in a
// view with their results read back, and the messages the pages send.
//
//   BridgeHost& host = BridgeHost::Get();      // once per process
//   host.AddPage("a.htm", "<html><body>...</body></html>");
//   WebKitWebView* view = host.NewView();
//   ASSERT_TRUE(host.LoadPage(view, "a.htm"));
//   ScriptResult r = host.RunScript(view, "new ActiveXObject('x.y').Ver");
//   webhost::PageMessage m;
//   ASSERT_TRUE(host.WaitForMessage(view, webproto::kSendMessage, &m));
//
// Every wait gives up after kWaitSeconds so that a broken page fails the
// test instead of hanging it.
#pragma once
#include <deque>
#include <map>
#include <string>

#include "platform/web/webhost.h"

struct ScriptResult {
  bool ok = false;
  std::string value;  // the result as text (String(result)) when ok
  std::string error;  // the exception's message otherwise
};

class BridgeHost {
 public:
  static constexpr int kWaitSeconds = 20;
  // The program path in the pages' res addresses.
  static constexpr const char* kProgramPath = "/opt/pendrik/pendrik";
  // The id of the reader's main window as the pages see it.
  static constexpr uint64_t kMainWindow = webproto::kFirstReaderWindowId + 1;

  static BridgeHost& Get();

  // Serves `bytes` as res name `name` (found without regard to case).
  void AddPage(const std::string& name, const std::string& bytes,
               const std::string& mimeType = "text/html");
  WebKitWebView* NewView();
  void CloseView(WebKitWebView* view);

  bool Load(WebKitWebView* view, const std::string& uri);
  bool LoadPage(WebKitWebView* view, const std::string& name) {
    return Load(view, webhost::ResUri(kProgramPath, name));
  }
  ScriptResult RunScript(WebKitWebView* view, const std::string& script);
  // Writes what the view shows as a PNG file at path (for a person to look
  // at); false when no picture could be taken or written.
  bool WritePng(WebKitWebView* view, const std::string& path);

  // Waits for the next message of that name to the view (null: to the
  // reader's other windows) and takes it from the queue.
  bool WaitForMessage(WebKitWebView* view, const std::string& name, webhost::PageMessage* out);
  void ClearMessages();

  webhost::WebProcessInfo Process(WebKitWebView* view);

  // Runs the main loop until `done` holds or the wait gives up.
  template <class Done>
  bool RunUntil(Done done);

 private:
  BridgeHost();
  void Record(WebKitWebView* view, const webhost::PageMessage& m);

  webhost::ResourceTable resources_;
  std::map<WebKitWebView*, GtkWidget*> windows_;
  std::map<WebKitWebView*, std::deque<webhost::PageMessage>> messages_;  // null: other windows
};

template <class Done>
bool BridgeHost::RunUntil(Done done) {
  bool expired = false;
  guint timer = g_timeout_add_seconds(
      kWaitSeconds, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; },
      &expired);
  // The answer that ended the wait is the result: asking again could see a
  // page that has moved on since.
  bool finished = false;
  while (!(finished = done()) && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(timer);
  return finished;
}
