// Chapter pages in real views: a page creates the component, opens chapters
// of the demo Bible text, and its view and the reader's main window receive
// the titles. Runs under Xvfb over a copy of the demo installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/bridge/view_installation.h"
#include "tests/render/files.h"

namespace {

namespace fs = std::filesystem;

const auto& Read = render_files::ReadBytes;
const auto& Write = render_files::WriteBytes;

// Genesis read last at chapter 5, so that opening chapter 1 shows.
class DemoInstallation : public viewtest::InstallationEnvironment {
 public:
  DemoInstallation() : InstallationEnvironment("render-view") {}
  void Prepare() override {
    install().CopyDemo({"bible.css", "zvqpage.js", "sys/veltaribook.txt", "sys/veltaribook.inx"});
    std::string ini = Read(viewtest::DemoCfg() / "bible.ini");
    size_t bookPage = ini.find("BOOKPAGE=");
    ini[bookPage + 9 + 1] = static_cast<char>(5 + 32);
    Write(ini_path(), ini);
  }
  fs::path ini_path() const { return install().cfg() / "bible.ini"; }
};

DemoInstallation* g_demo =
    static_cast<DemoInstallation*>(::testing::AddGlobalTestEnvironment(new DemoInstallation));

const char kReaderPage[] =
    "<html><head><link rel=stylesheet href=\"bible.css\"></head><body>"
    "<script>var fso = new ActiveXObject('zendorix.zvq');</script></body></html>";

class PageInView : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    host.AddPage("reader.htm", kReaderPage);
    ServeDemoFile("bible.css", "text/css");
    host.ClearMessages();
  }

  WebKitWebView* OpenView() { return ViewTest::OpenView("reader.htm"); }
};

// The verse anchors are left open, so the parser may repeat an anchor
// element around following content; each verse's name is counted once.
TEST_F(PageInView, Psalm119WithEveryVerseBlockAndAnchor) {
  WebKitWebView* view = OpenView();
  EXPECT_EQ("176,176,1", Run(view,
                             "fso.openchahtm('19119', -2, 'Veltari圣经');"
                             "[document.querySelectorAll('[id=BGCLR]').length,"
                             " new Set(Array.from(document.anchors, a => a.name)).size,"
                             " document.querySelectorAll('comment#JHZH').length].join()"));
  EXPECT_EQ("诗119篇", Title(view));
  webhost::PageMessage caption;
  ASSERT_TRUE(host.WaitForMessage(nullptr, webproto::kSetWindowText, &caption));
  EXPECT_EQ("诗119篇", caption.text);
  EXPECT_EQ(BridgeHost::kMainWindow, caption.window);
  host.CloseView(view);
}

TEST_F(PageInView, Genesis1WithNavigationAndLastChapterRead) {
  WebKitWebView* view = OpenView();
  EXPECT_EQ("2,true,true,false", Run(view,
                                     "fso.openchahtm('01001', -2, 'Veltari圣经');"
                                     "[document.querySelectorAll('table[align=center]').length,"
                                     " !!document.querySelector('a[href=\"01002\"]'),"
                                     " !!document.querySelector('a[href=\"02001\"]'),"
                                     " !!document.querySelector('a[href=\"66022\"]')].join()"));
  EXPECT_EQ("创1章", Title(view));
  std::string ini = Read(g_demo->ini_path());
  EXPECT_EQ('!', ini[ini.find("BOOKPAGE=") + 9 + 1]);
  host.CloseView(view);
}

TEST_F(PageInView, ReconfigureReopensThePagesOfTwoViewsWithTheirTitles) {
  WebKitWebView* first = OpenView();
  WebKitWebView* second = OpenView();
  Run(first, "fso.openchahtm('01001', -2, 'Veltari圣经'); 0");
  Run(second, "fso.openchahtm('19119', -2, 'Veltari圣经'); 0");
  EXPECT_EQ("创1章", Title(first));
  EXPECT_EQ("诗119篇", Title(second));
  Run(first, "document.body.innerHTML = ''; 0");
  Run(second, "document.body.innerHTML = ''; 0");
  host.ClearMessages();

  Run(first, "fso.recfg(); 0");
  EXPECT_EQ("创1章", Title(first));
  EXPECT_EQ("诗119篇", Title(second));
  EXPECT_EQ("31", Run(first, "document.querySelectorAll('[id=BGCLR]').length"));
  EXPECT_EQ("176", Run(second, "document.querySelectorAll('[id=BGCLR]').length"));
  host.CloseView(first);
  host.CloseView(second);
}

}  // namespace

