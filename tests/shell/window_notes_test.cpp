// Notes export and import through the file menu, its file dialogs and its
// message boxes: what is copied where, what the reader says, and what it
// refuses.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "reader_tree.h"

namespace reader {

// The box import shows before it replaces notes: caption and text, its
// lines joined by spaces.
const std::string kImportWarning =
    "特别提醒:十分抱歉，因时间关系，目前有许多功能还未完善或完 成，本功能即是一项，现在只是简单恢复您备份的心得 "
    "笔记，请谨慎操作，否则造成您辛苦记录的笔记丢失， 连小弟也无法恢复。原则上您在重装本系统前先导出， "
    "重装后再导入，这样笔记损失最小。并且强烈建议您保 持定期导出的习惯，以保护您的笔记资料。所以特此提 "
    "醒您，恢复以前所备份的资料吗？";

TEST_F(ReaderTree, NotesExportAndImport) {
  WriteIni(BaseIni("WRITER=demo\r\n"));
  fs::path notes = Documents() / "pendrik";
  WriteFile(notes / "demo.nte", "LIVE");
  WriteFile(notes / "demo.inx", "INDEX");
  // Both in the folder the dialogs open: their names are typed.
  // The file taken in holds a note whose markup would run: it comes in
  // with its formatting only.
  WriteFile(Documents() / "in.nte", "01001:=\r\n\x1A" "1\x1B<B onclick=x>NEW</B><img src=x onerror=alert(1)>\r\n");
  fs::path out = Documents() / "out.nte";
  // The commands chosen in the menu, the file dialogs answered by the keys
  // and the message boxes read and answered by clicks on their buttons.
  UseOwnDisplay();
  Script({"wait-loads 1"});
  // Export to a new name, then to the same name and cancel.
  Menu(ID_EXPORT_NOTES);
  AnswerFileDialog("out.nte");
  AnswerMessageBox("导出笔记:导出成功！", "ok");
  Script({DumpStep("e1.txt")});
  Menu(ID_EXPORT_NOTES);
  AnswerFileDialog("out.nte");
  AnswerMessageBox("导出操作:文件已经存在，是否覆盖？", "cancel");
  AnswerMessageBox("导出笔记:您放弃了导出操作！", "ok");
  Script({DumpStep("e2.txt")});
  // Import: cancel, then OK; a cancelled dialog does nothing.
  Menu(ID_IMPORT_NOTES);
  AnswerFileDialog("in.nte", true);
  AnswerMessageBox(kImportWarning, "cancel");
  AnswerMessageBox("导入笔记:您放弃了导入操作！", "ok");
  Script({DumpStep("i1.txt")});
  Menu(ID_IMPORT_NOTES);
  AnswerFileDialog("in.nte", true);
  AnswerMessageBox(kImportWarning, "ok");
  AnswerMessageBox("导入笔记:导入成功！", "ok");
  Script({DumpStep("i2.txt")});
  Menu(ID_EXPORT_NOTES);
  AnswerFileDialog("");
  Script({kWhatMustNotCome, DumpStep("none.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  EXPECT_EQ(ReadFile(out), "LIVE");
  EXPECT_EQ(Dump("e1.txt")["messages"], "导出笔记:导出成功！|");
  EXPECT_EQ(Dump("e2.txt")["messages"],
            "导出笔记:导出成功！|导出操作:文件已经存在，是否覆盖？|导出笔记:您放弃了导出操作！|");
  std::string i1 = Dump("i1.txt")["messages"];
  EXPECT_NE(i1.find("特别提醒:十分抱歉"), std::string::npos) << i1;
  EXPECT_NE(i1.find("导入笔记:您放弃了导入操作！|"), std::string::npos) << i1;
  EXPECT_NE(Dump("i2.txt")["messages"].find("导入笔记:导入成功！|"), std::string::npos);
  EXPECT_EQ(Dump("none.txt")["messages"], Dump("i2.txt")["messages"]) << "no message on cancel";
  EXPECT_EQ(ReadFile(notes / "demo.nte"), "01001:=\r\n\x1A" "1\x1B<b>NEW</b><img src=\"x\">\r\n");
  EXPECT_EQ(ReadFile(notes / "demo.bak"), "LIVE");
  EXPECT_FALSE(fs::exists(notes / "demo.inx")) << "the index is built again by the component";
}

// Another program (another reader's component, say) holds the notes file's
// lock for longer than a writer waits: the import fails and changes nothing.
TEST_F(ReaderTree, NotesImportWhileTheNotesAreLockedFailsAndKeepsThem) {
  WriteIni(BaseIni("WRITER=demo\r\n"));
  fs::path notes = Documents() / "pendrik";
  WriteFile(notes / "demo.nte", "LIVE");
  WriteFile(notes / "demo.inx", "INDEX");
  WriteFile(Documents() / "in.nte", "NEW");
  int lock = open((notes / "demo.nte.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_TRUE(lock >= 0 && flock(lock, LOCK_EX) == 0);
  UseOwnDisplay();
  Script({"wait-loads 1"});
  Menu(ID_IMPORT_NOTES);
  AnswerFileDialog("in.nte", true);
  AnswerMessageBox(kImportWarning, "ok");
  AnswerMessageBox("导入笔记:导入失败！", "ok");
  Script({DumpStep("i.txt"), "close"});
  int status = Play();
  close(lock);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Dump("i.txt")["messages"], kImportWarning + "|导入笔记:导入失败！|");
  EXPECT_EQ(ReadFile(notes / "demo.nte"), "LIVE");
  EXPECT_EQ(ReadFile(notes / "demo.inx"), "INDEX");
  EXPECT_FALSE(fs::exists(notes / "demo.bak"));
}

// Import and export chosen in the menu with a user name that cannot name a
// file: a message box says so, no file dialog opens, nothing is written.
TEST_F(ReaderTree, NotesOfAUserNameThatIsNoPlainNameAreRefused) {
  UseOwnDisplay();
  for (const char* writer : {"../x", "a/b", ""}) {
    SCOPED_TRACE(writer);
    WriteIni(BaseIni(std::string("WRITER=") + writer + "\r\n"));
    WriteFile(Documents() / "x.nte", "OUTSIDE");
    WriteFile(Documents() / "in.nte", "NEW");
    const std::string refused = "笔记:使用者名称不能作为文件名，请在配置中修改“使用者”。";
    Script({"wait-loads 1"});
    Menu(ID_IMPORT_NOTES);
    AnswerMessageBox(refused, "ok");
    Menu(ID_EXPORT_NOTES);
    AnswerMessageBox(refused, "ok");
    fs::remove(root_ / "d.txt");
    Script({kWhatMustNotCome, DumpStep("d.txt"), "close"});
    ASSERT_EQ(Play(), 0);
    auto d = Dump("d.txt");
    EXPECT_EQ(d["filedialog.shown"], "0");
    EXPECT_EQ(ReadFile(Documents() / "x.nte"), "OUTSIDE") << writer;
    EXPECT_EQ(ReadFile(Documents() / "in.nte"), "NEW") << writer;
    EXPECT_FALSE(fs::exists(Documents() / "pendrik")) << writer;
    EXPECT_EQ(d["messages"], refused + "|" + refused + "|") << writer;
  }
}

// Notes export asks through a save dialog whose name field holds the
// proposed name; Enter accepts it and the notes are copied there.
TEST_F(ReaderTree, NotesExportDialogProposesTheUsersFileName) {
  UseOwnDisplay();
  WriteIni(BaseIni("WRITER=demo\r\n"));
  WriteFile(Documents() / "pendrik" / "demo.nte", "my notes");
  fs::path shot = fs::path(SHELL_TEST_OUT) / "notes_export_dialog.png";
  fs::remove(shot);
  pid_t reader = Start(Steps({{"wait-loads 1"},
                              Pause("n1"),
                              {"wait-filedialog shown", "shot-screen " + shot.string()},
                              Pause("n2"),
                              {"wait-filedialog closed", "wait-message open"},
                              Pause("n3"),
                              {"wait-message closed", DumpStep("n4"), "close"}}));
  auto n1 = Await("n1");
  Click(BoxOf(n1["page0.view00.rect"]));  // the keys go to the reader
  // 文档&F, then the sixth entry 导出笔记.
  Xdo("key alt+f");
  Xdo("key Down Down Down Down Down Return");
  Go("n1");
  auto n2 = Await("n2");
  EXPECT_EQ(n2["filedialog.action"], "save");
  EXPECT_EQ(n2["filedialog.name"], "demo.nte");
  EXPECT_EQ(n2["filedialog.folder"], Documents().string());
  Xdo("key Return");
  Go("n2");
  // The box that says so, answered by a click on its button.
  auto n3 = Await("n3");
  EXPECT_EQ(n3["messagebox.text"], "导出笔记:导出成功！");
  Click(BoxOf(n3["messagebox.ok"]));
  Go("n3");
  ASSERT_EQ(Finish(reader), 0);
  EXPECT_EQ(ReadFile(Documents() / "demo.nte"), "my notes");
  EXPECT_EQ(Dump("n4")["messages"], "导出笔记:导出成功！|");
}

}  // namespace reader
