#include "platform/web/webhost.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace webhost {
namespace {

struct State {
  Config config;
  WebKitWebContext* context = nullptr;
  WebKitWebView* root = nullptr;
  std::map<uint64_t, WebKitWebView*> views;  // by page id
  std::map<WebKitWebView*, MessageHandler> handlers;
  std::vector<uint64_t> popups;  // page ids of pop-up views
  MessageHandler windowHandler;
};

State& St() {
  static State state;
  return state;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

GVariant* InitData() {
  const Config& c = St().config;
  GVariantBuilder popups;
  g_variant_builder_init(&popups, G_VARIANT_TYPE("at"));
  for (uint64_t id : St().popups) g_variant_builder_add(&popups, "t", static_cast<guint64>(id));
  return g_variant_new(webproto::kInitFormat, static_cast<guint64>(c.activeWindow),
                       c.activeCaption.c_str(), c.registryPath.c_str(), &popups);
}

void OnInitializeExtensions(WebKitWebContext* context, gpointer) {
  webkit_web_context_set_web_extensions_directory(context, St().config.extensionDir.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(context, InitData());
}

void FinishNotFound(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void OnResRequest(WebKitURISchemeRequest* request, gpointer) {
  const gchar* rawPath = webkit_uri_scheme_request_get_path(request);
  gchar* path = g_uri_unescape_string(rawPath ? rawPath : "", nullptr);
  Resource resource;
  bool found = path && St().config.resolver && St().config.resolver(path, resource);
  g_free(path);
  if (!found) {
    FinishNotFound(request);
    return;
  }
  std::string mime = resource.mimeType.empty() ? "application/octet-stream" : resource.mimeType;
  if (mime == "text/html") mime = "text/html; charset=GBK";
  gsize size = resource.bytes.size();
  GBytes* bytes = g_bytes_new(resource.bytes.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Decodes the messages of the protocol; others keep only their name.
PageMessage Decode(WebKitUserMessage* raw, WebKitWebView* view) {
  PageMessage m;
  m.name = webkit_user_message_get_name(raw);
  m.view = view;
  m.raw = raw;
  GVariant* p = webkit_user_message_get_parameters(raw);
  if (m.name == webproto::kSendMessage && p &&
      g_variant_is_of_type(p, G_VARIANT_TYPE(webproto::kSendMessageFormat))) {
    guint64 window;
    guint32 message;
    gint64 wParam, lParam;
    const gchar* text;
    g_variant_get(p, "(tux&sx)", &window, &message, &wParam, &text, &lParam);
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.text = text;
    m.lParam = lParam;
  } else if (m.name == webproto::kSetWindowText && p &&
             g_variant_is_of_type(p, G_VARIANT_TYPE(webproto::kSetWindowTextFormat))) {
    guint64 window;
    const gchar* text;
    g_variant_get(p, "(t&s)", &window, &text);
    m.window = window;
    m.text = text;
  }
  return m;
}

// A message goes to the view whose window it addresses, else to the view it
// came from (messages without a window), else to the window handler.
void Dispatch(WebKitUserMessage* raw, WebKitWebView* sender) {
  State& s = St();
  PageMessage m = Decode(raw, sender);
  WebKitWebView* target = sender;
  if (m.window) {
    auto it = s.views.find(m.window);
    target = it == s.views.end() ? nullptr : it->second;
  }
  if (target) {
    auto h = s.handlers.find(target);
    if (h != s.handlers.end() && h->second) {
      h->second(m);
      return;
    }
  }
  if (s.windowHandler) s.windowHandler(m);
}

gboolean OnViewMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer) {
  Dispatch(message, view);
  return TRUE;
}

gboolean OnContextMessage(WebKitWebContext*, WebKitUserMessage* message, gpointer) {
  Dispatch(message, nullptr);
  return TRUE;
}

void OnViewDestroyed(gpointer, GObject* gone) {
  State& s = St();
  auto* view = reinterpret_cast<WebKitWebView*>(gone);
  s.handlers.erase(view);
  for (auto it = s.views.begin(); it != s.views.end();)
    it = it->second == view ? s.views.erase(it) : std::next(it);
  if (s.root == view) s.root = nullptr;
}

}  // namespace

void PageMessage::Reply(const char* replyName, GVariant* parameters) const {
  if (raw) webkit_user_message_send_reply(raw, webkit_user_message_new(replyName, parameters));
}

void Init(const Config& config) {
  State& s = St();
  s.config = config;
  if (s.context) return;
  s.context = webkit_web_context_new();
  g_signal_connect(s.context, "initialize-web-extensions", G_CALLBACK(OnInitializeExtensions),
                   nullptr);
  g_signal_connect(s.context, "user-message-received", G_CALLBACK(OnContextMessage), nullptr);
  webkit_web_context_set_cache_model(s.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(s.context, "res", OnResRequest, nullptr, nullptr);
}

WebKitWebContext* Context() { return St().context; }

WebKitWebView* CreateView(ViewKind kind) {
  State& s = St();
  WebKitWebView* view;
  if (s.root) {
    view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(s.root));
  } else {
    view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(s.context));
    s.root = view;
  }
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_default_charset(settings, "GBK");
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, TRUE);
  g_signal_connect(view, "user-message-received", G_CALLBACK(OnViewMessage), nullptr);
  g_object_weak_ref(G_OBJECT(view), OnViewDestroyed, nullptr);
  guint64 id = webkit_web_view_get_page_id(view);
  s.views[id] = view;
  if (kind == ViewKind::Popup) {
    s.popups.push_back(id);
    webkit_web_context_send_message_to_all_extensions(
        s.context, webkit_user_message_new(webproto::kPopupView,
                                           g_variant_new(webproto::kPopupViewFormat, id)));
  }
  return view;
}

uint64_t ViewId(WebKitWebView* view) { return webkit_web_view_get_page_id(view); }

void SetMessageHandler(WebKitWebView* view, MessageHandler handler) {
  St().handlers[view] = std::move(handler);
}

void SetWindowHandler(MessageHandler handler) { St().windowHandler = std::move(handler); }

void SetWindowState(uint64_t window, const std::string& caption, bool active) {
  State& s = St();
  if (active) {
    s.config.activeWindow = window;
    s.config.activeCaption = caption;
  }
  if (s.context)
    webkit_web_context_send_message_to_all_extensions(
        s.context, webkit_user_message_new(webproto::kWindowState,
                                           g_variant_new(webproto::kWindowStateFormat,
                                                         static_cast<guint64>(window),
                                                         caption.c_str(), active)));
}

bool QueryWebProcess(WebKitWebView* view, WebProcessInfo* info) {
  struct Wait {
    bool done = false;
    bool answered = false;
    WebProcessInfo info;
  } wait;
  webkit_web_view_send_message_to_page(
      view, webkit_user_message_new(webproto::kPing, nullptr), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        WebKitUserMessage* reply =
            webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (reply) {
          GVariant* p = webkit_user_message_get_parameters(reply);
          if (p && g_variant_is_of_type(p, G_VARIANT_TYPE(webproto::kPingReplyFormat))) {
            guint64 pid, live;
            g_variant_get(p, webproto::kPingReplyFormat, &pid, &live);
            w->info.pid = static_cast<int64_t>(pid);
            w->info.liveObjects = static_cast<int64_t>(live);
            w->answered = true;
          }
          g_object_unref(reply);
        }
        w->done = true;
      },
      &wait);
  while (!wait.done) g_main_context_iteration(nullptr, TRUE);
  if (wait.answered && info) *info = wait.info;
  return wait.answered;
}

std::string ResUri(const std::string& programPath, const std::string& name) {
  std::string path = programPath;
  if (path.empty() || path[0] != '/') path = "/" + path;
  if (path.back() != '/') path += '/';
  gchar* escaped = g_uri_escape_string((path + name).c_str(), "/", FALSE);
  std::string uri = std::string("res://") + escaped;
  g_free(escaped);
  return uri;
}

void ResourceTable::Add(const std::string& name, std::string bytes, std::string mimeType) {
  items_[Lower(name)] = Resource{std::move(bytes), std::move(mimeType)};
}

bool ResourceTable::Find(const std::string& path, Resource& out) const {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto it = items_.find(Lower(name));
  if (it == items_.end()) return false;
  out = it->second;
  return true;
}

Resolver ResourceTable::AsResolver() const {
  return [this](const std::string& path, Resource& out) { return Find(path, out); };
}

}  // namespace webhost
