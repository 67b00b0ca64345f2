// A component library for the setup tool's tests: registers the ProgID the
// tool unregisters through, pointing at this library's own path, and notes
// every call in the file named by KALVEX_FIXTURE_LOG.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/module.h"
#include "platform/com/registry.h"

namespace {

const char kClsid[] = "{5E7A1C2B-0D3F-4A6B-9C8D-7E6F5A4B3C2D}";

std::string SelfPath() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&SelfPath), &info) || !info.dli_fname) return "";
  return info.dli_fname;
}

void Log(const char* what) {
  const char* log = std::getenv("KALVEX_FIXTURE_LOG");
  if (!log) return;
  if (FILE* f = std::fopen(log, "a")) {
    std::fprintf(f, "%s %s\n", what, SelfPath().c_str());
    std::fclose(f);
  }
}

}  // namespace

COM_EXPORT HRESULT DllRegisterServer() {
  Log("register");
  std::string self = SelfPath();
  reg::Status st = reg::Store().Update([&](reg::Tree& t) {
    t.SetValue(reg::Hive::ClassesRoot, "zendorix.zvq\\CLSID", "", kClsid);
    t.SetValue(reg::Hive::ClassesRoot, std::string("CLSID\\") + kClsid + "\\InprocServer32", "",
               self);
    return reg::Status::Ok();
  });
  return st ? S_OK : E_FAIL;
}

COM_EXPORT HRESULT DllUnregisterServer() {
  Log("unregister");
  reg::Status st = reg::Store().Update([&](reg::Tree& t) {
    t.DeleteTree(reg::Hive::ClassesRoot, "zendorix.zvq");
    t.DeleteTree(reg::Hive::ClassesRoot, std::string("CLSID\\") + kClsid);
    return reg::Status::Ok();
  });
  return st ? S_OK : E_FAIL;
}
