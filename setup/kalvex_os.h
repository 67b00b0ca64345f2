// What the setup tool needs from the operating system: files and folders
// named by native (UTF-8) paths, programs run without a shell, and the
// folders of the desktop session.
#pragma once
#include <string>
#include <vector>

namespace kx {

bool IsRegularFile(const std::string& path);   // follows links; a folder is no file
bool IsFolder(const std::string& path);
bool IsLink(const std::string& path);
bool MakeFolder(const std::string& path);      // an existing folder is fine
bool MakeFolders(const std::string& path);     // with every missing parent
bool RemoveFile(const std::string& path);      // a missing file counts as removed
bool ReadWholeFile(const std::string& path, std::string& out);

// Writes the bytes to a temporary file beside `path` and renames it over
// `path`, so readers see either the old or the complete new file.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);

// Copies `from` to `to`. Without `overwrite` an existing target is kept and
// the copy fails; with it the target is replaced by a rename of a complete
// temporary copy, never deleted first.
bool CopyFile(const std::string& from, const std::string& to, bool overwrite);

// Removes the folder and everything in it without following symbolic links
// (a link is removed as a link) and without entering other file systems.
// Paths that could not be removed are added to `failed`.
bool RemoveTree(const std::string& path, std::vector<std::string>& failed);

// Runs a program with the given arguments (argv[0] is the program path),
// without a shell, waits for it and returns its exit status (-1 when it
// could not be started or did not exit normally).
int RunProgram(const std::vector<std::string>& argv);
// The path of a program found in PATH, or empty.
std::string FindProgram(const std::string& name);

std::string CurrentFolder();
bool ChangeFolder(const std::string& path);
std::string ExecutableFolder();     // folder of the running program, no trailing '/'
std::string ParentFolder(const std::string& path);  // of a path without trailing '/'

std::string HomeFolder();
std::string DataHome();             // $XDG_DATA_HOME, else ~/.local/share
std::string FontsFolder();          // DataHome() + "/fonts"
std::string ConfigHome();           // $XDG_CONFIG_HOME, else ~/.config

std::string Env(const char* name);  // empty when unset

}  // namespace kx
