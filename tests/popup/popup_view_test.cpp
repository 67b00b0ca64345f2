// The pop-up in real views: the component shows a chapter in a pop-up view
// of the reader, the user closes it, the page that made it takes it along;
// message boxes and the clipboard go to the reader and back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/bridge/view_installation.h"

namespace {

// A copy of the demo installation as the working directory, with its own
// registry holding the component and the probe.
class ViewEnvironment : public viewtest::InstallationEnvironment {
 public:
  ViewEnvironment() : InstallationEnvironment("popup-view") {}
  void Prepare() override { install().CopyWholeDemo(); }
  std::vector<std::string> Libraries() const override {
    return {(install().cfg() / "zendorix.so").string(), PROBE_PATH};
  }
};

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new ViewEnvironment);

const char kPage[] =
    "<html><body>page</body><script>var fso = new ActiveXObject('zendorix.zvq');"
    "var probe = new ActiveXObject('pendrik.popupprobe');</script></html>";

// Puts the pointer in the screen's corner, away from every window, so that
// no real mouse event interferes with the test's own.
void ParkPointer() {
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  gdk_device_warp(pointer, gdk_display_get_default_screen(display), 1279, 1023);
  gdk_display_flush(display);
}

// The first pop-up on the screen (the pop-up's own document may make
// another when the pointer rests on it), or an empty entry.
webhost::PopupInfo ShownPopup() {
  for (const webhost::PopupInfo& popup : webhost::Popups())
    if (popup.visible) return popup;
  return webhost::PopupInfo{};
}

// Sends a key press or a wheel turn to a widget as the window system would.
gboolean Send(GtkWidget* widget, GdkEvent* event, const char* signal) {
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  gboolean handled = FALSE;
  g_signal_emit_by_name(widget, signal, event, &handled);
  gdk_event_free(event);
  return handled;
}

gboolean SendKey(GtkWidget* widget, guint keyval) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.keyval = keyval;
  return Send(widget, event, "key-press-event");
}

gboolean SendWheel(GtkWidget* widget, GdkScrollDirection direction) {
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.direction = direction;
  return Send(widget, event, "scroll-event");
}

// Rewrites one line of the installation's settings.
void SetSetting(const std::string& from, const std::string& to) {
  std::ifstream in("cfg/bible.ini", std::ios::binary);
  std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t p = ini.find(from);
  ASSERT_NE(std::string::npos, p) << from;
  ini.replace(p, from.size(), to);
  std::ofstream("cfg/bible.ini", std::ios::binary) << ini;
}

TEST(PopupViewTest, ChapterOpenedFromALinkShowsInThePopupAndClosesWithIt) {
  BridgeHost& host = BridgeHost::Get();
  ParkPointer();
  host.AddPage("pendrik.htm", kPage);
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "pendrik.htm"));
  // A link value other than -2 opens the chapter in the pop-up.
  ScriptResult r = host.RunScript(view, "fso.openchahtm('01001', 0, ''); document.body.innerText");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("page", r.value);

  std::string text;
  ASSERT_TRUE(host.RunUntil([&] {
    webhost::PopupInfo popup = ShownPopup();
    if (!popup.view) return false;
    ScriptResult body = host.RunScript(popup.view, "document.body ? document.body.innerText : ''");
    text = body.value;
    return body.ok && text.find("\u8d77\u521d") != std::string::npos;  // "起初"
  })) << text;
  webhost::PopupInfo popup = ShownPopup();
  EXPECT_TRUE(gtk_widget_get_visible(popup.toplevel));
  // The pop-up's document carries the style sheet and the page script.
  ScriptResult styled = host.RunScript(popup.view, "document.getElementsByTagName('style').length");
  EXPECT_EQ("1", styled.value);
  ScriptResult script = host.RunScript(popup.view, "typeof fso");
  EXPECT_EQ("object", script.value);

  // The user closes it: it hides and stays for the next preview.
  gtk_window_close(GTK_WINDOW(popup.toplevel));
  auto state = [&](bool* visible) {
    for (const webhost::PopupInfo& p : webhost::Popups())
      if (p.window == popup.window) return *visible = p.visible, true;
    return false;
  };
  bool visible = true;
  ASSERT_TRUE(host.RunUntil([&] { return state(&visible) && !visible; }));
  EXPECT_FALSE(gtk_widget_get_visible(popup.toplevel));

  // The next chapter shows in the same pop-up.
  r = host.RunScript(view, "fso.openchahtm('01002', 0, ''); 1");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(host.RunUntil([&] { return state(&visible) && visible; }));

  // Closing the page takes its pop-up along.
  host.CloseView(view);
  ASSERT_TRUE(host.RunUntil([&] { return webhost::Popups().empty(); }));
}

