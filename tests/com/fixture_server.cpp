// A minimal in-process server: registers the ProgID "fixture.server" with its
// own path. DllRegisterServer fails when FIXTURE_FAIL is set.
#include <dlfcn.h>

#include <cstdlib>

#include "platform/com/module.h"
#include "platform/com/registry.h"

namespace {
const char kClsid[] = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
}

COM_EXPORT HRESULT DllRegisterServer() {
  if (std::getenv("FIXTURE_FAIL")) return E_ACCESSDENIED;
  Dl_info info;
  // dladdr maps the function's own address back to the shared object that holds it, so the path
  // registered below is that of the library actually loaded.
  if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname) return E_FAIL;
  std::string self = info.dli_fname;
  // Both values go into one Update, so the ProgID and the class it points to are written together.
  reg::Status st = reg::Store().Update([&](reg::Tree& t) {
    t.SetValue(reg::Hive::ClassesRoot, "fixture.server\\CLSID", "", kClsid);
    t.SetValue(reg::Hive::ClassesRoot, std::string("CLSID\\") + kClsid + "\\InprocServer32", "", self);
    return reg::Status::Ok();
  });
  return st ? S_OK : E_FAIL;
}

COM_EXPORT HRESULT DllUnregisterServer() {
  // The results of DeleteTree are ignored, so a key that is already gone does not make
  // unregistering fail.
  reg::Status st = reg::Store().Update([&](reg::Tree& t) {
    t.DeleteTree(reg::Hive::ClassesRoot, "fixture.server");
    t.DeleteTree(reg::Hive::ClassesRoot, std::string("CLSID\\") + kClsid);
    return reg::Status::Ok();
  });
  return st ? S_OK : E_FAIL;
}
