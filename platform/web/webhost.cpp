/*
 * Runs the reader's end of the message protocol: it makes the WebKit views, serves their "res:"
 * pages, keeps the component's pop-up windows and answers its questions. Init makes the one
 * context that later calls use, so it comes before CreateView. A message from a page enters
 * through Dispatch, which first tries HandleOwnMessage (pop-ups, dialogs, clipboard) and then
 * passes what is left to the handler of a view or to the window handler. News for the web
 * processes goes the other way, as messages to all extensions, with InitData giving a process that
 * starts later the same state. All of it shares the one State behind St(), which is used without
 * locks from GTK's main loop.
 */
#include "platform/web/webhost.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/base/window.h"

// Last: X11's macros clash with names of the headers above.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>

namespace webhost {
namespace {

// The frame the window manager draws around a window: the widths of its
// left, top, right and bottom edges.
struct FrameEdges {
  int left = 0, top = 0, right = 0, bottom = 0;
  // OnPopupConfigured compares the frame it reads with the stored one, so that a pop-up is placed
  // again only when the window manager has changed its frame.
  bool operator==(const FrameEdges& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// One pop-up of the component, stored under the id the bridge gave it. The pointers are borrowed:
// no reference is held here, so an entry has to leave the map before or together with its window,
// and OnViewDestroyed clears the pointers to a view that goes.
struct Popup {
  WebKitWebView* view = nullptr;
  GtkWidget* toplevel = nullptr;
  WebKitWebView* owner = nullptr;  // the view that asked for it
  // What the component last asked for, not what GTK shows: closing by the user changes nothing
  // here until the component answers with a show command of 0.
  bool visible = false;
  bool captureWheel = false;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  // The outer rectangle the component asked for, frame included.
  GdkRectangle rect{0, 0, 1, 1};
  // The frame as last seen on the screen (none before the first show).
  FrameEdges frame;
  // A place asked for while the window was hidden, to take when it shows
  // (the window manager may put a window it shows again where it was).
  bool placePending = false;
  // The decorations and functions last asked of the window manager.
  int decorations = -1;
  int functions = -1;
};

// Everything the host remembers between calls. The config also changes after Init: SetWindowState
// keeps the active window in it for web processes that start later.
struct State {
  Config config;
  std::map<uint64_t, Popup> popupWindows;  // by window id
  MessageBoxHandler messageBoxHandler;
  ColourDialogHandler colourDialogHandler;
  WebKitWebContext* context = nullptr;
  // The first view made, to which later views are related. It is null before the first view and
  // again once that view is gone, and the next view made then takes its place.
  WebKitWebView* root = nullptr;
  std::map<uint64_t, WebKitWebView*> views;  // by page id
  std::map<WebKitWebView*, MessageHandler> handlers;
  // Goes into InitData, so that a web process started after a pop-up view was made still learns
  // that the view is one.
  std::vector<uint64_t> popups;  // page ids of pop-up views
  MessageHandler windowHandler;
};

State& St() {
  static State state;
  return state;
}

std::string Lower(std::string text) {
  // std::tolower needs the value of an unsigned char; a plain char above 127 can be negative,
  // which is outside its range.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The size of the screen the views show on (the first monitor's).
void ScreenSize(int* width, int* height) {
  *width = 1280;
  *height = 1024;
  // Without a display or a monitor the 1280 by 1024 set above stay. A display may have monitors
  // and yet name none as primary, and then the first one counts.
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  if (area.width > 0 && area.height > 0) {
    *width = area.width;
    *height = area.height;
  }
}

GVariant* InitData() {
  // The members have to stand in the order of kInitFormat, "(tssatiias)". The g_variant_new call
  // at the end consumes both array builders, so neither is cleared here.
  const Config& c = St().config;
  GVariantBuilder popups;
  g_variant_builder_init(&popups, G_VARIANT_TYPE("at"));
  for (uint64_t id : St().popups) g_variant_builder_add(&popups, "t", static_cast<guint64>(id));
  int width, height;
  ScreenSize(&width, &height);
  GVariantBuilder preload;
  g_variant_builder_init(&preload, G_VARIANT_TYPE("as"));
  for (const std::string& progid : c.preload) g_variant_builder_add(&preload, "s", progid.c_str());
  return g_variant_new(webproto::kInitFormat, static_cast<guint64>(c.activeWindow),
                       c.activeCaption.c_str(), c.registryPath.c_str(), &popups, width, height, &preload);
}

void SendToPages(const char* name, GVariant* parameters) {
  // Before Init has made the context there is nobody to tell, and no message is made.
  if (St().context)
    webkit_web_context_send_message_to_all_extensions(St().context,
                                                       webkit_user_message_new(name, parameters));
}

// The pages learn the screen's new size when it changes.
void OnScreenChanged(GdkScreen*, gpointer) {
  int width, height;
  ScreenSize(&width, &height);
  SendToPages(webproto::kScreenSize, g_variant_new(webproto::kScreenSizeFormat, width, height));
}

// --- Pop-ups -----------------------------------------------------------------------

void ReportPopup(uint64_t window, UINT message, int64_t wParam, int64_t lParam) {
  // Each web process gets the event, as no record is kept here of which one runs the component;
  // the window id tells the bridge which pop-up is meant.
  SendToPages(webproto::kPopupEvent, g_variant_new(webproto::kPopupEventFormat, static_cast<guint64>(window),
                                                   message, static_cast<gint64>(wParam),
                                                   static_cast<gint64>(lParam)));
}

// The signal handlers carry the window id itself in their data pointer, not the address of a
// Popup. Each looks the id up when it runs, so a signal that arrives after the entry was erased
// finds nothing instead of freed memory. Pop-up ids start at 2^61, so this needs pointers of 64
// bits.
uint64_t PopupIdOf(gpointer data) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data)); }
gpointer PopupData(uint64_t id) { return reinterpret_cast<gpointer>(static_cast<uintptr_t>(id)); }

gboolean OnPopupFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
  ReportPopup(PopupIdOf(data), WM_NCACTIVATE, 1, 0);
  // FALSE lets GTK go on with its own handling of the focus; this handler only listens.
  return FALSE;
}

gboolean OnPopupFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
  ReportPopup(PopupIdOf(data), WM_NCACTIVATE, 0, 0);
  return FALSE;
}

