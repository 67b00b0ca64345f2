// Two or more processes rewriting one file at the same time: the reader's
// profile writes, the component's setting and note writes and the setup
// tool's imports each hold the file's lock from their read to their write,
// so nobody's change is lost, and a writer that cannot get the lock in time
// reports failure and leaves the file as it was. Every writer here is a real
// process (lock_writer, cfg/kalvex or cfg/regsvr32). A lock that cannot be
// made at all stops writes but no reads.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/ChapterCodes.h"
#include "tests/search/installation.h"

namespace {

using namespace u4test;

const char kNotesSections[] = "[INX]\r\nWRITOR=%writor%,:=\r\n[NOTE]\r\nNONOTE=\r\nMKCOLOR=\r\n";

// A program started with its standard input and output on pipes and its
// standard error in a file.
class Process {
 public:
  Process(const std::vector<std::string>& args, const fs::path& folder, const fs::path& errors)
      : errors_(errors) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      if (err >= 0) ::dup2(err, 2);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Process() { Wait(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The first line the program writes.
  std::string FirstLine() {
    std::string line;
    char c;
    while (::read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Ends its input and waits for it; its exit status (-1 when it did not exit).
  int Wait() {
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    input_ = output_ = -1;
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
    }
    return status_;
  }
  std::string Errors() const { return ReadFile(errors_); }

 private:
  fs::path errors_;
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1, status_ = -1;
};

class TwoWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", install.root().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (install.root() / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (install.root() / ".local").c_str(), 1);
    setenv("PENDRIK_REGISTRY", (install.root() / "registry").c_str(), 1);
    setenv("LANG", "C", 1);
    fs::create_directories(notesFolder());
    install.WriteSettings("WRITER=demo\r\nEQUATEFILE=\r\n", kNotesSections);
  }

  fs::path notesFolder() const { return install.root() / "Documents" / "pendrik"; }
  fs::path notesFile() const { return notesFolder() / "demo.nte"; }
  fs::path ini() const { return install.cfg() / "bible.ini"; }
  // The notes file as the component first makes it.
  void MakeNotesFile() {
    TextString key("01001:1");
    install.Engine()->OpenNotes(key, 1);
    ASSERT_TRUE(fs::exists(notesFile()));
  }
  std::unique_ptr<Process> Writer(const std::vector<std::string>& args) {
    std::vector<std::string> all{LOCK_WRITER_PATH};
    all.insert(all.end(), args.begin(), args.end());
    return Start(all);
  }
  std::unique_ptr<Process> Kalvex(const std::vector<std::string>& args) {
    std::vector<std::string> all{KALVEX_PATH};
    all.insert(all.end(), args.begin(), args.end());
    return Start(all);
  }
  std::unique_ptr<Process> Start(const std::vector<std::string>& args) {
    fs::path errors = install.root() / ("stderr" + std::to_string(started_++));
    return std::make_unique<Process>(args, install.root(), errors);
  }

  Installation install;

 private:
  int started_ = 0;
};

std::string NoteOf(int book, int chapter, int verse) {
  char title[16];
  std::snprintf(title, sizeof title, "%05d:%d", book * 1000 + chapter, verse);
  return std::string("\x1A") + std::to_string(verse) + "\x1B" + "note " + title;
}

TEST_F(TwoWriters, NotesSavedInDifferentChaptersAreAllKept) {
  MakeNotesFile();
  const int perWriter = 200;
  auto genesis = Writer({"notes", install.root().string(), "1", std::to_string(perWriter)});
  auto exodus = Writer({"notes", install.root().string(), "2", std::to_string(perWriter)});
  EXPECT_EQ(0, genesis->Wait()) << genesis->Errors();
  EXPECT_EQ(0, exodus->Wait()) << exodus->Errors();
  const std::string notes = ReadFile(notesFile());
  int kept = 0;
  for (int book : {1, 2})
    for (int i = 0; i < perWriter; ++i)
      if (notes.find(NoteOf(book, i % ChapterCount(book) + 1, i / ChapterCount(book) + 1)) != std::string::npos)
        ++kept;
  EXPECT_EQ(2 * perWriter, kept);
}

TEST_F(TwoWriters, KeysAddedToTheSettingsAreAllKept) {
  struct Case {
    const char* name;
    std::vector<std::string> second;  // the other writer's arguments
    int secondKeys;                   // keys it adds
  } cases[] = {
      {"two readers", {"profile", ini().string(), "B", "1500"}, 1500},
      {"the reader and the component", {"getcfg", install.root().string(), "300"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install.WriteSettings("WRITER=demo\r\nEQUATEFILE=\r\n", kNotesSections);
    const int keys = 1500;
    auto first = Writer({"profile", ini().string(), "A", std::to_string(keys)});
    auto second = Writer(c.second);
    EXPECT_EQ(0, first->Wait()) << first->Errors();
    EXPECT_EQ(0, second->Wait()) << second->Errors();
    const std::string text = ReadFile(ini());
    int lost = 0;
    for (int i = 0; i < keys; ++i)
      if (text.find("\r\nA" + std::to_string(i) + "=" + std::to_string(i) + "\r\n") == std::string::npos) ++lost;
    for (int i = 0; i < c.secondKeys; ++i)
      if (text.find("\r\nB" + std::to_string(i) + "=" + std::to_string(i) + "\r\n") == std::string::npos) ++lost;
    EXPECT_EQ(0, lost);
  }
}

TEST_F(TwoWriters, ImportsStartedAtOnceAreAllListed) {
  const int imports = 40;
  for (int i = 0; i < imports; ++i)
    WriteFile(install.root() / ("t" + std::to_string(i) + ".txt"), "x\t1\t1\t1\tone\n");
  std::vector<std::unique_ptr<Process>> runs;
  for (int i = 0; i < imports; ++i) runs.push_back(Kalvex({"-q", "-import", "t" + std::to_string(i) + ".txt"}));
  for (auto& run : runs) EXPECT_EQ(0, run->Wait()) << run->Errors();
  std::string list = ReadFile(ini());
  list = list.substr(list.find("EQUATEFILE="));
  list = "," + list.substr(11, list.find("\r\n") - 11) + ",";
  for (int i = 0; i < imports; ++i)
    EXPECT_NE(std::string::npos, list.find(",usr\\t" + std::to_string(i) + ",")) << "t" << i << " in " << list;
}

TEST_F(TwoWriters, AWriterThatCannotGetTheLockFailsAndLeavesTheFile) {
  MakeNotesFile();
  WriteFile(install.root() / "late.txt", "x\t1\t1\t1\tone\n");
  const fs::path biblefix = install.cfg() / "sys" / "biblefix.txt";
  WriteFile(biblefix, "<key:a>\r\nold words\r\n");
  WriteFile(install.cfg() / "correct.txt", "[biblefix]\r\n2,old,new\r\n");
  struct Case {
    const char* name;
    fs::path locked;
    std::vector<std::string> program;  // a writer of the locked file
    bool reportsFailure;               // by its exit status
  } cases[] = {
      {"profile write", ini(), {LOCK_WRITER_PATH, "profile", ini().string(), "LATE", "1"}, true},
      {"component setting", ini(), {LOCK_WRITER_PATH, "getcfg", install.root().string(), "1"}, true},
      {"component note", notesFile(), {LOCK_WRITER_PATH, "notes", install.root().string(), "3", "1"}, true},
      {"import", ini(), {KALVEX_PATH, "-q", "-import", "late.txt"}, true},
      {"errata", biblefix, {KALVEX_PATH, "-q", "-correct"}, true},
      {"registration", install.root() / "registry", {REGSVR32_PATH, "/s", ZENDORIX_PATH}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = ReadFile(c.locked);
    auto holder = Writer({"hold", c.locked.string()});
    ASSERT_EQ("held", holder->FirstLine());
    auto writer = Start(c.program);
    const int status = writer->Wait();
    if (c.reportsFailure) EXPECT_NE(0, status) << writer->Errors();
    EXPECT_TRUE(before == ReadFile(c.locked)) << c.locked << " was written";
    EXPECT_EQ(0, holder->Wait());
  }
}

// A lock file that cannot be made (here a folder stands in its place, as a
// folder nobody may write in would refuse it) stops every write, and no
// read: the notes are still shown.
TEST_F(TwoWriters, WithoutALockFileNotesAreShownButNotSaved) {
  MakeNotesFile();
  auto engine = install.Engine();
  TextString note("a note");
  ASSERT_EQ(0, engine->SaveNote(note, TextString("WRITOR"), TextString("01001:2")));
  const std::string before = ReadFile(notesFile());
  fs::remove(notesFolder() / "demo.nte.lock");
  fs::create_directory(notesFolder() / "demo.nte.lock");
  TextString other("another note");
  EXPECT_EQ(-1, engine->SaveNote(other, TextString("WRITOR"), TextString("01001:3")));
  EXPECT_TRUE(before == ReadFile(notesFile()));
  TextString shown("01001:2");
  engine->OpenNotes(shown, 1);
  EXPECT_NE(std::string::npos, Str(shown).find("a note")) << Str(shown);
}

}  // namespace