TEST(PopupViewTest, HoveringAReferenceShowsItsVersesAfterTheOpenDelay) {
  BridgeHost& host = BridgeHost::Get();
  ParkPointer();
  host.AddPage("hover.htm",
               "<html><body><p>see <a href=\"01001\">\xb4\xb4" "1:3</a></p></body><script>"
               "var fso = new ActiveXObject('zendorix.zvq');"
               "document.onmouseover = function () { fso.MouseOver(); };"
               "document.onmouseout = function () { fso.MouseOut(); };</script></html>");
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "hover.htm"));
  ScriptResult r = host.RunScript(
      view, "document.getElementsByTagName('a')[0].dispatchEvent(new MouseEvent('mouseover', "
            "{bubbles: true, screenX: 200, screenY: 150})); 1");
  ASSERT_TRUE(r.ok) << r.error;
  std::string text;
  ASSERT_TRUE(host.RunUntil([&] {
    webhost::PopupInfo popup = ShownPopup();
    if (!popup.view || !popup.visible) return false;
    ScriptResult body = host.RunScript(popup.view, "document.body ? document.body.innerText : ''");
    text = body.value;
    return body.ok && text.find("\u795e\u8bf4") != std::string::npos;  // "神说" (verse 3)
  })) << text;
  // The window's height fits the content (the demo's FIXHIGHT is 8), not
  // the window the body fills.
  webhost::PopupInfo shown = ShownPopup();
  ScriptResult end = host.RunScript(shown.view, "document.getElementById('pendrikPopupEnd').offsetTop");
  ASSERT_TRUE(end.ok) << end.error;
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(shown.toplevel), &width, &height);
  EXPECT_EQ(std::stoi(end.value) + 8 + 8 + 52, height);
  EXPECT_EQ(640, width);
  // Titled with the reference; the verses of the link only.
  EXPECT_NE(std::string::npos, text.find("\u521b1:3")) << text;
  EXPECT_EQ(std::string::npos, text.find("\u8d77\u521d")) << text;  // not verse 1
  host.CloseView(view);
  ASSERT_TRUE(host.RunUntil([&] { return webhost::Popups().empty(); }));
}