// Closing the window (the window manager, Escape) asks the component, which
// hides it; the window itself stays for the next preview.
gboolean OnPopupDelete(GtkWidget*, GdkEvent*, gpointer data) {
  ReportPopup(PopupIdOf(data), WM_CLOSE, 0, 0);
  // TRUE stops GTK's default answer to a close request, which would destroy the window.
  return TRUE;
}

gboolean OnPopupKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  // Other keys go on to the view. Escape is consumed, so the page in the pop-up does not see it.
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  ReportPopup(PopupIdOf(data), WM_CLOSE, 0, 0);
  return TRUE;
}

// The pointer coming into the window or leaving it (not moving between the
// window and its view inside).
gboolean OnPopupCrossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  // A mode other than normal comes from a grab starting or ending, not from the pointer moving.
  if (event->detail == GDK_NOTIFY_INFERIOR || event->mode != GDK_CROSSING_NORMAL) return FALSE;
  ReportPopup(PopupIdOf(data), event->type == GDK_ENTER_NOTIFY ? WM_MOUSEENTER : WM_MOUSELEAVE, 0, 0);
  return FALSE;
}

// The reader's window a pop-up belongs to: the top of the chain of windows
// it stands for (a pop-up of a pop-up stands for that pop-up).
GtkWindow* OwnerWindow(GtkWidget* toplevel) {
  // With pop-up B transient for pop-up A, and A transient for the main frame, both A and B give
  // the main frame. A window that is transient for nothing gives null.
  GtkWindow* window = GTK_WINDOW(toplevel);
  for (GtkWindow* up = gtk_window_get_transient_for(window); up; up = gtk_window_get_transient_for(up))
    window = up;
  return window == GTK_WINDOW(toplevel) ? nullptr : window;
}

bool Minimised(GtkWindow* window) {
  // A null window, or one not realized yet, has no GdkWindow and counts as not minimised.
  GdkWindow* gdk = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
  return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

// A reader's window minimised takes its pop-ups with it: each is closed as
// the user would close it.
gboolean OnOwnerState(GtkWidget* owner, GdkEventWindowState* event, gpointer) {
  // Only the change into the minimised state matters: the mask says that the bit changed, the new
  // state that it is now set. Restoring the window changes the bit too, and passes by here.
  if (!(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) ||
      !(event->new_window_state & GDK_WINDOW_STATE_ICONIFIED))
    return FALSE;
  // The pop-ups stay marked visible here; each is hidden when the component answers its WM_CLOSE
  // with a show command of 0.
  std::vector<uint64_t> shown;
  for (auto& [id, popup] : St().popupWindows)
    if (popup.visible && OwnerWindow(popup.toplevel) == GTK_WINDOW(owner)) shown.push_back(id);
  for (uint64_t id : shown) ReportPopup(id, WM_CLOSE, 0, 0);
  return FALSE;
}

Popup* FindPopupWindow(uint64_t id) {
  // The pointer reaches into the map and holds until that entry is erased; adding or erasing other
  // pop-ups does not move it.
  auto it = St().popupWindows.find(id);
  return it == St().popupWindows.end() ? nullptr : &it->second;
}

// The frame as the window manager announces it on the window
// (_NET_FRAME_EXTENTS: left, right, top, bottom); none without one.
FrameEdges FrameOf(GtkWidget* toplevel) {
  FrameEdges edges;
  GdkWindow* window = gtk_widget_get_window(toplevel);
  // A window not realized yet, or one not on X11, has no such property and counts as having no
  // frame.
  if (!window || !GDK_IS_X11_WINDOW(window)) return edges;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  Atom type;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, GDK_WINDOW_XID(window), XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4,
                         False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 4) {
    // Xlib hands out items of format 32 as an array of long, which is 64 bits wide on 64-bit
    // Linux, so reading them as 32-bit integers would give wrong edges.
    const long* values = reinterpret_cast<const long*>(data);
    edges.left = static_cast<int>(values[0]);
    edges.right = static_cast<int>(values[1]);
    edges.top = static_cast<int>(values[2]);
    edges.bottom = static_cast<int>(values[3]);
  }
  // Xlib may return data even when the type or count is not the one wanted, so it is freed outside
  // the test.
  if (data) XFree(data);
  return edges;
}

// Puts the window's frame at the rectangle the component asked for: the
// frame's corner at its corner, the view taking what the frame leaves. A
// window already there is left alone, so that a request arriving while the
// user drags it does not pull it back.
void PlacePopup(Popup& popup) {
  GtkWindow* window = GTK_WINDOW(popup.toplevel);
  const FrameEdges& f = popup.frame;
  // GTK sizes a window without its frame, while the rectangle includes it. A rectangle of 400 by
  // 300 with edges 4 left, 24 top, 4 right and 4 bottom leaves 392 by 272. GTK takes no size below
  // 1, hence the lower bound when the frame is larger than the rectangle.
  int width = std::max(1, popup.rect.width - f.left - f.right);
  int height = std::max(1, popup.rect.height - f.top - f.bottom);
  int x = 0, y = 0, w = 0, h = 0;
  // With GTK's default gravity the position is that of the frame's corner, so it compares with the
  // rectangle as it stands, while the size needs the frame taken off.
  gtk_window_get_position(window, &x, &y);
  gtk_window_get_size(window, &w, &h);
  const bool mapped = gtk_widget_get_mapped(popup.toplevel);
  // A hidden window still gets the move and resize below, but they are asked for once more by
  // OnPopupMapped. That second call finds the window mapped and so clears the flag.
  popup.placePending = !mapped;
  if (mapped && x == popup.rect.x && y == popup.rect.y && w == width && h == height) return;
  gtk_window_move(window, popup.rect.x, popup.rect.y);
  gtk_window_resize(window, width, height);
}

