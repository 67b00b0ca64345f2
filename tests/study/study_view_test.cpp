// The daily study course in real views: a page's fso.GetWheel writes the
// reading calendar into the page, and the daily-study frameset of the page
// set shows the calendar and the day's readings, moves the day for the
// reader's next-day script and switches its frames. Runs under Xvfb over a
// copy of the demo installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/bridge/view_installation.h"
#include "tests/render/files.h"

namespace {

namespace fs = std::filesystem;

const auto& Read = render_files::ReadBytes;

// The demo installation's settings and the texts of the daily course.
class DemoInstallation : public viewtest::InstallationEnvironment {
 public:
  DemoInstallation() : InstallationEnvironment("study-view") {}
  void Prepare() override {
    install().CopyDemo({"bible.ini", "bible.css", "zvqpage.js"});
    for (const char* text : {"veltaribook", "hiddenmanna", "orcjbj", "outline", "biblefix"})
      for (const char* ext : {".txt", ".inx"}) install().CopyDemo({"sys/" + std::string(text) + ext});
  }
};

::testing::Environment* const g_demo = ::testing::AddGlobalTestEnvironment(new DemoInstallation);

const char kPlainPage[] =
    "<html><head></head><body><script>var fso = new ActiveXObject('zendorix.zvq');</script></body></html>";

class StudyInView : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    host.AddPage("plain.htm", kPlainPage);
    // The built-in pages of the daily course as the reader carries them.
    for (const char* name : {"INDEXINFRAME.HTM", "INDEXINFRAME_CMB.HTM", "CJWIZARD.HTM", "CJWIZARD_CMB.HTM",
                             "HIDDENMANNA.HTM", "CJ.HTM", "OUTLINE.HTM", "DZCJ.JS", "ZVQPAGE.JS"}) {
      std::string file = name;
      bool script = file.size() > 3 && file.compare(file.size() - 3, 3, ".JS") == 0;
      host.AddPage(name, Read(fs::path(SHELL_PAGES_DIR) / name), script ? "text/javascript" : "text/html");
    }
    ServeDemoFile("bible.css", "text/css");
  }

  // Runs the script until it gives "true" (frames load on their own time).
  bool Until(WebKitWebView* view, const std::string& script) {
    return host.RunUntil([&] { return Run(view, "(function(){try{return " + script + ";}catch(e){return false;}})()") == "true"; });
  }
};

TEST_F(StudyInView, GetWheelWritesTheCalendarIntoThePage) {
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "plain.htm"));
  // Monday 2004-02-02, six readings a week: three Sundays among the days
  // shown, fifteen day links, the date itself in the middle.
  EXPECT_EQ("2004-02-02,15,3,285,0", Run(view,
                                         "fso.GetWheel('H2004-02-02');"
                                         "[document.getElementById('today').title,"
                                         " document.querySelectorAll('a[href=\"1\"]').length,"
                                         " document.querySelectorAll('span').length,"
                                         " document.querySelector('a[title=\"2004-02-03\"]').id - 1,"
                                         " document.querySelectorAll('table').length].join()"));
  // The co-worker calendar adds the day's chapters and reading links.
  EXPECT_EQ("2004-02-04,1,true,true", Run(view,
                                          "fso.GetWheel('H+2004-02-04');"
                                          "[document.getElementById('today').title,"
                                          " document.querySelectorAll('table').length,"
                                          " !!document.querySelector('a[href=\"06011\"]'),"
                                          " !!document.querySelector('a[href=\"outline#198\"]')].join()"));
  host.CloseView(view);
}

TEST_F(StudyInView, LocDocGivesTheNoteOfAWordInTheDemoTexts) {
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "plain.htm"));
  // Bold in the page, the note's heading bold, its references linked.
  EXPECT_EQ("0,true,true", Run(view,
                               "var t = fso.LocDoc('<B>伯特利</B>');"
                               "[t.indexOf('<b>伯特利</b>'), t.indexOf('<a href=01028>') > 0,"
                               " fso.LocDoc('<b>无此词</b>') == '没有找到注解。'].join()"));
  host.CloseView(view);
}

