// The toolbars and the customize dialog under the mouse: the theme buttons
// and save-as, toolbars hidden, buttons added, shortcuts given, cut-off
// buttons behind the chevron, and all of it kept in the layout file.

#include "reader_tree.h"

namespace reader {

// The theme commands cycle their numbers (skipping those not offered) and
// check the command used last; save-as names the page after the file.
TEST_F(ReaderTree, ThemeCommandsAndSaveAs) {
  UseOwnDisplay();
  // A window wide enough for every toolbar button.
  WriteIni(BaseIni() + "[WINDOWPLACEMENT]\r\nLEFT=0\r\nTOP=0\r\nRIGHT=1200\r\nBOTTOM=900\r\n");
  fs::path saved = root_ / "saved.htm";
  Script({"wait-loads 1", DumpStep("start.txt")});
  for (int id : {ID_THEME_BARS, ID_THEME_BARS, ID_THEME_BARS, ID_THEME_PANES, ID_THEME_TASKPANEL})
    Button(id);
  Menu(ID_PANE_SETTINGS);
  Script({WaitPane(ID_PANE_SETTINGS)});
  Button(ID_THEME_GRID);
  Script({DumpStep("themes.txt")});
  // Saved under a name typed into the dialog; then the dialog cancelled.
  Menu(ID_FILE_SAVE_AS);
  AnswerFileDialog(saved.string());
  Menu(ID_FILE_SAVE_AS);
  AnswerFileDialog("");
  Script({DumpStep("saved.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  EXPECT_EQ(Fields(Dump("start.txt"), "theme.", {"bars", "panes", "taskpanel", "grid"}), "bars=2 panes=1 taskpanel=2 grid=2");
  EXPECT_EQ(Fields(Dump("themes.txt"), "theme.", {"bars", "panes", "taskpanel", "grid"}), "bars=7 panes=2 taskpanel=3 grid=3");
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_EQ(Dump("saved.txt")["page0.title"], "saved.htm");
}

// The customize dialog under the mouse: a right click on a toolbar lists the
// toolbars and the dialog; unchecking a toolbar there hides it, also after a
// restart.
TEST_F(ReaderTree, CustomizeDialogHidesAToolbarForGood) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1"},
                              CustomizeSteps("c"),
                              {"wait-still", ShotStep("customize.png")},
                              Pause("c2"),
                              {"wait-customize closed", "wait-still", DumpStep("c3")},
                              MenuSteps("exit", ID_APP_EXIT)}));
  auto c1 = Await("c1");
  EXPECT_EQ(c1["bar.网页栏.shown"], "1");
  ASSERT_FALSE(c1[ToolRect(ID_BACK)].empty());
  auto c2 = OpenCustomize(c1, "c");
  EXPECT_EQ(c2["customize.open"], "1");
  EXPECT_EQ(c2["customize.bar1"], "网页栏,1");
  EXPECT_EQ(c2["customize.bar3"], "全屏,0");
  Click(BoxOf(c2["customize.bar1.rect"]));
  Click(BoxOf(c2["customize.ok"]));
  Go("c2");
  ChooseFromMenu("exit", ID_APP_EXIT);  // closed as a user closes it: the layout is written now
  ASSERT_EQ(Finish(reader), 0);
  auto c3 = Dump("c3");
  EXPECT_EQ(c3["bar.网页栏.shown"], "0");
  EXPECT_EQ(c3["bar.标准栏.shown"], "1");
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("c4"), "close"}), 0);
  EXPECT_EQ(Dump("c4")["bar.网页栏.shown"], "0") << "kept in the layout file";
}

// The 工具栏 menu, opened by its title, names every toolbar as the customize
// dialog does (the first one 标准栏, not by the stock command's text).
TEST_F(ReaderTree, ToolbarsMenuNamesTheBarsAsTheCustomizeDialogDoes) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  const std::string first = "menuitem." + Id(ID_VIEW_TOOLBAR);
  auto open = [first](DumpValues& d) {
    if (!d[first].empty()) return;
    ASSERT_FALSE(d["menutitle.工具栏"].empty());
    Click(BoxOf(d["menutitle.工具栏"]));
  };
  Script({"wait-loads 1"});
  Act(open);
  Script({"wait-menuitem " + Id(ID_VIEW_TOOLBAR) + " open 40"});
  Act(open);
  Script({"wait-menuitem " + Id(ID_VIEW_TOOLBAR) + " open", kMenuOpening, "wait-still",
          ShotStep("toolbars_menu.png")});
  std::vector<std::string> labels;
  Act([&](DumpValues& d) {
    labels = {d[first + ".label"]};
    for (int i = 0; i < 3; ++i) labels.push_back(d["menuitem." + Id(ID_TOOLBAR_SECOND + i) + ".label"]);
    Xdo("key Escape");
  });
  Script({"wait-menuitem " + Id(ID_VIEW_TOOLBAR) + " closed", "close"});
  ASSERT_EQ(Play(), 0);
  EXPECT_EQ(labels, (std::vector<std::string>{"标准栏", "网页栏", "风格栏", "全屏"}));
}

