// regsvr32 [/u] [/s] LIBRARY
// Loads an in-process server library and calls its DllRegisterServer (or,
// with /u, DllUnregisterServer). /s keeps it quiet. Options may also be
// written -u and -s. Exit status: 0 success, 1 bad command line, 3 the
// library cannot be loaded, 4 it lacks the export, 5 the export failed.
#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/inproc.h"
#include "platform/com/module.h"

namespace {

enum Exit { kOk = 0, kUsage = 1, kLoad = 3, kNoExport = 4, kFailed = 5 };

bool g_silent = false;

void Say(const std::string& text) {
  if (!g_silent) std::fprintf(stderr, "regsvr32: %s\n", text.c_str());
}

bool IsOption(const std::string& arg, char letter) {
  return arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') &&
         (arg[1] == letter || arg[1] == letter - 'a' + 'A');
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  std::string library;
  int libraries = 0;
  bool badOption = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (IsOption(arg, 'u')) unregister = true;
    else if (IsOption(arg, 's')) g_silent = true;
    else if (arg.size() > 1 && (arg[0] == '/' || arg[0] == '-') && arg.find('/', 1) == std::string::npos)
      badOption = true;  // "/usr/lib/x.so" is a path, "/x" an unknown option
    else library = arg, ++libraries;
  }
  if (badOption || libraries != 1) {
    Say("usage: regsvr32 [/u] [/s] LIBRARY");
    return kUsage;
  }
  // Only a regular file is loaded, and by its absolute path, so that the
  // loader never searches its own folders for the name.
  if (!IsRegularFile(library)) {
    Say(library + " is not a regular file");
    return kLoad;
  }
  char resolved[PATH_MAX];
  if (!realpath(library.c_str(), resolved)) {
    Say("cannot resolve " + library);
    return kLoad;
  }
  void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    Say(std::string("cannot load ") + resolved + ": " + (why ? why : "unknown error"));
    return kLoad;
  }
  const char* exportName = unregister ? kDllUnregisterServer : kDllRegisterServer;
  auto entry = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, exportName));
  if (!entry) {
    Say(std::string(resolved) + " has no export " + exportName);
    dlclose(handle);
    return kNoExport;
  }
  HRESULT hr = entry();
  dlclose(handle);
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  if (FAILED(hr)) {
    Say(std::string(exportName) + " in " + resolved + " failed with " + code);
    return kFailed;
  }
  Say(std::string(exportName) + " in " + resolved + " succeeded");
  return kOk;
}
