// A search in a real view: the results page creates its own component
// object and has the results written into its body, as the reader's
// search-results view does. Runs under Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// Runs scripts until `script` gives `wanted`, at most 400 times; false
// (naming what was awaited) when it never does.
::testing::AssertionResult Await(WebKitWebView* view, const std::string& script, const std::string& wanted,
                                 const char* what) {
  std::string last;
  for (int i = 0; i < 400; ++i) {
    ScriptResult r = BridgeHost::Get().RunScript(view, script);
    if (r.ok && (last = r.value) == wanted) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return ::testing::AssertionFailure() << "waited for " << what << ", last seen " << last;
}

// The page after two animation frames: the blocks in view are laid out.
::testing::AssertionResult Settled(WebKitWebView* view) {
  BridgeHost::Get().RunScript(view,
                              "window.framesSeen = 0;"
                              "requestAnimationFrame(() => requestAnimationFrame(() => window.framesSeen = 1));");
  return Await(view, "String(window.framesSeen)", "1", "two animation frames");
}

// What the page shows: the text of a selection of everything, the count of
// the browser's find for the word searched, and pictures of the view at the
// top, at the 300th verse and at the last.
struct Shown {
  std::string selection;
  std::vector<std::string> pictures;
  int finds = -1;
};

// How often the browser's own find counts the text in the page.
int FindCount(WebKitWebView* view, const std::string& utf8) {
  WebKitFindController* find = webkit_web_view_get_find_controller(view);
  int counted = -1;
  gulong handler = g_signal_connect(find, "counted-matches",
                                    G_CALLBACK(+[](WebKitFindController*, guint n, gpointer data) {
                                      *static_cast<int*>(data) = static_cast<int>(n);
                                    }),
                                    &counted);
  webkit_find_controller_count_matches(find, utf8.c_str(), WEBKIT_FIND_OPTIONS_NONE, 100000);
  BridgeHost::Get().RunUntil([&] { return counted >= 0; });
  g_signal_handler_disconnect(find, handler);
  return counted;
}

Shown WhatIsShown(WebKitWebView* view, const std::string& name) {
  BridgeHost& host = BridgeHost::Get();
  Shown shown;
  shown.finds = FindCount(view, GbkToUtf8("恶人"));
  shown.selection =
      host.RunScript(view, "getSelection().selectAllChildren(document.body); var t = String(getSelection());"
                           "getSelection().removeAllRanges(); t").value;
  const char* const places[] = {"window.scrollTo(0, 0)", "document.links[300].scrollIntoView()",
                                "document.links[document.links.length - 1].scrollIntoView()"};
  int n = 0;
  for (const char* place : places) {
    host.RunScript(view, place);
    EXPECT_TRUE(Settled(view));
    std::string path = std::string(SCREENSHOT_DIR) + "/long_list_" + name + std::to_string(n++) + ".png";
    EXPECT_TRUE(host.WritePng(view, path));
    shown.pictures.push_back(ReadFile(path));
  }
  return shown;
}

// While it lives, the corpus holds 60 chapters of 10 verses that hold the
// word: a search stops after the 510 of the 51st chapter ("MAXSEARCH" is
// 500).
class LongCorpus {
 public:
  LongCorpus() : small_(ReadFile(path_)) {
    std::string lines;
    for (int chapter = 1; chapter <= 60; ++chapter) {
      lines += "01" + std::string(chapter < 10 ? "00" : "0") + std::to_string(chapter) + "=";
      for (int verse = 1; verse <= 10; ++verse) {
        lines += "#" + std::to_string(verse) + "起初神创造天地，地是空虚混沌，渊面黑暗，恶人";
        for (int k = 0; k < 6; ++k) lines += "神的灵运行在水面上。";
      }
      lines += "\n";
    }
    WriteFile(path_, lines);
  }
  ~LongCorpus() { WriteFile(path_, small_); }

 private:
  const fs::path path_ = fs::current_path() / "cfg" / "sys" / "hgbk.txt";
  const std::string small_;
};

// A view with the built-in results page, its style sheet and page script,
// once a search may run (a second after the last).
WebKitWebView* OpenResultsPage() {
  BridgeHost& host = BridgeHost::Get();
  const std::pair<const char*, const char*> pages[] = {
      {"SEARCHRST.HTM", "text/html"}, {"BIBLE.CSS", "text/css"}, {"ZVQPAGE.JS", "text/javascript"}};
  for (const auto& [name, type] : pages) host.AddPage(name, ReadFile(fs::path(PAGES_DIR) / name), type);
  WebKitWebView* view = host.NewView();
  EXPECT_TRUE(host.LoadPage(view, "searchrst.htm"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  return view;
}

// A long list of verses goes into the page in parts, each in a block of its
// own; the page shows what the same list written whole shows, and a later
// write of the body ends the parts.
TEST(SearchInView, ALongListIsWrittenInPartsThatShowWhatTheWholeListShows) {
  LongCorpus corpus;
  BridgeHost& host = BridgeHost::Get();
  WebKitWebView* view = OpenResultsPage();
  ScriptResult r = host.RunScript(
      view, GbkToUtf8("var fs=new ActiveXObject('zendorix.zvq');fs.SearchWord('0','恶人','',1,window);fs=null;"
                      "document.links.length < 510"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "true") << "the first part is shown before the others are in";
  ASSERT_TRUE(Await(view, "String(document.links.length)", "510", "the whole list of 510 verses"));
  EXPECT_EQ(host.RunScript(view, "var c = Array.from(document.body.childNodes);"
                                 "c.length > 2 && c.every(n => n.tagName == 'DIV')").value,
            "true")
      << "the parts are blocks of their own";
  // Without scroll bars, whose thumbs stand for the parts' guessed heights.
  host.RunScript(view, "document.documentElement.style.overflow = document.body.style.overflow = 'hidden'");
  Shown parts = WhatIsShown(view, "parts");
  host.RunScript(view, "document.body.innerHTML = Array.from(document.body.children, c => c.innerHTML).join('')");
  ASSERT_EQ(host.RunScript(view, "String(document.links.length)").value, "510");
  Shown whole = WhatIsShown(view, "whole");
  EXPECT_EQ(parts.finds, whole.finds) << "the browser's find counts the same";
  EXPECT_GT(parts.finds, 510);
  EXPECT_TRUE(parts.selection == whole.selection) << "the text of a selection";
  for (size_t i = 0; i < parts.pictures.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(parts.pictures[i].empty());
    EXPECT_TRUE(parts.pictures[i] == whole.pictures[i]) << "the view shows the same";
  }

  // The body written over at once after a long list: the list's parts
  // stop coming.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  r = host.RunScript(
      view, GbkToUtf8("var fs=new ActiveXObject('zendorix.zvq');fs.SearchWord('0','恶人','',1,window);"
                      "document.body.innerHTML = 'written over'; fs=null;"));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(Settled(view));
  ASSERT_TRUE(Settled(view));
  EXPECT_EQ(host.RunScript(view, "document.body.innerHTML").value, "written over");
  host.CloseView(view);
}

// The search's own object, which the results page drops, is released once
// the long list is in, without the page doing anything more: what the list
// and the page before it left behind is collected then, not piled up over
// the next searches.
TEST(SearchInView, TheSearchsObjectIsReleasedOnceALongListIsIn) {
  LongCorpus corpus;
  BridgeHost& host = BridgeHost::Get();
  WebKitWebView* view = OpenResultsPage();
  const int64_t held = host.Process(view).liveObjects;  // the page's own
  ScriptResult r = host.RunScript(
      view, GbkToUtf8("var fs=new ActiveXObject('zendorix.zvq');fs.SearchWord('0','恶人','',1,window);fs=null;"));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(Await(view, "String(document.links.length)", "510", "the whole list of 510 verses"));
  int64_t live = -1;
  for (int i = 0; i < 200 && (live = host.Process(view).liveObjects) != held; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(held, live) << "waited for the search's object to be released";
  host.CloseView(view);
}

}  // namespace
