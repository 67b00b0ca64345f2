// The docking panes under the mouse and the layout file: the pane menu,
// floating, docking, the pin, full screen, and the arrangement kept from
// one run to the next.
#include "layout_file.h"
#include "reader_tree.h"

namespace reader {

TEST_F(ReaderTree, PaneContextMenuAndFullScreen) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  Script({"wait-loads 1"});
  PaneMenu(ID_PANE_BIBLE, "f");  // 浮动&F
  Script({DumpStep("float.txt")});
  PaneMenu(ID_PANE_BIBLE, "k");  // 停靠&k
  Script({DumpStep("dock.txt")});
  // The floating group, shown over the menu bar, dragged out of the way.
  Act([](DumpValues& d) {
    Box from = BoxOf(d["group.left.framerect"]);
    Drag(from.x + 40, from.y + 6, 900, 600);
  });
  PaneMenu(ID_PANE_NOTES, "a");  // 自动隐藏&A
  Script({DumpStep("hidden.txt")});
  // The notes pane slid out by its button on the edge and docked again by
  // its pin; then full screen and back.
  Act([](DumpValues& d) { Click(BoxOf(d[Pane(ID_PANE_NOTES, ".edgetool")])); });
  Script({"wait-dump group.bottom.flyout=1"});
  Act([](DumpValues& d) { Click(BoxOf(d["group.bottom.pin"])); });
  Script({"wait-dump group.bottom.autohidden=0"});
  Menu(ID_FULL_SCREEN);
  Script({DumpStep("full.txt")});
  Button(ID_FULL_SCREEN);
  Script({DumpStep("back.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  EXPECT_EQ(Fields(Dump("float.txt"), Pane(ID_PANE_BIBLE, "."), kPaneFields),
            "shown=1 created=1 autohidden=0 group=left groupshown=1 floating=1 dockable=0");
  EXPECT_EQ(Fields(Dump("dock.txt"), Pane(ID_PANE_BIBLE, "."), kPaneFields),
            "shown=1 created=1 autohidden=0 group=left groupshown=1 floating=1 dockable=1") << "docks again only when dragged";
  EXPECT_EQ(Fields(Dump("hidden.txt"), Pane(ID_PANE_NOTES, "."), kPaneFields),
            "shown=0 created=1 autohidden=1 group=bottom groupshown=0 floating=0 dockable=1");
  auto full = Dump("full.txt");
  EXPECT_EQ(full["fullscreen"], "1");
  EXPECT_EQ(full["bar.全屏.shown"], "1");
  EXPECT_EQ(full["bar.标准栏.shown"], "0");
  EXPECT_EQ(full[Pane(ID_PANE_NOTES, ".shown")], "0");
  EXPECT_EQ(full[Pane(ID_PANE_BIBLE, ".shown")], "0");
  auto back = Dump("back.txt");
  EXPECT_EQ(back["fullscreen"], "0");
  EXPECT_EQ(back["bar.全屏.shown"], "0");
  EXPECT_EQ(back["bar.标准栏.shown"], "1");
  EXPECT_EQ(back[Pane(ID_PANE_NOTES, ".shown")], "1");
}

// The pane menu under the mouse: a right click on a tab floats the group, a
// right click on the floating frame's caption shows it undockable; after a
// restart the menu docks it again and the mouse drags it into the frame.
TEST_F(ReaderTree, PaneMenuFloatsAGroupAndDocksItAgainAfterARestart) {
  UseOwnDisplay();
  // Without a window manager the floating group opens at the screen's
  // corner: the main window lies beside it, so that no click meant for one
  // lands on the other, whichever of the two the X server keeps on top.
  WriteIni(BaseIni() + "[WINDOWPLACEMENT]\r\nLEFT=420\r\nTOP=0\r\nRIGHT=1200\r\nBOTTOM=600\r\n");
  pid_t reader = Start(Steps({{"wait-loads 1", WaitPane(ID_PANE_NOTES)},
                              Pause("a1"),
                              {"wait-menu open", "wait-still", ShotStep("pane_menu_tab.png")},
                              Pause("a2"),
                              {"wait-menu closed"},
                              Pause("a3"),
                              {"wait-menu open"},
                              Pause("a4"),
                              {"wait-menu closed", "wait-still"},
                              {DumpStep("a5")},
                              MenuSteps("exit", ID_APP_EXIT)}));
  auto a1 = Await("a1");
  ASSERT_FALSE(a1[Pane(ID_PANE_REFER, ".tab")].empty()) << "the reference tab of the left group";
  Click(BoxOf(a1[Pane(ID_PANE_REFER, ".tab")]), 3);
  Go("a1");
  auto a2 = Await("a2");
  EXPECT_EQ(a2["panemenu.pane"], Id(ID_PANE_REFER));
  // Docked: "停靠" checked, everything enabled.
  EXPECT_EQ(a2[PaneMenuItem(ID_PANE_FLOAT)], "0,1");
  EXPECT_EQ(a2[PaneMenuItem(ID_PANE_DOCK)], "1,1");
  EXPECT_EQ(a2[PaneMenuItem(ID_PANE_AUTOHIDE)], "0,1");
  EXPECT_EQ(a2[PaneMenuItem(ID_PANE_HIDE)], "0,1");
  Xdo("key f");  // "浮动&F"
  Go("a2");
  auto a3 = Await("a3");
  EXPECT_EQ(a3["group.left.floating"], "1");
  EXPECT_EQ(a3["group.left.dockable"], "0");
  ASSERT_FALSE(a3["group.left.framerect"].empty());
  Box floating = BoxOf(a3["group.left.framerect"]);
  // The caption the floating frame draws above its tabs.
  Click(Box{floating.x + 30, floating.y + 2, 20, 6}, 3);
  Go("a3");
  auto a4 = Await("a4");
  EXPECT_EQ(a4[PaneMenuItem(ID_PANE_FLOAT)], "1,1") << "floated by the menu: not dockable";
  EXPECT_EQ(a4[PaneMenuItem(ID_PANE_DOCK)], "0,1");
  Xdo("key Escape");
  Go("a4");
  ChooseFromMenu("exit", ID_APP_EXIT);  // closed as a user closes it: the layout is written now
  ASSERT_EQ(Finish(reader), 0);
  EXPECT_EQ(Dump("a5")["group.left.floating"], "1");

  // Restarted: the group floats, undockable, as it was left.
  reader = Start(Steps({{"wait-loads 1"},
                        Pause("b1"),
                        {"wait-menu open", "wait-still", ShotStep("pane_menu_floating.png")},
                        Pause("b2"),
                        {"wait-menu closed"},
                        Pause("b3"),
                        {"wait-dump group.left.floating=0"},
                        Pause("b4"),
                        {"wait-menu open"},
                        Pause("b5"),
                        {"wait-menu closed"},
                        MenuSteps("exit", ID_APP_EXIT)}));
  auto b1 = Await("b1");
  EXPECT_EQ(b1["group.left.floating"], "1");
  EXPECT_EQ(b1["group.left.dockable"], "0");
  ASSERT_FALSE(b1[Pane(ID_PANE_BIBLE, ".tab")].empty()) << "the tabs of the floating group";
  Click(BoxOf(b1[Pane(ID_PANE_BIBLE, ".tab")]), 3);
  Go("b1");
  auto b2 = Await("b2");
  EXPECT_EQ(b2["panemenu.pane"], Id(ID_PANE_BIBLE));
  EXPECT_EQ(b2[PaneMenuItem(ID_PANE_FLOAT)], "1,1");
  Xdo("key k");  // "停靠&k"
  Go("b2");
  auto b3 = Await("b3");
  EXPECT_EQ(b3["group.left.floating"], "1") << "not docked at once";
  EXPECT_EQ(b3["group.left.dockable"], "1");
  // Dragged by its caption onto the frame's left edge, it docks there.
  Box from = BoxOf(b3["group.left.framerect"]);
  Box client = BoxOf(b3["frame.client"]);
  Drag(from.x + 40, from.y + 6, client.x + 2, client.cy());
  Go("b3");
  auto b4 = Await("b4");
  EXPECT_EQ(b4["group.left.floating"], "0");
  ASSERT_FALSE(b4["group.left.caption"].empty());
  Click(BoxOf(b4["group.left.caption"]), 3);
  Go("b4");
  auto b5 = Await("b5");
  EXPECT_EQ(b5[PaneMenuItem(ID_PANE_DOCK)], "1,1") << "docked again";
  Xdo("key Escape");
  Go("b5");
  ChooseFromMenu("exit", ID_APP_EXIT);  // the docked layout is written now
  ASSERT_EQ(Finish(reader), 0);
  // And it stays docked and dockable in the next run.
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("c1"), "close"}), 0);
  auto c1 = Dump("c1");
  EXPECT_EQ(c1["group.left.floating"], "0");
  EXPECT_EQ(c1["group.left.dockable"], "1");
}

