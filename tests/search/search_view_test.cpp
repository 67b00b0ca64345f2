// A search in a real view: the results page creates its own component
// object and has the results written into its body, as the reader's
// search-results view does. Runs under Xvfb.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/gbk.h"
#include "tests/bridge/view_installation.h"
#include "tests/search/installation.h"

namespace {

using namespace u4test;

// The installation the web process works in (its working directory), with
// the component registered in a private registry; made before the first
// view starts the web process.
class SearchInstallation : public ::testing::Environment {
 public:
  void SetUp() override {
    install_.WriteSettings();
    WriteFile(install_.cfg() / "sys" / "hgbk.txt",
              "01001=#1起初神创造天地。#3恶人必不得胜。\n19119=#1恶人#2义人\n");
    WriteFile(install_.cfg() / "zvqpage.js", "window.scriptRuns = (window.scriptRuns || 0) + 1;");
    ASSERT_TRUE(viewtest::RegisterAndEnter(install_.root()));
  }

 private:
  Installation install_;
};

::testing::Environment* const g_install = ::testing::AddGlobalTestEnvironment(new SearchInstallation);

TEST(SearchInView, ResultsAreWrittenIntoTheBodyOfTheWindowGiven) {
  BridgeHost& host = BridgeHost::Get();
  host.AddPage("searchrst.htm", "<html><head></head><body>help text</body></html>");
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "searchrst.htm"));
  // Scripts and their results are UTF-8; the literals here are GBK.
  ScriptResult r = host.RunScript(
      view, GbkToUtf8(
      "var fs=new ActiveXObject('zendorix.zvq');fs.SearchWord('0','恶人','',1,window);"
      "var changed=fs.Changed;fs=null;"
      "[Array.from(document.querySelectorAll('a'), a => a.getAttribute('href') + ' ' + a.textContent).join(),"
      " document.querySelectorAll('font[color=red]').length, document.querySelectorAll('s').length,"
      " document.body.innerText.split('\\n')[0].replace(/^[0-9]+/, ''), changed & 1, window.scriptRuns,"
      " document.bgColor].join('|')"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(GbkToUtf8("01001 创1:3,19119 诗119:1|2|2|毫秒共找到2处：恶人全部列出。|1|1|#FFFFF0"), r.value);
  host.CloseView(view);
}

}  // namespace
