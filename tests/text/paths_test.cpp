/*
 * Checks the mapping of Windows-style names to files on disk, the test for names without folder
 * parts, and the lookup of the user's documents folder. The fixture builds a small tree with
 * mixed-case and Chinese names, and NativePath has to find its spelling from names in other case,
 * with either separator and in GBK bytes. The documents test works through HOME and
 * XDG_CONFIG_HOME, which belong to the whole process, so it puts them back at the end.
 */
#include "platform/text/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "temp_folder.h"

namespace {

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    root = temp.path();
    mkdir((root + "/Cfg").c_str(), 0755);
    mkdir((root + "/Cfg/SYS").c_str(), 0755);
    mkdir((root + "/Cfg/\xE4\xB8\xAD\xE6\x96\x87").c_str(), 0755);  // UTF-8 on disk
    std::ofstream(root + "/Cfg/SYS/Bible.Txt") << "x";
    mkdir((root + "/Cfg/\xE4\xB9\x97").c_str(), 0755);  // a character whose GBK form ends in 0x5C
  }
  TempFolder temp;
  std::string root;
};

TEST_F(Paths, ResolvedWithoutRegardToCase) {
  // Parts that exist take the spelling on disk, and parts that don't keep the spelling given.
  // After the unknown "nofolder", "Bible.txt" therefore stays as typed. In the last row 0x5C is
  // the second byte of a GBK character, so just the backslash after it separates.
  struct Case { std::string in, out; } cases[] = {
      {root + "\\cfg\\sys\\bible.txt", root + "/Cfg/SYS/Bible.Txt"},
      {root + "/CFG/Sys/BIBLE.TXT", root + "/Cfg/SYS/Bible.Txt"},
      {root + "\\cfg\\sys\\new.inx", root + "/Cfg/SYS/new.inx"},
      {root + "\\cfg\\nofolder\\Bible.txt", root + "/Cfg/nofolder/Bible.txt"},
      {root + "\\cfg\\", root + "/Cfg/"},
      {root + "\\cfg\\\xD6\xD0\xCE\xC4", root + "/Cfg/\xE4\xB8\xAD\xE6\x96\x87"},  // GBK name
      {root + "\\cfg\\\x81\x5C\\x", root + "/Cfg/\xE4\xB9\x97/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(NativePath(c.in), c.out) << c.in;
  // Climbing names, with either separator, name no file.
  for (std::string climbing : {root + "\\cfg\\..\\..\\secret.txt", root + "/cfg/pic\\..\\..\\etc\\hostname",
                               std::string(".."), std::string("..\\x"), root + "/cfg/.."})
    EXPECT_EQ(NativePath(climbing), "") << climbing;

  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // The working folder is shared by the whole process. The check before the way back is an EXPECT,
  // so a mismatch there still lets the second chdir run.
  ASSERT_EQ(chdir(root.c_str()), 0);
  EXPECT_EQ(NativePath("cfg\\sys\\BIBLE.txt"), "Cfg/SYS/Bible.Txt");
  ASSERT_EQ(chdir(here), 0);
}

TEST(PlainNames, RefusedNames) {
  struct Case { const char* name; bool plain; } cases[] = {
      {"notes", true}, {"\xD6\xD0\xCE\xC4", true}, {"\xA3\xA8x\xA3\xA9", true},
      {"my.nte", true}, {"", false}, {"a/b", false}, {"a\\b", false}, {"..", false},
      {"a..b", false}, {".", false}, {"C:x", false}, {"/etc", false}, {"\\x", false},
      // A separator byte anywhere is refused, also behind a byte from 0x80:
      // 0x80 (the euro sign in code page 936) and 0xFF stand alone, and a
      // second byte 0x5C would still name a folder to every other reader.
      {"\x80/x", false}, {"\x80\\x", false}, {"\xFF/x", false}, {"\x94\x5C", false},
      {"\xD6\xD0/", false}, {"\xD6\xD0\xCE\\", false}, {"x\x80", true}, {"\xFE\xFE", true},
      {nullptr, false}};
  for (const Case& c : cases) EXPECT_EQ(IsPlainName(c.name), c.plain) << (c.name ? c.name : "null");
}

TEST(Documents, FromUserDirsElseHome) {
  TempFolder temp;
  const std::string& home = temp.path();
  // Copied into strings because setenv and unsetenv may invalidate what getenv returned.
  // Afterwards oldConfig serves as a mere flag for whether the variable was set.
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  const char* oldConfig = getenv("XDG_CONFIG_HOME");
  std::string savedConfig = oldConfig ? oldConfig : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(DocumentsFolder(), home + "/Documents");
  mkdir((home + "/.config").c_str(), 0755);
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // lookup reads it.
  std::ofstream(home + "/.config/user-dirs.dirs") << "# x\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  EXPECT_EQ(DocumentsFolder(), home + "/Dokumente");
  std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n";
  EXPECT_EQ(DocumentsFolder(), "/srv/docs");
  // An entry that names the home folder itself counts as no entry, and the answer falls back to
  // Documents.
  std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/\"\n";
  EXPECT_EQ(DocumentsFolder(), home + "/Documents");
  setenv("XDG_CONFIG_HOME", (home + "/other").c_str(), 1);
  EXPECT_EQ(DocumentsFolder(), home + "/Documents");
  setenv("HOME", oldHome.c_str(), 1);
  if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
