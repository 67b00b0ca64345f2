// The component library as regsvr32 and a script host see it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

#include "platform/com/dispatch.h"
#include "platform/com/inproc.h"
#include "platform/com/module.h"
#include "tests/com/tmpdir.h"

using reg::Hive;

namespace {

// Upper case with braces is the form GuidToString produces, so the tests can compare the two as
// plain text.
const char kClsid[] = "{A9599F9D-1610-4092-99F3-B602427CC1C3}";
const std::string kClassKey = std::string("CLSID\\") + kClsid;

// Runs the real tool through the shell, with the registry variable pointing at the test's own
// file. `args` is pasted in unquoted, so it may hold several words, such as "/u " and a path. A
// run that does not exit normally gives -1, which matches no expected status.
int Regsvr32(const std::string& args, const std::string& registry) {
  std::string cmd = "env PENDRIK_REGISTRY='" + registry + "' '" REGSVR32_PATH "' /s " + args;
  int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// An absent value reads as "<missing>", so a comparison can tell it from a value that is present
// but empty.
std::string Value(const reg::Tree& t, const std::string& key, const std::string& name = "") {
  std::string v;
  return t.QueryValue(Hive::ClassesRoot, key, name, &v) ? v : "<missing>";
}

}  // namespace

TEST(ZendorixModule, RegistersAndUnregistersTheClass) {
  TmpDir dir;
  std::string registry = dir.path + "/registry";
  reg::Store store(registry);
  // Another class, and a stale entry of ours that registration replaces whole.
  ASSERT_TRUE(store.SetValue(Hive::ClassesRoot, "CLSID\\{11111111-2222-3333-4444-555555555555}", "", "other"));
  ASSERT_TRUE(store.SetValue(Hive::ClassesRoot, kClassKey + "\\Stale", "", "old"));

  ASSERT_EQ(Regsvr32(ZENDORIX_PATH, registry), 0);
  reg::Tree t;
  ASSERT_TRUE(store.Read(&t));
  char real[PATH_MAX];
  // Registration stores the resolved path, so the expected one must be resolved too; a symbolic
  // link or a relative part in ZENDORIX_PATH would otherwise break the comparison.
  ASSERT_TRUE(realpath(ZENDORIX_PATH, real));
  EXPECT_EQ(Value(t, "zendorix.zvq"), "zvq Class");
  EXPECT_EQ(Value(t, "zendorix.zvq\\CLSID"), kClsid);
  EXPECT_EQ(Value(t, "zendorix.zvq\\CurVer"), "zendorix.zvq");
  EXPECT_EQ(Value(t, kClassKey), "zvq Class");
  EXPECT_EQ(Value(t, kClassKey + "\\ProgID"), "zendorix.zvq");
  EXPECT_EQ(Value(t, kClassKey + "\\InprocServer32"), real);
  EXPECT_EQ(Value(t, kClassKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(Value(t, kClassKey + "\\TypeLib"), "{D3BD7906-044A-402B-AD75-272F3C0A26C2}");
  EXPECT_EQ(Value(t, kClassKey + "\\Version"), "1.0");
  EXPECT_FALSE(t.HasKey(Hive::ClassesRoot, kClassKey + "\\Stale"));
  InprocServer server;
  // Follows the entries the way a client does, from ProgID to CLSID to library path, so they must
  // also agree with each other.
  ASSERT_TRUE(ResolveInprocServer("zendorix.zvq", &server, store));
  EXPECT_EQ(server.path, real);
  EXPECT_EQ(GuidToString(server.clsid), kClsid);

  // Twice is the same.
  ASSERT_EQ(Regsvr32(ZENDORIX_PATH, registry), 0);
  reg::Tree again;
  ASSERT_TRUE(store.Read(&again));
  // Comparing the whole serialized tree also catches extra keys that the single checks above would
  // miss.
  EXPECT_EQ(again.Serialize(), t.Serialize());

  ASSERT_EQ(Regsvr32(std::string("/u ") + ZENDORIX_PATH, registry), 0);
  ASSERT_TRUE(store.Read(&t));
  EXPECT_FALSE(t.HasKey(Hive::ClassesRoot, "zendorix.zvq"));
  EXPECT_FALSE(t.HasKey(Hive::ClassesRoot, kClassKey));
  // The shared CLSID key has to stay, since the other class still lives below it.
  EXPECT_TRUE(t.HasKey(Hive::ClassesRoot, "CLSID"));
  EXPECT_EQ(Value(t, "CLSID\\{11111111-2222-3333-4444-555555555555}"), "other");
  // Unregistering what is not registered is no error.
  EXPECT_EQ(Regsvr32(std::string("/u ") + ZENDORIX_PATH, registry), 0);
}

TEST(ZendorixModule, BrokenRegistryFailsRegistrationAndKeepsTheFile) {
  TmpDir dir;
  std::string registry = dir.path + "/registry";
  { std::ofstream(registry) << "garbage\n"; }
  // Status 5 means the library was loaded and its export ran but returned a failure; load errors
  // and missing exports have other codes.
  EXPECT_EQ(Regsvr32(ZENDORIX_PATH, registry), 5);
  std::ifstream in(registry);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "garbage");
}

TEST(ZendorixModule, ClassObjectAndUnloading) {
  // RTLD_NOW resolves the library's functions at load time, so an undefined one shows up here with
  // its dlerror text and not at some later call.
  void* lib = dlopen(ZENDORIX_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto getClass = reinterpret_cast<DllGetClassObjectFn>(dlsym(lib, kDllGetClassObject));
  auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(lib, kDllCanUnloadNow));
  ASSERT_TRUE(getClass && canUnload);
  ASSERT_TRUE(dlsym(lib, kDllRegisterServer) && dlsym(lib, kDllUnregisterServer));

  CLSID zvq, other;
  ASSERT_TRUE(GuidFromString(kClsid, &zvq));
  ASSERT_TRUE(GuidFromString("{11111111-2222-3333-4444-555555555555}", &other));
  // Starts as a non-null dummy, so the check below proves that a refused class clears the pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClass(other, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(getClass(zvq, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IClassFactory* same = nullptr;
  // Asking for another interface returns the same factory, but each successful call hands out its
  // own reference, hence the two Release calls at the end.
  ASSERT_EQ(getClass(zvq, IID_IUnknown, reinterpret_cast<void**>(&same)), S_OK);
  EXPECT_EQ(same, factory);
  // Two factory references are held here and the library still agrees to unload: they do not count
  // as use, while live objects and server locks do.
  EXPECT_EQ(canUnload(), S_OK);

  IDispatch* object = nullptr;
  // Any non-null outer object asks for aggregation, which the class refuses; the factory merely
  // serves as such a pointer.
  EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IDispatch,
                                    reinterpret_cast<void**>(&object)),
            CLASS_E_NOAGGREGATION);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
  EXPECT_EQ(canUnload(), S_FALSE);
  const OLECHAR* names[] = {u"ver"};
  DISPID id;
  EXPECT_EQ(object->GetIDsOfNames(names, 1, &id), S_OK);
  EXPECT_EQ(id, 11);
  object->Release();
  EXPECT_EQ(canUnload(), S_OK);
  factory->LockServer(TRUE);
  EXPECT_EQ(canUnload(), S_FALSE);
  factory->LockServer(FALSE);
  EXPECT_EQ(canUnload(), S_OK);
  // Both references must go before dlclose, because the code behind Release lives in the library.
  same->Release();
  factory->Release();
  dlclose(lib);
}
