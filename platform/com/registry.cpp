/*
 * Keeps the registry as a map from folded full paths to keys, and moves it between memory and a
 * text file. An update locks, reads, parses, applies the caller's change to the tree, serializes
 * it and renames a new file into place; a read does only the reading and parsing. Lookups go
 * through FullPath and Fold, so spelling variants of a path meet at one map entry. Much of the
 * tree code rests on the map's sorted order, which puts the keys below a given key next to each
 * other.
 */
#include "platform/com/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/text/files.h"

namespace reg {

namespace {

// Serialize writes this as the first line, and Parse wants it before anything except blank lines.
// Parse compares sizeof minus one bytes, to leave out the terminating zero.
constexpr char kMagic[] = "PENDRIK REGISTRY 1";

// Folds ASCII letters only, whatever the locale, and leaves bytes from 0x80 up alone. The length
// never changes, so an offset found in a folded path also fits the path in its own case; SubKeys
// depends on that.
std::string Fold(const std::string& s) {
  std::string r = s;
  for (auto& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool NameEquals(const std::string& a, const std::string& b) { return Fold(a) == Fold(b); }

// "HIVE\a\b" from a path with any number of separators between names.
std::string FullPath(Hive hive, const std::string& path) {
  std::string full = HiveName(hive);
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('\\', i);
    if (j == std::string::npos) j = path.size();
    // Empty names are dropped, so "\a\\b\" in the classes hive becomes "HKEY_CLASSES_ROOT\a\b".
    // Parse relies on this, as the rest it gets from HiveOf starts with a separator.
    if (j > i) full += "\\" + path.substr(i, j - i);
    i = j + 1;
  }
  return full;
}

// --- Quoting of the file format ---

// Length of a valid UTF-8 sequence starting at s[i], 0 when there is none.
size_t Utf8Length(const std::string& s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
  // Plain ASCII also gives 0, so Escape asks only about bytes from 0x80 up.
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) n = 3;
  else if (c >= 0xF0 && c <= 0xF4) n = 4;
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

// Bytes kept as they are: printable ASCII and valid UTF-8 sequences. Others
// are written with `escape` followed by two hexadecimal digits.
std::string Escape(const std::string& s, bool quoted) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      size_t n = Utf8Length(s, i);
      if (n) {
        out.append(s, i, n);
        i += n;
        continue;
      }
    }
    bool plain = c >= 0x20 && c < 0x7f;
    // Values use backslash escapes, but in a key name the backslash is the separator and must stay
    // readable, so keys use "%". A line feed becomes \n in a value and %0A in a key; either way an
    // entry never spans two lines.
    if (quoted) {
      if (c == '\\' || c == '"') { out += '\\'; out += static_cast<char>(c); }
      else if (c == '\n') out += "\\n";
      else if (c == '\t') out += "\\t";
      else if (plain) out += static_cast<char>(c);
      else { out += "\\x"; out += hex[c >> 4]; out += hex[c & 15]; }
    } else {
      if (plain && c != '%') out += static_cast<char>(c);
      else { out += '%'; out += hex[c >> 4]; out += hex[c & 15]; }
    }
    ++i;
  }
  return out;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool HexByte(const std::string& s, size_t i, char* out) {
  // Callers pass the position after the escape character, which may be the end of the string, so
  // the length is checked before any digit is read.
  if (i + 2 > s.size()) return false;
  int a = Hex(s[i]), b = Hex(s[i + 1]);
  if (a < 0 || b < 0) return false;
  *out = static_cast<char>(a * 16 + b);
  return true;
}

// Reads a quoted string starting at s[*pos] == '"'; *pos ends after it.
bool ReadQuoted(const std::string& s, size_t* pos, std::string* out) {
  // On every failure `*pos` and `*out` keep their values, since both are set only at the closing
  // quote.
  if (*pos >= s.size() || s[*pos] != '"') return false;
  std::string r;
  for (size_t i = *pos + 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      *out = r;
      *pos = i + 1;
      return true;
    }
    if (c != '\\') {
      r += c;
      continue;
    }
    // Steps onto the character after the backslash; a line that ends in a backslash fails here.
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\': r += '\\'; break;
      case '"': r += '"'; break;
      case 'n': r += '\n'; break;
      case 't': r += '\t'; break;
      case 'x': {
        char b;
        if (!HexByte(s, i + 1, &b)) return false;
        r += b;
        // `i` stands on the x; this skips the two digits, and the loop's own step then moves past
        // the second one.
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return false;
}

// Undoes the unquoted form of Escape: "a%25b" gives "a%b". A "%" without two hexadecimal digits
// after it fails and leaves `out` unchanged.
bool UnescapeKey(const std::string& s, std::string* out) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      r += s[i];
      continue;
    }
    char b;
    if (!HexByte(s, i + 1, &b)) return false;
    r += b;
    i += 2;
  }
  *out = r;
  return true;
}

