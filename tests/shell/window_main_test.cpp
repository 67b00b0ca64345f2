// The main window as it starts: its menus, toolbars and panes, its place,
// the first page it loads and names, and what it writes back at close.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "reader_tree.h"

namespace reader {

TEST_F(ReaderTree, MainWindowHasItsMenusToolbarsAndPanes) {
  WriteIni(BaseIni());
  fs::path shot = fs::path(SHELL_TEST_OUT) / "main_window.png";
  fs::remove(shot);
  ASSERT_EQ(Run({"wait-loads 1", WaitPane(ID_PANE_NOTES), DumpStep("d.txt"), "shot " + shot.string(),
                 "processes " + (root_ / "p.txt").string(), "close"}),
            0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d["menu.文档&F"],
            MenuIds({ID_NEW_PAGE, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_IMPORT_NOTES,
                     ID_EXPORT_NOTES, 0, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, 0,
                     kRecentFilesMenu, 0, ID_APP_EXIT}))
      << "the recent-file popup has no id of its own";
  EXPECT_EQ(d["menu.面版&V"], MenuIds({0, ID_PANE_BIBLE, ID_PANE_REFER, ID_PANE_STUDY, ID_PANE_POEMS,
                                      ID_PANE_SETTINGS, 0, ID_PANE_NOTES, ID_PANE_RESULTS,
                                      ID_FULL_SCREEN}));
  EXPECT_EQ(d["menu.浏览"], MenuIds({ID_BACK, ID_FORWARD, ID_SLIDE_MODE, ID_FIND, 0, ID_FRAME_MANNA,
                                     ID_FRAME_NOTES, ID_FRAME_OUTLINE, 0, ID_MSG_MODE, ID_SIMPLIFIED,
                                     ID_NEW_LAYOUT}));
  EXPECT_EQ(d["menu.工具栏"], MenuIds({ID_VIEW_TOOLBAR, ID_TOOLBAR_SECOND, ID_TOOLBAR_SECOND + 1,
                                      ID_TOOLBAR_LAST, 0, ID_CUSTOMIZE}))
      << "one item a toolbar, and the customize dialog";
  EXPECT_EQ(d["menu.窗口&W"], MenuIds({ID_WINDOW_NEW, 0, ID_AUTOHIDE_ALL, ID_WORKSPACE, ID_CLOSE_ALL, 0,
                                      ID_WINDOW_LIST, 0, ID_MORE_WINDOWS}));
  EXPECT_EQ(d["menu.帮助&H"], MenuIds({0, ID_APP_ABOUT}));
  EXPECT_EQ(d["bar.标准栏.shown"], "1");
  EXPECT_EQ(d["toolbar.标准栏"],
            BarIds({ID_NEW_PAGE, ID_APP_BUTTON, ID_FILE_OPEN, ID_FILE_SAVE, ID_SAVE_ALL, 0,
                           ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_EDIT_UNDO, ID_EDIT_REDO, 0,
                           ID_SEARCH_RANGE, 0, ID_SEARCH_WORDS, ID_SEARCH, 0, ID_PANE_BIBLE,
                           ID_PANE_REFER, ID_PANE_STUDY, ID_OTHER_PANES}));
  EXPECT_EQ(d["bar.网页栏.shown"], "1");
  EXPECT_EQ(d["toolbar.网页栏"],
            BarIds({ID_BACK, ID_FORWARD, ID_STOP, ID_REFRESH, ID_FIND, 0, ID_SLIDE_MODE,
                           ID_FRAME_MANNA, ID_FRAME_NOTES, ID_FRAME_OUTLINE, ID_PREV_DAY, ID_NEXT_DAY,
                           ID_MSG_MODE, ID_SIMPLIFIED, ID_NEW_LAYOUT, 0, ID_WEB_COMBO}));
  EXPECT_EQ(d["bar.风格栏.shown"], "1");
  EXPECT_EQ(d["toolbar.风格栏"],
            BarIds({ID_THEME_BARS, ID_THEME_PANES, ID_THEME_TASKPANEL, ID_THEME_GRID}));
  EXPECT_EQ(d["bar.全屏.shown"], "0");
  EXPECT_EQ(d["toolbar.全屏"], BarIds({ID_FULL_SCREEN}));
  EXPECT_EQ(d["searchwords"], "恶人 喜悦|基督教|试 临 兄|");
  EXPECT_EQ(d["split"], Id(ID_PANE_SETTINGS) + ":选项");
  const std::vector<std::string> state = {"shown", "created", "autohidden", "group", "groupshown"};
  EXPECT_EQ(Fields(d, Pane(ID_PANE_BIBLE, "."), state),
            "shown=1 created=1 autohidden=0 group=left groupshown=1");
  EXPECT_EQ(Fields(d, Pane(ID_PANE_REFER, "."), state),
            "shown=0 created=0 autohidden=0 group=left groupshown=1");
  EXPECT_EQ(Fields(d, Pane(ID_PANE_SETTINGS, "."), state),
            "shown=0 created=0 autohidden=1 group=right groupshown=0");
  EXPECT_EQ(d[Pane(ID_PANE_SETTINGS, ".edge")], "1") << "collapsed at the right edge";
  EXPECT_EQ(d[Pane(ID_PANE_BIBLE, ".edge")], "0");
  // A caption tells its pane group's shown pane (for its context menu).
  EXPECT_EQ(d[Pane(ID_PANE_BIBLE, ".caption")], Id(ID_PANE_BIBLE));
  EXPECT_EQ(d[Pane(ID_PANE_NOTES, ".caption")], Id(ID_PANE_NOTES));
  EXPECT_EQ(Fields(d, Pane(ID_PANE_RESULTS, "."), state),
            "shown=0 created=0 autohidden=0 group=bottom groupshown=1");
  EXPECT_EQ(Fields(d, Pane(ID_PANE_NOTES, "."), state),
            "shown=1 created=1 autohidden=0 group=bottom groupshown=1");
  EXPECT_EQ(d["statusfields"], "4");
  EXPECT_EQ(d["pages"], "1");
  EXPECT_EQ(d["page0.address"].substr(0, 6), "res://");
  EXPECT_NE(d["page0.address"].find("/chaord.htm"), std::string::npos);
  EXPECT_NE(d["page0.size"], "0x0");
  EXPECT_EQ(d["curtable"], "1");
  // All views share one web process (and so one engine object).
  auto p = Dump("p.txt");
  EXPECT_NE(p["page.process"], "0");
  EXPECT_NE(p["page.process"], "");
  EXPECT_EQ(p["page.process"], p[Pane(ID_PANE_NOTES, ".process")]);
  // The Bible tree: two testaments with their groups.
  const std::pair<int, const char*> items[] = {
      {0, "depth=0 image=0 selectedimage=0 expanded=1 text=旧约全书"},
      {2, "depth=1 image=2 selectedimage=3 expanded=0 text=摩西五经"},
      {3, "depth=2 image=4 selectedimage=5 expanded=0 text=创世纪"},
      {46, "depth=0 image=1 selectedimage=1 expanded=1 text=新约全书"},
      {55, "depth=3 image=4 selectedimage=5 expanded=0 text=罗马书"},
      {77, "depth=1 image=4 selectedimage=5 expanded=0 text=启示录"},
  };
  for (const auto& [record, fields] : items)
    EXPECT_EQ(Fields(d, TreeItem(ID_PANE_BIBLE, record), kTreeItemFields), fields) << record;
  EXPECT_TRUE(fs::exists(shot));
}

TEST_F(ReaderTree, WithoutSettingsTheWindowOpensAtTheDefaultRectangle) {
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d["rect"], "0,0,700,400");
  EXPECT_EQ(Fields(d, "tablesel.", {"active", "1", "2", "3", "4"}), "active=0 1=0 2=0 3=0 4=0");
}