// The window's frame as its style asks for it. The window manager draws it;
// a minimise box is never offered, since a pop-up has no task-bar entry to
// bring it back from.
void ApplyFrameHints(Popup& popup) {
  // Before the window is realized there is nothing to set the hints on; OnPopupRealized calls
  // again once there is.
  GdkWindow* window = gtk_widget_get_window(popup.toplevel);
  if (!window) return;
  const uint32_t style = popup.style;
  int decorations = 0, functions = 0;
  // WS_CAPTION is made of two bits, so the whole mask is compared: a style with only one of them,
  // such as a plain border, has no caption.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    decorations |= GDK_DECOR_BORDER | GDK_DECOR_TITLE;
    functions |= GDK_FUNC_MOVE;
  }
  if (style & WS_SYSMENU) {
    decorations |= GDK_DECOR_MENU;
    functions |= GDK_FUNC_CLOSE;
  }
  if (style & WS_THICKFRAME) {
    decorations |= GDK_DECOR_RESIZEH;
    functions |= GDK_FUNC_RESIZE;
  }
  if (style & WS_MAXIMIZEBOX) {
    decorations |= GDK_DECOR_MAXIMIZE;
    functions |= GDK_FUNC_MAXIMIZE;
  }
  // Asking again would make some window managers frame the window anew.
  if (decorations == popup.decorations && functions == popup.functions) return;
  // Both start at -1, which no combination of the flags equals, so the first call goes through
  // even for a style that asks for no frame at all and gives 0 and 0.
  popup.decorations = decorations;
  popup.functions = functions;
  gdk_window_set_decorations(window, static_cast<GdkWMDecoration>(decorations));
  gdk_window_set_functions(window, static_cast<GdkWMFunction>(functions));
}

void ApplyStyle(Popup& popup) {
  // Runs when the pop-up is made and again for each style message. The GTK properties can be set
  // on a window not realized yet and are kept by GTK; the finer hints of ApplyFrameHints need the
  // realized window.
  GtkWindow* window = GTK_WINDOW(popup.toplevel);
  gtk_window_set_decorated(window, (popup.style & WS_CAPTION) == WS_CAPTION);
  gtk_window_set_deletable(window, (popup.style & WS_SYSMENU) != 0);
  gtk_window_set_resizable(window, (popup.style & WS_THICKFRAME) != 0);
  gtk_window_set_keep_above(window, (popup.exStyle & WS_EX_TOPMOST) != 0);
  ApplyFrameHints(popup);
}

gboolean OnPopupMapped(GtkWidget*, GdkEvent*, gpointer data) {
  // Being mapped, the window can now take the place asked for while it was hidden, after the
  // window manager has chosen one of its own.
  Popup* popup = FindPopupWindow(PopupIdOf(data));
  if (popup && popup->placePending) PlacePopup(*popup);
  return FALSE;
}

void OnPopupRealized(GtkWidget*, gpointer data) {
  if (Popup* popup = FindPopupWindow(PopupIdOf(data))) ApplyFrameHints(*popup);
}

// Once the window manager has framed the window, the view gets what the
// frame leaves of the rectangle.
gboolean OnPopupConfigured(GtkWidget* toplevel, GdkEvent*, gpointer data) {
  Popup* popup = FindPopupWindow(PopupIdOf(data));
  if (!popup) return FALSE;
  // The event also comes for each move and resize, by the user too. Placing the window every time
  // would undo what the user does, because popup.rect keeps the rectangle the component asked for;
  // so only a changed frame leads to PlacePopup.
  FrameEdges edges = FrameOf(toplevel);
  if (!(edges == popup->frame)) {
    popup->frame = edges;
    PlacePopup(*popup);
  }
  return FALSE;
}

// A palette window gets no focus from the window manager when it is clicked:
// the click asks for it, so that the keys reach the pop-up the user took.
gboolean OnPopupPressed(GtkWidget* view, GdkEventButton* event, gpointer) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(view);
  // The time of the click goes along because window managers may refuse the focus to a request
  // that does not stem from a recent action of the user. The click itself goes on to the view.
  if (GTK_IS_WINDOW(toplevel) && !gtk_window_has_toplevel_focus(GTK_WINDOW(toplevel)))
    gtk_window_present_with_time(GTK_WINDOW(toplevel), event->time);
  return FALSE;
}

gboolean OnPopupScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto it = St().popupWindows.find(PopupIdOf(data));
  // Without capture the event is left to the view, which scrolls its page.
  if (it == St().popupWindows.end() || !it->second.captureWheel) return FALSE;
  int delta = 0;
  // One step of the wheel is 120, positive away from the user. A smooth event counts as one whole
  // step in the direction of delta_y, however small it is; sideways scrolling leaves 0.
  if (event->direction == GDK_SCROLL_UP) delta = 120;
  else if (event->direction == GDK_SCROLL_DOWN) delta = -120;
  else if (event->direction == GDK_SCROLL_SMOOTH) delta = event->delta_y < 0 ? 120 : event->delta_y > 0 ? -120 : 0;
  // The delta goes through 16 bits unsigned so that its sign does not spill into the bits above:
  // 120 becomes 0x00780000 and -120 becomes 0xFF880000. The event is consumed even when the delta
  // is 0, so the page does not scroll while the wheel is captured.
  if (delta) ReportPopup(it->first, WM_MOUSEWHEEL, static_cast<int64_t>(static_cast<uint16_t>(delta)) << 16, 0);
  return TRUE;
}