bool HiveOf(const std::string& full, Hive* hive, std::string* rest) {
  for (Hive h : {Hive::CurrentUser, Hive::ClassesRoot}) {
    std::string name = HiveName(h);
    // The hive name must end the path or be followed by a separator, so "HKEY_CLASSES_ROOTX"
    // matches no hive. Case is ignored.
    if (full.size() >= name.size() && NameEquals(full.substr(0, name.size()), name) &&
        (full.size() == name.size() || full[name.size()] == '\\')) {
      *hive = h;
      *rest = full.substr(name.size());
      return true;
    }
  }
  return false;
}

// --- Files ---

Status ReadFile(const std::string& path, std::string* text, bool* exists) {
  *exists = false;
  text->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is success with empty text, which Parse turns into an empty registry;
    // `exists` tells it apart from an empty file.
    if (errno == ENOENT) return Status::Ok();
    return Status::Error("cannot open registry file " + path + ": " + std::strerror(errno));
  }
  struct stat st;
  // Checks the descriptor already open, so the file tested is the same one that is read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Status::Error("registry file " + path + " is not a regular file");
  }
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first because close may change errno before the message is built.
      int e = errno;
      close(fd);
      return Status::Error("cannot read registry file " + path + ": " + std::strerror(e));
    }
    if (n == 0) break;
    text->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  *exists = true;
  return Status::Ok();
}

Status MakeFolders(const std::string& path) {
  // Starts at 1 to pass over a leading slash, and creates parents before children: "/a/b/registry"
  // makes "/a" and then "/a/b". The last name is the file and is not created.
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    std::string dir = path.substr(0, i);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
      return Status::Error("cannot create folder " + dir + ": " + std::strerror(errno));
  }
  return Status::Ok();
}