TEST(PopupViewTest, EscapeClosesThePopupAndTheWheelSizesTheSlideType) {
  BridgeHost& host = BridgeHost::Get();
  ParkPointer();
  host.AddPage("slide.htm", kPage);
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "slide.htm"));
  ASSERT_TRUE(host.RunScript(view, "fso.openchahtm('01001', 0, ''); 1").ok);
  ASSERT_TRUE(host.RunUntil([&] { return ShownPopup().view != nullptr; }));
  webhost::PopupInfo popup = ShownPopup();
  // Escape closes it.
  EXPECT_TRUE(SendKey(popup.toplevel, GDK_KEY_Escape));
  ASSERT_TRUE(host.RunUntil([&] { return ShownPopup().view == nullptr; }));

  // Slide mode: the pop-up covers the slide rectangle and the wheel sizes the type.
  SetSetting("MODE=0", "MODE=1");
  ASSERT_TRUE(host.RunScript(view, "fso.Recfg(); fso.openchahtm('01002', 0, ''); 1").ok);
  ASSERT_TRUE(host.RunUntil([&] { return ShownPopup().view != nullptr; }));
  popup = ShownPopup();
  // The reload reopens the last chapter in the pop-up before the new one
  // comes: wait for the new one with the starting size.
  const char* size = "document.styleSheets[0].cssRules[0].style.fontSize";
  const char* state =
      "document.styleSheets[0].cssRules[0].style.fontSize + "
      "(document.body.innerText.indexOf('\u4e07\u7269') >= 0 ? ' 2' : ' 1')";  // "万物" of chapter 2
  std::string seen;
  host.RunUntil([&] { return (seen = host.RunScript(popup.view, state).value) == "128px 2"; });
  ASSERT_EQ("128px 2", seen);
  // The window's place comes to the reader apart from the content.
  int width = 0, height = 0;
  EXPECT_TRUE(host.RunUntil([&] {
    gtk_window_get_size(GTK_WINDOW(popup.toplevel), &width, &height);
    return width == 480 && height == 300;
  })) << "the pop-up sized to the slide rectangle 480x300; last seen " << width << "x" << height;
  EXPECT_TRUE(SendWheel(GTK_WIDGET(popup.view), GDK_SCROLL_DOWN));
  host.RunUntil([&] { return (seen = host.RunScript(popup.view, size).value) == "136px"; });
  EXPECT_EQ("136px", seen);
  SetSetting("MODE=1", "MODE=0");
  ASSERT_TRUE(host.RunScript(view, "fso.Recfg(); 1").ok);
  host.CloseView(view);
  ASSERT_TRUE(host.RunUntil([&] { return webhost::Popups().empty(); }));
}

// A chapter opened in slide mode before the pop-up's own page has loaded
// shows once that page is ready; the page's load that follows leaves the
// slide type as it was set.
TEST(PopupViewTest, TheSlideTypeKeepsItsSizeOnceThePopupsPageHasLoaded) {
  BridgeHost& host = BridgeHost::Get();
  ParkPointer();
  SetSetting("MODE=0", "MODE=1");
  host.AddPage("first.htm", kPage);
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "first.htm"));
  // The first chapter makes the pop-up: its page cannot have loaded yet.
  ASSERT_TRUE(host.RunScript(view, "fso.Recfg(); fso.openchahtm('01002', 0, ''); 1").ok);
  const char* state =
      "document.readyState + ' ' + (document.body && document.body.innerText.indexOf('\u4e07\u7269') >= 0) + ' ' +"
      "(document.styleSheets.length ? document.styleSheets[0].cssRules[0].style.fontSize : '')";
  std::string seen;
  EXPECT_TRUE(host.RunUntil([&] {
    webhost::PopupInfo popup = ShownPopup();
    return popup.view && (seen = host.RunScript(popup.view, state).value).rfind("complete true", 0) == 0;
  })) << "the pop-up's page loaded with the chapter; last seen: " << seen;
  EXPECT_EQ("complete true 128px", seen);
  SetSetting("MODE=1", "MODE=0");
  ASSERT_TRUE(host.RunScript(view, "fso.Recfg(); 1").ok);
  host.CloseView(view);
  ASSERT_TRUE(host.RunUntil([&] { return webhost::Popups().empty(); }));
}