// The pin of a caption collapses its group to the frame's edge; the edge's
// button slides the pane out, and its pin docks the group again.
TEST_F(ReaderTree, PinCollapsesAGroupAndDocksItAgain) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1"},
                              Pause("p1"),
                              {"wait-dump group.left.autohidden=1"},
                              Pause("p2"),
                              {"wait-menu open"},
                              Pause("pm"),
                              {"wait-menu closed"},
                              Pause("p2b"),
                              {"wait-dump group.left.flyout=1", "wait-still", ShotStep("pane_flyout.png")},
                              Pause("p3"),
                              {"wait-dump group.left.autohidden=0", "wait-still", DumpStep("p4"), "close"}}));
  auto p1 = Await("p1");
  ASSERT_FALSE(p1["group.left.pin"].empty());
  Click(BoxOf(p1["group.left.pin"]));
  Go("p1");
  auto p2 = Await("p2");
  EXPECT_EQ(p2["group.left.autohidden"], "1");
  EXPECT_EQ(p2["group.left.shown"], "0");
  EXPECT_EQ(p2["group.left.floating"], "0") << "collapsed, not floated";
  EXPECT_EQ(p2["group.left.edge"], "1");
  ASSERT_FALSE(p2[Pane(ID_PANE_REFER, ".edgetool")].empty());
  // The menu of a collapsed pane: auto-hide checked, float and dock disabled.
  Click(BoxOf(p2[Pane(ID_PANE_REFER, ".edgetool")]), 3);
  Go("p2");
  auto pm = Await("pm");
  EXPECT_EQ(pm["panemenu.pane"], Id(ID_PANE_REFER));
  EXPECT_EQ(pm[PaneMenuItem(ID_PANE_AUTOHIDE)], "1,1");
  EXPECT_EQ(pm[PaneMenuItem(ID_PANE_FLOAT)], "0,0");
  EXPECT_EQ(pm[PaneMenuItem(ID_PANE_DOCK)], "0,0");
  Xdo("key Escape");
  Go("pm");
  Await("p2b");
  Click(BoxOf(p2[Pane(ID_PANE_REFER, ".edgetool")]));
  Go("p2b");
  auto p3 = Await("p3");
  EXPECT_EQ(p3["group.left.flyout"], "1");
  EXPECT_EQ(p3[Pane(ID_PANE_REFER, ".shown")], "1") << "the reference pane slid out";
  EXPECT_EQ(p3[Pane(ID_PANE_REFER, ".autohidden")], "1");
  ASSERT_FALSE(p3["group.left.pin"].empty());
  Click(BoxOf(p3["group.left.pin"]));
  Go("p3");
  ASSERT_EQ(Finish(reader), 0);
  auto p4 = Dump("p4");
  EXPECT_EQ(p4["group.left.autohidden"], "0");
  EXPECT_EQ(p4["group.left.edge"], "0");
  EXPECT_EQ(p4["group.left.shown"], "1");
  EXPECT_EQ(p4["group.left.floating"], "0");
}

