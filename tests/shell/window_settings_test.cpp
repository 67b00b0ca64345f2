// The settings pane: what its grid shows, values typed and chosen in it,
// and when and how they are written to "bible.ini".

#include "reader_tree.h"

namespace reader {

TEST_F(ReaderTree, SettingsPaneShowsAndWritesBackTheSettings) {
  // The demo settings with a value longer than 127 bytes; without the frame
  // commands (HOB bit 8) the reload after the write is the short script.
  const std::string song(200, '7');
  ASSERT_TRUE(WriteDemoIni({"DELVESONG=" + song, "DEFAULT=0", "HOB=7"}));
  fs::create_directories(root_ / "cfg" / "usr");
  WriteFile(root_ / "cfg" / "usr" / "kjv.txt", "NAME=King James\r\n01001:=\r\n");
  WriteFile(root_ / "cfg" / "usr" / "plain.txt", "no title here\r\n");
  const std::string before = Ini();
  fs::path shot = fs::path(SHELL_TEST_OUT) / "settings_pane.png";
  fs::remove(shot);
  UseOwnDisplay();
  Script({"wait-loads 1"});
  OpenSettingsPane();
  Script({"shot " + shot.string(), DumpStep("d1.txt")});
  EditSetting("滚屏速度", "75");
  ClickPage();
  Script({"wait-settings off", "wait-script Recfg();", DumpStep("d2.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto d1 = Dump("d1.txt");
  EXPECT_EQ(Fields(d1, Setting("滚屏速度"), kSettingFields), "value=60 kind= label=滚屏速度");
  EXPECT_EQ(Fields(d1, Setting("唱诗midi代码"), kSettingFields), "value=" + song + " kind= label=唱诗midi代码") << "long values come whole";
  EXPECT_EQ(Fields(d1, Setting("使用者"), kSettingFields), "value=demo kind= label=使用者");
  EXPECT_EQ(Fields(d1, Setting("cat:查经笔记"), kSettingFields), "value= kind=category label=笔记");
  EXPECT_EQ(Fields(d1, Setting("最大字体"), kSettingFields), "value=30 kind=hidden label=最大字体") << "the widths are stored last first";
  EXPECT_EQ(Fields(d1, Setting("标准栏宽"), kSettingFields), "value=20 kind= label=标准栏宽");
  EXPECT_EQ(Fields(d1, Setting("展开内容"), kSettingFields), "value=经文人地名 kind= label=展开内容") << "the demo previews names and places";
  EXPECT_EQ(Fields(d1, Setting("阅读经文模式"), kSettingFields), "value=书版自然段式 kind= label=阅读经文模式");
  EXPECT_EQ(Fields(d1, Setting("经文插件"), kSettingFields), "value=False kind=hidden label=经文插件") << "hidden outside the parallel mode";
  EXPECT_EQ(Fields(d1, Setting("plugin:\\kjv"), kSettingFields), "value=False kind=hidden label=King James");
  EXPECT_EQ(d1.count("cfg.plugin:\\plain"), 0u) << "a text without a title gets no item";
  EXPECT_EQ(Fields(d1, Setting("版本号"), kSettingFields), "value=3.0.8955 β kind= label=版本号");
  EXPECT_EQ(d1[Setting("bg.1") + "value"], "(240,248,255)");
  // Only the edited value changed in the file.
  std::string expected = before;
  size_t at = expected.find("SCROLLSPEED=60\r\n");
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, 16, "SCROLLSPEED=75\r\n");
  std::string after = Ini();
  // Closing adds the window rectangle.
  if (before.find("[WINDOWPLACEMENT]") == std::string::npos)
    after = after.substr(0, after.find("[WINDOWPLACEMENT]"));
  EXPECT_EQ(after, expected);
  // The active page was asked to reload its configuration.
  std::string scripts = Dump("d2.txt")["page0.scripts"];
  EXPECT_NE(scripts.find("Recfg();"), std::string::npos) << scripts;
  EXPECT_TRUE(fs::exists(shot));
}

TEST_F(ReaderTree, SettingsPaneWritesListsUserNameAndParallelTexts) {
  struct Case {
    std::string user;
    bool renamed;
  } cases[] = {{"newname", true}, {"../evil", false}};
  UseOwnDisplay(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    // A window tall enough for the wheel to bring every row of the grid
    // into view whole.
    WriteIni(BaseIni("READMODEL=2\r\nEXTENDNOTE=1\r\nEQUATEFILE=\r\nWRITER=old\r\n"
                     "TABLETDWIDTH=='6',='5',='4',='3',='2',='1'\r\n") +
             "[WINDOWPLACEMENT]\r\nLEFT=0\r\nTOP=0\r\nRIGHT=1000\r\nBOTTOM=800\r\n");
    fs::remove_all(root_ / "cfg" / "sys");
    WriteFile(root_ / "cfg" / "sys" / "old.txt", "MINE");
    WriteFile(root_ / "cfg" / "usr" / "kjv.txt", "NAME=King James\r\n");
    WriteFile(root_ / "cfg" / "usr" / "web.txt", "NAME=World English\r\n");
    // The items reached with the wheel from the top of the grid down, each
    // through its own editor; then a click into the page takes the focus.
    Script({"wait-loads 1"});
    OpenSettingsPane();
    Script({DumpStep("d1.txt")});
    EditSetting("bg.2", "(1,2,3)");  // typed into the colour's editor
    EditSetting("标准栏宽", "9");
    // The list opened by its button and the entry chosen by the keys: it
    // shows 仅展经文 chosen, two entries down is 展开所有.
    UseSetting("展开内容", [](const Box& value) { Click(value); });
    Act([](DumpValues& d) {
      ASSERT_FALSE(d["cfg.editor.button"].empty()) << "the list's editor is open";
      Click(BoxOf(d["cfg.editor.button"]));
    });
    Script({"wait-dump cfg.popup=1"});
    Act([](DumpValues& d) {
      ASSERT_EQ(d["cfg.popup"], "1") << "the list is open";
      Xdo("key Down Down Return");
    });
    // The parallel text's check box clicked.
    UseSetting("plugin:\\kjv", [](const Box& value) { Click(Box{value.x + 6, value.y, 12, value.h}); });
    EditSetting("使用者", c.user);
    // The name typed last is in the grid once its editor has taken it.
    Script({"wait-dump cfg.unsaved~使用者,", DumpStep("chosen.txt")});
    ClickPage();
    // A refused name is not taken, and the user is told why.
    if (!c.renamed)
      AnswerMessageBox("配置:“../evil”不能用作使用者名称：名称中不能有“/”、“\\”或“..”。 仍使用“old”。", "ok");
    Script({"wait-settings off", "wait-script Recfg();", DumpStep("d2.txt"), "close"});
    ASSERT_EQ(Play(), 0);
    auto chosen = Dump("chosen.txt");
    EXPECT_EQ(chosen["cfg.unsaved"], "bg.2,标准栏宽,展开内容,使用者,plugin:\\kjv,")
        << "each item changed in the grid, none written while the pane has the focus";
    EXPECT_EQ(chosen["settings.active"], "1");
    auto d1 = Dump("d1.txt");
    EXPECT_EQ(Fields(d1, Setting("经文插件"), kSettingFields), "value=True kind= label=经文插件") << "shown in the parallel reading mode";
    EXPECT_EQ(Fields(d1, Setting("plugin:\\kjv"), kSettingFields), "value=False kind= label=King James");
    EXPECT_EQ(Fields(d1, Setting("标准栏宽"), kSettingFields), "value=6 kind= label=标准栏宽");
    std::string ini = Ini();
    EXPECT_NE(ini.find("EQUATEFILE=usr\\kjv\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("EXTENDNOTE=3\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("TABLETDWIDTH=='9',='5',='4',='3',='2',='1'\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("CSSBGCOLOR=0#000000,1#000000,2#010203,3#000000,"), std::string::npos)
        << "the colour changed goes into its list: " << ini;
    EXPECT_EQ(ini.find("CSSCOLOR="), std::string::npos) << "no text colour changed: " << ini;
    EXPECT_EQ(ini.find("PPTFTSIZE="), std::string::npos) << "the slide font did not change: " << ini;
    if (c.renamed) {
      EXPECT_NE(ini.find("WRITER=newname\r\n"), std::string::npos) << ini;
      EXPECT_EQ(ReadFile(root_ / "cfg" / "sys" / "newname.txt"), "MINE");
    } else {
      EXPECT_NE(ini.find("WRITER=old\r\n"), std::string::npos) << "refused: " << ini;
      EXPECT_EQ(ReadFile(root_ / "cfg" / "sys" / "old.txt"), "MINE");
      EXPECT_FALSE(fs::exists(root_ / "cfg" / "evil.txt"));
    }
    auto d2 = Dump("d2.txt");
    EXPECT_NE(d2["page0.scripts"].find("Recfg();"), std::string::npos);
    EXPECT_EQ(d2["cfg.unsaved"], "")
        << "what was written is no longer drawn as changed, and a refused name is not pending";
    EXPECT_EQ(Fields(d2, Setting("使用者"), kSettingFields),
              std::string("value=") + (c.renamed ? "newname" : "old") + " kind= label=使用者")
        << "the grid shows the name in force";
  }
}

// A list opened in the collapsed settings pane keeps the pane out and
// active; the entry chosen is written to "bible.ini" once the focus goes to
// the page.
TEST_F(SettingsGrid, ListChosenWithTheMouseIsWrittenWhenThePageTakesTheFocus) {
  UseOwnDisplay();
  WriteIni(BaseIni("EXTENDNOTE=1\r\nREADMODEL=0\r\n"));
  fs::path shot = fs::path(SHELL_TEST_OUT) / "settings_list_open.png";
  fs::remove(shot);
  pid_t reader = Start(Steps({{"wait-loads 1"},
                              Pause("c1"),
                              {"wait-dump group.right.flyout=1"},
                              {WatchStep("g")},
                              {"wait-file " + (root_ / "go-c2").string(), "wait-dump cfg.editor.button"},
                              Pause("c2"),
                              {"wait-file " + (root_ / "go-c2b").string(), "wait-dump cfg.popup=1", "wait-still",
                               "shot-screen " + shot.string()},
                              Pause("c3"),
                              {"wait-dump cfg.popup=0"},
                              Pause("c4"),
                              {"wait-dump settings.active=0", "wait-dump group.right.flyout=0", "wait-still"},
                              {DumpStep("c5"), "close"}}));
  auto c1 = Await("c1");
  ASSERT_FALSE(c1[Pane(ID_PANE_SETTINGS, ".edgetool")].empty()) << "the settings pane sits at the right edge";
  Click(BoxOf(c1[Pane(ID_PANE_SETTINGS, ".edgetool")]));
  Go("c1");
  // The lists are near the end of the grid.
  Box value = ScrollTo("g", "展开内容", 5);
  ASSERT_GT(value.w, 0) << "the list came into view";
  Click(value);  // selects the item and opens its editor
  Go("c2");
  auto c2 = Await("c2");
  ASSERT_FALSE(c2["cfg.editor.button"].empty()) << "the list's editor is open";
  Click(BoxOf(c2["cfg.editor.button"]));
  Go("c2b");
  auto c3 = Await("c3");
  EXPECT_EQ(c3["cfg.popup"], "1") << "the list is open";
  EXPECT_EQ(c3["settings.active"], "1") << "the list belongs to the pane";
  EXPECT_EQ(c3["group.right.flyout"], "1") << "the pane stays out";
  EXPECT_NE(Ini().find("EXTENDNOTE=1"), std::string::npos);
  // The list shows 仅展经文 chosen: two entries down is 展开所有.
  Xdo("key Down Down Return");
  Go("c3");
  auto c4 = Await("c4");
  EXPECT_EQ(c4["cfg.popup"], "0");
  EXPECT_EQ(c4["settings.active"], "1");
  EXPECT_NE(Ini().find("EXTENDNOTE=1"), std::string::npos) << "not written while in the pane";
  Click(BoxOf(c4["page0.view00.rect"]));
  Go("c4");
  ASSERT_EQ(Finish(reader), 0);
  auto c5 = Dump("c5");
  EXPECT_EQ(c5["settings.active"], "0");
  EXPECT_EQ(c5["group.right.flyout"], "0") << "the pane slid back once the page took the focus";
  EXPECT_EQ(c5[Setting("展开内容") + "value"], "展开所有");
  EXPECT_NE(Ini().find("EXTENDNOTE=3"), std::string::npos) << Ini();
}

// A setting that cannot be written is reported in the status bar and stays
// changed; the next time the focus leaves the pane it is written.
TEST_F(SettingsGrid, FailedWriteIsReportedAndWrittenLater) {
  UseOwnDisplay();
  WriteIni(BaseIni("OPENDELAYTIME=100\r\n"));
  pid_t reader = Start(Steps({{"wait-loads 1"},
                              Pause("f1"),
                              {"wait-dump group.right.flyout=1"},
                              {WatchStep("g")},
                              Pause("f3"),
                              {"wait-dump settings.active=0", "wait-dump cfg.failed~OPENDELAYTIME,"},
                              Pause("f4"),
                              {"wait-dump group.right.flyout=1"},
                              Pause("f5"),
                              {"wait-dump settings.active=0", "wait-dump cfg.failed=", "wait-still"},
                              {DumpStep("f6"), "close"}}));
  auto f1 = Await("f1");
  Click(BoxOf(f1[Pane(ID_PANE_SETTINGS, ".edgetool")]));
  Go("f1");
  // Below the two colour categories.
  Box value = ScrollTo("g", "打开迟延时间(ms)", 5);
  ASSERT_GT(value.w, 0);
  Click(value);
  Xdo("key ctrl+a");
  Xdo("type 300");
  Xdo("key Return");
  auto f3 = Await("f3");
  // The settings file cannot be written now: a folder stands in its place
  // (the tests may run as root, whom permissions do not stop).
  fs::path ini = root_ / "cfg" / "bible.ini";
  fs::rename(ini, root_ / "bible.ini.kept");
  fs::create_directory(ini);
  Click(BoxOf(f3["page0.view00.rect"]));
  Go("f3");
  auto f4 = Await("f4");
  EXPECT_EQ(f4["settings.active"], "0");
  EXPECT_NE(f4["status.text"].find("OPENDELAYTIME"), std::string::npos) << f4["status.text"];
  EXPECT_NE(f4["cfg.failed"].find("OPENDELAYTIME,"), std::string::npos);
  EXPECT_NE(f4["cfg.unsaved"].find("打开迟延时间(ms),"), std::string::npos) << "kept pending";
  fs::remove(ini);
  fs::rename(root_ / "bible.ini.kept", ini);
  Click(BoxOf(f4[Pane(ID_PANE_SETTINGS, ".edgetool")]));
  Go("f4");
  auto f5 = Await("f5");
  Click(BoxOf(f5["cfg.grid.rect"]));
  Click(BoxOf(f5["page0.view00.rect"]));
  Go("f5");
  ASSERT_EQ(Finish(reader), 0);
  auto f6 = Dump("f6");
  EXPECT_EQ(f6["status.text"], "");
  EXPECT_EQ(f6["cfg.failed"], "");
  EXPECT_NE(Ini().find("OPENDELAYTIME=300"), std::string::npos) << Ini();
}

}  // namespace reader