void DestroyPopup(uint64_t id) {
  State& s = St();
  auto it = s.popupWindows.find(id);
  if (it == s.popupWindows.end()) return;
  // The widget is copied out and the entry erased before the window is destroyed, because
  // destroying it runs signal handlers and OnViewDestroyed, which look into the same map. An
  // unknown id has been ignored above.
  GtkWidget* toplevel = it->second.toplevel;
  s.popupWindows.erase(it);
  if (toplevel) gtk_widget_destroy(toplevel);
}

// The address the pop-up's document gets: that of the requesting view's page,
// so that it is one of our pages and its relative addresses resolve as there.
std::string PopupAddress(WebKitWebView* owner) {
  // The fallback serves a request that came through the context and so has no view, a view that
  // has loaded nothing yet, and a page of another scheme.
  const gchar* uri = owner ? webkit_web_view_get_uri(owner) : nullptr;
  if (uri && g_ascii_strncasecmp(uri, "res:", 4) == 0) return uri;
  return "res:///popup.htm";
}

void CreatePopup(WebKitUserMessage* raw, WebKitWebView* sender) {
  GVariant* p = webkit_user_message_get_parameters(raw);
  if (!p || !g_variant_is_of_type(p, G_VARIANT_TYPE(webproto::kPopupCreateFormat))) return;
  guint64 id, owner;
  gint32 x, y, width, height;
  guint32 style, exStyle;
  g_variant_get(p, webproto::kPopupCreateFormat, &id, &owner, &x, &y, &width, &height, &style, &exStyle);
  State& s = St();
  // A second request for a known id changes nothing: the first window and its view stay as they
  // are.
  if (s.popupWindows.count(id)) return;
  // CreateView announces the page as a pop-up view before anything is loaded into it, so that the
  // message is under way before its document can make objects.
  WebKitWebView* view = CreateView(ViewKind::Popup);
  GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(toplevel);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  // A palette of the reader's window, as a torn-off toolbar is: the window
  // manager offers it no minimise box. (A utility window gets one, and
  // under some window managers it minimises the whole reader.)
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_TOOLBAR);
  // A preview shows beside the page the user reads, which keeps the focus;
  // the user activates the pop-up by clicking it.
  gtk_window_set_focus_on_map(window, FALSE);
  // A request that came through the context has no sender; its window then belongs to no reader's
  // window and does not close when one is minimised.
  if (sender) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(sender));
    if (top && GTK_IS_WINDOW(top)) gtk_window_set_transient_for(window, GTK_WINDOW(top));
  }
  if (GtkWindow* owner = OwnerWindow(toplevel)) {
    // Once a window: its pop-ups follow it into the task bar.
    if (!g_object_get_data(G_OBJECT(owner), "pendrik-popup-owner")) {
      // The mark on the window keeps OnOwnerState connected once however many pop-ups it gets;
      // otherwise one minimising would report WM_CLOSE several times for each pop-up.
      g_object_set_data(G_OBJECT(owner), "pendrik-popup-owner", GINT_TO_POINTER(1));
      gtk_widget_add_events(GTK_WIDGET(owner), GDK_STRUCTURE_MASK);
      g_signal_connect(owner, "window-state-event", G_CALLBACK(OnOwnerState), nullptr);
    }
  }
  gtk_widget_add_events(toplevel, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  gtk_container_add(GTK_CONTAINER(toplevel), GTK_WIDGET(view));
  // Only the view is shown here. The toplevel stays hidden until a kPopupShow message, and the
  // view then appears with it.
  gtk_widget_show(GTK_WIDGET(view));
  // Stored before the signals are connected, since their handlers find the pop-up through the map.
  // The reference stays valid because std::map does not move its entries.
  Popup& popup = s.popupWindows[id];
  popup.view = view;
  popup.toplevel = toplevel;
  popup.owner = sender;
  popup.style = style;
  popup.exStyle = exStyle;
  popup.rect = GdkRectangle{x, y, std::max(1, width), std::max(1, height)};
  ApplyStyle(popup);
  gtk_window_move(window, x, y);
  // The frame is not known before the window manager has drawn it, so the whole rectangle is used
  // as the size for now; OnPopupConfigured takes the frame off later.
  gtk_window_set_default_size(window, popup.rect.width, popup.rect.height);
  gpointer data = PopupData(id);
  g_signal_connect_after(toplevel, "realize", G_CALLBACK(OnPopupRealized), data);
  g_signal_connect(toplevel, "configure-event", G_CALLBACK(OnPopupConfigured), data);
  g_signal_connect(toplevel, "map-event", G_CALLBACK(OnPopupMapped), data);
  g_signal_connect(toplevel, "focus-in-event", G_CALLBACK(OnPopupFocusIn), data);
  g_signal_connect(toplevel, "focus-out-event", G_CALLBACK(OnPopupFocusOut), data);
  g_signal_connect(toplevel, "delete-event", G_CALLBACK(OnPopupDelete), data);
  g_signal_connect(toplevel, "key-press-event", G_CALLBACK(OnPopupKey), data);
  g_signal_connect(view, "scroll-event", G_CALLBACK(OnPopupScroll), data);
  g_signal_connect(view, "button-press-event", G_CALLBACK(OnPopupPressed), data);
  g_signal_connect(toplevel, "enter-notify-event", G_CALLBACK(OnPopupCrossing), data);
  g_signal_connect(toplevel, "leave-notify-event", G_CALLBACK(OnPopupCrossing), data);
  // Sent before the load starts, so the bridge can tell which pop-up the page belongs to when it
  // hears that its document has loaded.
  SendToPages(webproto::kPopupCreated,
              g_variant_new(webproto::kPopupCreatedFormat, id, static_cast<guint64>(ViewId(view))));
  webkit_web_view_load_html(view, "<html><body></body></html>", PopupAddress(sender).c_str());
}