// The buttons and shortcuts the customize dialog leaves are kept in the
// layout file; commands no toolbar may hold are dropped when it is read.
TEST_F(ReaderTree, CustomizedButtonsAndShortcutsComeBackFromTheLayoutFile) {
  WriteIni(BaseIni());
  ASSERT_EQ(Run({"wait-loads 1", "close"}), 0);
  std::string xml = ReadFile(root_ / "pendrik.xml");
  auto change = [&xml](const std::string& from, const std::string& to) {
    size_t at = xml.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << xml;
    xml.replace(at, from.size(), to);
  };
  // 9999 names no command.
  change("buttons=\"" + Join({ID_THEME_BARS, ID_THEME_PANES, ID_THEME_TASKPANEL, ID_THEME_GRID}) + "\"",
         "buttons=\"" + Join({ID_THEME_PANES, 0, ID_APP_ABOUT, 9999, ID_THEME_BARS}) + "\"");
  change("keys=\"Ctrl+N\"", "keys=\"Ctrl+M\"");
  WriteFile(root_ / "pendrik.xml", xml);
  UseOwnDisplay();
  Script({"wait-loads 1", DumpStep("d.txt")});
  Menu(ID_APP_EXIT);  // closed as a user closes it: the layout is written back now
  ASSERT_EQ(Play(), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d["toolbar.风格栏"], BarIds({ID_THEME_PANES, 0, ID_APP_ABOUT, ID_THEME_BARS}))
      << "the about command added, 9999 dropped";
  xml = ReadFile(root_ / "pendrik.xml");
  EXPECT_NE(xml.find("keys=\"Ctrl+M\""), std::string::npos);
  EXPECT_EQ(xml.find("keys=\"Ctrl+N\""), std::string::npos);
}

// A window narrower than the toolbars: the rows wrap, every bar starts in the
// window, and a button cut off at the edge is reached through its bar's
// chevron.
TEST_F(ReaderTree, CutOffToolbarButtonsAreReachedThroughTheChevron) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1"},
                              Pause("o1"),
                              Pause("o2"),
                              {"wait-still", ShotStep("toolbars_640.png")},
                              Pause("o3"),
                              {"wait-any-menu open"},
                              Pause("o3-menu"),
                              {"wait-dump " + Pane(ID_PANE_REFER, ".shown=1"), "wait-still"},
                              {DumpStep("o4"), "close"}}));
  auto o1 = Await("o1");
  std::string xid = o1["frame.xid"];
  Xdo("windowsize " + xid + " 640 480");
  Go("o1");
  auto o2 = Await("o2");
  Box client = BoxOf(o2["frame.client"]);
  EXPECT_EQ(client.w, 640);
  for (const char* name : {"标准栏", "网页栏", "风格栏"}) {
    Box bar = BoxOf(o2[std::string("bar.") + name + ".rect"]);
    EXPECT_GE(bar.x, client.x) << name;
    EXPECT_LE(bar.x + bar.w, client.x + client.w) << name << " ends in the window";
    // What does not fit is behind the bar's chevron.
    if (!o2[std::string("bar.") + name + ".cut"].empty())
      EXPECT_FALSE(o2[std::string("bar.") + name + ".overflow"].empty()) << name;
  }
  EXPECT_NE(o2["bar.网页栏.row"], o2["bar.标准栏.row"]) << "the rows wrapped";
  // Narrower still: the standard bar is cut after the Bible button.
  Box bible = BoxOf(o2[ToolRect(ID_PANE_BIBLE)]);
  Box overflow = BoxOf(o2["bar.标准栏.overflow"]);
  int width = bible.x + bible.w + overflow.w + 4 - client.x;
  Xdo("windowsize " + xid + " " + std::to_string(width) + " 480");
  Go("o2");
  auto o3 = Await("o3");
  std::string cut = o3["bar.标准栏.cut"];
  ASSERT_EQ(cut.substr(0, 4), Id(ID_PANE_REFER) + ",") << cut;
  EXPECT_EQ(o3[Pane(ID_PANE_REFER, ".shown")], "0");
  Click(BoxOf(o3["bar.标准栏.overflow"]));
  Go("o3");
  Await("o3-menu");
  Xdo("key Down Return");  // the first button cut off: "参考"
  Go("o3-menu");
  ASSERT_EQ(Finish(reader), 0);
  auto o4 = Dump("o4");
  EXPECT_EQ(o4[Pane(ID_PANE_REFER, ".shown")], "1") << "the reference pane was shown";
}

