// Clicks, history moves and the hover delays in real views over a copy of
// the demo installation: a chapter link clicked in a page opens the chapter
// there (with "ISNOPAD" set) or leaves the page alone (without), GoFunc goes
// back and forward through what the page showed, and a hovered link's
// preview comes after the open delay and goes after the close delay.
#include <gtest/gtest.h>

#include <string>

#include "tests/bridge/view_installation.h"
#include "tests/render/files.h"

namespace {

class DemoInstallation : public viewtest::InstallationEnvironment {
 public:
  DemoInstallation() : InstallationEnvironment("history-view") {}
  void Prepare() override {
    install().CopyDemo({"bible.css", "zvqpage.js", "sys/veltaribook.txt", "sys/veltaribook.inx"});
    demoIni_ = render_files::ReadBytes(viewtest::DemoCfg() / "bible.ini");
    SetNoPad('1');
  }
  void SetNoPad(char value) {
    std::string ini = demoIni_;
    size_t p = ini.find("ISNOPAD=");
    ASSERT_NE(p, std::string::npos);
    ini[p + 8] = value;
    render_files::WriteBytes(install().cfg() / "bible.ini", ini);
  }

 private:
  std::string demoIni_;
};

DemoInstallation* g_demo =
    static_cast<DemoInstallation*>(::testing::AddGlobalTestEnvironment(new DemoInstallation));

// The page hands its clicks to the component as the page script does and
// counts the runs of its fix() and the clicks whose default was prevented.
const char kPage[] =
    "<html><head><link rel=stylesheet href=\"bible.css\"></head><body>"
    "<script>var fso = new ActiveXObject('zendorix.zvq');"
    "var fixes = 0, prevented = 0;"
    "function fix() { fixes++; }"
    "document.onclick = function () { fso.MouseClick(); };"
    "document.addEventListener('click', function (e) { if (e.defaultPrevented) prevented++; });"
    "</script></body></html>";

class HistoryInView : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    host.AddPage("reader.htm", kPage);
    host.ClearMessages();
  }

  WebKitWebView* OpenView() { return ViewTest::OpenView("reader.htm"); }

  // Verse blocks of the page, runs of fix() and prevented clicks.
  std::string State(WebKitWebView* view) {
    return Run(view, "[document.querySelectorAll('[id=BGCLR]').length, fixes, prevented].join()");
  }
};

TEST_F(HistoryInView, ChapterLinkOpensInThePageAndGoFuncMovesBackAndForward) {
  WebKitWebView* view = OpenView();
  Run(view, "fso.openchahtm('01001', -2, 'Veltari圣经'); 0");
  EXPECT_EQ("31,0,0", State(view));
  EXPECT_EQ("创1章", Title(view));

  Run(view, "document.querySelector('a[href=\"01002\"]').click(); 0");
  EXPECT_EQ("25,1,1", State(view));
  EXPECT_EQ("创2章", Title(view));
  EXPECT_EQ("true", Run(view, "location.href.indexOf('reader.htm') > 0"));

  Run(view, "fso.GoFunc(-1); 0");
  EXPECT_EQ("31,2,1", State(view));
  EXPECT_EQ("创1章", Title(view));
  Run(view, "fso.GoFunc(-1); 0");  // nothing before the first: to the top
  EXPECT_EQ("31,3,1", State(view));
  EXPECT_EQ("0", Run(view, "window.scrollY"));
  Run(view, "fso.GoFunc(1); 0");
  EXPECT_EQ("25,4,1", State(view));
  Run(view, "fso.GoFunc(5); 0");
  EXPECT_EQ("31,5,1", State(view));
  host.CloseView(view);
}