// A group floated by dragging its caption may be docked again: its menu
// shows "停靠" checked.
TEST_F(ReaderTree, GroupFloatedByDraggingShowsDockChecked) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1"},
                              Pause("f1"),
                              {"wait-dump group.bottom.floating=1"},
                              Pause("f2"),
                              {"wait-menu open"},
                              Pause("f3"),
                              {"wait-menu closed", "close"}}));
  auto f1 = Await("f1");
  ASSERT_FALSE(f1["group.bottom.caption"].empty());
  Box caption = BoxOf(f1["group.bottom.caption"]);
  Box client = BoxOf(f1["frame.client"]);
  // Out of the frame: dropped where no dock is.
  Drag(caption.x + 40, caption.cy(), client.x + client.w + 200, client.y + 100);
  Go("f1");
  auto f2 = Await("f2");
  EXPECT_EQ(f2["group.bottom.floating"], "1");
  EXPECT_EQ(f2["group.bottom.dockable"], "1");
  ASSERT_FALSE(f2[Pane(ID_PANE_NOTES, ".tab")].empty());
  Click(BoxOf(f2[Pane(ID_PANE_NOTES, ".tab")]), 3);
  Go("f2");
  auto f3 = Await("f3");
  EXPECT_EQ(f3[PaneMenuItem(ID_PANE_DOCK)], "1,1");
  EXPECT_EQ(f3[PaneMenuItem(ID_PANE_FLOAT)], "0,1");
  Xdo("key Escape");
  Go("f3");
  ASSERT_EQ(Finish(reader), 0);
}

