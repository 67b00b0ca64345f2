// The page windows and what their pages do: the browse menu's toggles and
// history, titles on tabs and caption, keys the page script passes on,
// pictures under cfg, the search button and a missing built-in page.
#include "reader_tree.h"

namespace reader {

TEST_F(ReaderTree, TogglesWriteTheirKeyAndReloadTheComponent) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  Script({"wait-loads 1"});
  for (int id : {ID_SIMPLIFIED, ID_NEW_LAYOUT, ID_MSG_MODE, ID_SLIDE_MODE}) Menu(id);
  Script({"wait-count 4 fso.Recfg()", DumpStep("d.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  std::string ini = Ini();
  EXPECT_NE(ini.find("USEGBK=1\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("CLASSIC=0\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("MSGMODE=0\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("MODE=1\r\n"), std::string::npos) << ini;
  auto d = Dump("d.txt");
  EXPECT_EQ(Fields(d, "switch.", {"usegbk", "classic", "default", "bookdefault", "slidemode", "msgmode"}),
            "usegbk=1 classic=0 default=0 bookdefault=0 slidemode=1 msgmode=0");
  std::string reload = "if(typeof(fso)!=\"undefined\")fso.Recfg(); ;; ";
  std::string scripts = d["page0.scripts"];
  ASSERT_GE(scripts.size(), reload.size() * 4);
  EXPECT_EQ(scripts.substr(scripts.size() - reload.size() * 4),
            reload + reload + reload + reload);
  EXPECT_EQ(d["hob"], "0");
}

TEST_F(ReaderTree, PageWindowCommandsAndPanes) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  Script({"wait-loads 1"});
  PageKeys({"ctrl+n"});
  Script({"wait-loads 2", DumpStep("d1.txt")});
  Menu(ID_NEW_PAGE);
  Script({"wait-loads 1"});
  for (int id : {ID_BACK, ID_PANE_NOTES, ID_PANE_SETTINGS}) Menu(id);
  Script({WaitPane(ID_PANE_SETTINGS), DumpStep("flyout.txt")});
  Menu(ID_PANE_RESULTS);
  Script({WaitPane(ID_PANE_RESULTS), DumpStep("d2.txt")});
  Menu(ID_AUTOHIDE_ALL);
  Script({DumpStep("d3.txt")});
  Menu(ID_CLOSE_ALL);
  Script({DumpStep("d4.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto flyout = Dump("flyout.txt");
  EXPECT_EQ(Fields(flyout, Pane(ID_PANE_SETTINGS, "."), {"shown", "created", "autohidden"}), "shown=1 created=1 autohidden=1") << "slid out, still collapsed";
  EXPECT_EQ(flyout[Pane(ID_PANE_SETTINGS, ".edge")], "1");
  auto d1 = Dump("d1.txt");
  EXPECT_EQ(d1["pages"], "1") << "Ctrl+N re-navigates the open page window";
  auto d2 = Dump("d2.txt");
  EXPECT_EQ(d2["pages"], "2");
  EXPECT_EQ(d2["split"], Id(ID_PANE_RESULTS) + ":查找结果");
  EXPECT_EQ(Fields(d2, Pane(ID_PANE_RESULTS, "."), {"shown", "created", "autohidden"}), "shown=1 created=1 autohidden=0");
  EXPECT_EQ(Fields(d2, Pane(ID_PANE_SETTINGS, "."), {"shown", "created", "autohidden"}), "shown=0 created=1 autohidden=1") << "slid back when the focus left it";
  auto d3 = Dump("d3.txt");
  for (int pane : {ID_PANE_BIBLE, ID_PANE_SETTINGS, ID_PANE_RESULTS}) {
    EXPECT_EQ(d3[Pane(pane, ".shown")], "0") << pane;
    EXPECT_EQ(d3[Pane(pane, ".autohidden")], "1") << pane << " is collapsed";
    EXPECT_EQ(d3[Pane(pane, ".edge")], "1") << pane;
  }
  EXPECT_EQ(Dump("d4.txt")["pages"], "0");
}

TEST_F(ReaderTree, ChapterTitleComesFromTheComponent) {
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  ASSERT_TRUE(WriteDemoIni({"DEFAULTPAGE=1,3,0,0", "DEFAULT=0", "USEGBK=0"}));
  fs::path shot = fs::path(SHELL_TEST_OUT) / "chapter_window.png";
  UseOwnDisplay();
  Script({"wait-loads 1"});
  ChooseInTree(1, 23);
  Script({"wait-loads 2", "wait-title 诗", DumpStep("d.txt"), "wait-still", "shot " + shot.string(),
          "close"});
  ASSERT_EQ(Play(), 0);
  auto d = Dump("d.txt");
  EXPECT_FALSE(d["page0.title"].empty());
  EXPECT_NE(d["page0.title"], "页1");
  EXPECT_EQ(d["page0.tab"], d["page0.title"]);
  EXPECT_NE(d["title"].find(d["page0.title"]), std::string::npos);
  EXPECT_NE(Ini().find("BOOKPAGE="), std::string::npos);
}

// The page script hands the component the key-press codes it reads for
// Ctrl+C (3), Ctrl+X (24) and Ctrl+Enter (10), made from the key-down, which
// is all the browser sends for them. A stand-in object records each code in
// the page's address.
TEST_F(ReaderTree, PageScriptPassesControlKeyCodes) {
  WriteIni(BaseIni());
  // The page script wires the events only once it has its component.
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  const std::string recorder =
      "js fso={pF10:function(){location.hash+='k'+event.keyCode;},MouseOver:function(){},"
      "MouseOut:function(){},MouseClick:function(){}};";
  UseOwnDisplay();
  Script({"wait-loads 1", recorder});
  PageKeys({"ctrl+c"});
  Script({"wait-address k3"});
  PageKeys({"ctrl+x"});
  Script({"wait-address k24"});
  PageKeys({"ctrl+Return"});
  Script({"wait-address k10", DumpStep("d.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  std::string address = Dump("d.txt")["page0.address"];
  EXPECT_NE(address.find("#k3k24k10"), std::string::npos) << address;
}

// A map chosen in the reference tree shows its pictures, which lie under cfg
// in names of another case than the page gives. Names outside cfg are
// refused: no page of the reader names one, so a picture of such a name is
// put on the open map page for the test.
TEST_F(ReaderTree, PagesReachPicturesUnderCfgWithoutRegardToCase) {
  ASSERT_TRUE(WithComponent());
  // Three tiles; the page asks for "pic/tu01A1.jpg" and so on.
  ASSERT_TRUE(WriteDemoIni({"TU01=01A1=160,120;01A2=160,120;01A3=160,120", "DEFAULT=0"}));
  fs::create_directories(root_ / "cfg" / "PIC");
  const fs::path demoPic = fs::path(DEMO_CFG_DIR) / "pic";
  fs::copy_file(demoPic / "tu01A1.jpg", root_ / "cfg" / "PIC" / "TU01A1.JPG");
  fs::copy_file(demoPic / "tu01A2.jpg", root_ / "cfg" / "PIC" / "Tu01a2.Jpg");
  // 01A3 has no picture: its image fails.
  // Each picture of the page once it has loaded or failed: "NAME:WIDTH;".
  const std::string loaded =
      "js (function f(){var a=document.images;for(var k=0;k<a.length;k++)"
      "if(!a[k].complete){setTimeout(f,100);return;}var r='';"
      "for(var k=0;k<a.length;k++)r+=a[k].name+':'+a[k].naturalWidth+';';location.hash='pics'+r;})();";
  const std::string escape =
      "js var j=new Image();j.onload=function(){location.hash+='bad';};"
      "j.onerror=function(){location.hash+='refused';};j.src='pic/%2e%2e%2f%2e%2e%2f%2e%2e%2fetc%2fhostname';";
  UseOwnDisplay();
  Script({"wait-loads 1"});
  ChooseInTree(3, 4);  // 附图 / 族长时代
  Script({"wait-address /tu01.htm", "wait-title 族长时代", loaded, "wait-address #pics",
          DumpStep("map.txt"), escape, "wait-address refused", DumpStep("d.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  std::string map = Dump("map.txt")["page0.address"];
  EXPECT_NE(map.find("/tu01.htm#pics01A1:160;01A2:160;01A3:0;"), std::string::npos) << map;
  std::string address = Dump("d.txt")["page0.address"];
  EXPECT_NE(address.find("01A3:0;refused"), std::string::npos) << address;
  EXPECT_EQ(address.find("bad"), std::string::npos) << address;
}

TEST_F(ReaderTree, HistoryFindAndStop) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  Script({"wait-loads 1"});
  ChooseInTree(1, 3);
  Script({"wait-loads 2"});
  Menu(ID_BACK);
  Script({"wait-script GoFunc(-1)", DumpStep("reader.txt")});
  ChooseInTree(3, 2);
  Script({"wait-loads 3"});
  Menu(ID_BACK);
  Script({"wait-address /pendrik.htm"});
  Menu(ID_FIND);
  Script({DumpStep("find.txt")});
  Button(ID_STOP);
  Script({DumpStep("stop.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto reader = Dump("reader.txt");
  EXPECT_NE(reader["page0.scripts"].find("if(typeof(fso)!=\"undefined\")fso.GoFunc(-1);"),
            std::string::npos)
      << "the reader page's own history";
  EXPECT_EQ(Dump("find.txt")["page0.findbar"], "1");
  EXPECT_EQ(Dump("stop.txt")["page0.findbar"], "0");
}

TEST_F(ReaderTree, TraditionalToggleReloadsTheChapter) {
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  ASSERT_TRUE(WriteDemoIni({"DEFAULTPAGE=1,3,0,0", "USEGBK=0"}));  // Genesis
  UseOwnDisplay();
  Script({"wait-loads 1", "wait-title 创"});
  Menu(ID_SIMPLIFIED);
  Script({"wait-title 創", DumpStep("d.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  EXPECT_NE(Dump("d.txt")["page0.tab"].find("創"), std::string::npos);
  EXPECT_NE(Ini().find("USEGBK=1\r\n"), std::string::npos);
}

// The search button searches the typed words in the results view and puts
// them at the top of the word list; choosing a word does not search.
TEST_F(ReaderTree, SearchButtonSearchesTheTypedWords) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  Script({"wait-loads 1"});
  Act([](DumpValues& d) {
    ASSERT_FALSE(d["searchwords.rect"].empty());
    Box box = BoxOf(d["searchwords.rect"]);
    Click(Box{box.x + 4, box.y, box.w / 2, box.h});
    Xdo("key ctrl+a");
    // Characters not on the keyboard are typed one at a time: each is put on
    // a spare key first, which the reader must read before the next.
    Xdo("type --delay 100 '以马内利 \"x\"'");
  });
  Button(ID_SEARCH);
  Script({WaitPane(ID_PANE_RESULTS), "wait-pane-script " + Id(ID_PANE_RESULTS) + " SearchWord", DumpStep("d.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(Fields(d, Pane(ID_PANE_RESULTS, "."), {"shown", "created", "autohidden"}), "shown=1 created=1 autohidden=0") << "the results view is shown";
  EXPECT_NE(d[Pane(ID_PANE_RESULTS, ".scripts")].find("fs.SearchWord(\"0\",\"以马内利 \\\"x\\\"\",\"\",1,window);"),
            std::string::npos)
      << d[Pane(ID_PANE_RESULTS, ".scripts")];
  EXPECT_EQ(d["searchwords"].rfind("以马内利 \"x\"|", 0), 0u) << d["searchwords"];
}

// A page the component does not name takes its own title; the component's
// chapter title wins on the reader page, also after a static page.
TEST_F(ReaderTree, StaticPagesTakeTheirOwnTitle) {
  bool component = WithComponent();
  if (component)
    ASSERT_TRUE(WriteDemoIni({"DEFAULTPAGE=1,3,0,0", "DEFAULT=0", "USEGBK=0"}));
  else
    WriteIni(BaseIni());
  UseOwnDisplay();
  Script({"wait-loads 1"});
  if (component) {
    ChooseInTree(1, 23);
    Script({"wait-loads 2", "wait-title 诗"});
  }
  ChooseInTree(3, 4);
  Script({"wait-address /tu01.htm", "wait-title 族长时代", DumpStep("map.txt")});
  ChooseInTree(2, 0);
  Script({"wait-address /indexinframe.htm", "wait-title 综合查经", kWhatMustNotCome,
          DumpStep("study.txt")});
  ChooseInTree(4, 3);
  Script({"wait-address /M002.htm", "wait-title 灵里争战歌"});
  if (component) {
    // Psalms is still chosen in its tree: another book first, then Psalms.
    ChooseInTree(1, 22);
    Script({"wait-address /pendrik.htm"});
    ChooseInTree(1, 23);
    Script({"wait-title 诗", kWhatMustNotCome, DumpStep("chapter.txt")});
  }
  Script({"close"});
  ASSERT_EQ(Play(), 0);
  for (const char* name : {"map.txt", "study.txt"}) {
    auto d = Dump(name);
    EXPECT_EQ(d["page0.tab"], d["page0.title"]) << name;
    EXPECT_NE(d["title"].find(d["page0.title"]), std::string::npos) << name;
  }
  EXPECT_EQ(Dump("map.txt")["page0.title"], "图1:族长时代");
  EXPECT_EQ(Dump("study.txt")["page0.title"], "综合查经") << "not a title its frames send";
  if (component) {
    auto d = Dump("chapter.txt");
    EXPECT_NE(d["page0.title"].find("诗"), std::string::npos) << d["page0.title"];
    EXPECT_NE(d["page0.title"], "Veltari圣经");
  }
}

// A built-in page that this installation lacks (hymn 3 of the demo) shows a
// short Chinese note, in GBK and quirks mode, named by its title.
TEST_F(ReaderTree, MissingBuiltInPageShowsAChineseNote) {
  WriteIni(BaseIni());
  const std::string probe =
      "js location.hash=document.compatMode+'_'+document.characterSet+'_'+"
      "(document.body.innerText.indexOf('本安装中没有页面')>=0)+'_'+"
      "(document.body.innerText.indexOf('M999.htm')>=0);";
  // Every page the trees name is in the page set; a page's link can still
  // name one that is not.
  // A link to it laid over the page's top left corner and clicked.
  const std::string link =
      "js var a=document.createElement('a');a.href='M999.htm';a.textContent='M999';"
      "a.style.cssText='position:fixed;left:0;top:0;width:120px;height:60px;display:block;"
      "background:#fff;z-index:99999';document.body.appendChild(a);location.hash='linked';";
  UseOwnDisplay();
  Script({"wait-loads 1"});
  ChooseInTree(4, 4);
  Script({"wait-address /M003.htm", "wait-loads 2", link, "wait-address #linked"});
  Act([](DumpValues& d) {
    Box view = BoxOf(d["page0.view00.rect"]);
    Click(Box{view.x + 20, view.y + 20, 20, 10});
  });
  Script({"wait-address /M999.htm", "wait-title 页面未安装", probe, "wait-address #",
          DumpStep("d.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto d = Dump("d.txt");
  EXPECT_NE(d["page0.address"].find("#BackCompat_GBK_true_true"), std::string::npos)
      << d["page0.address"];
  EXPECT_EQ(d["page0.tab"], "页面未安装");
}

}  // namespace reader
