// References of a page linked by the page script's AddBibleLink call in a
// real view, over a copy of the demo installation (its book names and
// messages). Runs under Xvfb.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/gbk.h"
#include "tests/bridge/view_installation.h"

namespace {

// A copy of the demo installation's settings, texts and page files.
class DemoInstallation : public viewtest::InstallationEnvironment {
 public:
  DemoInstallation() : InstallationEnvironment("reference-view") {}
  void Prepare() override {
    install().CopyDemo({"bible.ini", "bible.css", "zvqpage.js", "sys/veltaribook.txt", "sys/veltaribook.inx"});
  }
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

class ReferencesInView : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    host.AddPage("study.htm", Utf8ToGbk(std::string(kStudyPage)));
    ServeDemoFile("zvqpage.js", "text/javascript");
    ServeDemoFile("bible.css", "text/css");
  }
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