TEST_F(ReaderTree, LayoutIsSavedOnCloseAndRestored) {
  WriteIni(BaseIni());
  // Collapse the left group, show the results tab, use full screen once.
  UseOwnDisplay(true);
  Script({"wait-loads 1"});
  PaneMenu(ID_PANE_BIBLE, "a");  // 自动隐藏&A
  Menu(ID_PANE_RESULTS);
  Script({WaitPane(ID_PANE_RESULTS)});
  Menu(ID_FULL_SCREEN);
  Button(ID_FULL_SCREEN);
  Script({DumpStep("d1.txt")});
  Menu(ID_APP_EXIT);  // closed as a user closes it: the layout is written now
  ASSERT_EQ(Play(), 0);
  std::string xml = ReadFile(root_ / "pendrik.xml");
  ASSERT_NE(xml.find("<NormalLayout>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<FullScreenLayout>"), std::string::npos) << "full screen was used";
  EXPECT_EQ(Dump("d1.txt")["layoutfile"], (root_ / "pendrik.xml").string());
  // The restarted reader: full screen, chosen in the menu, takes the stored
  // arrangement.
  Script({"wait-loads 1", DumpStep("d2.txt")});
  Menu(ID_FULL_SCREEN);
  Script({DumpStep("full.txt")});
  Menu(ID_APP_EXIT);  // in full screen: the windowed layout is written
  ASSERT_EQ(Play(), 0);
  auto d2 = Dump("d2.txt");
  EXPECT_EQ(d2[Pane(ID_PANE_BIBLE, ".shown")], "0") << "the left group is still collapsed";
  EXPECT_EQ(d2[Pane(ID_PANE_BIBLE, ".autohidden")], "1");
  EXPECT_EQ(d2[Pane(ID_PANE_BIBLE, ".edge")], "1");
  EXPECT_EQ(Fields(d2, Pane(ID_PANE_RESULTS, "."), {"shown", "created", "autohidden"}), "shown=1 created=1 autohidden=0") << "the results tab is shown again";
  EXPECT_EQ(Fields(d2, Pane(ID_PANE_SETTINGS, "."), {"shown", "created", "autohidden"}), "shown=0 created=0 autohidden=1");
  EXPECT_EQ(d2["fulllayout"], "1");
  EXPECT_EQ(d2["fullscreen"], "0");
  // The stored full-screen arrangement: only the one-button bar.
  auto full = Dump("full.txt");
  EXPECT_EQ(full["bar.全屏.shown"], "1");
  EXPECT_EQ(full["bar.标准栏.shown"], "0");
  // Closing in full screen wrote the windowed layout.
  LayoutFile file;
  ASSERT_TRUE(ParseLayoutFile(ReadFile(root_ / "pendrik.xml"), &file));
  EXPECT_NE(file.normal.commandBars.find("name=标准栏"), wxString::npos);
}

TEST_F(ReaderTree, BrokenLayoutFileIsIgnored) {
  WriteIni(BaseIni());
  const std::string broken[] = {
      "garbage",
      "<Settings><NormalLayout><CommandBars><Perspective>name=标准栏;state=zz|</Perspective>"
      "</CommandBars></NormalLayout></Settings>",
      "<Settings><NormalLayout><CommandBars><Perspective></Perspective></CommandBars>"
      "<DockingPane><Perspective>name=left;state=0;dir=99;layer=-7;row=5000|dock_size(1,0,0)=1|"
      "</Perspective><Group name=\"left\" autohide=\"1\" selected=\"999\"/></DockingPane>"
      "</NormalLayout></Settings>",
  };
  for (const std::string& text : broken) {
    WriteFile(root_ / "pendrik.xml", text);
    ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0) << text;
    auto d = Dump("d.txt");
    EXPECT_EQ(d["pages"], "1") << text;
    EXPECT_EQ(d["page0.size"] == "0x0", false) << text;
  }
  // A folder in the file's place.
  fs::remove(root_ / "pendrik.xml");
  fs::create_directory(root_ / "pendrik.xml");
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(Fields(d, Pane(ID_PANE_BIBLE, "."), {"shown", "created", "autohidden"}), "shown=1 created=1 autohidden=0") << "the built layout";
  EXPECT_EQ(Fields(d, Pane(ID_PANE_SETTINGS, "."), {"shown", "created", "autohidden"}), "shown=0 created=0 autohidden=1");
}

}  // namespace reader
