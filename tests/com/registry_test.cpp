/*
 * Checks the registry at three levels: the Tree in memory, its text form, and the Store that keeps
 * this text in a file. The Tree tests need no file, while the RegistryStore fixture gives each
 * test a folder and path of its own. Because a Store change ends in the file, those tests look at
 * its bytes, its inode and its temporary neighbour as well as at the returned Status.
 * ResolveInprocServer is then tested on top of a Store, following a ProgID to its class and
 * library, and the text form of GUIDs is tested by itself.
 */
#include "platform/com/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/com/inproc.h"
#include "tests/com/tmpdir.h"

using reg::Hive;
using reg::Status;
using reg::Store;
using reg::Tree;

namespace {

// Reads in binary mode so that before and after can be compared byte for byte. A file that cannot
// be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(RegistryTree, KeysAndValuesIgnoreCaseAndKeepTheirOwn) {
  Tree t;
  t.SetValue(Hive::ClassesRoot, "CLSID\\{ABC}\\InprocServer32", "", "/x/lib.so");
  // The second spelling must land in the key made above, not beside it; the lookups below find
  // both values under one key.
  t.SetValue(Hive::ClassesRoot, "clsid\\{abc}\\inprocserver32", "ThreadingModel", "Apartment");
  std::string v;
  ASSERT_TRUE(t.QueryValue(Hive::ClassesRoot, "Clsid\\{Abc}\\INPROCSERVER32", "", &v));
  EXPECT_EQ(v, "/x/lib.so");
  ASSERT_TRUE(t.QueryValue(Hive::ClassesRoot, "CLSID\\{ABC}\\InprocServer32", "threadingmodel", &v));
  EXPECT_EQ(v, "Apartment");
  // The spelling given when the key was first created is the one listed, whatever case later calls
  // use.
  EXPECT_EQ(t.SubKeys(Hive::ClassesRoot, "clsid\\{abc}"), std::vector<std::string>{"InprocServer32"});
  EXPECT_EQ(t.SubKeys(Hive::ClassesRoot, ""), std::vector<std::string>{"CLSID"});
  // Hives are separate.
  EXPECT_FALSE(t.HasKey(Hive::CurrentUser, "CLSID"));
  // Separators: doubled or at the ends do not matter.
  EXPECT_TRUE(t.HasKey(Hive::ClassesRoot, "\\CLSID\\\\{ABC}\\"));
}

TEST(RegistryTree, DeleteTreeRemovesEverythingBelowAndNothingBeside) {
  Tree t;
  // In plain text order a space (0x20) and a dot (0x2E) sort before the backslash (0x5C), so "a b"
  // and "a.x" fall between "a" and "a\b\c". A deletion that removed one unbroken run, or stopped
  // at the first key not below "a", would get this wrong. "ab" tests that a shared prefix without
  // a separator is not taken for a child.
  t.SetValue(Hive::CurrentUser, "Software\\a\\b\\c", "", "1");
  t.SetValue(Hive::CurrentUser, "Software\\a b", "", "sibling sorted between");
  t.SetValue(Hive::CurrentUser, "Software\\a.x", "", "another sibling");
  t.SetValue(Hive::CurrentUser, "Software\\ab", "", "prefix but not below");
  EXPECT_TRUE(t.DeleteTree(Hive::CurrentUser, "software\\A"));
  // "Software\a" was never set by itself; it exists only as a parent of the deeper key and must go
  // with it.
  EXPECT_FALSE(t.HasKey(Hive::CurrentUser, "Software\\a"));
  EXPECT_FALSE(t.HasKey(Hive::CurrentUser, "Software\\a\\b\\c"));
  EXPECT_TRUE(t.HasKey(Hive::CurrentUser, "Software\\a b"));
  EXPECT_TRUE(t.HasKey(Hive::CurrentUser, "Software\\a.x"));
  EXPECT_TRUE(t.HasKey(Hive::CurrentUser, "Software\\ab"));
  EXPECT_FALSE(t.DeleteTree(Hive::CurrentUser, "Software\\a"));  // missing
  EXPECT_FALSE(t.DeleteTree(Hive::CurrentUser, ""));             // hive root
  EXPECT_TRUE(t.HasKey(Hive::CurrentUser, ""));
}