namespace {

// Everything the last verse's anchor covers lies inside its verse block:
// the notes after the verses and the navigation below them stay apart.
TEST_F(PageInView, LastVerseEndsWhereTheVersesEnd) {
  WebKitWebView* view = OpenView();
  EXPECT_EQ("true,0", Run(view,
                          "fso.openchahtm('20010', -2, 'Veltari圣经');"
                          "var blocks = document.querySelectorAll('[id=BGCLR]');"
                          "var last = blocks[blocks.length - 1];"
                          "var outside = Array.from(document.querySelectorAll('a[name=\"32\"]'))"
                          "  .filter(a => !last.contains(a) && a.textContent.trim() != '');"
                          "[last.textContent.indexOf('小注') < 0 && last.textContent.indexOf('创') < 0,"
                          " outside.length].join()"));
  host.CloseView(view);
}

// A chapter opened through the pop-up route leaves the page's record alone:
// the reconfiguration redraws the body and leaves the pop-up alone.
TEST_F(PageInView, ReconfigureRedrawsTheBodyAfterAPopupChapter) {
  WebKitWebView* view = OpenView();
  Run(view, "fso.openchahtm('01001', -2, 'Veltari圣经'); 0");
  Run(view, "fso.openchahtm('40005', 0, '太5:1'); 0");
  auto shown = [] {
    for (const webhost::PopupInfo& popup : webhost::Popups())
      if (popup.visible) return popup;
    return webhost::PopupInfo{};
  };
  ASSERT_TRUE(host.RunUntil([&] { return shown().view != nullptr; }));
  WebKitWebView* popup = shown().view;
  ASSERT_TRUE(host.RunUntil([&] { return Run(popup, "document.body ? document.body.innerText : ''").find("5") != std::string::npos; }));
  Run(popup, "document.body.innerHTML = 'kept'; 0");
  Run(view, "document.body.innerHTML = ''; 0");

  Run(view, "fso.recfg(); 0");
  EXPECT_EQ("31", Run(view, "document.querySelectorAll('[id=BGCLR]').length"));
  EXPECT_EQ("创1章", Title(view));
  Run(view, "0");
  EXPECT_EQ("kept", Run(popup, "document.body.innerHTML"));
  host.CloseView(view);
}

// An imported translation whose verse holds markup, shown beside Genesis 1:
// the page shows the markup as text, and its script never runs.
TEST_F(PageInView, AnImportedTextWithMarkupIsShownAsText) {
  const std::string verse =
      "<img src=x onerror=\"new ActiveXObject('zendorix.zvq').getcfg('SCROLLSPEED=77')\">";
  const std::string text = "01001:=\n$1" + verse + "\r\n";
  std::string index("\x01\x00:=\x08\x00\x00\x00=", 9);
  for (int k = 0; k < 4; ++k) index += static_cast<char>((text.size() >> (8 * k)) & 0xFF);
  Write(g_demo->install().cfg() / "usr/evil.txt", text);
  Write(g_demo->install().cfg() / "usr/evil.inx", index);

  WebKitWebView* view = OpenView();
  Run(view, "fso.getcfg('READMODEL=2'); fso.getcfg('EQUATEFILE=usr\\\\evil'); 0");
  EXPECT_EQ("0,true", Run(view,
                          "fso.openchahtm('01001', -2, 'Veltari圣经');"
                          "[document.querySelectorAll('img[src=x]').length,"
                          " document.body.innerText.indexOf(" + std::string("'<img src=x onerror=\"'") + ") >= 0].join()"));
  // An image of our own that fails to load: by its error event the page's
  // failed images have had their turn.
  Run(view, "var probed = false; var probe = new Image(); probe.onerror = () => probed = true; probe.src = 'y'; 0");
  EXPECT_TRUE(host.RunUntil([&] { return Run(view, "probed") == "true"; }));
  Run(view, "fso.getcfg('READMODEL=0'); fso.getcfg('EQUATEFILE= '); 0");
  const std::string ini = Read(g_demo->ini_path());
  EXPECT_NE(ini.find("SCROLLSPEED=60"), std::string::npos);
  EXPECT_NE(ini.find("READMODEL=0"), std::string::npos);
  host.CloseView(view);
}

}  // namespace
