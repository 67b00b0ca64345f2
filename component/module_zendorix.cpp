// The library's exports: the class object of "zvq", whether the library may
// be unloaded, and its entries in the registry.
#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "component/Czvq.h"
#include "platform/com/guid.h"
#include "platform/com/inproc.h"
#include "platform/com/module.h"
#include "platform/com/object.h"
#include "platform/com/registry.h"

namespace {

constexpr char kProgId[] = "zendorix.zvq";
constexpr char kClassName[] = "zvq Class";

std::atomic<long> g_serverLocks{0};

// The class object: one for the process, made on first request and kept.
// The factory lives as long as the library; only LockServer keeps it loaded.
class ZvqFactory : public LibraryClassFactory<Czvq> {
 public:
  HRESULT LockServer(BOOL lock) override {
    if (lock) ++g_serverLocks;
    else if (g_serverLocks > 0) --g_serverLocks;
    return S_OK;
  }
};

ZvqFactory* Factory() {
  static ZvqFactory factory;
  return &factory;
}

// Absolute path of this library, or empty.
std::string ModulePath() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname) return std::string();
  char resolved[PATH_MAX];
  if (!realpath(info.dli_fname, resolved)) return std::string();
  return resolved;
}

std::string ClassKey() { return "CLSID\\" + GuidToString(CLSID_zvq); }

HRESULT Report(const reg::Status& st) {
  if (st) return S_OK;
  std::fprintf(stderr, "zendorix: %s\n", st.message.c_str());
  return REGDB_E_WRITEREGDB;
}

}  // namespace

COM_EXPORT HRESULT DllCanUnloadNow() {
  return Czvq::LiveObjects() == 0 && g_serverLocks == 0 ? S_OK : S_FALSE;
}

COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_zvq) return CLASS_E_CLASSNOTAVAILABLE;
  return Factory()->QueryInterface(iid, out);
}

COM_EXPORT HRESULT DllRegisterServer() {
  std::string module = ModulePath();
  if (module.empty() || !IsRegularFile(module)) return SELFREG_E_CLASS;
  using reg::Hive;
  return Report(reg::Store().Update([&](reg::Tree& t) {
    const std::string clsid = GuidToString(CLSID_zvq);
    t.SetValue(Hive::ClassesRoot, kProgId, "", kClassName);
    t.SetValue(Hive::ClassesRoot, std::string(kProgId) + "\\CLSID", "", clsid);
    t.SetValue(Hive::ClassesRoot, std::string(kProgId) + "\\CurVer", "", kProgId);
    // The class key is replaced whole; other classes stay.
    t.DeleteTree(Hive::ClassesRoot, ClassKey());
    t.SetValue(Hive::ClassesRoot, ClassKey(), "", kClassName);
    t.SetValue(Hive::ClassesRoot, ClassKey() + "\\ProgID", "", kProgId);
    t.SetValue(Hive::ClassesRoot, ClassKey() + "\\InprocServer32", "", module);
    t.SetValue(Hive::ClassesRoot, ClassKey() + "\\InprocServer32", "ThreadingModel", "Apartment");
    t.SetValue(Hive::ClassesRoot, ClassKey() + "\\TypeLib", "", GuidToString(LIBID_ZENDORIXLib));
    t.SetValue(Hive::ClassesRoot, ClassKey() + "\\Version", "", "1.0");
    return reg::Status::Ok();
  }));
}

COM_EXPORT HRESULT DllUnregisterServer() {
  using reg::Hive;
  return Report(reg::Store().Update([&](reg::Tree& t) {
    // "CLSID" itself stays.
    t.DeleteTree(Hive::ClassesRoot, kProgId);
    t.DeleteTree(Hive::ClassesRoot, ClassKey());
    return reg::Status::Ok();
  }));
}