// The slide font named in the settings goes into the pop-up's script as a
// string: a value that would end the string and run code changes nothing
// but the family, and the wheel still sizes the type.
TEST(PopupViewTest, TheSlideFontOfTheSettingsNeverRunsAsScript) {
  BridgeHost& host = BridgeHost::Get();
  ParkPointer();
  host.AddPage("font.htm", kPage);
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "font.htm"));
  const char* const families[] = {
      "x\";document.body.innerHTML=\"<h1>INJECTED</h1>\";\"",
      "x\\\";document.body.innerHTML=\"<h1>INJECTED</h1>\";//",
      "x\\",
      "x';document.body.innerHTML='<h1>INJECTED</h1>';'",
      "</script><h1>INJECTED</h1>",
  };
  const char* size = "document.styleSheets[0].cssRules[0].style.fontSize";
  const char* injected =
      "(document.getElementsByTagName('h1').length + document.body.innerText.indexOf('INJECTED') + 1) + ''";
  SetSetting("MODE=0", "MODE=1");
  std::string family = "PPTFAMILY=Noto Sans CJK SC";
  WebKitWebView* shown = nullptr;
  for (const char* hostile : families) {
    SCOPED_TRACE(hostile);
    SetSetting(family, std::string("PPTFAMILY=") + hostile);
    family = std::string("PPTFAMILY=") + hostile;
    // What the pop-up held before is marked, so that the new content is
    // known when it comes.
    if (shown) host.RunScript(shown, "var m=document.createElement('i');m.id='stale';document.body.appendChild(m);1");
    ASSERT_TRUE(host.RunScript(view, "fso.Recfg(); fso.openchahtm('01002', 0, ''); 1").ok);
    ASSERT_TRUE(host.RunUntil([&] { return ShownPopup().view != nullptr; }));
    webhost::PopupInfo popup = ShownPopup();
    shown = popup.view;
    const char* fresh = "(!document.getElementById('stale')&&document.styleSheets.length>0&&"
                        "document.body.innerText.length>20)+''";
    ASSERT_TRUE(host.RunUntil([&] { return host.RunScript(popup.view, fresh).value == "true"; }))
        << "the pop-up shows the chapter with its style: " << host.RunScript(popup.view, "document.body.innerHTML").value;
    // The wheel runs the script with the family.
    EXPECT_TRUE(SendWheel(GTK_WIDGET(popup.view), GDK_SCROLL_DOWN));
    std::string seen;
    host.RunUntil([&] { return !(seen = host.RunScript(popup.view, size).value).empty(); });
    EXPECT_NE("", seen) << "the script of the wheel ran";
    EXPECT_EQ("0", host.RunScript(popup.view, injected).value);
    EXPECT_TRUE(SendKey(popup.toplevel, GDK_KEY_Escape));
    ASSERT_TRUE(host.RunUntil([&] { return ShownPopup().view == nullptr; }));
  }
  SetSetting(family, "PPTFAMILY=Noto Sans CJK SC");
  SetSetting("MODE=1", "MODE=0");
  ASSERT_TRUE(host.RunScript(view, "fso.Recfg(); 1").ok);
  host.CloseView(view);
  ASSERT_TRUE(host.RunUntil([&] { return webhost::Popups().empty(); }));
}

TEST(PopupViewTest, MessageBoxAsksTheReaderAndReturnsTheAnswer) {
  BridgeHost& host = BridgeHost::Get();
  host.AddPage("probe.htm", kPage);
  std::string asked, caption;
  uint32_t type = 0;
  webhost::SetMessageBoxHandler([&](const std::string& t, const std::string& c, uint32_t k) {
    asked = t;
    caption = c;
    type = k;
    return 6;  // Yes
  });
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "probe.htm"));
  ScriptResult r = host.RunScript(view, "probe.Ask('\u5220\u9664\u5417', 36)");  // "删除吗"
  webhost::SetMessageBoxHandler(nullptr);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("6", r.value);
  EXPECT_EQ("\u5220\u9664\u5417", asked);
  EXPECT_EQ("\u63a2\u9488", caption);  // "探针"
  EXPECT_EQ(36u, type);
  host.CloseView(view);
}

TEST(PopupViewTest, ClipboardTextGoesToTheReaderAndComesBack) {
  BridgeHost& host = BridgeHost::Get();
  host.AddPage("clip.htm", kPage);
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "clip.htm"));
  ScriptResult r = host.RunScript(view, "probe.SetClip('\u8d77\u521d\u795e\u521b\u9020\u5929\u5730'); 1");
  ASSERT_TRUE(r.ok) << r.error;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  std::string seen;
  ASSERT_TRUE(host.RunUntil([&] {
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    seen = text ? text : "";
    g_free(text);
    return seen == "\u8d77\u521d\u795e\u521b\u9020\u5929\u5730";
  })) << seen;
  gtk_clipboard_set_text(clipboard, "\u8981\u6709\u5149", -1);  // "要有光"
  r = host.RunScript(view, "probe.GetClip()");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("\u8981\u6709\u5149", r.value);
  host.CloseView(view);
}

}  // namespace