TEST(RegistryTree, SerializeParseRoundTripsOddBytes) {
  Tree t;
  // Each entry has something the text format must escape or leave alone: quotes, backslashes,
  // control characters, brackets, and bytes that are not valid UTF-8.
  const std::string names[] = {"plain", "with \"quotes\" and \\", "tab\there", "line\nbreak",
                               "utf8 \xe4\xb8\xad\xe6\x96\x87", "gbk \xd6\xd0\xce\xc4", "%25 ]["};
  for (const auto& n : names) {
    // The same text serves as key, value name and data, since each has its own place in the
    // format. In the key, the final backslash of the second entry is only a trailing separator; in
    // the value name and the data it must survive.
    t.SetValue(Hive::CurrentUser, "Software\\" + n, "", n);
    t.SetValue(Hive::CurrentUser, "Software\\" + n, n, n + "!");
  }
  // A key without values has no value line to recreate it, so the format must record the key
  // itself.
  t.CreateKey(Hive::ClassesRoot, "Empty\\Key");
  Tree back;
  ASSERT_TRUE(Tree::Parse(t.Serialize(), &back)) << t.Serialize();
  for (const auto& n : names) {
    std::string v;
    ASSERT_TRUE(back.QueryValue(Hive::CurrentUser, "Software\\" + n, "", &v)) << n;
    EXPECT_EQ(v, n);
    ASSERT_TRUE(back.QueryValue(Hive::CurrentUser, "Software\\" + n, n, &v)) << n;
    EXPECT_EQ(v, n + "!");
  }
  EXPECT_TRUE(back.HasKey(Hive::ClassesRoot, "Empty\\Key"));
  // Equal text after a round trip shows that nothing was added or lost, including what the lookups
  // above do not ask for.
  EXPECT_EQ(back.Serialize(), t.Serialize());
  // The text stays readable: UTF-8 as it is, GBK bytes escaped.
  EXPECT_NE(t.Serialize().find("\xe4\xb8\xad\xe6\x96\x87"), std::string::npos);
  EXPECT_NE(t.Serialize().find("\\xD6\\xD0"), std::string::npos);
}

TEST(RegistryTree, BrokenTextIsAnErrorNamingTheLine) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"not a registry\n", "line 1"},
      {"PENDRIK REGISTRY 1\n@=\"x\"\n", "line 2"},
      {"PENDRIK REGISTRY 1\n[HKEY_CURRENT_USER\\a]\n@=\"unterminated\n", "line 3"},
      {"PENDRIK REGISTRY 1\n[HKEY_NOWHERE\\a]\n", "line 2"},
      {"PENDRIK REGISTRY 1\n[HKEY_CURRENT_USER\\a]\n\"n\" \"x\"\n", "line 3"},
      {"PENDRIK REGISTRY 1\n[HKEY_CURRENT_USER\\a]\n@=\"x\" junk\n", "line 3"},
      {"PENDRIK REGISTRY 1\n[HKEY_CURRENT_USER\\a]\n@=\"bad \\q escape\"\n", "line 3"},
      {"PENDRIK REGISTRY 1\n[HKEY_CURRENT_USER\\a\n", "line 2"},
      {"\x01\x02\xff\xfe", "line 1"},
  };
  for (const auto& c : cases) {
    Tree t;
    // Parsing goes into a tree that already holds a key, so a parser that cleared or half filled
    // its output before failing would be caught.
    t.SetValue(Hive::CurrentUser, "keep", "", "me");
    Status st = Tree::Parse(c.text, &t);
    EXPECT_EQ(st.code, Status::kError) << c.text;
    EXPECT_NE(st.message.find(c.line), std::string::npos) << st.message;
    EXPECT_TRUE(t.HasKey(Hive::CurrentUser, "keep"));  // untouched
  }
  Tree t;
  // Empty text is a valid empty registry, unlike text with a wrong first line.
  EXPECT_TRUE(Tree::Parse("", &t));
  // CRLF line ends and "#" lines are accepted; the value read back must be "x" without a carriage
  // return.
  EXPECT_TRUE(Tree::Parse("PENDRIK REGISTRY 1\r\n# note\r\n[HKEY_CURRENT_USER\\a]\r\n@=\"x\"\r\n", &t));
  std::string v;
  EXPECT_TRUE(t.QueryValue(Hive::CurrentUser, "a", "", &v));
  EXPECT_EQ(v, "x");
}