TEST_F(StudyInView, FramesetShowsTheDayMovesItAndSwitchesFrames) {
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "indexinframe.htm"));
  // The calendar and the three readings of the same day.
  ASSERT_TRUE(Until(view,
                    "!!wzd.document.getElementById('today') && hdmn.document.body.innerHTML.indexOf('<h1>') >= 0"
                    " && orcj.document.body.innerHTML.indexOf('<h2>') >= 0"
                    " && outl.document.body.innerHTML.indexOf('<h1>') >= 0"));
  std::string day = Run(view, "wzd.document.getElementById('today').title");
  ASSERT_EQ(day.size(), 10u) << day;
  // The reader's next-day script: the wizard moves on and the readings are
  // loaded again (a reloaded frame has a fresh window, without the mark).
  const std::string mark = "hdmn.stale = orcj.stale = outl.stale = 1; ";
  const std::string reloaded =
      " && !hdmn.stale && !orcj.stale && !outl.stale && orcj.document.readyState == 'complete'"
      " && orcj.document.body.innerHTML.indexOf('<h2>') >= 0";
  Run(view, mark + "wzd.NextDay(); 0");
  ASSERT_TRUE(Until(view, "wzd.document.getElementById('today').title > '" + day + "'" + reloaded));
  std::string next = Run(view, "wzd.document.getElementById('today').title");
  std::string notes = Run(view, "orcj.document.body.innerHTML");
  Run(view, mark + "wzd.PrevDay(); 0");
  ASSERT_TRUE(Until(view, "wzd.document.getElementById('today').title == '" + day + "'" + reloaded));
  EXPECT_NE(notes, Run(view, "orcj.document.body.innerHTML"));
  Run(view, mark + "wzd.NextDay(); 0");
  ASSERT_TRUE(Until(view, "wzd.document.getElementById('today').title == '" + next + "'" + reloaded));
  EXPECT_EQ(notes, Run(view, "orcj.document.body.innerHTML"));

  // Frame layouts: hide the hidden manna, then the notes; the last frame
  // stays; showing them again brings back the sizes they had.
  const std::string layout = "[layout, lctrl.cols, cctrl.cols, cctrl.rows].join('|')";
  EXPECT_EQ("6|0,*|50%,*|", Run(view, "SwitchFrm(1); " + layout));
  EXPECT_EQ("4|0,*||0,*", Run(view, "SwitchFrm(2); " + layout));
  EXPECT_EQ("4|0,*||0,*", Run(view, "SwitchFrm(4); " + layout));
  EXPECT_EQ("5|40%,*||0,*", Run(view, "SwitchFrm(1); " + layout));
  EXPECT_EQ("7|40%,*||50%,*", Run(view, "SwitchFrm(2); " + layout));
  EXPECT_EQ("3|40%,*||*,0", Run(view, "SwitchFrm(4); " + layout));
  EXPECT_EQ("7|40%,*||50%,*", Run(view, "SwitchFrm(4); " + layout));
  host.CloseView(view);
}

TEST_F(StudyInView, ClickingADayLinkInTheWizardMovesTheDay) {
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "indexinframe_cmb.htm"));
  ASSERT_TRUE(Until(view, "!!wzd.document.getElementById('today') && !!wzd.document.querySelector('table')"));
  std::string day = Run(view, "wzd.document.getElementById('today').title");
  // The link one day forward (in the every-day mode of the co-worker page).
  std::string target = Run(view, "wzd.document.querySelectorAll('a[href=\"1\"]')[9].title");
  Run(view, "hdmn.stale = 1; wzd.document.querySelectorAll('a[href=\"1\"]')[9].click(); 0");
  EXPECT_TRUE(Until(view, "wzd.document.getElementById('today').title == '" + target + "' && !hdmn.stale"))
      << day << " " << target;
  host.CloseView(view);
}

}  // namespace