// Writes `text` to "<path>.tmp" and renames it over `path`. On failure the
// old file stays as it was.
Status WriteFileAtomically(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  // The temporary file lies in the same folder because rename cannot cross file systems. O_TRUNC
  // drops what an interrupted write left behind, O_NOFOLLOW refuses a symbolic link under that
  // name, and 0600 keeps a newly created file to its owner.
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return Status::Error("cannot write registry file " + tmp + ": " + std::strerror(errno));
  size_t done = 0;
  int err = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    // write may take only part of the data, so the loop goes on from where it stopped.
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // incomplete content. From here on each step runs or reports only if nothing failed earlier, so
  // the first error is the one returned.
  if (!err && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (!err && rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    unlink(tmp.c_str());
    return Status::Error("cannot write registry file " + path + ": " + std::strerror(err));
  }
  return Status::Ok();
}

bool FolderExists(const std::string& path) {
  size_t slash = path.rfind('/');
  // A bare file name lies in the current folder and "/name" in the root, so both count as having a
  // folder.
  if (slash == std::string::npos || slash == 0) return true;
  struct stat st;
  return stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

const char* HiveName(Hive hive) {
  return hive == Hive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_CLASSES_ROOT";
}

// --- Tree ---

Tree::Key* Tree::Find(Hive hive, const std::string& path) {
  auto it = keys_.find(Fold(FullPath(hive, path)));
  return it == keys_.end() ? nullptr : &it->second;
}

const Tree::Key* Tree::Find(Hive hive, const std::string& path) const {
  auto it = keys_.find(Fold(FullPath(hive, path)));
  return it == keys_.end() ? nullptr : &it->second;
}

Tree::Key& Tree::Create(Hive hive, const std::string& path) {
  std::string full = FullPath(hive, path);
  // Every key above it exists as well, so that SubKeys finds them.
  Key* key = nullptr;
  size_t end = 0;
  for (;;) {
    // Cuts the path at each separator in turn: for "HKEY_CLASSES_ROOT\A\B" it visits the hive,
    // then "HKEY_CLASSES_ROOT\A", then the whole path. In the last round `end` is npos, so substr
    // takes everything.
    end = full.find('\\', end + 1);
    std::string part = full.substr(0, end);
    auto it = keys_.find(Fold(part));
    // An existing key keeps the case it was first created with. Map entries do not move on
    // insertion, so the reference returned stays good while other keys are added.
    if (it == keys_.end()) it = keys_.emplace(Fold(part), Key{part, {}}).first;
    key = &it->second;
    if (end == std::string::npos) break;
  }
  return *key;
}

bool Tree::HasKey(Hive hive, const std::string& path) const {
  // A hive root may have no entry in the map, for example in a new tree, and is still reported as
  // present.
  return FullPath(hive, path) == HiveName(hive) || Find(hive, path) != nullptr;
}

void Tree::CreateKey(Hive hive, const std::string& path) { Create(hive, path); }

bool Tree::DeleteTree(Hive hive, const std::string& path) {
  std::string folded = Fold(FullPath(hive, path));
  if (folded == Fold(HiveName(hive))) return false;
  auto it = keys_.find(folded);
  if (it == keys_.end()) return false;
  keys_.erase(it);
  // The trailing separator keeps siblings out: deleting "a" must not touch "ab". The key itself is
  // erased separately because others can sort between it and its subkeys; "a b" comes after "a"
  // but before "a\c", as a space sorts below a backslash.
  std::string prefix = folded + "\\";
  auto below = keys_.lower_bound(prefix);
  while (below != keys_.end() && below->first.compare(0, prefix.size(), prefix) == 0)
    below = keys_.erase(below);
  return true;
}

void Tree::SetValue(Hive hive, const std::string& path, const std::string& name,
                    const std::string& value) {
  Key& key = Create(hive, path);
  // A value that exists is changed in place and keeps its position and the case of its name.
  for (auto& v : key.values) {
    if (NameEquals(v.first, name)) {
      v.second = value;
      return;
    }
  }
  key.values.emplace_back(name, value);
}

bool Tree::QueryValue(Hive hive, const std::string& path, const std::string& name,
                      std::string* value) const {
  const Key* key = Find(hive, path);
  if (!key) return false;
  for (const auto& v : key->values) {
    if (NameEquals(v.first, name)) {
      if (value) *value = v.second;
      return true;
    }
  }
  return false;
}

bool Tree::DeleteValue(Hive hive, const std::string& path, const std::string& name) {
  Key* key = Find(hive, path);
  if (!key) return false;
  for (auto it = key->values.begin(); it != key->values.end(); ++it) {
    if (NameEquals(it->first, name)) {
      key->values.erase(it);
      return true;
    }
  }
  return false;
}

std::vector<std::string> Tree::SubKeys(Hive hive, const std::string& path) const {
  std::vector<std::string> names;
  std::string prefix = Fold(FullPath(hive, path)) + "\\";
  for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    // A further separator means a deeper key, which is skipped. Every parent has its own entry, so
    // no direct subkey is missed.
    if (it->first.find('\\', prefix.size()) == std::string::npos)
      names.push_back(it->second.path.substr(prefix.size()));
  }
  return names;
}

std::vector<std::string> Tree::ValueNames(Hive hive, const std::string& path) const {
  std::vector<std::string> names;
  if (const Key* key = Find(hive, path))
    for (const auto& v : key->values) names.push_back(v.first);
  return names;
}

std::string Tree::Serialize() const {
  std::string out = std::string(kMagic) + "\n";
  // The map's order makes the output depend only on the tree's content, which Update needs when it
  // compares texts. Keys without values are written too, so they survive a round trip.
  for (const auto& entry : keys_) {
    const Key& key = entry.second;
    out += "\n[" + Escape(key.path, false) + "]\n";
    for (const auto& v : key.values) {
      // The default value is written as @ and not as an empty quoted name, which Parse rejects.
      out += v.first.empty() ? "@" : "\"" + Escape(v.first, true) + "\"";
      out += "=\"" + Escape(v.second, true) + "\"\n";
    }
  }
  return out;
}

Status Tree::Parse(const std::string& text, Tree* out) {
  // Parsing fills a local tree that is moved to `out` only at the end. Text with nothing but blank
  // lines gives an empty tree.
  Tree tree;
  Key* current = nullptr;
  bool sawMagic = false;
  size_t lineNo = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // Accepts files with CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    line = line.substr(b);
    auto bad = [&](const std::string& why) {
      return Status::Error("broken registry file, line " + std::to_string(lineNo) + ": " + why);
    };
    if (!sawMagic) {
      if (line.compare(0, sizeof kMagic - 1, kMagic) != 0) return bad("not a registry file");
      sawMagic = true;
      continue;
    }
    if (line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      // Escape leaves "]" in key names as it is, so the last bracket on the line is the closing
      // one.
      size_t close = line.rfind(']');
      std::string full, rest;
      Hive hive;
      if (close == std::string::npos || close == 0) return bad("unclosed key name");
      if (!UnescapeKey(line.substr(1, close - 1), &full)) return bad("bad escape in key name");
      if (!HiveOf(full, &hive, &rest)) return bad("unknown hive in \"" + full + "\"");
      // The pointer is kept over the following value lines and is replaced at the next key line. A
      // key that appears twice in the file is continued, not restarted.
      current = &tree.Create(hive, rest);
      continue;
    }
    if (!current) return bad("value outside a key");
    std::string name, value;
    size_t p = 0;
    if (line[0] == '@') {
      p = 1;
    } else if (!ReadQuoted(line, &p, &name)) {
      return bad("bad value name");
    } else if (name.empty()) {
      return bad("empty value name (the default value is written @)");
    }
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    if (p >= line.size() || line[p] != '=') return bad("\"=\" expected");
    ++p;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    if (!ReadQuoted(line, &p, &value)) return bad("bad quoted value");
    if (line.find_first_not_of(" \t", p) != std::string::npos) return bad("text after the value");
    // For a repeated name the last value wins, in the place and with the spelling of the first.
    bool replaced = false;
    for (auto& v : current->values)
      if (NameEquals(v.first, name)) v.second = value, replaced = true;
    if (!replaced) current->values.emplace_back(name, value);
  }
  if (!sawMagic && !text.empty() && text.find_first_not_of(" \t\r\n") != std::string::npos)
    return Status::Error("broken registry file: not a registry file");
  *out = std::move(tree);
  return Status::Ok();
}