class RegistryStore : public ::testing::Test {
 protected:
  TmpDir dir;
  // The "sub" folder does not exist yet, so a first write has to create it. `dir` must stay
  // declared above `path`, because members are initialised in that order.
  std::string path = dir.path + "/sub/registry";
};

TEST_F(RegistryStore, RoundTripsThroughTheFile) {
  Store s(path);
  std::string v;
  // No file exists at this point: that counts as an empty registry, so the answer is kNotFound and
  // not kError.
  EXPECT_EQ(s.QueryValue(Hive::CurrentUser, "Software\\zendorix", "", &v).code, Status::kNotFound);
  // The trailing backslash would swallow the closing quote in the file if it were not escaped.
  ASSERT_TRUE(s.SetValue(Hive::CurrentUser, "Software\\zendorix", "", "C:\\X\\cfg\\"));
  ASSERT_TRUE(s.SetValue(Hive::ClassesRoot, "zendorix.zvq\\CLSID", "", "{A}"));
  ASSERT_TRUE(s.CreateKey(Hive::ClassesRoot, "CLSID"));
  ASSERT_TRUE(s.QueryValue(Hive::CurrentUser, "software\\ZENDORIX", "", &v));
  EXPECT_EQ(v, "C:\\X\\cfg\\");
  std::vector<std::string> names;
  ASSERT_TRUE(s.SubKeys(Hive::ClassesRoot, "", &names));
  // Names come back sorted, not in the order they were set: "zendorix.zvq" was created before
  // "CLSID".
  EXPECT_EQ(names, (std::vector<std::string>{"CLSID", "zendorix.zvq"}));
  EXPECT_EQ(s.DeleteValue(Hive::ClassesRoot, "zendorix.zvq\\CLSID", "").code, Status::kOk);
  EXPECT_EQ(s.DeleteValue(Hive::ClassesRoot, "zendorix.zvq\\CLSID", "").code, Status::kNotFound);
  EXPECT_TRUE(s.DeleteTree(Hive::ClassesRoot, "zendorix.zvq"));
  EXPECT_EQ(s.DeleteTree(Hive::ClassesRoot, "zendorix.zvq").code, Status::kNotFound);
  // Another store on the same file sees the same content.
  ASSERT_TRUE(Store(path).QueryValue(Hive::CurrentUser, "Software\\zendorix", "", &v));
  // 18 is the length of the header "PENDRIK REGISTRY 1".
  EXPECT_EQ(Slurp(path).compare(0, 18, "PENDRIK REGISTRY 1"), 0);
  // No temporary file is left behind.
  EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
}

TEST_F(RegistryStore, FailedWriteKeepsTheOldFile) {
  Store s(path);
  ASSERT_TRUE(s.SetValue(Hive::CurrentUser, "a", "", "old"));
  std::string before = Slurp(path);
  // A folder in the temporary file's place makes the write fail.
  ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
  Status st = s.SetValue(Hive::CurrentUser, "a", "", "new");
  EXPECT_EQ(st.code, Status::kError);
  EXPECT_NE(st.message.find("cannot write"), std::string::npos) << st.message;
  // The old content survives because new text goes to the ".tmp" file first and the registry file
  // is not touched until that has worked.
  EXPECT_EQ(Slurp(path), before);
  // A change that reports failure writes nothing either.
  rmdir((path + ".tmp").c_str());
  // The callback changes the tree before it returns its error, so this shows that the Status, not
  // the state of the tree, decides whether anything is written. The callback's own message reaches
  // the caller.
  st = s.Update([](Tree& t) {
    t.SetValue(Hive::CurrentUser, "a", "", "half done");
    return Status::Error("changed my mind");
  });
  EXPECT_EQ(st.message, "changed my mind");
  EXPECT_EQ(Slurp(path), before);
}

