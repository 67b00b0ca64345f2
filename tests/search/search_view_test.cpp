// A search in a real view: the results page creates its own component
// object and has the results written into its body, as the reader's
// search-results view does. Runs under Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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
              "01001=#1起初神创造天地。#3恶人必不得胜。\n19119=#1恶人#2义人\n40009=#20摸他的衣裳&#17217;子；\n");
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

// With the traditional display on, the words are looked for in the
// simplified characters the corpus holds, typed in either form, and the
// results are shown in traditional characters.
TEST(SearchInView, TraditionalDisplayFindsWhatSimplifiedFindsAndShowsItInTraditional) {
  BridgeHost& host = BridgeHost::Get();
  host.AddPage("searchrst.htm", "<html><head></head><body>help text</body></html>");
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "searchrst.htm"));
  // The display switch as the settings set it.
  ASSERT_TRUE(host.RunScript(view, "new ActiveXObject('zendorix.zvq').getcfg('USEGBK=1')").ok);
  const char* const typed[] = {"恶人", "惡人"};
  for (const char* words : typed) {
    SCOPED_TRACE(GbkToUtf8(words));
    // A search within a second of the end of the last one is ignored.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ScriptResult r = host.RunScript(
        view, GbkToUtf8(std::string("var fs=new ActiveXObject('zendorix.zvq');fs.SearchWord('0','") + words +
                        "','',1,window);fs=null;"
                        "[Array.from(document.querySelectorAll('a'), a => a.getAttribute('href') + ' ' + a.textContent).join(),"
                        " Array.from(document.querySelectorAll('font[color=red]'), f => f.textContent).join(),"
                        " document.body.innerText.split('\\n')[0].replace(/^[0-9]+/, '')].join('|')"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(GbkToUtf8("01001 創1:3,19119 詩119:1|惡人,惡人|毫秒共找到2處：惡人全部列出。"), r.value);
  }
  EXPECT_TRUE(host.WritePng(view, std::string(SCREENSHOT_DIR) + "/search_traditional.png"));
  ASSERT_TRUE(host.RunScript(view, "new ActiveXObject('zendorix.zvq').getcfg('USEGBK=0')").ok);
  host.CloseView(view);
}

// A character outside GBK (written in the corpus as a numeric character
// reference) is found when typed and shown as itself.
TEST(SearchInView, ACharacterOutsideGbkIsFoundAndShown) {
  BridgeHost& host = BridgeHost::Get();
  host.AddPage("searchrst.htm", "<html><head></head><body>help text</body></html>");
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "searchrst.htm"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ScriptResult r = host.RunScript(
      view, GbkToUtf8("var fs=new ActiveXObject('zendorix.zvq');fs.SearchWord('0','\\u4341子','',1,window);fs=null;"
                      "[Array.from(document.querySelectorAll('a'), a => a.getAttribute('href') + ' ' + a.textContent).join(),"
                      " Array.from(document.querySelectorAll('font[color=red]'), f => f.textContent).join(),"
                      " document.body.innerText.split('\\n')[0].replace(/^[0-9]+/, '')].join('|')"));
  ASSERT_TRUE(r.ok) << r.error;
  const std::string tassel = u8"\u4341";  // UTF-8, as scripts give their results
  EXPECT_EQ("40009 " + GbkToUtf8("太9:20") + "|" + tassel + GbkToUtf8("子|毫秒共找到1处：") + tassel +
                GbkToUtf8("子全部列出。"),
            r.value);
  EXPECT_TRUE(host.WritePng(view, std::string(SCREENSHOT_DIR) + "/search_outside_gbk.png"));
  host.CloseView(view);
}

}  // namespace