// --- Store ---

std::string Store::DefaultPath() {
  const char* explicitPath = std::getenv("PENDRIK_REGISTRY");
  // A variable set to an empty string counts as not set.
  if (explicitPath && *explicitPath) return explicitPath;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored and the home folder is used instead.
  if (config && config[0] == '/') return std::string(config) + "/pendrik/registry";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) home = h;
  else if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  return home + "/.config/pendrik/registry";
}

Store::Store(std::string path) : path_(std::move(path)) {}

Status Store::Read(Tree* out) const {
  // Without the folder there is no file and nothing to lock.
  if (!FolderExists(path_)) {
    *out = Tree();
    return Status::Ok();
  }
  // No lock: every write replaces the file whole, so a read sees the old
  // or the new content.
  std::string text;
  bool exists;
  Status st = ReadFile(path_, &text, &exists);
  if (!st) return st;
  st = Tree::Parse(text, out);
  if (!st) st.message = path_ + ": " + st.message;
  return st;
}

Status Store::Update(const std::function<Status(Tree&)>& change) {
  // The folder must be there before the lock is taken, as the lock file lies beside the registry
  // file.
  Status st = MakeFolders(path_);
  if (!st) return st;
  // Taken before the read: if two programs read first and locked later, the second write would
  // lose the first one's change.
  files::Lock lock(path_);
  if (!lock.Held())
    return Status::Error(lock.Busy() ? "registry " + path_ + " is locked by another program"
                                     : "cannot lock registry " + path_);
  std::string text;
  bool exists;
  st = ReadFile(path_, &text, &exists);
  if (!st) return st;
  Tree tree;
  st = Tree::Parse(text, &tree);
  // Returning here, before `change` runs, is what keeps an unreadable file from being overwritten.
  if (!st) {
    st.message = path_ + ": " + st.message;
    return st;
  }
  // A status other than ok from `change` discards the tree and leaves the file alone, so a
  // callback can back out after partial edits.
  st = change(tree);
  if (!st) return st;
  // A change that leaves the tree as it was writes nothing.
  std::string changed = tree.Serialize();
  // Compares text, not trees. A file with comments or other spacing differs from Serialize's
  // output, so even an empty change rewrites it in the standard form, without the comments.
  if (exists && changed == text) return Status::Ok();
  return WriteFileAtomically(path_, changed);
}

