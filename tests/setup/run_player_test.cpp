// The hymn pages' player object: a setup by the tool alone registers it
// beside the component, and each way of unregistering removes it.
#include <gtest/gtest.h>

#include "run_kalvex.h"

namespace {

using reg::Hive;

const char kPlayerKey[] = "pendrik.hymnplayer\\CLSID";

// Without the player file the installation is still complete enough for a setup to succeed, which
// the second test relies on.
void MakeInstallation(const fx::Installation& inst, bool withPlayer = true) {
  inst.Write("bible.ini", "[config]\r\n");
  inst.AddComponent();
  if (withPlayer) kx::CopyFile(PLAYER_PATH, inst.cfg() + "/hymnplayer.so", true);
}

TEST(HymnPlayer, SetupRegistersItAndUnregisteringRemovesIt) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Only the uninstall needs an answer: -q doesn't silence its question.
    const char* input;
  };
  const Case cases[] = {
      {"unregister", {"-u", "-q"}, ""},
      {"clear the registration", {"-clearreg", "-q"}, ""},
      {"uninstall", {"-uninstall", "-q"}, "y\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx::Installation inst;
    MakeInstallation(inst);
    fx::RunResult r = inst.Run({"-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The class id is taken from the registry rather than written here, and it must be kept now,
    // because the second run removes the key that leads to it.
    std::string clsid = inst.Value(Hive::ClassesRoot, kPlayerKey);
    // Stops here, since an empty id would make the later checks look at the wrong key.
    ASSERT_FALSE(clsid.empty()) << "the setup did not register the player";
    std::string server = inst.Value(Hive::ClassesRoot, "CLSID\\" + clsid + "\\InprocServer32");
    // Either spelling of the folder will do, with links resolved or as given.
    EXPECT_TRUE(server == inst.RealCfg() + "/hymnplayer.so" || server == inst.cfg() + "/hymnplayer.so")
        << server;
    // The component is registered too.
    EXPECT_FALSE(inst.Value(Hive::ClassesRoot, "zendorix.zvq\\CLSID").empty());

    r = inst.Run({c.args[0], c.args[1]}, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(inst.HasKey(Hive::ClassesRoot, "pendrik.hymnplayer"));
    EXPECT_FALSE(inst.HasKey(Hive::ClassesRoot, "CLSID\\" + clsid));
  }
}

TEST(HymnPlayer, AnInstallationWithoutThePlayerRegistersOnlyTheComponent) {
  fx::Installation inst;
  MakeInstallation(inst, false);
  fx::RunResult r = inst.Run({"-q"});
  EXPECT_EQ(r.status, 0) << r.err;
  // A missing player isn't even mentioned, whereas a missing component makes the setup fail.
  EXPECT_EQ(r.err.find("hymnplayer"), std::string::npos) << r.err;
  EXPECT_FALSE(inst.HasKey(Hive::ClassesRoot, "pendrik.hymnplayer"));
  EXPECT_FALSE(inst.Value(Hive::ClassesRoot, "zendorix.zvq\\CLSID").empty());
}

}  // namespace
