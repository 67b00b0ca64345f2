// A page window under the mouse: split by dragging its split boxes, and a
// file dropped on it from another program.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "reader_tree.h"

namespace reader {

// A page window splits under the mouse: the split box at its top makes two
// rows, the one at its left two columns, each a view of the same page; a
// split bar dragged onto an edge takes its views away again. The window's own
// menu on its tab has neither restore, minimise, maximise, move nor size.
TEST_F(ReaderTree, PageWindowSplitsByDraggingItsSplitBoxes) {
  UseOwnDisplay();
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  ASSERT_TRUE(WriteDemoIni({"DEFAULTPAGE=1,3,0,0", "USEGBK=0"}));  // Genesis
  fs::path shot = fs::path(SHELL_TEST_OUT) / "page_window_split.png";
  fs::remove(shot);
  pid_t reader = Start(Steps({{"wait-loads 1", "wait-title 创"},
                              Pause("s1"),
                              Pause("s2"),
                              {"wait-dump page0.rows=2"},
                              Pause("s3"),
                              {"wait-dump page0.cols=2", "wait-still", "shot " + shot.string()},
                              Pause("s4"),
                              {"wait-dump page0.rows=1"},
                              Pause("s5"),
                              {"wait-dump pagemenu"},
                              Pause("s6"),
                              {"wait-dump pagemenu=", "close"}}));
  auto s1 = Await("s1");
  EXPECT_EQ(s1["page0.rows"], "1");
  EXPECT_EQ(s1["page0.cols"], "1");
  ASSERT_FALSE(s1["page0.rowbox"].empty());
  Box area = BoxOf(s1["page0.splitter"]);
  Box rowBox = BoxOf(s1["page0.rowbox"]);
  // A drag that ends closer than 25 pixels to the edge splits nothing.
  Drag(rowBox.cx(), rowBox.cy(), rowBox.cx(), area.y + 15);
  Go("s1");
  auto s2 = Await("s2");
  EXPECT_EQ(s2["page0.rows"], "1") << "no view smaller than 25 pixels";
  Drag(rowBox.cx(), rowBox.cy(), rowBox.cx(), area.cy());
  Box colBox = BoxOf(s2["page0.colbox"]);
  Go("s2");
  auto s3 = Await("s3");
  EXPECT_EQ(s3["page0.rows"], "2");
  EXPECT_EQ(s3["page0.view10.address"], s3["page0.view00.address"]) << "a view of the same page";
  Box top = BoxOf(s3["page0.view00.rect"]);
  EXPECT_NEAR(top.y + top.h, area.cy(), 8) << "the split is where the mouse let go";
  colBox = BoxOf(s3["page0.colbox"]);
  Drag(colBox.cx(), colBox.cy(), area.cx(), colBox.cy());
  Go("s3");
  auto s4 = Await("s4");
  EXPECT_EQ(s4["page0.rows"], "2");
  EXPECT_EQ(s4["page0.cols"], "2");
  for (const char* v : {"view01", "view11"})
    EXPECT_EQ(s4["page0." + std::string(v) + ".address"], s4["page0.view00.address"]) << v;
  // The row bar dragged onto the top edge: the top row goes.
  Box rowBar = BoxOf(s4["page0.rowbar"]);
  Drag(area.x + 40, rowBar.cy(), area.x + 40, area.y + 5);
  Go("s4");
  auto s5 = Await("s5");
  EXPECT_EQ(s5["page0.rows"], "1");
  EXPECT_EQ(s5["page0.cols"], "2");
  Click(BoxOf(s5["page0.tabrect"]), 3);
  Go("s5");
  auto s6 = Await("s6");
  EXPECT_EQ(s6["pagemenu"], "关闭,|,下一个,") << "the page window's own menu";
  Xdo("key Escape");
  Go("s6");
  ASSERT_EQ(Finish(reader), 0);
}

// A file dragged from another program (a small GTK window that offers it as
// a file manager does) and dropped on a page window opens as a document of
// its own in a new page window.
TEST_F(ReaderTree, FileDroppedOnAPageWindowOpensAsADocument) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  fs::path dropped = root_ / "dropped.htm";
  WriteFile(dropped, "<html><body>dropped</body></html>");
  pid_t reader = Start(Steps({{"wait-loads 1"},
                              Pause("d1"),
                              {"wait-dump pages=2"},
                              Pause("d2"),
                              {"wait-dump active=0"},
                              Pause("d3"),
                              {"wait-dump active=1", "wait-still", DumpStep("d4"), "close"}}));
  auto d1 = Await("d1");
  EXPECT_EQ(d1["pages"], "1");
  Box view = BoxOf(d1["page0.view00.rect"]);
  ASSERT_GT(view.w, 0);
  pid_t source = fork();
  if (source == 0) {
    execl(DRAG_SOURCE_BIN, DRAG_SOURCE_BIN, dropped.c_str(), "1100", "800",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Its window is shown once xdotool finds it.
  ASSERT_EQ(system("timeout 30 xdotool search --sync --onlyvisible --name '^drag_source$' >/dev/null"), 0)
      << "waited 30 s for the window drag_source";
  // A window just shown starts no drag at once, and tells nothing when it
  // would.
  Sleep(300);
  Xdo("mousemove " + At(1140, 820) + " mousedown 1");
  for (int i = 1; i <= 12; ++i)
    Xdo("mousemove " + At(1140 + (view.cx() - 1140) * i / 12, 820 + (view.cy() - 820) * i / 12));
  Xdo("mouseup 1");
  Go("d1");
  auto d2 = Await("d2");
  kill(source, SIGTERM);
  waitpid(source, nullptr, 0);
  EXPECT_EQ(d2["pages"], "2");
  EXPECT_EQ(d2["page1.document"], dropped.string());
  EXPECT_EQ(d2["active"], "1");
  // The file joined the recent files: chosen there, its window comes back.
  Click(BoxOf(d2["page0.tabrect"]));
  Go("d2");
  auto d3 = Await("d3");
  EXPECT_EQ(d3["active"], "0");
  Click(BoxOf(d3["page0.view00.rect"]));
  Xdo("key alt+f");
  Xdo("key Down Down Down Down Down Down Down Down Down Right Return");  // 最近文件, the first
  Go("d3");
  ASSERT_EQ(Finish(reader), 0);
  auto d4 = Dump("d4");
  EXPECT_EQ(d4["pages"], "2") << "an open document is not opened twice";
  EXPECT_EQ(d4["active"], "1");
}

}  // namespace reader