int AskMessageBox(const std::string& text, const std::string& caption, uint32_t type,
                  WebKitWebView* sender) {
  // A handler that was set replaces the dialog altogether, and its answer is returned as it is.
  if (St().messageBoxHandler) return St().messageBoxHandler(text, caption, type);
  GtkWindow* parent = nullptr;
  if (sender) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(sender));
    if (top && GTK_IS_WINDOW(top)) parent = GTK_WINDOW(top);
  }
  GtkMessageType icon = GTK_MESSAGE_INFO;
  // The type packs two choices: bits 4 to 7 pick the icon and the lowest four the buttons. An icon
  // value not listed shows the information icon.
  switch (type & 0xF0) {
    case MB_ICONERROR: icon = GTK_MESSAGE_ERROR; break;
    case MB_ICONQUESTION: icon = GTK_MESSAGE_QUESTION; break;
    case MB_ICONWARNING: icon = GTK_MESSAGE_WARNING; break;
    default: break;
  }
  // The text passes through "%s" because the function takes a printf format; a percent sign in the
  // component's text would otherwise be read as a directive.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, icon, GTK_BUTTONS_NONE, "%s",
                                             text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  switch (type & 0xF) {
    case MB_OKCANCEL:
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_OK", IDOK, "_Cancel", IDCANCEL, nullptr);
      break;
    case MB_YESNOCANCEL:
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Yes", IDYES, "_No", IDNO, "_Cancel", IDCANCEL, nullptr);
      break;
    case MB_YESNO:
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Yes", IDYES, "_No", IDNO, nullptr);
      break;
    default:
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_OK", IDOK, nullptr);
      break;
  }
  // The buttons were added with the Windows ids as their responses, so the result needs no
  // translation. The dialog runs a nested main loop, and other events and messages are handled
  // while it is open.
  int answer = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // GTK gives a negative response when the dialog is closed without a button. That becomes No for
  // a Yes/No box, OK for a box with only OK, and Cancel otherwise.
  if (answer < 0) answer = (type & 0xF) == MB_YESNO ? IDNO : (type & 0xF) == MB_OK ? IDOK : IDCANCEL;
  return answer;
}

bool AskColour(uint32_t initial, uint32_t* chosen, WebKitWebView* sender) {
  if (St().colourDialogHandler) return St().colourDialogHandler(initial, chosen);
  GtkWindow* parent = nullptr;
  if (sender) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(sender));
    if (top && GTK_IS_WINDOW(top)) parent = GTK_WINDOW(top);
  }
  GtkWidget* dialog = gtk_color_chooser_dialog_new("\u989c\u8272", parent);  // "颜色"
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  GtkColorChooser* chooser = GTK_COLOR_CHOOSER(dialog);
  gtk_color_chooser_set_use_alpha(chooser, FALSE);
  // The colour has red in its lowest byte: 0x000080FF gives red 1.0, green 128/255 and blue 0.
  GdkRGBA rgba{(initial & 0xFF) / 255.0, ((initial >> 8) & 0xFF) / 255.0, ((initial >> 16) & 0xFF) / 255.0, 1.0};
  gtk_color_chooser_set_rgba(chooser, &rgba);
  // The whole dialog at once, the colour's own editor included.
  g_object_set(dialog, "show-editor", TRUE, nullptr);
  // Closing the dialog in any other way counts as no choice and leaves *chosen untouched.
  bool ok = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  if (ok) {
    gtk_color_chooser_get_rgba(chooser, &rgba);
    // Adding 0.5 rounds to the nearest step, so 128/255 comes back as 128 even if the product
    // falls slightly below it; truncation alone could give 127.
    auto byte = [](double v) { return static_cast<uint32_t>(v * 255.0 + 0.5) & 0xFF; };
    *chosen = byte(rgba.red) | (byte(rgba.green) << 8) | (byte(rgba.blue) << 16);
  }
  gtk_widget_destroy(dialog);
  return ok;
}

