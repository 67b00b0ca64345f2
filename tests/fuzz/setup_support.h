// Pieces the setup tool's harnesses share: a fresh cfg folder for the tool
// and the settings file read through the private-profile functions.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "kalvex.h"
#include "profile_values.h"

namespace fuzz {

// The tool's state for a run over root/cfg.
inline std::string StartTool() {
  static bool started = [] {
    InitGlobals();
    return true;
  }();
  (void)started;
  const std::string& root = FreshRoot();
  ResetRunState();
  gShowMessages = 0;
  gCfgPath.Assign((root + "/cfg/").c_str());
  MakeFolders(root + "/cfg/sys");
  return root;
}

// A file outside the tree that a planted link points at; it must never
// change.
inline std::string PlantLink(const std::string& root, const std::string& at) {
  const std::string outside = root + "/outside.txt";
  if (!Exists(outside)) {
    WriteFile(outside, "outside\n");
    ::chmod(outside.c_str(), 0644);
  }
  size_t slash = at.rfind('/');
  MakeFolders(at.substr(0, slash));
  ::symlink(outside.c_str(), at.c_str());
  return outside;
}

inline void CheckOutsideKept(const std::string& root) {
  const std::string outside = root + "/outside.txt";
  if (!Exists(outside)) return;
  struct stat st;
  ::lstat(outside.c_str(), &st);
  Check(ReadFile(outside) == "outside\n", "a file outside the tree is never written through a link");
  Check((st.st_mode & 0777) == 0644, "a file outside the tree keeps its mode");
}

}  // namespace fuzz
