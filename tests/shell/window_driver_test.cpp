// The driver of the window tests: a script it cannot run as written fails
// its test, naming the step, instead of passing over it.
#include "reader_process.h"
#include "reader_tree.h"

namespace reader {

TEST_F(ReaderTree, TheDriverRefusesAStepItDoesNotKnowAndNamesIt) {
  WriteIni(BaseIni());
  const struct {
    const char* step;
    const char* said;
  } cases[] = {
      {"wait-lodas 1", "unknown step \"wait-lodas 1\""},
      {"wait-menu opne", "the step \"wait-menu opne\" does not have the form \"wait-menu open|closed\""},
      {"wait-loads", "the step \"wait-loads\" does not have the form \"wait-loads n\""},
      {"reveal 1", "the step \"reveal 1\" does not have the form \"reveal n n\""},
      {"close now", "the step \"close now\" does not have the form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    pid_t pid = readerprocess::Start(root_, {"wait-loads 1", c.step, "close"}, "60");
    EXPECT_EQ(readerprocess::Finish(pid, std::chrono::seconds(150)), 5);
    std::string said = readerprocess::DriverFailure(root_);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_NE(said.find("(line 2)"), std::string::npos) << said;
  }
}

}  // namespace reader