// The messages webhost answers itself; false for every other.
bool HandleOwnMessage(WebKitUserMessage* raw, WebKitWebView* sender) {
  State& s = St();
  const char* name = webkit_user_message_get_name(raw);
  GVariant* p = webkit_user_message_get_parameters(raw);
  // A message matches by its name and by the type of its parameters, so the g_variant_get calls
  // below never meet a tuple of another shape. One with a known name but other parameters falls
  // through to false. A null format skips the check of the type.
  auto is = [&](const char* n, const char* format) {
    return g_strcmp0(name, n) == 0 && (!format || (p && g_variant_is_of_type(p, G_VARIANT_TYPE(format))));
  };
  // Compared by name alone because CreatePopup checks the parameters itself; a malformed request
  // ends there and is not passed on.
  if (g_strcmp0(name, webproto::kPopupCreate) == 0) {
    CreatePopup(raw, sender);
    return true;
  }
  // A message for a pop-up that is gone is still counted as handled below, except for a caption,
  // which may be meant for another window.
  auto popupOf = [&](guint64 id) -> Popup* {
    auto it = s.popupWindows.find(id);
    return it == s.popupWindows.end() ? nullptr : &it->second;
  };
  if (is(webproto::kPopupMove, webproto::kPopupMoveFormat)) {
    guint64 id;
    gint32 x, y, width, height;
    gboolean repaint;
    g_variant_get(p, webproto::kPopupMoveFormat, &id, &x, &y, &width, &height, &repaint);
    if (Popup* popup = popupOf(id)) {
      // The rectangle is stored even while the window is hidden, since PlacePopup works from it
      // again when the window shows or its frame changes.
      popup->rect = GdkRectangle{x, y, std::max(1, width), std::max(1, height)};
      PlacePopup(*popup);
      if (repaint) gtk_widget_queue_draw(popup->toplevel);
    }
    return true;
  }
  if (is(webproto::kPopupStyle, webproto::kPopupStyleFormat)) {
    guint64 id;
    guint32 style, exStyle;
    g_variant_get(p, webproto::kPopupStyleFormat, &id, &style, &exStyle);
    if (Popup* popup = popupOf(id)) {
      popup->style = style;
      popup->exStyle = exStyle;
      ApplyStyle(*popup);
    }
    return true;
  }
  if (is(webproto::kPopupShow, webproto::kPopupShowFormat)) {
    guint64 id;
    gint32 command;
    g_variant_get(p, webproto::kPopupShowFormat, &id, &command);
    if (Popup* popup = popupOf(id)) {
      popup->visible = command != SW_HIDE;
      if (popup->visible && Minimised(OwnerWindow(popup->toplevel))) {
        // No pop-up shows alone on the desktop while the reader is
        // minimised: it is closed instead.
        popup->visible = false;
        ReportPopup(id, WM_CLOSE, 0, 0);
      }
      if (popup->visible) gtk_widget_show(popup->toplevel);
      else gtk_widget_hide(popup->toplevel);
    }
    return true;
  }
  if (is(webproto::kPopupFocus, webproto::kPopupFocusFormat)) {
    guint64 id;
    g_variant_get(p, webproto::kPopupFocusFormat, &id);
    Popup* popup = popupOf(id);
    // gtk_window_present also shows a hidden window, so the focus is given only to a pop-up the
    // component has shown.
    if (popup && popup->visible) gtk_window_present(GTK_WINDOW(popup->toplevel));
    return true;
  }
  if (is(webproto::kPopupWheel, webproto::kPopupWheelFormat)) {
    guint64 id;
    gboolean capture;
    g_variant_get(p, webproto::kPopupWheelFormat, &id, &capture);
    if (Popup* popup = popupOf(id)) popup->captureWheel = capture;
    return true;
  }
  if (is(webproto::kPopupDestroy, webproto::kPopupDestroyFormat)) {
    guint64 id;
    g_variant_get(p, webproto::kPopupDestroyFormat, &id);
    DestroyPopup(id);
    return true;
  }
  if (is(webproto::kSetWindowText, webproto::kSetWindowTextFormat)) {
    guint64 id;
    const gchar* text;
    g_variant_get(p, "(t&s)", &id, &text);
    if (Popup* popup = popupOf(id)) {
      gtk_window_set_title(GTK_WINDOW(popup->toplevel), text);
      return true;
    }
    // The captions of the reader's other windows are left to the handlers, which Dispatch finds
    // next.
    return false;
  }
  if (is(webproto::kMessageBox, webproto::kMessageBoxFormat)) {
    guint64 owner;
    const gchar *text, *caption;
    guint32 type;
    g_variant_get(p, "(t&s&su)", &owner, &text, &caption, &type);
    // The format "&s" borrows the strings from the message, so copies are taken before the dialog
    // runs its nested loop.
    std::string textCopy = text, captionCopy = caption;
    // The dialog may stay open for long, and the reply needs the message afterwards; this
    // reference keeps it alive and is dropped at the end of the block.
    g_autoptr(WebKitUserMessage) held = WEBKIT_USER_MESSAGE(g_object_ref(raw));
    int answer = AskMessageBox(textCopy, captionCopy, type, sender);
    webkit_user_message_send_reply(
        raw, webkit_user_message_new(webproto::kMessageBox,
                                     g_variant_new(webproto::kMessageBoxReplyFormat, answer)));
    return true;
  }
  if (is(webproto::kColourDialog, webproto::kColourDialogFormat)) {
    guint64 owner;
    guint32 initial, chosen = 0;
    g_variant_get(p, webproto::kColourDialogFormat, &owner, &initial);
    g_autoptr(WebKitUserMessage) held = WEBKIT_USER_MESSAGE(g_object_ref(raw));
    bool ok = AskColour(initial, &chosen, sender);
    // The bridge waits for a reply, so one goes out whether or not a colour was chosen. A
    // cancelled dialog sends false with the initial colour.
    webkit_user_message_send_reply(
        raw, webkit_user_message_new(webproto::kColourDialog,
                                     g_variant_new(webproto::kColourDialogReplyFormat, ok, ok ? chosen : initial)));
    return true;
  }
  if (is(webproto::kClipboardSet, webproto::kClipboardSetFormat)) {
    const gchar* text;
    g_variant_get(p, "(&s)", &text);
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text, -1);
    return true;
  }
  if (is(webproto::kClipboardGet, nullptr)) {
    // Waits in a main loop until the owner of the clipboard answers, and gives null when it holds
    // no text; the reply is then an empty string.
    g_autofree gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    webkit_user_message_send_reply(
        raw, webkit_user_message_new(webproto::kClipboardGet,
                                     g_variant_new(webproto::kClipboardGetReplyFormat, text ? text : "")));
    return true;
  }
  return false;
}

