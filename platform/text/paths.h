// Paths as the component and the setup tool build them (GBK bytes, "\"
// between names, as on Windows) turned into paths of this system.
#pragma once
#include <string>

// The native (UTF-8) path of a GBK path: converted to UTF-8 first, then
// every "\" becomes "/", then each name is looked up without regard to case
// (an exact match first), from "/" for an absolute path and from the
// installation folder (the working directory) otherwise. Names that do not
// exist yet are kept as given, so the result also serves to create a file.
std::string NativePath(const char* gbkPath);
inline std::string NativePath(const std::string& gbkPath) { return NativePath(gbkPath.c_str()); }

// True for a plain name that stays inside the folder it is put in: not
// empty, no "/" or "\" (a GBK second byte 0x5C does not count), no "..",
// not ".", no drive ("C:") prefix.
bool IsPlainName(const char* gbkName);

// The user's Documents folder (native path, no trailing "/"): the
// XDG_DOCUMENTS_DIR of user-dirs.dirs, else $HOME/Documents.
std::string DocumentsFolder();
