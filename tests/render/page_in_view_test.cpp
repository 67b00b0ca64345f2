// Chapter pages in real views: a page creates the component, opens chapters
// of the demo Bible text, and its view and the reader's main window receive
// the titles. Runs under Xvfb over a copy of the demo installation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/bridge/bridge_host.h"
#include "tests/render/files.h"

namespace {

namespace fs = std::filesystem;

const auto& Read = render_files::ReadBytes;
const auto& Write = render_files::WriteBytes;

// The installation the web process works in (its working directory) with
// the component registered in a private registry, made before the first
// view starts the web process.
class DemoInstallation : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/render-view-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::path cfg = root_ / "cfg";
    fs::create_directories(cfg / "sys");
    fs::path demo = DEMO_CFG_DIR;
    for (const char* name : {"bible.css", "zvqpage.js", "sys/veltaribook.txt", "sys/veltaribook.inx"})
      fs::copy_file(demo / name, cfg / name);
    // Genesis read last at chapter 5, so that opening chapter 1 shows.
    std::string ini = Read(demo / "bible.ini");
    size_t bookPage = ini.find("BOOKPAGE=");
    ini[bookPage + 9 + 1] = static_cast<char>(5 + 32);
    Write(cfg / "bible.ini", ini);
    setenv("PENDRIK_REGISTRY", (root_ / "registry").c_str(), 1);
    std::string command = std::string(REGSVR32_PATH) + " /s " + ZENDORIX_PATH;
    ASSERT_EQ(0, std::system(command.c_str()));
    ASSERT_EQ(0, chdir(root_.c_str()));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path ini() const { return root_ / "cfg" / "bible.ini"; }

 private:
  fs::path root_;
};

DemoInstallation* g_demo =
    static_cast<DemoInstallation*>(::testing::AddGlobalTestEnvironment(new DemoInstallation));

const char kReaderPage[] =
    "<html><head><link rel=stylesheet href=\"bible.css\"></head><body>"
    "<script>var fso = new ActiveXObject('zendorix.zvq');</script></body></html>";

class PageInView : public ::testing::Test {
 protected:
  void SetUp() override {
    host.AddPage("reader.htm", kReaderPage);
    host.AddPage("bible.css", Read(fs::path(DEMO_CFG_DIR) / "bible.css"), "text/css");
    host.ClearMessages();
  }

  WebKitWebView* OpenView() {
    WebKitWebView* view = host.NewView();
    EXPECT_TRUE(host.LoadPage(view, "reader.htm"));
    return view;
  }

  std::string Run(WebKitWebView* view, const std::string& script) {
    ScriptResult r = host.RunScript(view, script);
    return r.ok ? r.value : "exception: " + r.error;
  }

  // The next page title the view received.
  std::string Title(WebKitWebView* view) {
    webhost::PageMessage m;
    while (host.WaitForMessage(view, webproto::kSendMessage, &m))
      if (m.message == 8001) return m.text;
    return "no title";
  }

  BridgeHost& host = BridgeHost::Get();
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
  std::string ini = Read(g_demo->ini());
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
