// The notes store over a small installation whose Documents folder is a
// folder of the test: creating the notes file, showing and saving notes,
// saves that fail, indexes that are missing or stale, and text records
// replaced through the save protocol.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "component/Forzvq.h"
#include "component/IndexEntry.h"
#include "platform/com/registry.h"
#include "platform/dom/dom_fake.h"
#include "tests/faults.h"
#include "tests/search/installation.h"

namespace {

using namespace u4test;

const char kNotesSections[] =
    "[INX]\r\nWRITOR=%writor%,:=\r\nbiblefix=sys\\biblefix,=\r\nbible=sys\\bible,:=\r\n"
    "outside=sys\\..\\..\\x,:=\r\nnocomma=sys\\biblefix\r\n"
    "[NOTE]\r\nNONOTE=\r\nMKCOLOR=<font color=#006600>\r\n";

const char kMark[] = "<font color=#006600>";

// No temporary copy of a save is left in the folder.
bool NoTemporaries(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".new-") != std::string::npos) return false;
  return true;
}

class Notes : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", install.root().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (install.root() / ".config").c_str(), 1);
    setenv("PENDRIK_REGISTRY", (install.root() / "registry").c_str(), 1);
    folder = install.root() / "Documents" / "pendrik";
    fs::create_directories(folder);
    install.WriteSettings("WRITER=demo\r\n", kNotesSections);
    engine = install.Engine();
  }

  std::string Show(const std::string& key) {
    TextString text(key.c_str());
    engine->OpenNotes(text, 1);
    return Str(text);
  }
  // The text as the note editor sends it to FixResult.
  std::string Edit(const std::string& html) {
    TextString text(html.c_str());
    engine->SaveEditedNote(text);
    return Str(text);
  }
  int Save(const std::string& text, const std::string& name, const std::string& title) {
    TextString t(text.c_str());
    return engine->SaveNote(t, TextString(name.c_str()), TextString(title.c_str()));
  }
  std::string NotesFile() const { return ReadFile(folder / "demo.nte"); }
  std::string NotesIndex() const { return ReadFile(folder / "demo.inx"); }
  // The record of a chapter in the notes file, from its key line to the next.
  std::string Record(const std::string& code) const {
    std::string file = NotesFile();
    size_t start = file.find(code + ":=\r\n");
    size_t next = file.find(":=\r\n", start + 9);
    return file.substr(start, next == std::string::npos ? std::string::npos : next - 5 - start);
  }
  // The index a fresh build gives for the notes file as it is now.
  std::string FreshIndex() {
    fs::path copy = install.root() / "Documents" / "pendrik" / "fresh.nte";
    fs::copy_file(folder / "demo.nte", copy, fs::copy_options::overwrite_existing);
    std::string stem = (install.root() / "Documents" / "pendrik" / "fresh").string();
    engine->BuildIndex(true, TextString(stem.c_str()), TextString(":="));
    std::string index = ReadFile(folder / "fresh.inx");
    fs::remove(copy);
    fs::remove(folder / "fresh.inx");
    return index;
  }

  Installation install;
  fs::path folder;
  std::unique_ptr<Forzvq> engine;
};

std::string DefaultMessage(const std::string& where) {
  return std::string(kMark) + "您没有 <font color=red weight=bold>" + where + "</font> 的笔记心得。";
}

TEST_F(Notes, TheFirstLookCreatesTheFileWithEveryChapterAndItsIndex) {
  EXPECT_EQ(DefaultMessage("创1:3"), Show("01001:3"));
  std::string file = NotesFile();
  EXPECT_EQ(10701u, file.size());
  EXPECT_EQ("01001:=\r\n01002:=\r\n", file.substr(0, 18));
  EXPECT_EQ("66022:=\r\n", file.substr(file.size() - 9));
  std::string index = NotesIndex();
  EXPECT_EQ(9517u, index.size());
  EXPECT_EQ(std::string("\x01\x00:=\x00\x00\x00\x00", 8), index.substr(0, 8));
  EXPECT_EQ(FreshIndex(), index);
  EXPECT_EQ(DefaultMessage("林前13:0"), Show("46013"));
}

