// Paths as the component and the setup tool build them (GBK bytes, "\"
// between names, as on Windows) turned into paths of this system.
#pragma once
#include <string>

// The native (UTF-8) path of a GBK path: converted to UTF-8 first, then
// every "\" becomes "/", then each name is looked up without regard to case
// (an exact match first), from "/" for an absolute path and from the
// installation folder (the working directory) otherwise. Names that do not
// exist yet are kept as given, so the result also serves to create a file.
// A path with a ".." among its names (either separator) gives "": it names
// no file.
std::string NativePath(const char* gbkPath);
inline std::string NativePath(const std::string& gbkPath) { return NativePath(gbkPath.c_str()); }

// True for a plain name that stays inside the folder it is put in: not
// empty, no "/" or "\" byte anywhere (not even as a GBK second byte), no
// "..", not ".", no drive ("C:") prefix. The one check of a plain name for
// the reader, the component and the setup tool.
bool IsPlainName(const char* gbkName);

// The one rule for a name below a root (the installation, its cfg folder,
// the Documents folder), as pages, settings, texts and the command line give
// it: converted to UTF-8 and with every "\" turned into "/", it is not
// absolute, has no drive prefix, and none of its names is empty, "." or
// "..". The name is GBK (a GBK second byte 0x5C is no separator).
bool IsContainedName(const char* gbkRelative);
inline bool IsContainedName(const std::string& gbkRelative) { return IsContainedName(gbkRelative.c_str()); }

// The native path of a name below root (a native folder): the name must
// pass IsContainedName, its names are found without regard to case like
// NativePath does, and the real path of what exists of it (links resolved)
// must stay inside root's real path. False, with `native` empty, otherwise.
bool ResolveContained(const std::string& root, const char* gbkRelative, std::string& native);

// The real path of what exists of the native path (the longest existing
// leading part, links resolved, with the rest added) lies inside root's.
bool StaysInside(const std::string& root, const std::string& native);

// The user's Documents folder (native path, no trailing "/"): the
// XDG_DOCUMENTS_DIR of user-dirs.dirs, else $HOME/Documents.
std::string DocumentsFolder();