TEST_F(HistoryInView, WebLinksAndLinksWithoutNoPadOpenNothingInThePage) {
  WebKitWebView* view = OpenView();
  Run(view, "fso.openchahtm('01001', -2, ''); 0");
  Run(view,
      "var a = document.createElement('a'); a.href = 'http://example.org/x.htm'; a.id = 'web';"
      "a.textContent = 'web'; document.body.appendChild(a); a.click(); 0");
  EXPECT_EQ("31,0,1", State(view));
  EXPECT_EQ("true", Run(view, "location.href.indexOf('reader.htm') > 0"));

  // Without "ISNOPAD" a chapter link goes to the pop-up: the page stays.
  g_demo->SetNoPad('0');
  Run(view, "fso.Recfg(); 0");
  Run(view, "document.querySelector('a[href=\"01002\"]').click(); 0");
  EXPECT_EQ("31,1,2", State(view));
  g_demo->SetNoPad('1');
  Run(view, "fso.Recfg(); 0");
  host.CloseView(view);
}

TEST_F(HistoryInView, PageLoadedAgainInItsViewGoesBackToWhatItsPredecessorShowed) {
  WebKitWebView* view = OpenView();
  Run(view, "fso.openchahtm('01001', -2, 'Veltari圣经'); 0");
  ASSERT_TRUE(host.LoadPage(view, "reader.htm"));
  Run(view, "fso.openchahtm('19119', -2, 'Veltari圣经'); 0");
  EXPECT_EQ("176,0,0", State(view));
  Run(view, "fso.GoFunc(-1); 0");
  EXPECT_EQ("31,1,0", State(view));
  host.CloseView(view);
}

// The first pop-up on the screen, or an empty entry.
webhost::PopupInfo ShownPopup() {
  for (const webhost::PopupInfo& popup : webhost::Popups())
    if (popup.visible) return popup;
  return webhost::PopupInfo{};
}

TEST_F(HistoryInView, HoverShowsThePreviewAfterItsDelayAndLeavingClosesIt) {
  // The pointer out of the way, so that only the test's events count.
  GdkDisplay* display = gdk_display_get_default();
  gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)),
                  gdk_display_get_default_screen(display), 1279, 1023);
  gdk_display_flush(display);
  WebKitWebView* view = OpenView();
  Run(view,
      "document.onmouseover = function () { fso.MouseOver(); };"
      "document.onmouseout = function () { fso.MouseOut(); };"
      "document.body.innerHTML = '<p><a href=\"01001\">x</a></p>'; 0");
  Run(view,
      "document.links[0].dispatchEvent(new MouseEvent('mouseover', {bubbles: true, screenX: 200,"
      " screenY: 150})); 0");
  // The preview shows beside the page, which keeps the focus; leaving the
  // link closes it after the close delay.
  ASSERT_TRUE(host.RunUntil([] { return ShownPopup().visible; }));
  host.RunScript(ShownPopup().view, "1");
  Run(view, "document.links[0].dispatchEvent(new MouseEvent('mouseout', {bubbles: true})); 0");
  ASSERT_TRUE(host.RunUntil([] { return !ShownPopup().visible; }));
  host.CloseView(view);
}

TEST_F(HistoryInView, TwoViewsKeepTheirOwnHistories) {
  WebKitWebView* first = OpenView();
  WebKitWebView* second = OpenView();
  Run(first, "fso.openchahtm('01001', -2, ''); fso.openchahtm('01002', -2, ''); 0");
  Run(second, "fso.openchahtm('19119', -2, ''); fso.openchahtm('19001', -2, ''); 0");
  Run(second, "fso.GoFunc(-1); 0");
  EXPECT_EQ("176", Run(second, "document.querySelectorAll('[id=BGCLR]').length"));
  EXPECT_EQ("25", Run(first, "document.querySelectorAll('[id=BGCLR]').length"));
  Run(first, "fso.GoFunc(-1); 0");
  EXPECT_EQ("31", Run(first, "document.querySelectorAll('[id=BGCLR]').length"));
  host.CloseView(first);
  host.CloseView(second);
}

}  // namespace
