// Notes export and import through the file menu and its dialogs: what is
// copied where, what the reader says, and what it refuses.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "reader_tree.h"

namespace reader {

TEST_F(ReaderTree, NotesExportAndImport) {
  WriteIni(BaseIni("WRITER=demo\r\n"));
  fs::path notes = Documents() / "pendrik";
  WriteFile(notes / "demo.nte", "LIVE");
  WriteFile(notes / "demo.inx", "INDEX");
  // Both in the folder the dialogs open: their names are typed.
  WriteFile(Documents() / "in.nte", "NEW");
  fs::path out = Documents() / "out.nte";
  // The commands chosen in the menu and the file dialogs answered by the
  // keys; the message boxes are recorded and answered by the script.
  UseOwnDisplay();
  Script({"wait-loads 1"});
  // Export to a new name, then to the same name and cancel.
  Menu(ID_EXPORT_NOTES);
  AnswerFileDialog("out.nte");
  Script({DumpStep("e1.txt"), "answer cancel"});
  Menu(ID_EXPORT_NOTES);
  AnswerFileDialog("out.nte");
  Script({DumpStep("e2.txt"), "answer cancel"});
  // Import: cancel, then OK; a cancelled dialog does nothing.
  Menu(ID_IMPORT_NOTES);
  AnswerFileDialog("in.nte", true);
  Script({DumpStep("i1.txt")});
  Menu(ID_IMPORT_NOTES);
  AnswerFileDialog("in.nte", true);
  Script({DumpStep("i2.txt")});
  Menu(ID_EXPORT_NOTES);
  AnswerFileDialog("");
  Script({DumpStep("none.txt"), "close"});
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
  EXPECT_EQ(ReadFile(notes / "demo.nte"), "NEW");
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
  WriteFile(root_ / "in.nte", "NEW");
  int lock = open((notes / "demo.nte.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_TRUE(lock >= 0 && flock(lock, LOCK_EX) == 0);
  int status = Run({"wait-loads 1", "choose " + (root_ / "in.nte").string(), Cmd(ID_IMPORT_NOTES), DumpStep("i.txt"), "close"});
  close(lock);
  ASSERT_EQ(status, 0);
  std::string messages = Dump("i.txt")["messages"];
  EXPECT_NE(messages.find("导入笔记:导入失败！|"), std::string::npos) << messages;
  EXPECT_EQ(ReadFile(notes / "demo.nte"), "LIVE");
  EXPECT_EQ(ReadFile(notes / "demo.inx"), "INDEX");
  EXPECT_FALSE(fs::exists(notes / "demo.bak"));
}

TEST_F(ReaderTree, NotesOfAUserNameThatIsNoPlainNameAreRefused) {
  for (const char* writer : {"../x", "a/b", ""}) {
    SCOPED_TRACE(writer);
    WriteIni(BaseIni(std::string("WRITER=") + writer + "\r\n"));
    WriteFile(Documents() / "x.nte", "OUTSIDE");
    WriteFile(root_ / "in.nte", "NEW");
    ASSERT_EQ(Run({"wait-loads 1", "choose " + (root_ / "in.nte").string(), Cmd(ID_IMPORT_NOTES),
                   "choose " + (root_ / "out.nte").string(), Cmd(ID_EXPORT_NOTES), DumpStep("d.txt"),
                   "close"}),
              0);
    EXPECT_EQ(ReadFile(Documents() / "x.nte"), "OUTSIDE") << writer;
    EXPECT_FALSE(fs::exists(root_ / "out.nte")) << writer;
    std::string messages = Dump("d.txt")["messages"];
    EXPECT_EQ(messages.find("成功"), std::string::npos) << writer << ": " << messages;
    EXPECT_NE(messages.find("使用者"), std::string::npos) << writer << ": " << messages;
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
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("n1"),
                              {"wait-filedialog open", "settle 10", "shot-screen " + shot.string()},
                              Pause("n2"),
                              {"wait-filedialog closed", "settle 3"},
                              {DumpStep("n3"), "close"}}));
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
  ASSERT_EQ(Finish(reader), 0);
  EXPECT_EQ(ReadFile(Documents() / "demo.nte"), "my notes");
  EXPECT_NE(Dump("n3")["messages"].find("导出成功！"), std::string::npos);
}

}  // namespace reader