// Setting what is already there leaves the file alone (every run of the tool
// sets the installation's folder; many may run at once).
TEST_F(RegistryStore, AValueSetAgainWritesNothing) {
  Store s(path);
  ASSERT_TRUE(s.SetValue(Hive::CurrentUser, "Software\\zendorix", "", "/opt/x/cfg/"));
  // The inode tells a skipped write from a repeated one, which equal content could not. A real
  // write puts a new file in place of the old one and so changes the inode.
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_TRUE(s.SetValue(Hive::CurrentUser, "Software\\zendorix", "", "/opt/x/cfg/"));
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "the file was replaced";
  ASSERT_TRUE(s.SetValue(Hive::CurrentUser, "Software\\zendorix", "", "/opt/y/cfg/"));
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino) << "a new value was not written";
}

TEST_F(RegistryStore, BrokenFileIsReportedAndNeverOverwritten) {
  mkdir((dir.path + "/sub").c_str(), 0700);
  // The missing closing quote is on the third line, which the message must name together with the
  // file's path.
  const std::string broken = "PENDRIK REGISTRY 1\n[HKEY_CURRENT_USER\\a]\n@=\"no end\n";
  Spit(path, broken);
  Store s(path);
  std::string v;
  Status st = s.QueryValue(Hive::CurrentUser, "a", "", &v);
  EXPECT_EQ(st.code, Status::kError);
  EXPECT_NE(st.message.find(path), std::string::npos) << st.message;
  EXPECT_NE(st.message.find("line 3"), std::string::npos) << st.message;
  // A change has to read the file first; since that fails, nothing may be written, or the user's
  // damaged but perhaps repairable text would be lost.
  EXPECT_EQ(s.SetValue(Hive::CurrentUser, "b", "", "x").code, Status::kError);
  EXPECT_EQ(s.DeleteTree(Hive::CurrentUser, "a").code, Status::kError);
  EXPECT_EQ(Slurp(path), broken);
  InprocServer server;
  // The result must be kError and not kNotFound, so a caller can tell an unreadable registry from
  // a class that is not registered.
  EXPECT_EQ(ResolveInprocServer("zendorix.zvq", &server, s).code, Status::kError);
}

TEST_F(RegistryStore, MissingFolderReadsAsEmptyWithoutCreatingIt) {
  Store s(dir.path + "/none/registry");
  Tree t;
  EXPECT_TRUE(s.Read(&t));
  EXPECT_TRUE(t.SubKeys(Hive::CurrentUser, "").empty());
  // Reading must have no side effect on disk; only a write may create the folder.
  EXPECT_NE(access((dir.path + "/none").c_str(), F_OK), 0);
}

TEST(RegistryPath, EnvironmentChoosesTheFile) {
  // Environment variables belong to the whole process, so the guards put the old values back for
  // later tests, even when a check fails.
  EnvGuard a("PENDRIK_REGISTRY"), b("XDG_CONFIG_HOME"), c("HOME");
  setenv("HOME", "/home/someone", 1);
  unsetenv("PENDRIK_REGISTRY");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(Store::DefaultPath(), "/home/someone/.config/pendrik/registry");
  // A relative XDG_CONFIG_HOME is ignored and the path falls back to HOME, so it does not depend
  // on the working directory.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(Store::DefaultPath(), "/home/someone/.config/pendrik/registry");
  setenv("XDG_CONFIG_HOME", "/xdg", 1);
  EXPECT_EQ(Store::DefaultPath(), "/xdg/pendrik/registry");
  EXPECT_EQ(Store().path(), "/xdg/pendrik/registry");
  // PENDRIK_REGISTRY names the file itself, with nothing appended, and wins over the XDG folder
  // that is still set.
  setenv("PENDRIK_REGISTRY", "/elsewhere/reg", 1);
  EXPECT_EQ(Store::DefaultPath(), "/elsewhere/reg");
  EXPECT_EQ(Store().path(), "/elsewhere/reg");
}