// A window so narrow that the standard bar is cut before the search words'
// box: its chevron offers a way to type the search words, and the search
// runs with them.
TEST_F(ReaderTree, SearchWordsAreTypedThroughTheChevronOfANarrowWindow) {
  // With a window manager, which gives the dialog the keys.
  UseOwnDisplay(true);
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1"},
                              Pause("w1"),
                              Pause("w2"),
                              {"wait-any-menu open"},
                              Pause("w3"),
                              {"wait-textdialog open", ShotStep("search_words_dialog.png")},
                              Pause("w4"),
                              {"wait-textdialog closed", "wait-dump " + Pane(ID_PANE_RESULTS, ".shown=1"),
                               "wait-dump " + Pane(ID_PANE_RESULTS, ".scripts~zq7"), DumpStep("w5"), "close"}}));
  auto w1 = Await("w1");
  Box client = BoxOf(w1["frame.client"]);
  Box words = BoxOf(w1["searchwords.rect"]);
  ASSERT_FALSE(words.empty());
  // The bar's end a little into the box, where the chevron stands.
  Xdo("windowsize " + w1["frame.xid"] + " " + std::to_string(words.x + words.w / 2 - client.x) + " 480");
  Go("w1");
  auto w2 = Await("w2");
  std::string cut = "," + w2["bar.标准栏.cut"];
  ASSERT_NE(cut.find("," + Id(ID_SEARCH_WORDS) + ","), std::string::npos) << "the words' box fits: " << cut;
  Click(BoxOf(w2["bar.标准栏.overflow"]));
  Go("w2");
  Await("w3");
  Xdo("key Down Return");  // the chevron's first item
  Go("w3");
  auto w4 = Await("w4");
  ASSERT_FALSE(w4["textdialog.text"].empty());
  Click(BoxOf(w4["textdialog.text"]));
  Xdo("key ctrl+a");
  Xdo("type zq7");
  Xdo("key Return");
  Go("w4");
  ASSERT_EQ(Finish(reader), 0) << "no dialog took the words";
  auto w5 = Dump("w5");
  EXPECT_NE(w5["searchwords"].find("zq7|"), std::string::npos) << w5["searchwords"];
  EXPECT_NE(w5[Pane(ID_PANE_RESULTS, ".scripts")].find("zq7"), std::string::npos)
      << w5[Pane(ID_PANE_RESULTS, ".scripts")];
}

// The commands page under the mouse: a command of the menu bar added to the
// standard toolbar stays there after a restart.
TEST_F(ReaderTree, CustomizeDialogAddsAMenuCommandToAToolbar) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1"},
                              CustomizeSteps("k", 1),
                              {"wait-still", ShotStep("customize_commands.png")},
                              Pause("k3"),
                              {"wait-customize closed", "wait-still", DumpStep("k4")},
                              MenuSteps("exit", ID_APP_EXIT)}));
  auto k3 = CustomizePage(Await("k1"), "k", 1);  // 命令
  EXPECT_EQ(k3["customize.page"], "1");
  ASSERT_FALSE(k3["customize.commands"].empty());
  Box commands = BoxOf(k3["customize.commands"]);
  // The first command of the list: "文档: 新页" (130).
  Click(Box{commands.x + 10, commands.y + 4, 20, 8});
  Click(BoxOf(k3["customize.add"]));
  Click(BoxOf(k3["customize.ok"]));
  Go("k3");
  ChooseFromMenu("exit", ID_APP_EXIT);  // closed as a user closes it: the layout is written now
  ASSERT_EQ(Finish(reader), 0);
  std::string bar = Dump("k4")["toolbar.标准栏"];
  ASSERT_GE(bar.size(), 8u);
  EXPECT_EQ(bar.substr(bar.size() - 8), BarIds({ID_OTHER_PANES, ID_NEW_PAGE})) << bar;
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("k5"), "close"}), 0);
  EXPECT_EQ(Dump("k5")["toolbar.标准栏"], bar) << "kept in the layout file";
}

// The keyboard page under the mouse and keys: a new shortcut for the first
// command of the menu bar is kept in the layout file.
TEST_F(ReaderTree, CustomizeDialogGivesACommandAShortcut) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1"},
                              CustomizeSteps("s", 2),
                              Pause("s3"),
                              {"wait-still", ShotStep("customize_keyboard.png")},
                              Pause("s4"),
                              {"wait-customize closed"},
                              MenuSteps("exit", ID_APP_EXIT)}));
  auto s3 = CustomizePage(Await("s1"), "s", 2);  // 键盘
  ASSERT_FALSE(s3["customize.keycommands"].empty());
  Box commands = BoxOf(s3["customize.keycommands"]);
  Click(Box{commands.x + 10, commands.y + 4, 20, 8});  // "文档: 新页" (130)
  Click(BoxOf(s3["customize.newkey"]));
  Xdo("type Ctrl+M");
  Click(BoxOf(s3["customize.assign"]));
  Go("s3");
  auto s4 = Await("s4");
  Click(BoxOf(s4["customize.ok"]));
  Go("s4");
  ChooseFromMenu("exit", ID_APP_EXIT);  // closed as a user closes it: the layout is written now
  ASSERT_EQ(Finish(reader), 0);
  std::string xml = ReadFile(root_ / "pendrik.xml");
  EXPECT_NE(xml.find("<Key command=\"" + Id(ID_NEW_PAGE) + "\" keys=\"Ctrl+M\"/>"), std::string::npos) << xml;
}

}  // namespace reader