void OnInitializeExtensions(WebKitWebContext* context, gpointer) {
  webkit_web_context_set_web_extensions_directory(context, St().config.extensionDir.c_str());
  // WebKit asks for this before it starts a web process, so InitData is built anew each time and
  // holds the active window and pop-up views of that moment, not those of Init.
  webkit_web_context_set_web_extensions_initialization_user_data(context, InitData());
}

void FinishNotFound(WebKitURISchemeRequest* request) {
  g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page");
  webkit_uri_scheme_request_finish_error(request, error);
}

void OnResRequest(WebKitURISchemeRequest* request, gpointer) {
  const gchar* rawPath = webkit_uri_scheme_request_get_path(request);
  // The path is unescaped before IsServablePath sees it, so that "%2e%2e" is recognised as "..". A
  // malformed escape gives null, which ends as not found.
  g_autofree gchar* path = g_uri_unescape_string(rawPath ? rawPath : "", nullptr);
  Resource resource;
  // The order counts: the resolver is called only with a path that passed the check, and only if
  // one was configured.
  bool found = path && IsServablePath(path) && St().config.resolver && St().config.resolver(path, resource);
  if (!found) {
    FinishNotFound(request);
    return;
  }
  std::string mime = resource.mimeType.empty() ? "application/octet-stream" : resource.mimeType;
  // The header names the charset for pages of exactly this type; a type that already carries
  // parameters is passed on unchanged.
  if (mime == "text/html") mime = "text/html; charset=GBK";
  gsize size = resource.bytes.size();
  // g_bytes_new copies, which the stream needs: WebKit may read it after this function has
  // returned and the resource is gone.
  g_autoptr(GBytes) bytes = g_bytes_new(resource.bytes.data(), size);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// Decodes the messages of the protocol; others keep only their name.
PageMessage Decode(WebKitUserMessage* raw, WebKitWebView* view) {
  PageMessage m;
  m.name = webkit_user_message_get_name(raw);
  m.view = view;
  GVariant* p = webkit_user_message_get_parameters(raw);
  // The type is checked first because g_variant_get requires a matching format. A message with the
  // right name but other parameters goes on with its name and view only.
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
  if (HandleOwnMessage(raw, sender)) return;
  PageMessage m = Decode(raw, sender);
  WebKitWebView* target = sender;
  // An id without a view, such as that of the main frame, clears the target, so the message goes
  // to the window handler and not to the view that sent it.
  if (m.window) {
    auto it = s.views.find(m.window);
    target = it == s.views.end() ? nullptr : it->second;
  }
  if (target) {
    // A view with no handler, or with an empty one, falls through to the window handler too.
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
  // TRUE tells WebKit that the message was dealt with.
  return TRUE;
}

gboolean OnContextMessage(WebKitWebContext*, WebKitUserMessage* message, gpointer) {
  // A message from the context belongs to no view, so pop-ups and dialogs it asks for get no
  // parent window.
  Dispatch(message, nullptr);
  return TRUE;
}

void OnViewDestroyed(gpointer, GObject* gone) {
  State& s = St();
  // The view is already being disposed of when this runs, so the pointer is only compared, never
  // used as an object; WebKit's checked cast would look into it.
  auto* view = reinterpret_cast<WebKitWebView*>(gone);
  s.handlers.erase(view);
  for (auto it = s.views.begin(); it != s.views.end();)
    it = it->second == view ? s.views.erase(it) : std::next(it);
  if (s.root == view) s.root = nullptr;
  // The pop-ups of a view go with it; a pop-up's own view going takes its
  // window out of the list.
  std::vector<uint64_t> orphans;
  // The ids are collected first because erasing entries inside this loop would invalidate its
  // iterator.
  for (auto& [id, popup] : s.popupWindows) {
    if (popup.owner == view) orphans.push_back(id);
    if (popup.view == view) popup.view = nullptr;
  }
  for (uint64_t id : orphans) {
    s.popupWindows[id].owner = nullptr;
    // Taken before the erase, which ends the entry's life.
    GtkWidget* toplevel = s.popupWindows[id].toplevel;
    s.popupWindows.erase(id);
    // The window is destroyed later from the main loop, not in the middle of the view's disposal.
    // The extra reference keeps the widget valid until then, and g_autoptr drops it after the
    // destroy.
    if (toplevel)
      g_idle_add([](gpointer w) {
        g_autoptr(GtkWidget) widget = GTK_WIDGET(w);
        gtk_widget_destroy(widget);
        return G_SOURCE_REMOVE;
      }, g_object_ref(toplevel));
  }
}

}  // namespace

void Init(const Config& config) {
  State& s = St();
  // A second call only replaces the configuration; the context, its signals and the scheme are set
  // up once. Web processes that already run keep the data they started with.
  s.config = config;
  if (s.context) return;
  s.context = webkit_web_context_new();
  g_signal_connect(s.context, "initialize-web-extensions", G_CALLBACK(OnInitializeExtensions),
                   nullptr);
  g_signal_connect(s.context, "user-message-received", G_CALLBACK(OnContextMessage), nullptr);
  webkit_web_context_set_cache_model(s.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(s.context, "res", OnResRequest, nullptr, nullptr);
  // There is no default screen without a display, and then no changes of size are watched.
  if (GdkScreen* screen = gdk_screen_get_default()) {
    g_signal_connect(screen, "size-changed", G_CALLBACK(OnScreenChanged), nullptr);
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(OnScreenChanged), nullptr);
  }
}

WebKitWebView* CreateView(ViewKind kind) {
  State& s = St();
  WebKitWebView* view;
  // A related view shares the web process of the first one. Only the first view takes the context
  // directly, which is why Init has to come before.
  if (s.root) {
    view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(s.root));
  } else {
    view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(s.context));
    s.root = view;
  }
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // Applies to documents that do not name a charset themselves.
  webkit_settings_set_default_charset(settings, "GBK");
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, TRUE);
  // Drawn by the view itself: in compositing mode, an area that a window
  // over the view (a pop-up, a dragged pane, a message box) uncovers stays
  // unpainted until the page changes.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view, "user-message-received", G_CALLBACK(OnViewMessage), nullptr);
  // A weak reference leaves the view's lifetime to its container; OnViewDestroyed then removes it
  // from the maps.
  g_object_weak_ref(G_OBJECT(view), OnViewDestroyed, nullptr);
  guint64 id = webkit_web_view_get_page_id(view);
  s.views[id] = view;
  if (kind == ViewKind::Popup) {
    // Web processes already running learn of the pop-up view from the message below, those started
    // later from this list.
    s.popups.push_back(id);
    webkit_web_context_send_message_to_all_extensions(
        s.context, webkit_user_message_new(webproto::kPopupView,
                                           g_variant_new(webproto::kPopupViewFormat, id)));
  }
  // As with any new GTK widget the reference is floating, and the container the view is added to
  // takes it over.
  return view;
}