Status Store::CreateKey(Hive hive, const std::string& path) {
  return Update([&](Tree& t) {
    t.CreateKey(hive, path);
    return Status::Ok();
  });
}

Status Store::SetValue(Hive hive, const std::string& path, const std::string& name,
                       const std::string& value) {
  return Update([&](Tree& t) {
    t.SetValue(hive, path, name, value);
    return Status::Ok();
  });
}

Status Store::QueryValue(Hive hive, const std::string& path, const std::string& name,
                         std::string* value) const {
  Tree t;
  // Each call reads and parses the whole file. For several lookups that must agree, take one tree
  // with Read, as ResolveInprocServer does.
  Status st = Read(&t);
  if (!st) return st;
  if (!t.QueryValue(hive, path, name, value))
    return Status::NotFound(FullPath(hive, path) + (name.empty() ? "" : " value " + name));
  return st;
}

Status Store::DeleteValue(Hive hive, const std::string& path, const std::string& name) {
  return Update([&](Tree& t) {
    // NotFound makes Update stop before writing, so deleting something absent leaves the file
    // untouched.
    return t.DeleteValue(hive, path, name) ? Status::Ok()
                                           : Status::NotFound(FullPath(hive, path) + " " + name);
  });
}

Status Store::DeleteTree(Hive hive, const std::string& path) {
  return Update([&](Tree& t) {
    return t.DeleteTree(hive, path) ? Status::Ok() : Status::NotFound(FullPath(hive, path));
  });
}

Status Store::SubKeys(Hive hive, const std::string& path, std::vector<std::string>* names) const {
  Tree t;
  Status st = Read(&t);
  if (!st) return st;
  // Tells a missing key from one without subkeys, since Tree::SubKeys gives an empty list for
  // both.
  if (!t.HasKey(hive, path)) return Status::NotFound(FullPath(hive, path));
  *names = t.SubKeys(hive, path);
  return st;
}

void WriteInprocClass(Tree& t, const std::string& progId, const std::string& clsid,
                      const std::string& className, const std::string& serverPath) {
  // `clsid` must be the braced text, because ResolveInprocServer rebuilds this key name with
  // GuidToString; the case of its digits does not matter. It must not be empty either: FullPath
  // drops the trailing separator, and the deletion below would then take the CLSID key with every
  // class in it.
  const std::string classKey = "CLSID\\" + clsid;
  t.SetValue(Hive::ClassesRoot, progId, "", className);
  t.SetValue(Hive::ClassesRoot, progId + "\\CLSID", "", clsid);
  // Must come before the class key is written, so that subkeys and values of an earlier
  // registration do not linger. The ProgID key is not cleared, and other entries in it stay.
  t.DeleteTree(Hive::ClassesRoot, classKey);
  t.SetValue(Hive::ClassesRoot, classKey, "", className);
  t.SetValue(Hive::ClassesRoot, classKey + "\\ProgID", "", progId);
  // ResolveInprocServer reads this default value and accepts only an absolute path to a regular
  // file; nothing is checked here.
  t.SetValue(Hive::ClassesRoot, classKey + "\\InprocServer32", "", serverPath);
  t.SetValue(Hive::ClassesRoot, classKey + "\\InprocServer32", "ThreadingModel", "Apartment");
}

// The results of both deletions are ignored, so a half-removed or absent registration is no error.
// As in WriteInprocClass, `clsid` must not be empty.
void DeleteInprocClass(Tree& t, const std::string& progId, const std::string& clsid) {
  t.DeleteTree(Hive::ClassesRoot, progId);
  t.DeleteTree(Hive::ClassesRoot, "CLSID\\" + clsid);
}

}  // namespace reg
