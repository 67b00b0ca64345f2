// Finding and loading the in-process server registered for a ProgID.
#pragma once
#include <string>

#include "platform/com/guid.h"
#include "platform/com/registry.h"

struct InprocServer {
  CLSID clsid = GUID_NULL;
  std::string path;  // absolute path of the library, a regular file
};

// Follows HKEY_CLASSES_ROOT "<progid>\CLSID" to
// "CLSID\<clsid>\InprocServer32" and checks that its default value names an
// existing regular file by an absolute path. kNotFound when the ProgID or
// the class is not registered; kError for a malformed CLSID or a path that
// is not an absolute path to a regular file.
reg::Status ResolveInprocServer(const std::string& progid, InprocServer* server,
                                const reg::Store& store = reg::Store());

// True when `path` names an existing regular file (after following links).
bool IsRegularFile(const std::string& path);

// Absolute path (links resolved) of the library that holds `address` (pass
// a function of the library itself), or empty.
std::string LibraryPathOf(const void* address);
