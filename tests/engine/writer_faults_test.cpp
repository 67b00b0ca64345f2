// The component's writers on a full disk, in a read-only folder, under a
// file size limit and on a settings file that cannot be read: the old files
// stay byte for byte, and what can report a failure reports it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "component/Forzvq.h"
#include "fixture.h"
#include "platform/text/profile.h"
#include "tests/faults.h"
#include "tests/read_faults.h"

namespace {

using enginetest::TempTree;
using enginetest::Text;

const char kIni[] =
    "[config]\r\n"
    "SEARCH=old words\r\n"
    "TABLETDWIDTH=20,25,30,35,40,30\r\n"
    "CSSBGCOLOR=0#FFFFF0,1#F0F8FF,2#FFF8E8,3#F0FFF0,4#FFFFF0,5#FFFFFF,6#FFFFCC\r\n";

// Bits of the checks that failed, as a child's exit status.
enum Check { kFileChanged = 1, kReportedSuccess = 2, kMemoryChanged = 4, kLeftovers = 8, kNoTrouble = 16 };

int Leftovers(const TempTree& tree) {
  for (const auto& entry : std::filesystem::directory_iterator(tree.Native("cfg")))
    if (entry.path().filename().string().find(".new-") != std::string::npos) return kLeftovers;
  return 0;
}

TEST(WriterFaults, SettingsWritersKeepTheFileAndSaySo) {
  for (faults::Trouble trouble : faults::kEveryTrouble) {
    SCOPED_TRACE(faults::Name(trouble));
    TempTree tree;
    tree.Write("cfg/bible.ini", kIni);
    const std::string ini = tree.Native("cfg/bible.ini");
    // The body runs in a forked child, where a failed EXPECT would not reach the parent's test
    // result, hence the bits. The file and the leftovers must be looked at in there too: a file
    // system mounted for the trouble is seen by the child alone.
    int status = faults::RunWith(trouble, tree.Native("cfg"), [&] {
      int failed = faults::WritesFail(tree.Native("cfg")) ? 0 : kNoTrouble;
      if (WritePrivateProfileStringA("config", "USEGBK", "1", ini.c_str())) failed |= kReportedSuccess;
      Forzvq engine(tree.root().c_str());
      TextString value("junk");
      // A setting that could not be saved must not change in memory either: colour 5 stays as in
      // kIni, and below the widths stay six instead of two.
      if (engine.GetCfg(TextString("CSSBGCOLOR=5#123ABC"), value)) failed |= kReportedSuccess;
      if (std::string(engine.BgColor(5)) != "#FFFFFF") failed |= kMemoryChanged;
      engine.GetCfg(TextString("TABLETDWIDTH=\"7,8\""), value);
      if (engine.settings.columnWidths.GetCount() != 6) failed |= kMemoryChanged;
      engine.GetCfg(TextString("SEARCH=new"), value);
      if (Text(engine.settings.searchWords) != "oldwords") failed |= kMemoryChanged;
      if (tree.Read("cfg/bible.ini") != kIni) failed |= kFileChanged;
      return failed | Leftovers(tree);
    });
    if (status == faults::kCannotMake) {
      std::printf("%s cannot be made here\n", faults::Name(trouble));
      continue;
    }
    EXPECT_EQ(status, 0);
  }
}

ssize_t UnreadableSettings(int, void*, size_t, const std::string&) {
  errno = EIO;
  return -1;
}

// A writer that took the failed read for an empty file would write back the new key alone and lose
// all other settings.
TEST(WriterFaults, AnUnreadableSettingsFileIsNotWritten) {
  TempTree tree;
  tree.Write("cfg/bible.ini", kIni);
  // The engine is made while reads still work, so that it holds the colours of kIni when the
  // change is refused.
  Forzvq engine(tree.root().c_str());
  const std::string ini = tree.Native("cfg/bible.ini");
  read_faults::SetReadFunction(UnreadableSettings);
  EXPECT_FALSE(WritePrivateProfileStringA("config", "USEGBK", "1", ini.c_str()));
  TextString value("junk");
  EXPECT_FALSE(engine.GetCfg(TextString("CSSBGCOLOR=5#123ABC"), value));
  // Normal reads must be back before tree.Read compares the file.
  read_faults::SetReadFunction(nullptr);
  EXPECT_STREQ(engine.BgColor(5), "#FFFFFF");
  EXPECT_EQ(tree.Read("cfg/bible.ini"), kIni);
}

}  // namespace
