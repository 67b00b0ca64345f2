// The reader's side of the page views: one web context whose web process
// carries the bridge (ActiveXObject in our own pages), the "res" scheme that
// serves the built-in pages, and the messages the pages send to their views.
//
// How to use it (UI thread, GTK initialised):
//
//   webhost::Config config;
//   config.extensionDir = "<root>/cfg/webext";      // where the bridge lies
//   config.resolver = [](const std::string& path, webhost::Resource& out) {
//     ...fill out.bytes and out.mimeType, return true when found...
//   };
//   config.activeWindow = kMainFrameId;              // >= kFirstReaderWindowId
//   config.activeCaption = "Pendrik";                // UTF-8
//   webhost::Init(config);                            // once, before any view
//
//   WebKitWebView* view = webhost::CreateView();    // the first view is the
//                                                    // root; later ones are
//                                                    // related to it and share
//                                                    // its web process; a
//                                                    // preview pop-up is made
//                                                    // with ViewKind::Popup
//   webhost::SetMessageHandler(view, [](webhost::PageMessage& m) {
//     if (m.name == webproto::kSendMessage && m.message == 8001) SetTitle(m.text);
//   });
//   webkit_web_view_load_uri(view, webhost::ResUri("/root/pendrik", "pendrik.htm").c_str());
//
// Pop-ups: the component asks for its preview pop-ups through user messages
// and webhost answers them itself: each is a top-level window without
// decorations holding a related view (ViewKind::Popup) whose document the
// component writes. A pop-up goes with the view that asked for it. Message
// boxes and the clipboard are answered here too (SetMessageBoxHandler lets a
// host answer message boxes its own way).
//
// Page messages addressed to a view's own window (its id, ViewId) reach that
// view's handler; messages for the reader's other windows (captions of the
// main frame) reach the handler given to SetWindowHandler. Every handler runs
// on the UI thread. When the reader's caption or active window changes, call
// SetWindowState so that the pages read the new caption.
#pragma once
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/web/protocol.h"

namespace webhost {

struct Resource {
  std::string bytes;
  // "text/html" pages are served as GBK; other types as given.
  std::string mimeType;
};

// Whether a decoded res path may reach a resolver at all: no name of it is
// ".." when "\" counts as "/" as well, and it holds no zero byte.
bool IsServablePath(const std::string& decodedPath);

// Receives the decoded path of a res address ("/root/pendrik/bible.css");
// only paths that pass IsServablePath are handed over.
using Resolver = std::function<bool(const std::string& path, Resource& out)>;

struct Config {
  std::string extensionDir;
  Resolver resolver;
  uint64_t activeWindow = 0;
  std::string activeCaption;
  // The registry file the bridge uses; empty: the default (the bridge also
  // honours PENDRIK_REGISTRY of its environment, which it inherits).
  std::string registryPath;
  // ProgIDs whose libraries the web process loads while it waits for its
  // first page, so that the first object of each is made at once.
  std::vector<std::string> preload;
};

// A message from a page. For kSendMessage: window, message, text (wParam) and
// lParam; for kSetWindowText: window and text.
struct PageMessage {
  std::string name;
  WebKitWebView* view = nullptr;  // the sender; null when not known
  uint64_t window = 0;
  uint32_t message = 0;
  std::string text;
  int64_t wParam = 0;
  int64_t lParam = 0;
};

using MessageHandler = std::function<void(PageMessage& message)>;

void Init(const Config& config);

// A new view; the first one is the root that the later ones are related to.
// Views get the reader's settings (GBK default charset, no page cache).
enum class ViewKind { Page, Popup };
WebKitWebView* CreateView(ViewKind kind = ViewKind::Page);
// The view's window id (its page id in the web process).
uint64_t ViewId(WebKitWebView* view);

void SetMessageHandler(WebKitWebView* view, MessageHandler handler);
void SetWindowHandler(MessageHandler handler);
void SetWindowState(uint64_t window, const std::string& caption, bool active);

// Message boxes the pages ask for: text and caption UTF-8, the type's
// button set (MB_OK, MB_OKCANCEL, MB_YESNOCANCEL, MB_YESNO) and icon bits;
// returns IDOK, IDCANCEL, IDYES or IDNO. Without a handler a modal GTK
// dialog asks the user.
using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, uint32_t type)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// The colour dialog the pages ask for: the starting colour and the chosen
// one as 0x00BBGGRR; true when the user chose. Without a handler a modal
// GTK colour chooser asks the user, its editor open.
using ColourDialogHandler = std::function<bool(uint32_t initial, uint32_t* chosen)>;
void SetColourDialogHandler(ColourDialogHandler handler);

// The pop-ups that exist now, by their window id, and where each shows:
// its view, its top-level window and whether that is shown.
struct PopupInfo {
  uint64_t window = 0;
  WebKitWebView* view = nullptr;
  GtkWidget* toplevel = nullptr;
  bool visible = false;
};
std::vector<PopupInfo> Popups();

// What the web process of a view's page tells about itself: its process id
// and the count of objects its pages hold. False when it does not answer.
// Waits on the main loop for the answer.
struct WebProcessInfo {
  int64_t pid = 0;
  int64_t liveObjects = 0;
};
bool QueryWebProcess(WebKitWebView* view, WebProcessInfo* info);

// "res://" + program path + "/" + name.
std::string ResUri(const std::string& programPath, const std::string& name);

// A set of named resources found by the last part of the path, without
// regard to ASCII case.
class ResourceTable {
 public:
  void Add(const std::string& name, std::string bytes, std::string mimeType);
  bool Find(const std::string& path, Resource& out) const;
  Resolver AsResolver() const;

 private:
  std::map<std::string, Resource> items_;  // lower-cased name
};

}  // namespace webhost