TEST_F(RegistryStore, ResolveInprocServerFollowsOnlyToARegularFile) {
  Store s(path);
  std::string lib = dir.path + "/lib.so";
  Spit(lib, "x");
  mkdir((dir.path + "/folder.so").c_str(), 0700);
  const std::string clsid = "{A9599F9D-1610-4092-99F3-B602427CC1C3}";
  // ASSERT_TRUE needs a function returning void, and a failure in here leaves only the lambda, not
  // the test.
  auto registerAs = [&](const std::string& server) {
    ASSERT_TRUE(s.SetValue(Hive::ClassesRoot, "zendorix.zvq\\CLSID", "", clsid));
    ASSERT_TRUE(s.SetValue(Hive::ClassesRoot, "CLSID\\" + clsid + "\\InprocServer32", "", server));
  };
  InprocServer server;
  // Nothing is registered yet, which is kNotFound. A registration that exists but cannot be used
  // gives kError below.
  EXPECT_EQ(ResolveInprocServer("zendorix.zvq", &server, s).code, Status::kNotFound);
  registerAs(lib);
  ASSERT_TRUE(ResolveInprocServer("ZENDORIX.ZVQ", &server, s));
  EXPECT_EQ(server.path, lib);
  EXPECT_EQ(GuidToString(server.clsid), clsid);
  // Among the refused paths are a folder, a missing file and a relative name; the last must not be
  // looked up in the working directory.
  const std::string refused[] = {dir.path + "/folder.so", dir.path + "/missing.so", "lib.so", ""};
  for (const auto& bad : refused) {
    registerAs(bad);
    EXPECT_EQ(ResolveInprocServer("zendorix.zvq", &server, s).code, Status::kError) << bad;
  }
  ASSERT_TRUE(s.SetValue(Hive::ClassesRoot, "zendorix.zvq\\CLSID", "", "not a guid"));
  EXPECT_EQ(ResolveInprocServer("zendorix.zvq", &server, s).code, Status::kError);
  // A well-formed CLSID without a class entry counts as not registered again, while the malformed
  // one above was an error.
  ASSERT_TRUE(s.SetValue(Hive::ClassesRoot, "zendorix.zvq\\CLSID", "", "{00000000-0000-0000-0000-000000000001}"));
  EXPECT_EQ(ResolveInprocServer("zendorix.zvq", &server, s).code, Status::kNotFound);
}

TEST(Guid, TextFormRoundTrips) {
  GUID g;
  ASSERT_TRUE(GuidFromString("{bfa77c09-fb0f-41ff-98df-2490e7da9652}", &g));
  EXPECT_EQ(GuidToString(g), "{BFA77C09-FB0F-41FF-98DF-2490E7DA9652}");
  EXPECT_EQ(g.Data1, 0xBFA77C09u);
  // The last two groups fill Data4 in written order: 98 DF 24 90 E7 DA 96 52, so index 7 holds
  // 0x52.
  EXPECT_EQ(g.Data4[7], 0x52);
  GUID h;
  ASSERT_TRUE(GuidFromString(GuidToString(g), &h));
  EXPECT_TRUE(g == h);
  // One flipped bit, 0x90 to 0x91 in the middle of Data4, must be enough to make the two differ.
  h.Data4[3] ^= 1;
  EXPECT_TRUE(g != h);
  // The refused forms cover missing braces, a last group one digit short, a letter that is not
  // hexadecimal, a wrong separator, and a hyphen moved by one place while the length stays right.
  for (const char* bad : {"", "BFA77C09-FB0F-41FF-98DF-2490E7DA9652", "{BFA77C09-FB0F-41FF-98DF-2490E7DA965}",
                          "{BFA77C09-FB0F-41FF-98DF-2490E7DA965G}", "{BFA77C09+FB0F-41FF-98DF-2490E7DA9652}",
                          "{BFA77C09-FB0F-41FF-98DF2-490E7DA9652}"})
    EXPECT_FALSE(GuidFromString(bad, &g)) << bad;
}

TEST_F(RegistryStore, ConcurrentWritersLoseNoUpdate) {
  // Writer w sets the names w * 100 to w * 100 + 24, so writer 3 uses 300 to 324. No two writers
  // share a name, and 4 * 25 = 100 values must remain.
  constexpr int kWriters = 4, kEach = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      Store s(path);
      for (int i = 0; i < kEach; ++i)
        if (!s.SetValue(Hive::CurrentUser, "Counters", std::to_string(w * 100 + i), "x")) _exit(1);
      // The child must end here: returning from the test body would run the fixture's cleanup and
      // delete the folder the other processes are using.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Tree t;
  ASSERT_TRUE(Store(path).Read(&t));
  // Each SetValue reads, changes and rewrites the whole file. If two processes did so without
  // excluding each other, the later write would drop the other's value and the count would fall
  // below 100.
  EXPECT_EQ(t.ValueNames(Hive::CurrentUser, "Counters").size(), size_t{kWriters * kEach});
}
