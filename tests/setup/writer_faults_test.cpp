// The tool's writers on a full disk, in a read-only folder and under a file
// size limit: every old file stays byte for byte, no temporary file is left,
// and each failure is reported (so the run fails).
#include <gtest/gtest.h>

#include <map>

#include "fixture.h"
#include "kalvex.h"
#include "tests/faults.h"

namespace {

const char kIni[] = "[config]\r\nWRITER=me\r\nEQUATEFILE=usr\\kjv\r\n";
const char kUserText[] = "01001:=\n$1old\r\n";
const char kOutline[] = "a\r\nmore than a few bytes\r\n";

class WriterFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGlobals();
    fx::WriteFile(dir / "cfg/bible.ini", kIni);
    fx::WriteFile(dir / "cfg/usr/kjv.txt", kUserText);
    fx::WriteFile(dir / "cfg/sys/outline.txt", kOutline);
    fx::WriteFile(dir / "cfg/correct.txt", "[outline]\r\n1,a,z\r\n");
    fx::WriteFile(dir / "kjv.txt", "x\t1\t1\t1\tnew\n");
    for (const char* name : {"bible.ini", "usr/kjv.txt", "sys/outline.txt", "correct.txt"})
      before[name] = fx::ReadFile(dir / (std::string("cfg/") + name));
  }
  // Runs one job of the tool under every trouble; `job` does the work.
  void Check(const char* what, void (*job)(const std::string& root)) {
    for (faults::Trouble trouble : faults::kEveryTrouble) {
      SCOPED_TRACE(std::string(what) + ", " + faults::Name(trouble));
      int status = faults::RunWith(trouble, dir / "cfg", [&] {
        int failed = faults::WritesFail(dir / "cfg") ? 0 : 16;
        ResetRunState();
        gCfgPath.Assign((dir / "cfg/").c_str());
        job(dir.path());
        if (gFailures.empty()) failed |= 1;
        for (const auto& [name, bytes] : before)
          if (fx::ReadFile(dir / ("cfg/" + name)) != bytes) failed |= 2;
        for (const char* folder : {"cfg", "cfg/usr", "cfg/sys"})
          for (const std::string& name : fx::Names(dir / folder))
            if (name.find(".new-") != std::string::npos || name.find(".tex") != std::string::npos) failed |= 4;
        return failed;
      });
      if (status == faults::kCannotMake) continue;
      EXPECT_EQ(status, 0);
    }
  }
  fx::TempDir dir;
  std::map<std::string, std::string> before;
};

TEST_F(WriterFaults, Import) {
  Check("import", [](const std::string& root) { ImportBible(root + "/kjv.txt"); });
}

TEST_F(WriterFaults, Index) {
  Check("index", [](const std::string&) { BuildIndex(TextString("usr\\kjv"), 0, TextString(":=")); });
}

TEST_F(WriterFaults, Errata) {
  Check("errata", [](const std::string&) { ApplyCorrections(); });
}

}  // namespace