TEST_F(Notes, NoUserNoFolderOrAnUnsafeNameCreateNothing) {
  struct Case {
    const char* name;
    const char* writer;
    const char* noNote;
    bool folder;
    std::string shown;
  } cases[] = {
      {"no user, no text", "", "", true, DefaultMessage("诗23:1")},
      {"no user", "", "（无）", true, std::string(kMark) + "（无）"},
      {"no user, a text that would run", "", "<b onclick=x>无</b>", true, std::string(kMark) + "<b>无</b>"},
      {"no folder", "demo", "", false, DefaultMessage("诗23:1")},
      {"a path", "../demo", "", true, DefaultMessage("诗23:1")},
      {"a folder", "a\\demo", "", true, DefaultMessage("诗23:1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(install.root() / "Documents");
    if (c.folder) fs::create_directories(folder);
    std::string sections = kNotesSections;
    sections.replace(sections.find("NONOTE=") + 7, 0, c.noNote);
    install.WriteSettings(std::string("WRITER=") + c.writer + "\r\n", sections);
    engine = install.Engine();
    EXPECT_EQ(c.shown, Show("19023:1"));
    size_t files = 0;
    for (auto& entry : fs::recursive_directory_iterator(install.root()))
      files += entry.path().extension() == ".nte";
    EXPECT_EQ(0u, files);
    EXPECT_EQ(-1, Save("x", "WRITOR", "19023:1"));
  }
}

TEST_F(Notes, SavedNotesReadBackByTheirKeys) {
  Show("01001:3");
  // The text comes back as the save left it.
  EXPECT_EQ("x\r\n", Edit("xSave:=WRITOR;01001:3"));
  EXPECT_EQ("01001:=\r\n\x1A" "3\x1B" "x\r\n", Record("01001"));
  EXPECT_EQ("01002:=\r\n", Record("01002"));
  EXPECT_EQ(FreshIndex(), NotesIndex());

  // A later verse before an earlier one goes right after the key line.
  Edit("ySave:=WRITOR;01001:5");
  EXPECT_EQ("01001:=\r\n\x1A" "5\x1B" "y\x1A" "3\x1B" "x\r\n", Record("01001"));
  EXPECT_EQ(std::string(kMark) + "<Q>3</Q>x", Show("01001:3"));
  EXPECT_EQ(std::string(kMark) + "<Q>5</Q>y", Show("01001:5"));
  EXPECT_EQ(DefaultMessage("创1:4"), Show("01001:4"));

  // The text as the notes view shows it goes back without its header.
  std::string shown = Show("01001:5");
  Edit(shown.substr(0, shown.size() - 1) + "z<B>b</B>Save:=WRITOR;01001:5");
  // Tags are written as the markup filter writes them (in lower case).
  EXPECT_EQ("01001:=\r\n\x1A" "5\x1B" "z<b>b</b>\x1A" "3\x1B" "x\r\n", Record("01001"));

  // Unchanged text touches nothing.
  fs::file_time_type before = fs::last_write_time(folder / "demo.nte");
  EXPECT_EQ(-2, Save("\x1A" "3\x1B" "x", "writor", "01001:3"));
  EXPECT_EQ(before, fs::last_write_time(folder / "demo.nte"));

  // An empty text removes the sub-record; its chapter's line end stays.
  EXPECT_EQ(0, Save("", "WRITOR", "01001:3"));
  EXPECT_EQ("01001:=\r\n\x1A" "5\x1B" "z<b>b</b>\r\n", Record("01001"));
  EXPECT_EQ(0, Save("", "WRITOR", "01001:5"));
  EXPECT_EQ("01001:=\r\n\r\n", Record("01001"));
  EXPECT_EQ(DefaultMessage("创1:5"), Show("01001:5"));
  Edit("wSave:=WRITOR;01001:7");
  EXPECT_EQ("01001:=\r\n\x1A" "7\x1B" "w\r\n\r\n", Record("01001"));

  // The last chapter, whose record runs to the end of the file.
  Edit("endSave:=WRITOR;66022:21");
  EXPECT_EQ("66022:=\r\n\x1A" "21\x1B" "end\r\n", Record("66022"));
  EXPECT_EQ(std::string(kMark) + "<Q>21</Q>end", Show("66022:21"));
  EXPECT_EQ(FreshIndex(), NotesIndex());
  EXPECT_TRUE(NoTemporaries(folder));
}

// A note key without a verse addresses the whole chapter record: the text
// below its key line, verse notes included.
TEST_F(Notes, AChapterKeyWithoutAVerseSavesTheWholeChapterRecord) {
  Show("01001:3");
  Edit("xSave:=WRITOR;01001:3");
  const std::string next = Record("01002");
  Edit("<B>chapter</B>Save:=WRITOR;01001:");
  EXPECT_EQ("01001:=\r\n<b>chapter</b>\r\n", Record("01001"));
  EXPECT_EQ(next, Record("01002"));
  EXPECT_EQ(std::string(kMark) + "<b>chapter</b>", Show("01001"));
  // Unchanged: nothing written; the code alone names the chapter too.
  EXPECT_EQ(-2, Save("<B>chapter</B>", "WRITOR", "01001"));
  EXPECT_EQ(0, Save("again", "WRITOR", "01001"));
  EXPECT_EQ("01001:=\r\nagain\r\n", Record("01001"));
  // An empty text empties the chapter.
  EXPECT_EQ(0, Save("", "WRITOR", "01001:"));
  EXPECT_EQ("01001:=\r\n", Record("01001"));
  EXPECT_EQ(next, Record("01002"));
  EXPECT_EQ(FreshIndex(), NotesIndex());
  EXPECT_TRUE(NoTemporaries(folder));
}

// Nothing a note holds starts a key line or marks another verse's note: the
// other notes stay, and the text reads back as it was given.
TEST_F(Notes, ANoteForgesNoKeyLine) {
  Show("01001:7");
  Edit("sevenSave:=WRITOR;01001:7");
  Edit("a\rb\r\n01003:=FAKE\x1A" "7\x1B" "forgedSave:=WRITOR;01001:9");
  EXPECT_EQ(std::string(kMark) + "<Q>7</Q>seven", Show("01001:7"));
  EXPECT_EQ(std::string(kMark) + "<Q>9</Q>a\rb\r\n01003&#58;=FAKE&#26;7&#27;forged", Show("01001:9"));
  EXPECT_EQ(DefaultMessage("创3:0"), Show("01003"));
  const std::string file = NotesFile();
  EXPECT_EQ(file.find("01003:="), file.rfind("01003:="));
  EXPECT_EQ(FreshIndex(), NotesIndex());
}

// The last line of a chapter's notes may begin with the next chapter's
// code and end in "=": it is the note's own text, not the next key line.
TEST_F(Notes, ALastLineBeginningWithTheNextChapterReadsBack) {
  Show("01001:1");
  Edit("a\r\n01002:=x:=Save:=WRITOR;01001:1");
  EXPECT_EQ(std::string(kMark) + "<Q>1</Q>a\r\n01002&#58;=x&#58;=", Show("01001:1"));
  EXPECT_EQ(DefaultMessage("创2:0"), Show("01002"));
}

TEST_F(Notes, SavesThatCannotBeMadeChangeNothing) {
  // A save does not create the notes file.
  EXPECT_EQ(-1, Save("x", "WRITOR", "01001:3"));
  EXPECT_FALSE(fs::exists(folder / "demo.nte"));
  Show("01001:3");
  Edit("xSave:=WRITOR;01001:3");
  const std::string file = NotesFile(), index = NotesIndex();
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"no semicolon", "ySave:=WRITOR01001:3"},
      {"a chapter code with more after it", "ySave:=WRITOR;010013"},
      {"no chapter", "ySave:=WRITOR;abc:3"},
      {"a key not in the index", "ySave:=WRITOR;67001:3"},
      {"a path leaving cfg", "ySave:=outside;01001"},
      {"an entry without separator", "ySave:=nocomma;@A#"},
      {"a missing text", "ySave:=bible;01001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit(c.text);
    EXPECT_EQ(file, NotesFile());
    EXPECT_EQ(index, NotesIndex());
  }
  EXPECT_FALSE(fs::exists(install.root() / "x.txt"));
}

// The save runs in a child process that cannot write more than a few bytes
// into any file, as on a full disk.
TEST_F(Notes, AFailedSaveKeepsTheFileAndItsIndex) {
  Show("01001:3");
  Edit("xSave:=WRITOR;01001:3");
  const std::string file = NotesFile(), index = NotesIndex();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(Save(std::string(5000, 'y'), "WRITOR", "02001:1") == -1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ(file, NotesFile());
  EXPECT_EQ(index, NotesIndex());
  EXPECT_TRUE(NoTemporaries(folder));
  EXPECT_EQ(std::string(kMark) + "<Q>3</Q>x", Show("01001:3"));
  // Without the limit the same save is made.
  EXPECT_EQ(0, Save(std::string(5000, 'y'), "WRITOR", "02001:1"));
  EXPECT_EQ(std::string(kMark) + "<Q>1</Q>" + std::string(5000, 'y'), Show("02001:1"));
}

// A link planted where a save's temporary file used to be made is never
// written through: the save makes its own new file.
TEST_F(Notes, ASaveNeverWritesThroughALink) {
  Show("01001:3");
  const fs::path outside = install.root() / "outside.txt";
  { std::ofstream(outside) << "keep"; }
  fs::create_symlink(outside, folder / "demo.tmp");
  fs::create_symlink(outside, folder / "demo.nte.new-AAAAAA");
  EXPECT_EQ(0, Save("x", "WRITOR", "01001:3"));
  EXPECT_EQ("keep", ReadFile(outside));
  EXPECT_FALSE(fs::is_symlink(folder / "demo.nte"));
  EXPECT_EQ(std::string(kMark) + "<Q>3</Q>x", Show("01001:3"));
}

// The same save on a full disk, in a read-only folder and under a file size
// limit: it reports -1, and the notes file and its index stay byte for byte.
TEST_F(Notes, SavesUnderFileSystemTroubles) {
  Show("01001:3");
  Edit("xSave:=WRITOR;01001:3");
  const std::string file = NotesFile(), index = NotesIndex();
  for (faults::Trouble trouble : faults::kEveryTrouble) {
    SCOPED_TRACE(faults::Name(trouble));
    int status = faults::RunWith(trouble, folder.string(), [&] {
      int failed = faults::WritesFail(folder.string()) ? 0 : 16;
      if (Save(std::string(5000, 'y'), "WRITOR", "02001:1") != -1) failed |= 1;
      if (NotesFile() != file || NotesIndex() != index) failed |= 2;
      if (!NoTemporaries(folder)) failed |= 4;
      return failed;
    });
    if (status == faults::kCannotMake) continue;
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(file, NotesFile());
}

TEST_F(Notes, MissingOrStaleIndexesAreBuiltAgain) {
  Show("01001:3");
  const std::string fresh = NotesIndex();
  Edit("xSave:=WRITOR;01001:3");

  // Missing (the reader's import deletes it).
  fs::remove(folder / "demo.inx");
  EXPECT_EQ(std::string(kMark) + "<Q>3</Q>x", Show("01001:3"));
  EXPECT_EQ(FreshIndex(), NotesIndex());

  // Stale: the index of the file before the note was saved, and garbage.
  for (const std::string& stale : {fresh, std::string("garbage"), std::string()}) {
    WriteFile(folder / "demo.inx", stale);
    EXPECT_EQ(std::string(kMark) + "<Q>3</Q>x", Show("01001:3"));
    EXPECT_EQ(FreshIndex(), NotesIndex());
  }

  // A stale index at the time of a save that still fits the file's size:
  // the note moved by hand from chapter 1 to chapter 2.
  std::string file = NotesFile();
  const std::string index = NotesIndex();
  file.replace(0, 24, std::string("01001:=\r\n01002:=\r\n\x1A" "3\x1B" "x\r\n"));
  WriteFile(folder / "demo.nte", file);
  WriteFile(folder / "demo.inx", index);
  ASSERT_EQ(0, Save("new", "WRITOR", "01002:1"));
  EXPECT_EQ("01001:=\r\n", Record("01001"));
  EXPECT_EQ("01002:=\r\n\x1A" "1\x1B" "new\x1A" "3\x1B" "x\r\n", Record("01002"));
  EXPECT_EQ("01003:=\r\n", Record("01003"));
  EXPECT_EQ(FreshIndex(), NotesIndex());
}

TEST_F(Notes, TextRecordsAreReplacedWithTheirIndex) {
  // A keyed text of one-line records, indexed at its lines' starts.
  WriteFile(install.cfg() / "sys" / "biblefix.txt", "@ABC#=old_text\r\n@DEF#=def\r\n");
  std::string stem = (install.cfg() / "sys" / "biblefix").string();
  engine->BuildIndex(true, TextString(stem.c_str()), TextString("="));
  EXPECT_EQ("[a]", Edit("[a]"));
  EXPECT_EQ("@ABC#=new_text\r\n", Edit("<B>ABC</B>=new<BR>textSave:=biblefix;@ABC#"));
  EXPECT_EQ("@ABC#=new_text\r\n@DEF#=def\r\n", ReadFile(install.cfg() / "sys" / "biblefix.txt"));
  std::string index = ReadFile(install.cfg() / "sys" / "biblefix.inx");
  fs::remove(install.cfg() / "sys" / "biblefix.inx");
  engine->BuildIndex(true, TextString(stem.c_str()), TextString("="));
  EXPECT_EQ(ReadFile(install.cfg() / "sys" / "biblefix.inx"), index);
  EXPECT_TRUE(NoTemporaries(install.cfg() / "sys"));
  EXPECT_FALSE(fs::exists(install.cfg() / "sys" / "biblefix.nte"));

  // A chapter text indexed behind its key lines keeps every key line.
  std::string bible = "01001:=\r\nline a\r\n01002:=\r\nline b\r\n";
  std::string table = std::string("\x01\x00:=\x09\x00\x00\x00", 8) + std::string("\x02\x00:=\x1A\x00\x00\x00", 8) +
                      std::string("=\x22\x00\x00\x00", 5);
  WriteFile(install.cfg() / "sys" / "bible.txt", bible);
  WriteFile(install.cfg() / "sys" / "bible.inx", table);
  Edit("newSave:=bible;01001");
  EXPECT_EQ("01001:=\r\nnew\r\n01002:=\r\nline b\r\n", ReadFile(install.cfg() / "sys" / "bible.txt"));
  // Indexed at the key lines now, a second save keeps them as well.
  Edit("againSave:=bible;01002");
  EXPECT_EQ("01001:=\r\nnew\r\n01002:=\r\nagain\r\n", ReadFile(install.cfg() / "sys" / "bible.txt"));
}

TEST_F(Notes, TheEditorsHtmlIsNormalised) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<I><B>x</B></I>", "<B>x</B>"},
      {"<B><I>x</I></B>", "<I>x</I>"},
      {"<B><B><B>x</B></B></B>", "<B>x</B>"},
      {"<I><I>x</I></I>", "<I>x</I>"},
      {"<A href=\"res://c:\\p\\pendrik.exe/01001\" TagName=\"A\">创1:1</A> and <A href=\"res://c:\\p\\pendrik.exe/"
       "19023\">诗23</A> see res://c:\\p\\pendrik.exe/",
       "[创1:1] and [诗23] see "},
      {"<A href=\"http://x/page.htm\">a</A>", "<A href=\"http://x/page.htm\">a</A>"},
      {"<A href=\"01001\">a</A>", "[a]"},
      {"<A href=01001>a</A>", "[a]"},
      {"<A href=\"x/01001\"", "<A href=\"x/01001\""},
      {"<A href=\"x/01001\">a", "[a"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.out, Edit(c.in));
  }
  EXPECT_FALSE(fs::exists(folder / "demo.nte"));
}

TEST_F(Notes, TheNotesViewShowsTheNote) {
  dom::FakeWindow view;
  dom::FakeBrowser browser;
  Show("01001:3");
  EXPECT_EQ(u"", view.document.body->innerHtml);
  engine->SetNotesView(&view, &browser);
  Show("01001:3");
  EXPECT_EQ(DefaultMessage("创1:3"), Gbk(view.document.body->innerHtml));
  EXPECT_EQ(DefaultMessage("创1:3"), Str(engine->noteKey));
  TextString html("<b>given</b>");
  engine->OpenNotes(html, 0);
  EXPECT_EQ(u"<b>given</b>", view.document.body->innerHtml);
  EXPECT_EQ("<b>given</b>", Str(engine->noteKey));
  engine->ReleasePage(nullptr, &browser);
  Show("01001:4");
  EXPECT_EQ(u"<b>given</b>", view.document.body->innerHtml);
}

TEST_F(Notes, RegistryValuesOfTheCurrentUser) {
  TextString value("old");
  Forzvq::ReadUserRegistryValue(value, "Software\\Missing", "Personal");
  EXPECT_EQ("", Str(value));
  ASSERT_TRUE(reg::Store().SetValue(reg::Hive::CurrentUser, "Software\\Shell Folders", "Personal", "/home/x").ok());
  Forzvq::ReadUserRegistryValue(value, "Software\\Shell Folders", "Personal");
  EXPECT_EQ("/home/x", Str(value));
  Forzvq::ReadUserRegistryValue(value, "Software\\Shell Folders", "Other");
  EXPECT_EQ("", Str(value));
}

}  // namespace
