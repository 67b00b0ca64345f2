// How the chapter pages look in real views with the style sheets of the
// installation and of the page set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/bridge/view_installation.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class DemoInstallation : public viewtest::InstallationEnvironment {
 public:
  DemoInstallation() : InstallationEnvironment("qa-view") {}
  void Prepare() override {
    install().CopyDemo({"bible.ini", "bible.css", "zvqpage.js", "sys/veltaribook.txt", "sys/veltaribook.inx"});
  }
};

[[maybe_unused]] auto* g_demo = ::testing::AddGlobalTestEnvironment(new DemoInstallation);

std::string ReaderPage(const std::string& sheet) {
  return "<html><head><link rel=stylesheet href=\"" + sheet +
         "\"></head><body><script>var fso = new ActiveXObject('zendorix.zvq');</script></body></html>";
}

class PageLook : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ServeDemoFile("bible.css", "text/css");
    host.AddPage("pageset.css", ReadFile(fs::path(PAGE_SET_DIR) / "BIBLE.CSS"), "text/css");
    host.AddPage("reader.htm", ReaderPage("bible.css"));
    host.AddPage("pagesetreader.htm", ReaderPage("pageset.css"));
  }
};

// The verse anchors (names without an address) stay plain under the mouse:
// only links take the hover and active colours.
TEST_F(PageLook, OnlyLinksLightUpUnderTheMouse) {
  for (const char* page : {"reader.htm", "pagesetreader.htm"}) {
    SCOPED_TRACE(page);
    WebKitWebView* view = OpenView(page);
    EXPECT_EQ("true,0,true", Run(view,
                                  "fso.openchahtm('01001', -2, 'Veltari圣经');"
                                  "var names = 0, links = false, rules = 0;"
                                  "for (const sheet of document.styleSheets)"
                                  "  for (const rule of sheet.cssRules) {"
                                  "    if (!rule.selectorText || !/:(hover|active)/.test(rule.selectorText)) continue;"
                                  "    ++rules;"
                                  "    const plain = rule.selectorText.replace(/:(hover|active)/g, '');"
                                  "    for (const a of document.querySelectorAll('a')) {"
                                  "      if (!a.matches(plain)) continue;"
                                  "      if (a.hasAttribute('href')) links = true; else ++names;"
                                  "    }"
                                  "  }"
                                  "[document.querySelectorAll('a[name]').length > 0 && rules >= 2, names, links].join()"));
    host.CloseView(view);
  }
}

// The page key the chapter page keeps in its comment element is not shown.
TEST_F(PageLook, ThePageKeyStaysHidden) {
  for (const char* page : {"reader.htm", "pagesetreader.htm"}) {
    SCOPED_TRACE(page);
    WebKitWebView* view = OpenView(page);
    EXPECT_EQ("01015,none,false", Run(view,
                                       "fso.openchahtm('01015', -2, 'Veltari圣经');"
                                       "var c = document.querySelector('comment#JHZH');"
                                       "[c.textContent, getComputedStyle(c).display,"
                                       " document.body.innerText.includes('01015')].join()"));
    host.CloseView(view);
  }
}

// The chapter links of a long book stand apart, so that each number can be
// read and hit: no two neighbours on one line touch or overlap.
TEST_F(PageLook, ChapterLinksStandApart) {
  for (const char* page : {"reader.htm", "pagesetreader.htm"}) {
    SCOPED_TRACE(page);
    WebKitWebView* view = OpenView(page);
    EXPECT_EQ("149,0", Run(view,
                           "fso.openchahtm('19119', -2, 'Veltari圣经');"
                           "var links = Array.from(document.querySelectorAll('a.z')).slice(0, 149), close = 0;"
                           "for (var i = 1; i < links.length; ++i) {"
                           "  var a = links[i - 1].getBoundingClientRect(), b = links[i].getBoundingClientRect();"
                           "  if (Math.abs(a.top - b.top) < 1 && b.left - a.right < 2) ++close;"
                           "}"
                           "[links.length, close].join()"));
    host.CloseView(view);
  }
}

}  // namespace
