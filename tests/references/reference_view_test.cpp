// References of a page linked by the page script's AddBibleLink call in a
// real view, over a copy of the demo installation (its book names and
// messages). Runs under Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/text/gbk.h"
#include "tests/bridge/bridge_host.h"
#include "tests/render/files.h"

namespace {

namespace fs = std::filesystem;

const auto& Read = render_files::ReadBytes;

// The installation the web process works in, with the component registered
// in a private registry, made before the first view starts the web process.
class DemoInstallation : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/reference-view-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::path cfg = root_ / "cfg";
    fs::create_directories(cfg / "sys");
    fs::path demo = DEMO_CFG_DIR;
    for (const char* name :
         {"bible.ini", "bible.css", "zvqpage.js", "sys/veltaribook.txt", "sys/veltaribook.inx"})
      fs::copy_file(demo / name, cfg / name);
    setenv("PENDRIK_REGISTRY", (root_ / "registry").c_str(), 1);
    std::string command = std::string(REGSVR32_PATH) + " /s " + ZENDORIX_PATH;
    ASSERT_EQ(0, std::system(command.c_str()));
    ASSERT_EQ(0, chdir(root_.c_str()));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

 private:
  fs::path root_;
};

::testing::Environment* const g_demo = ::testing::AddGlobalTestEnvironment(new DemoInstallation);

// A page of the reader's kind: the page script creates the component and
// links the page's references when the page has loaded.
const char kStudyPage[] =
    "<html><head><link rel=stylesheet href=\"bible.css\"><script src=\"zvqpage.js\"></script></head>"
    "<body><p id=refs>见(创1:1-3; 2:4 出3:14)与[撒上3:4]，\\重点|；(创51:1)[参看创1:1]</p></body></html>";

// Every link of the page as href=text, and the number of <i> elements.
const char kLinks[] =
    "Array.from(document.links, a => a.getAttribute('href') + '=' + a.textContent).join(' ')"
    " + ' / ' + document.getElementsByTagName('i').length";

class ReferencesInView : public ::testing::Test {
 protected:
  void SetUp() override {
    host.AddPage("study.htm", Utf8ToGbk(std::string(kStudyPage)));
    host.AddPage("zvqpage.js", Read(fs::path(DEMO_CFG_DIR) / "zvqpage.js"), "text/javascript");
    host.AddPage("bible.css", Read(fs::path(DEMO_CFG_DIR) / "bible.css"), "text/css");
  }

  std::string Run(WebKitWebView* view, const std::string& script) {
    ScriptResult r = host.RunScript(view, script);
    return r.ok ? r.value : "exception: " + r.error;
  }

  BridgeHost& host = BridgeHost::Get();
};

TEST_F(ReferencesInView, PageScriptLinksTheBodyOnce) {
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "study.htm"));
  // The load handler has run AddBibleLink; malformed references stay text.
  const std::string linked = "01001=创1:1-3 01002=2:4 02003=出3:14 09003=撒上3:4 / 1";
  EXPECT_EQ(linked, Run(view, kLinks));
  EXPECT_EQ("3", Run(view, "String(fso.Changed)"));
  EXPECT_EQ("；(创51:1)[参看创1:1]", Run(view, "document.getElementById('refs').lastChild.textContent"));

  // While the Changed word is set, further calls leave the body alone.
  EXPECT_EQ("0", Run(view, "document.body.innerHTML = '<p>(约壹1:9)</p>'; fso.AddBibleLink(); "
                          "String(document.links.length)"));
  // Set back to 0 it links again.
  EXPECT_EQ("62001=约壹1:9 / 0", Run(view, "fso.Changed = 0; fso.AddBibleLink(); " + std::string(kLinks)));
  host.CloseView(view);
}

// A chapter written into the page sets the Changed word, so the page
// script's call that follows does nothing to it.
TEST_F(ReferencesInView, ChapterPageIsNotLinkedAgain) {
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "study.htm"));
  EXPECT_EQ("true", Run(view, "fso.Changed = 0; fso.openchahtm('01001', -2, ''); "
                              "var before = document.body.innerHTML; fso.AddBibleLink(); "
                              "String(before == document.body.innerHTML && fso.Changed != 0)"));
  host.CloseView(view);
}

}  // namespace
