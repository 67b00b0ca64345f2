// The bridge: a web-process extension of the reader's views. It defines
// ActiveXObject in the frames of our own pages, carries what the component
// does to the reader's windows to the views as user messages, and answers
// the views' questions.
#include <dlfcn.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/bridge/activex.h"
#include "platform/web/bridge/winhost.h"
#include "platform/web/protocol.h"

namespace {

std::unique_ptr<bridge::BridgeWindowHost> g_host;

// The component's library is loaded later with its own copy of the platform
// layer; making this module's symbols global lets the component's calls of
// the window functions reach the host installed here.
void ShareSymbols() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&ShareSymbols), &info) && info.dli_fname)
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
}

gboolean OnPageMessage(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), webproto::kPing) != 0) return FALSE;
  webkit_user_message_send_reply(
      message, webkit_user_message_new(webproto::kPing,
                                       g_variant_new(webproto::kPingReplyFormat,
                                                     static_cast<guint64>(getpid()),
                                                     static_cast<guint64>(bridge::LiveObjectCount()))));
  return TRUE;
}

void OnPageGone(gpointer data, GObject*) {
  bridge::ReleasePage(GPOINTER_TO_SIZE(data));
}

void OnLoadEvent(GPtrArray*, gpointer page) {
  if (g_host) g_host->OnDocumentLoaded(GPOINTER_TO_SIZE(page));
}

// A page's document is ready once its load has ended: content written into
// it later is not met by the page's own load handlers (a page script handed
// to it relinks its body on load, and would undo what was done to it).
void OnDocumentLoaded(WebKitWebPage* page, gpointer) {
  guint64 id = webkit_web_page_get_id(page);
  g_autoptr(JSCContext) context = webkit_frame_get_js_context(webkit_web_page_get_main_frame(page));
  g_autoptr(JSCValue) global = jsc_context_get_global_object(context);
  g_autoptr(JSCValue) document = jsc_value_object_get_property(global, "document");
  g_autoptr(JSCValue) state =
      jsc_value_is_object(document) ? jsc_value_object_get_property(document, "readyState") : nullptr;
  g_autofree gchar* text = state && jsc_value_is_string(state) ? jsc_value_to_string(state) : nullptr;
  if (g_strcmp0(text, "complete") == 0) {
    if (g_host) g_host->OnDocumentLoaded(id);
    return;
  }
  g_autoptr(JSCValue) handler = jsc_value_new_function_variadic(
      context, "pendrikLoaded", G_CALLBACK(OnLoadEvent), GSIZE_TO_POINTER(id), nullptr, G_TYPE_NONE);
  g_autoptr(JSCValue) name = jsc_value_new_string(context, "load");
  g_autoptr(JSCValue) r = jsc_value_object_invoke_method(global, "addEventListener", JSC_TYPE_VALUE, name,
                                                         JSC_TYPE_VALUE, handler, G_TYPE_NONE);
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnPageMessage), nullptr);
  g_signal_connect(page, "document-loaded", G_CALLBACK(OnDocumentLoaded), nullptr);
  g_object_weak_ref(G_OBJECT(page), OnPageGone,
                    GSIZE_TO_POINTER(static_cast<gsize>(webkit_web_page_get_id(page))));
}

gboolean OnExtensionMessage(WebKitWebExtension*, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  GVariant* p = webkit_user_message_get_parameters(message);
  if (g_strcmp0(name, webproto::kPopupView) == 0) {
    if (p && g_variant_is_of_type(p, G_VARIANT_TYPE(webproto::kPopupViewFormat))) {
      guint64 page;
      g_variant_get(p, webproto::kPopupViewFormat, &page);
      bridge::MarkPopupPage(page);
    }
    return TRUE;
  }
  if (g_strcmp0(name, webproto::kPopupCreated) == 0) {
    if (p && g_variant_is_of_type(p, G_VARIANT_TYPE(webproto::kPopupCreatedFormat))) {
      guint64 window, page;
      g_variant_get(p, webproto::kPopupCreatedFormat, &window, &page);
      bridge::MarkPopupPage(page);
      g_host->OnPopupCreated(window, page);
    }
    return TRUE;
  }
  if (g_strcmp0(name, webproto::kPopupEvent) == 0) {
    if (p && g_variant_is_of_type(p, G_VARIANT_TYPE(webproto::kPopupEventFormat))) {
      guint64 window;
      guint32 message;
      gint64 wParam, lParam;
      g_variant_get(p, webproto::kPopupEventFormat, &window, &message, &wParam, &lParam);
      g_host->OnPopupEvent(window, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
    }
    return TRUE;
  }
  if (g_strcmp0(name, webproto::kScreenSize) == 0) {
    if (p && g_variant_is_of_type(p, G_VARIANT_TYPE(webproto::kScreenSizeFormat))) {
      gint32 width, height;
      g_variant_get(p, webproto::kScreenSizeFormat, &width, &height);
      g_host->OnScreenSize(width, height);
    }
    return TRUE;
  }
  if (g_strcmp0(name, webproto::kWindowState) != 0) return FALSE;
  if (!p || !g_variant_is_of_type(p, G_VARIANT_TYPE(webproto::kWindowStateFormat))) return TRUE;
  guint64 window;
  const gchar* caption;
  gboolean active;
  g_variant_get(p, "(t&sb)", &window, &caption, &active);
  g_host->OnWindowState(window, caption, active);
  return TRUE;
}

void OnWindowObjectCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  bridge::OnWindowObjectCleared(page, frame);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, GVariant* data) {
  ShareSymbols();
  // The component writes settings, notes and texts from this process: a
  // write beyond the file-size limit fails with EFBIG and is reported like a
  // full disk, instead of the signal ending the web process.
  std::signal(SIGXFSZ, SIG_IGN);
  guint64 active = 0;
  const gchar* caption = "";
  const gchar* registry = "";
  GVariantIter* popups = nullptr;
  GVariantIter* preload = nullptr;
  gint32 screenWidth = 0, screenHeight = 0;
  if (data && g_variant_is_of_type(data, G_VARIANT_TYPE(webproto::kInitFormat)))
    g_variant_get(data, "(t&s&satiias)", &active, &caption, &registry, &popups, &screenWidth,
                  &screenHeight, &preload);
  if (popups) {
    guint64 page;
    while (g_variant_iter_next(popups, "t", &page)) bridge::MarkPopupPage(page);
    g_variant_iter_free(popups);
  }
  if (registry && *registry) setenv("PENDRIK_REGISTRY", registry, 1);
  g_host = std::make_unique<bridge::BridgeWindowHost>(extension, active, caption ? caption : "");
  g_host->OnScreenSize(screenWidth, screenHeight);
  SetWindowHost(g_host.get());

  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
  g_signal_connect(extension, "user-message-received", G_CALLBACK(OnExtensionMessage), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(OnWindowObjectCleared), nullptr);
  if (preload) {
    // The library loads while this process sets up its first page.
    const gchar* progid;
    while (g_variant_iter_next(preload, "&s", &progid)) bridge::PreloadServer(progid);
    g_variant_iter_free(preload);
  }
}