uint64_t ViewId(WebKitWebView* view) { return webkit_web_view_get_page_id(view); }

// Setting an empty handler brings the GTK dialog back.
void SetMessageBoxHandler(MessageBoxHandler handler) { St().messageBoxHandler = std::move(handler); }

void SetColourDialogHandler(ColourDialogHandler handler) { St().colourDialogHandler = std::move(handler); }

std::vector<PopupInfo> Popups() {
  // A snapshot in order of window id. Its widget pointers are borrowed, and a view may be null if
  // it has gone before its window.
  std::vector<PopupInfo> list;
  for (auto& [id, popup] : St().popupWindows)
    list.push_back(PopupInfo{id, popup.view, popup.toplevel, popup.visible});
  return list;
}

void SetMessageHandler(WebKitWebView* view, MessageHandler handler) {
  // Replaces the view's earlier handler. The entry goes when the view is destroyed.
  St().handlers[view] = std::move(handler);
}

void SetWindowHandler(MessageHandler handler) { St().windowHandler = std::move(handler); }

void SetWindowState(uint64_t window, const std::string& caption, bool active) {
  State& s = St();
  // Only the active window is remembered, for web processes still to start; a changed caption of
  // another window reaches just those that run now.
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
  // Lives on the stack, which works because the function does not return before the callback has
  // set done. Meanwhile the loop runs other events and messages as well, so callers can be
  // re-entered.
  struct Wait {
    bool done = false;
    bool answered = false;
    WebProcessInfo info;
  } wait;
  webkit_web_view_send_message_to_page(
      view, webkit_user_message_new(webproto::kPing, nullptr), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        g_autoptr(WebKitUserMessage) reply =
            webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        // A null reply means the message failed, for instance because the web process ended.
        if (reply) {
          GVariant* p = webkit_user_message_get_parameters(reply);
          if (p && g_variant_is_of_type(p, G_VARIANT_TYPE(webproto::kPingReplyFormat))) {
            guint64 pid, live;
            g_variant_get(p, webproto::kPingReplyFormat, &pid, &live);
            w->info.pid = static_cast<int64_t>(pid);
            w->info.liveObjects = static_cast<int64_t>(live);
            w->answered = true;
          }
        }
        // Set on failure as well, since the loop below ends on nothing else.
        w->done = true;
      },
      &wait);
  while (!wait.done) g_main_context_iteration(nullptr, TRUE);
  // Without an answer *info keeps what the caller had in it; info may be null when only the answer
  // itself matters.
  if (wait.answered && info) *info = wait.info;
  return wait.answered;
}

bool IsServablePath(const std::string& decodedPath) {
  // A NUL inside the path would end it early for code that takes C strings, which would then see
  // another path than the one checked here.
  if (decodedPath.find('\0') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    size_t end = decodedPath.find_first_of("/\\", start);
    // Compares one whole component between separators, slash or backslash: "a/../b" and "a\.." are
    // refused, while "a/..b" and "..." pass. An empty path passes too.
    if (decodedPath.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
      return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

std::string ResUri(const std::string& programPath, const std::string& name) {
  std::string path = programPath;
  if (path.empty() || path[0] != '/') path = "/" + path;
  if (path.back() != '/') path += '/';
  // Slashes stay as they are, and bytes above 127 are escaped as well; OnResRequest undoes this
  // before it looks up the path.
  g_autofree gchar* escaped = g_uri_escape_string((path + name).c_str(), "/", FALSE);
  return std::string("res://") + escaped;
}

void ResourceTable::Add(const std::string& name, std::string bytes, std::string mimeType) {
  // Names that differ only in case share one entry, and the later one replaces the earlier.
  items_[Lower(name)] = Resource{std::move(bytes), std::move(mimeType)};
}

bool ResourceTable::Find(const std::string& path, Resource& out) const {
  // Only the last component counts: "/app/Sub/Page.HTM" looks up "page.htm", whatever the
  // directory. A path that is not found leaves out unchanged.
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto it = items_.find(Lower(name));
  if (it == items_.end()) return false;
  out = it->second;
  return true;
}

Resolver ResourceTable::AsResolver() const {
  // The resolver keeps a pointer to this table, so the table has to outlive it and stay in place;
  // resources added later are found too.
  return [this](const std::string& path, Resource& out) { return Find(path, out); };
}

}  // namespace webhost