TEST_F(ReaderTree, WindowRectangleIsSavedOnCloseAndRestored) {
  WriteIni(BaseIni() +
           "[WINDOWPLACEMENT]\r\nLEFT=-8\r\nTOP=40\r\nRIGHT=760\r\nBOTTOM=580\r\n");
  UseOwnDisplay();
  Script({"wait-loads 1", DumpStep("d1.txt")});
  Menu(ID_APP_EXIT);  // closed as a user closes it: the rectangle is written now
  ASSERT_EQ(Play(), 0);
  EXPECT_EQ(Dump("d1.txt")["rect"], "0,40,760,580");
  std::string ini = Ini();
  EXPECT_NE(ini.find("LEFT=0\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("TOP=40\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("RIGHT=760\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("BOTTOM=580\r\n"), std::string::npos) << ini;
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d2.txt"), "close"}), 0);
  EXPECT_EQ(Dump("d2.txt")["rect"], "0,40,760,580");
}

TEST_F(ReaderTree, FramesWordAndBookPageAfterLoading) {
  WriteIni("[config]\r\nDEFAULT=0\r\nBOOKDEFAULT=1\r\nBOOKPAGE=\r\nHOB=14\r\n"
           "DEFAULTPAGE=1,3,0,0\r\n");
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0);
  auto d = Dump("d.txt");
  std::string ini = Ini();
  EXPECT_NE(ini.find("BOOKPAGE=" + std::string(68, '!') + "\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("HOB=15\r\n"), std::string::npos) << ini;
  EXPECT_EQ(d["hob"], "14");
  EXPECT_NE(d["page0.scripts"].find("\"01001\""), std::string::npos);
  EXPECT_NE(d["page0.scripts"].find("SwitchFrm(1)"), std::string::npos);
}

// At first start the page window shows the preface, named by its heading
// on its tab and in the caption.
TEST_F(ReaderTree, FirstStartNamesThePrefaceByItsHeading) {
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  // The texts themselves, not a link out of the installation, which the
  // component does not follow.
  fs::remove(root_ / "cfg" / "sys");
  fs::copy(fs::path(DEMO_CFG_DIR) / "sys", root_ / "cfg" / "sys", fs::copy_options::recursive);
  ASSERT_TRUE(WriteDemoIni({"USEGBK=0"}));
  fs::path shot = fs::path(SHELL_TEST_OUT) / "first_start.png";
  ASSERT_EQ(Run({"wait-loads 1", "wait-title \u5e8f\u8a00", "wait-dump title~\u5e8f\u8a00", "wait-still", DumpStep("d.txt"),
                 "shot " + shot.string(), "close"}),
            0);
  auto d = Dump("d.txt");
  EXPECT_EQ("\u5e8f\u8a00", d["page0.title"]);
  EXPECT_EQ(d["page0.tab"], d["page0.title"]);
  EXPECT_NE(std::string::npos, d["title"].find("\u5e8f\u8a00")) << d["title"];
  EXPECT_EQ(std::string::npos, d["title"].find("\u9875" "1")) << d["title"];  // "页1"
}

// The first page view starts loading before the frame is built. Whichever
// table's record is restored, its page is asked for once and loads once,
// in the web process that the notes view shares.
TEST_F(ReaderTree, FirstPageLoadsTheRestoredRecordOnceInTheSharedWebProcess) {
  struct Case {
    const char* defaultPage;
    const char* page;
  } cases[] = {
      {"2,0,5,0", "/keepwatchsuffrage.htm"},  // the study table, record 5
      {"3,0,0,4", "/tu01.htm"},               // the reference table, record 4
      {"1,51,0,0", "/pendrik.htm"},           // the Bible table, John
      {"1,0,0,0", "/chaord.htm"},             // the Bible table's header
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultPage);
    WriteIni(BaseIni(std::string("DEFAULTPAGE=") + c.defaultPage + "\r\n", true));
    ASSERT_EQ(Run({"wait-loads 1", kWhatMustNotCome, DumpStep("d.txt"), "processes " + (root_ / "p.txt").string(),
                   "close"}),
              0);
    auto d = Dump("d.txt");
    EXPECT_EQ(d["pages"], "1");
    EXPECT_NE(d["page0.address"].find(c.page), std::string::npos) << d["page0.address"];
    EXPECT_EQ(d["page0.navigations"], "1");
    EXPECT_EQ(d["page0.loads"], "1");
    auto p = Dump("p.txt");
    EXPECT_NE(p["page.process"], "0");
    EXPECT_EQ(p["page.process"], p[Pane(ID_PANE_NOTES, ".process")]);
  }
}

// With PENDRIK_TIMING set, the reader writes one line on standard error when
// the component has named the chapter it built, and one once that chapter is
// on the screen, each naming it.
TEST_F(ReaderTree, TimingNoteTellsWhenTheRestoredChapterIsPainted) {
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  ASSERT_TRUE(WriteDemoIni({"DEFAULT=1", "DEFAULTPAGE=1,51,0,0", "BOOKDEFAULT=1", "BOOKPAGE=" + std::string(43, '!') +
                                                                                  "#" + std::string(24, '!')}));
  // The reader inherits standard error and the variable.
  fs::path err = root_ / "stderr.txt";
  int file = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  int saved = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  close(file);
  setenv("PENDRIK_TIMING", "1", 1);
  pid_t pid = Start({"wait-title 3", "wait-file " + (root_ / "go").string(), "close"});
  // The note comes after the title, once the page has painted.
  std::string text;
  for (int i = 0; i < 300 && text.find("\n", text.find("pendrik: first page painted")) == std::string::npos; ++i) {
    Sleep(100);
    text = ReadFile(err);
  }
  std::ofstream(root_ / "go") << "";
  int status = Finish(pid);
  unsetenv("PENDRIK_TIMING");
  dup2(saved, STDERR_FILENO);
  close(saved);
  ASSERT_EQ(status, 0);
  size_t named = text.find("pendrik: first page named ");
  size_t at = text.find("pendrik: first page painted ");
  ASSERT_NE(named, std::string::npos) << text;
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_LT(named, at) << "named before painted";
  for (size_t start : {named, at}) {
    std::string line = text.substr(start, text.find('\n', start) - start);
    EXPECT_NE(line.find(" ms after start: "), std::string::npos) << line;
    EXPECT_NE(line.find(u8"3章"), std::string::npos) << line;
  }
  EXPECT_EQ(text.find("pendrik: first page named", named + 1), std::string::npos) << "one note only";
  EXPECT_EQ(text.find("pendrik: first page painted", at + 1), std::string::npos) << "one note only";
}

}  // namespace reader
