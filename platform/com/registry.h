// The registry: a store of keys and string values in one text file, shared by
// the reader, the component, the setup tool and regsvr32.
//
// The file is $PENDRIK_REGISTRY when set, else
// $XDG_CONFIG_HOME/pendrik/registry (XDG_CONFIG_HOME defaulting to
// $HOME/.config). Every change reads, changes and rewrites the whole file
// under an exclusive lock (flock on "<file>.lock") and replaces it atomically
// (a temporary file renamed over it), so readers see the old or the new
// content and a failed write keeps the old file. A file that cannot be parsed
// is an error for every call and is never overwritten.
//
// Key paths are names separated by "\" below a hive, like
// "CLSID\{...}\InprocServer32"; names of keys and values are compared without
// regard to ASCII case and keep the case they were created with. The value
// named "" is the key's default value. Values are byte strings.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace reg {

enum class Hive { CurrentUser, ClassesRoot };

// "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT".
const char* HiveName(Hive hive);

struct Status {
  enum Code { kOk, kNotFound, kError };
  Code code = kOk;
  std::string message;  // set for kError (and kNotFound: what is missing)

  static Status Ok() { return {}; }
  static Status NotFound(std::string what) { return {kNotFound, std::move(what)}; }
  static Status Error(std::string what) { return {kError, std::move(what)}; }
  bool ok() const { return code == kOk; }
  explicit operator bool() const { return ok(); }
};

// The whole registry in memory.
class Tree {
 public:
  // The hive roots always exist.
  bool HasKey(Hive hive, const std::string& path) const;
  // Creates the key and every missing key above it.
  void CreateKey(Hive hive, const std::string& path);
  // Deletes the key with everything below it; false when it does not exist.
  // A hive root cannot be deleted (false).
  bool DeleteTree(Hive hive, const std::string& path);
  // Sets a value, creating the key when missing.
  void SetValue(Hive hive, const std::string& path, const std::string& name,
                const std::string& value);
  // False when the key or the value does not exist.
  bool QueryValue(Hive hive, const std::string& path, const std::string& name,
                  std::string* value) const;
  bool DeleteValue(Hive hive, const std::string& path, const std::string& name);
  // Names of the key's direct subkeys, in order of their folded names.
  std::vector<std::string> SubKeys(Hive hive, const std::string& path) const;
  // Names of the key's values in the order they were set ("" for the default).
  std::vector<std::string> ValueNames(Hive hive, const std::string& path) const;

  std::string Serialize() const;
  // Parses the file format; on error `out` is left unchanged and the message
  // names the line.
  static Status Parse(const std::string& text, Tree* out);

 private:
  struct Key {
    std::string path;  // full path with the hive's name, in its own case
    std::vector<std::pair<std::string, std::string>> values;
  };
  // Keyed by the full path folded to lower case.
  std::map<std::string, Key> keys_;

  Key* Find(Hive hive, const std::string& path);
  const Key* Find(Hive hive, const std::string& path) const;
  Key& Create(Hive hive, const std::string& path);
};

// The entries of an in-process class: the ProgID key named `className` with
// its CLSID, and the class key, replaced whole, with its name, its ProgID and
// the apartment-threaded server at `serverPath`.
void WriteInprocClass(Tree& t, const std::string& progId, const std::string& clsid,
                      const std::string& className, const std::string& serverPath);
// Deletes the ProgID key and the class key ("CLSID" itself stays).
void DeleteInprocClass(Tree& t, const std::string& progId, const std::string& clsid);

class Store {
 public:
  // The path named by the environment (see above).
  static std::string DefaultPath();

  explicit Store(std::string path = DefaultPath());
  const std::string& path() const { return path_; }

  // Reads the file under a shared lock; a missing file is an empty registry.
  Status Read(Tree* out) const;
  // Reads the file, lets `change` work on it and writes the result when
  // `change` returns ok; all under the exclusive lock. The folder of the file
  // is created when missing.
  Status Update(const std::function<Status(Tree&)>& change);

  // One read or one update each.
  Status CreateKey(Hive hive, const std::string& path);
  Status SetValue(Hive hive, const std::string& path, const std::string& name,
                  const std::string& value);
  Status QueryValue(Hive hive, const std::string& path, const std::string& name,
                    std::string* value) const;
  Status DeleteValue(Hive hive, const std::string& path, const std::string& name);
  Status DeleteTree(Hive hive, const std::string& path);
  Status SubKeys(Hive hive, const std::string& path, std::vector<std::string>* names) const;

 private:
  std::string path_;
};

}  // namespace reg
