/*
 * Turns a ProgID into the path of its server library by two registry lookups, ProgID to CLSID and
 * CLSID to path, and finds the library file that holds a given address. Both lookups use one tree
 * read from the store, so a concurrent update cannot mix old and new entries. Each failed step
 * returns at once, and the result is filled in only after the last check.
 */
#include "platform/com/inproc.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string LibraryPathOf(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return std::string();
  char resolved[PATH_MAX];
  return realpath(info.dli_fname, resolved) ? resolved : std::string();
}

reg::Status ResolveInprocServer(const std::string& progid, InprocServer* server,
                                const reg::Store& store) {
  using reg::Hive;
  using reg::Status;
  // A backslash separates keys, so a ProgID holding one would address a nested key instead of a
  // single name.
  if (progid.empty() || progid.find('\\') != std::string::npos)
    return Status::Error("bad ProgID \"" + progid + "\"");
  reg::Tree tree;
  Status st = store.Read(&tree);
  if (!st) return st;
  std::string clsidText;
  if (!tree.QueryValue(Hive::ClassesRoot, progid + "\\CLSID", "", &clsidText))
    return Status::NotFound("ProgID " + progid + " is not registered");
  CLSID clsid;
  if (!GuidFromString(clsidText, &clsid))
    return Status::Error("ProgID " + progid + " names a malformed CLSID \"" + clsidText + "\"");
  std::string path;
  if (!tree.QueryValue(Hive::ClassesRoot, "CLSID\\" + GuidToString(clsid) + "\\InprocServer32", "",
                       &path))
    return Status::NotFound("class " + GuidToString(clsid) + " has no InprocServer32");
  if (path.empty() || path[0] != '/')
    return Status::Error("InprocServer32 of " + progid + " is not an absolute path: \"" + path + "\"");
  if (!IsRegularFile(path))
    return Status::Error("InprocServer32 of " + progid + " is not a regular file: " + path);
  // A null `server` is allowed and makes the call a pure check.
  if (server) {
    server->clsid = clsid;
    server->path = path;
  }
  return Status::Ok();
}
