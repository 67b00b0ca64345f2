// The library's exports: the class object of "zvq", whether the library may
// be unloaded, and its entries in the registry.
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
std::string ModulePath() { return LibraryPathOf(reinterpret_cast<void*>(&ModulePath)); }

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
    // The class key is replaced whole; other classes stay.
    reg::WriteInprocClass(t, kProgId, GuidToString(CLSID_zvq), kClassName, module);
    t.SetValue(Hive::ClassesRoot, std::string(kProgId) + "\\CurVer", "", kProgId);
    t.SetValue(Hive::ClassesRoot, ClassKey() + "\\TypeLib", "", GuidToString(LIBID_ZENDORIXLib));
    t.SetValue(Hive::ClassesRoot, ClassKey() + "\\Version", "", "1.0");
    return reg::Status::Ok();
  }));
}

COM_EXPORT HRESULT DllUnregisterServer() {
  return Report(reg::Store().Update([&](reg::Tree& t) {
    reg::DeleteInprocClass(t, kProgId, GuidToString(CLSID_zvq));
    return reg::Status::Ok();
  }));
}
