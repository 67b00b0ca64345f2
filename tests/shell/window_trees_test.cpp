// The trees of the four tables under the mouse: a chosen item opens its page
// and is written as the default page, its path is highlighted, and with
// "DEFAULT" set the saved item comes back.
#include "reader_tree.h"

namespace reader {

// Drives one reader through choices in its table trees and compares the dumps it leaves, and the
// saved setting, with what those choices should produce. Script and ChooseInTree line up the
// steps, Play runs them to the reader's exit, and only then are the dumps read. The wait-loads
// numbers count up over a whole run, so a choice that opens a page is followed by a wait for the
// next number. DEFAULTPAGE holds the active table and then the items of tables 1 to 3; table 4 has
// no number of its own there.
TEST_F(ReaderTree, ChoosingItemsWritesDefaultPageAndLoadsTheirPages) {
  UseOwnDisplay();
  WriteIni(BaseIni("DEFAULTPAGE=1,0,7,3\r\n"));
  Script({"wait-loads 1"});
  ChooseInTree(1, 23);
  Script({"wait-loads 2", DumpStep("psalms.txt")});
  ChooseInTree(1, 0);
  Script({"wait-loads 3", DumpStep("testament.txt")});
  ChooseInTree(3, 3);
  Script({"wait-loads 4", DumpStep("maps.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto psalms = Dump("psalms.txt");
  EXPECT_NE(psalms["page0.address"].find("/pendrik.htm"), std::string::npos);
  // Tree items are counted with their folders, so item 23 is not book 23: it is Psalms, book 19,
  // and its first chapter gives 19001.
  EXPECT_NE(psalms["page0.scripts"].find("fso.openchahtm(\"19001\",-2,\"Veltari圣经\");"),
            std::string::npos);
  EXPECT_EQ(psalms["pages"], "1") << "the active page window is re-navigated";
  EXPECT_EQ(Fields(psalms, "tablesel.", {"active", "1", "2", "3", "4"}), "active=1 1=23 2=7 3=3 4=0");
  auto testament = Dump("testament.txt");
  EXPECT_NE(testament["page0.address"].find("/chaord.htm"), std::string::npos);
  auto maps = Dump("maps.txt");
  EXPECT_NE(maps["page0.address"].find("/tu01.htm"), std::string::npos);
  EXPECT_EQ(maps["curtable"], "3");
  // The start value was 1,0,7,3. Choosing 23 and then 0 in table 1 leaves its number at 0 again,
  // the 7 of table 2 is untouched, and the last choice makes table 3 active. Its item was already
  // 3, yet choosing it still opened a page.
  EXPECT_NE(Ini().find("DEFAULTPAGE=3,0,7,3\r\n"), std::string::npos) << Ini();
}

// Items 3 and 4 lie under folder 2 and item 9 under folder 8. Going from 3 to 9 and back to 4
// shows that the open image, 3, moves to the new folder and that the folder left behind returns to
// 2.
TEST_F(ReaderTree, PathOfTheChosenBookIsHighlighted) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  Script({"wait-loads 1"});
  ChooseInTree(1, 3);
  ChooseInTree(1, 9);
  Script({DumpStep("d2.txt")});
  ChooseInTree(1, 4);
  Script({DumpStep("d3.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto d2 = Dump("d2.txt");
  EXPECT_EQ(Fields(d2, TreeItem(ID_PANE_BIBLE, 8), {"depth", "image", "selectedimage"}), "depth=1 image=3 selectedimage=3") << "旧约历史书 shows the open folder";
  EXPECT_EQ(Fields(d2, TreeItem(ID_PANE_BIBLE, 2), {"depth", "image", "selectedimage"}), "depth=1 image=2 selectedimage=3");
  // The root lies on the path of every book but keeps its own image 0, so the highlight is checked
  // at depth 1 only.
  EXPECT_EQ(Fields(d2, TreeItem(ID_PANE_BIBLE, 0), {"depth", "image", "selectedimage"}), "depth=0 image=0 selectedimage=0");
  auto d3 = Dump("d3.txt");
  EXPECT_EQ(Fields(d3, TreeItem(ID_PANE_BIBLE, 8), {"depth", "image", "selectedimage"}), "depth=1 image=2 selectedimage=3");
  EXPECT_EQ(Fields(d3, TreeItem(ID_PANE_BIBLE, 2), {"depth", "image", "selectedimage"}), "depth=1 image=3 selectedimage=3");
}

TEST_F(ReaderTree, DefaultRestoresTheSavedItemWithoutWritingAgain) {
  // A value in a form the reader never writes: a second write would show.
  WriteIni(BaseIni("DEFAULTPAGE=1,23\r\n", true));
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d[Pane(ID_PANE_BIBLE, ".shown")], "1");
  EXPECT_EQ(d[Tree(ID_PANE_BIBLE, "selected")], "23,诗篇");
  EXPECT_EQ(d[Tree(ID_PANE_BIBLE, "saveditem")], "诗篇");
  EXPECT_NE(d["page0.address"].find("/pendrik.htm"), std::string::npos);
  EXPECT_NE(d["page0.scripts"].find("\"19001\""), std::string::npos);
  EXPECT_EQ(d["page0.navigations"], "1") << "the restore step does not navigate again";
  // The line end belongs to the searched text: a rewrite in the four-number form, 1,23,0,0, would
  // not match.
  EXPECT_NE(Ini().find("DEFAULTPAGE=1,23\r\n"), std::string::npos) << Ini();
}

// The saved table is 4, but the last number, 7, is the item of table 3. The reader therefore comes
// up with table 3 current and item 7 selected in the reference pane.
TEST_F(ReaderTree, DefaultWithThePoemTableActiveShowsTheReferencePane) {
  WriteIni(BaseIni("DEFAULTPAGE=4,5,6,7\r\n", true));
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(Fields(d, Pane(ID_PANE_REFER, "."), {"shown", "created"}), "shown=1 created=1");
  EXPECT_EQ(d["curtable"], "3");
  EXPECT_EQ(d[Tree(ID_PANE_REFER, "selected")], "7,以色列王国");
  EXPECT_NE(d["page0.address"].find("/tu04.htm"), std::string::npos);
}

TEST_F(ReaderTree, WithDefaultTheFirstChoiceInEachTreeRestoresItsItem) {
  UseOwnDisplay();
  WriteIni(BaseIni("DEFAULTPAGE=1,3,6,0\r\n", true));
  Script({"wait-loads 1"});
  ChooseInTree(4, 5);
  // No load can be waited for here, because the first choice in a tree must not open a page; the
  // navigation count in the dump proves it.
  Script({kWhatMustNotCome, DumpStep("poem1.txt")});
  ChooseInTree(4, 6);
  Script({"wait-loads 2", DumpStep("poem2.txt")});
  ChooseInTree(2, 9);
  // Restoring loads nothing, so the step waits for the selection to go from the clicked item 9 to
  // the saved item 6.
  Script({"wait-dump " + Tree(ID_PANE_STUDY, "selected=6,逃城的真义"), DumpStep("study.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto poem1 = Dump("poem1.txt");
  EXPECT_EQ(poem1["page0.navigations"], "1") << "the first choice opens nothing";
  EXPECT_EQ(poem1[Tree(ID_PANE_POEMS, "selected")], "-1,") << "the poem tree has no saved item";
  auto poem2 = Dump("poem2.txt");
  EXPECT_EQ(poem2["page0.navigations"], "2");
  EXPECT_NE(poem2["page0.address"].find("/M005.htm"), std::string::npos);
  // The poem choice sets only the number of table 4; the active table in the dump stays 1, while
  // the setting checked at the end names table 4.
  EXPECT_EQ(Fields(poem2, "tablesel.", {"active", "1", "2", "3", "4"}), "active=1 1=3 2=6 3=0 4=6");
  auto study = Dump("study.txt");
  EXPECT_EQ(study[Tree(ID_PANE_STUDY, "selected")], "6,逃城的真义") << "replaced by the saved item";
  EXPECT_EQ(Fields(study, TreeItem(ID_PANE_STUDY, 6), {"depth"}), "depth=0") << "逃城的真义 is a top item";
  EXPECT_EQ(study["page0.navigations"], "2");
  EXPECT_NE(Ini().find("DEFAULTPAGE=4,3,6,0\r\n"), std::string::npos) << Ini();
}

TEST_F(ReaderTree, RestartWithDefaultRestoresTheItemAndTheChapter) {
  WriteIni(BaseIni("", true));
  bool component = WithComponent();
  // With "DEFAULT" set the first choice only restores (here: nothing); the
  // second opens Psalms.
  UseOwnDisplay();
  Script({"wait-loads 1"});
  ChooseInTree(1, 3);
  ChooseInTree(1, 23);
  Script({"wait-loads 2", "close"});
  ASSERT_EQ(Play(), 0);
  // The setting was absent at the start, so the tables in which nothing was chosen are written as
  // 0.
  EXPECT_NE(Ini().find("DEFAULTPAGE=1,23,0,0\r\n"), std::string::npos) << Ini();
  std::vector<std::string> steps = {"wait-loads 1"};
  // The settings of the test name no book: the title is the chapter's number.
  if (component) steps.push_back("wait-title 1");
  steps.insert(steps.end(), {DumpStep("d.txt"), "close"});
  // This second reader starts from the file the first one wrote, so the ini must not be written
  // anew between the two runs.
  ASSERT_EQ(Run(steps), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d[Tree(ID_PANE_BIBLE, "selected")], "23,诗篇");
  EXPECT_NE(d["page0.scripts"].find("\"19001\""), std::string::npos);
  if (component) {
    EXPECT_NE(d["page0.title"], "页1");
    EXPECT_NE(d["title"].find(d["page0.title"]), std::string::npos);
  }
}

}  // namespace reader
