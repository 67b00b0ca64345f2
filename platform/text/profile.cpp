#include "platform/text/profile.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/files.h"
#include "platform/text/paths.h"

namespace {

// One line of the file: where it starts and ends (without its line end).
struct Line {
  size_t start, end, next;  // next: the start of the following line
};

struct Entry {
  bool isSection;
  std::string name;        // section or key name, blanks dropped
  size_t valueStart, valueEnd;  // key lines: the value without blanks
  Line line;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal without regard to case of ASCII letters; the second byte of a GBK
// character is compared as it is.
bool SameName(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(a[i]) >= 0x80) {
      if (a[i] != b[i] || (i + 1 < n && a[i + 1] != b[i + 1])) return false;
      ++i;
    } else if (Lower(a[i]) != Lower(b[i])) {
      return false;
    }
  }
  return true;
}

void Trim(const std::string& text, size_t& start, size_t& end) {
  while (start < end && IsBlank(text[start])) ++start;
  while (end > start && IsBlank(text[end - 1])) --end;
}

std::vector<Entry> Parse(const std::string& text) {
  std::vector<Entry> entries;
  size_t pos = 0;
  while (pos < text.size()) {
    Line line;
    line.start = pos;
    // CR LF, a lone LF or a lone CR ends a line.
    size_t end = text.find_first_of("\r\n", pos);
    line.end = end == std::string::npos ? text.size() : end;
    line.next = end == std::string::npos ? text.size()
                : text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
    pos = line.next;
    size_t s = line.start, e = line.end;
    Trim(text, s, e);
    if (s == e || text[s] == ';') continue;
    Entry entry;
    entry.line = line;
    if (text[s] == '[') {
      size_t close = text.find(']', s);
      if (close == std::string::npos || close > e) close = e;
      size_t ns = s + 1, ne = close;
      Trim(text, ns, ne);
      entry.isSection = true;
      entry.name = text.substr(ns, ne - ns);
      entry.valueStart = entry.valueEnd = e;
    } else {
      size_t eq = text.find('=', s);
      if (eq == std::string::npos || eq > e) eq = e;
      size_t ks = s, ke = eq;
      Trim(text, ks, ke);
      entry.isSection = false;
      entry.name = text.substr(ks, ke - ks);
      entry.valueStart = eq < e ? eq + 1 : e;
      entry.valueEnd = e;
      Trim(text, entry.valueStart, entry.valueEnd);
    }
    entries.push_back(entry);
  }
  return entries;
}

DWORD CopyOut(const std::string& value, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// Names one after another, each followed by a zero, one more zero at the end.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) {
    buffer[0] = 0;
    return 0;
  }
  std::string list;
  for (const std::string& name : names) list += name + '\0';
  if (list.size() > size - 2) {
    list.resize(size - 2);
    std::memcpy(buffer, list.data(), list.size());
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
  }
  std::memcpy(buffer, list.data(), list.size());
  buffer[list.size()] = 0;
  if (list.empty()) buffer[1] = 0;
  return static_cast<DWORD>(list.size());
}

// Index of the first key entry of a section of that name, or -1.
int FindKey(const std::vector<Entry>& entries, const char* section, const char* key) {
  bool inSection = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].isSection) inSection = SameName(entries[i].name, section);
    else if (inSection && SameName(entries[i].name, key)) return static_cast<int>(i);
  }
  return -1;
}

std::string Unquoted(const std::string& text, const Entry& entry) {
  std::string value = text.substr(entry.valueStart, entry.valueEnd - entry.valueStart);
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return value;
}

// What has to come before a line inserted at `at` so that the line before
// it ends: nothing after a line end, LF after a lone CR at the end of the
// text (completing it to CR LF rather than doubling the CR), else a line end.
std::string EndOfLastLine(const std::string& text, size_t at, const std::string& newline) {
  if (at == 0 || text[at - 1] == '\n') return "";
  if (text[at - 1] == '\r') return at == text.size() && newline == "\r\n" ? "\n" : "";
  return newline;
}

}  // namespace

struct ProfileReader::Parsed {
  std::string text;
  std::vector<Entry> entries;
};

namespace {

// What tells a file's versions apart: a write by rename gives a new inode,
// and one in place a new size or new times.
struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {}, changed {};

  bool operator==(const Identity& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

Identity IdentityOf(const std::string& path) {
  Identity id;
  struct stat info;
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return id;
  id.exists = true;
  id.device = info.st_dev;
  id.inode = info.st_ino;
  id.size = info.st_size;
  id.modified = info.st_mtim;
  id.changed = info.st_ctim;
  return id;
}

// A file's times come from a clock that ticks in steps of some
// milliseconds: a file changed within this long of being read might be
// changed again without new times, so its snapshot is not trusted.
constexpr long long kStampStepNanoseconds = 100LL * 1000 * 1000;

long long Nanoseconds(const struct timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }

bool Settled(const Identity& id, const struct timespec& readAt) {
  return !id.exists || Nanoseconds(id.modified) < Nanoseconds(readAt) - kStampStepNanoseconds;
}

// The profile files read so far, each parsed once for as long as it stays
// the same: reading a setting costs a stat, and the file is read again only
// when it changed.
struct Snapshot {
  std::string path;
  Identity identity;
  std::shared_ptr<const ProfileReader::Parsed> parsed;
};

constexpr size_t kSnapshotsKept = 8;
std::mutex g_snapshotMutex;
std::vector<Snapshot> g_snapshots;

}  // namespace

std::shared_ptr<const ProfileReader::Parsed> ProfileReader::Read(const char* fileName) {
  const std::string path = fileName ? NativePath(fileName) : std::string();
  const Identity before = IdentityOf(path);
  {
    std::lock_guard<std::mutex> guard(g_snapshotMutex);
    for (const Snapshot& snapshot : g_snapshots)
      if (snapshot.path == path && snapshot.identity == before) return snapshot.parsed;
  }
  struct timespec readAt;
  ::clock_gettime(CLOCK_REALTIME, &readAt);
  auto parsed = std::make_shared<Parsed>();
  const files::ReadStatus status =
      before.exists ? files::ReadWhole(path, parsed->text) : files::ReadStatus::kMissing;
  parsed->entries = Parse(parsed->text);
  // A file that changed while it was read, or just before, is read again
  // next time; one that could not be read is not kept.
  if (status == files::ReadStatus::kFailed || path.empty() || !Settled(before, readAt) ||
      !(IdentityOf(path) == before))
    return parsed;
  std::lock_guard<std::mutex> guard(g_snapshotMutex);
  for (Snapshot& snapshot : g_snapshots)
    if (snapshot.path == path) {
      snapshot.identity = before;
      snapshot.parsed = parsed;
      return parsed;
    }
  // A program reads a few such files; one that reads many keeps the last.
  if (g_snapshots.size() >= kSnapshotsKept) g_snapshots.erase(g_snapshots.begin());
  g_snapshots.push_back(Snapshot{path, before, parsed});
  return parsed;
}

ProfileReader::ProfileReader(const char* fileName) : parsed_(Read(fileName)) {}

ProfileReader::~ProfileReader() = default;

const std::string& ProfileReader::Text() const { return parsed_->text; }

DWORD ProfileReader::GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                               DWORD size) const {
  const std::string& text = parsed_->text;
  const std::vector<Entry>& entries = parsed_->entries;
  if (!section || !key) {
    std::vector<std::string> names;
    bool inSection = false;
    for (const Entry& e : entries) {
      if (e.isSection) {
        inSection = section && SameName(e.name, section);
        if (!section) names.push_back(e.name);
      } else if (section && inSection) {
        names.push_back(e.name);
      }
    }
    return CopyList(names, buffer, size);
  }
  int found = FindKey(entries, section, key);
  if (found >= 0) return CopyOut(Unquoted(text, entries[found]), buffer, size);
  std::string fallback = defaultValue ? defaultValue : "";
  while (!fallback.empty() && IsBlank(fallback.back())) fallback.pop_back();
  return CopyOut(fallback, buffer, size);
}

UINT ProfileReader::GetInt(const char* section, const char* key, int defaultValue) const {
  char value[64];
  if (!section || !key) return static_cast<UINT>(defaultValue);
  DWORD n = GetString(section, key, "", value, sizeof value);
  if (n == 0) return static_cast<UINT>(defaultValue);
  const char* p = value;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  unsigned long long result = 0;
  for (; *p >= '0' && *p <= '9'; ++p) result = (result * 10 + (*p - '0')) & 0xFFFFFFFFull;
  UINT r = static_cast<UINT>(result);
  return negative ? 0u - r : r;
}

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* fileName) {
  return ProfileReader(fileName).GetString(section, key, defaultValue, buffer, size);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  return ProfileReader(fileName).GetInt(section, key, defaultValue);
}

namespace {

// A name that names no entry, or would end its line or header early (and so
// write other entries than the one asked for).
bool RefusedNames(const char* section, const char* key) {
  if (!*section || (key && !*key)) return true;
  return std::strpbrk(section, "\r\n]") || (key && std::strpbrk(key, "\r\n="));
}

// Sets, adds or removes one entry in the text of a profile file.
void Change(std::string& text, const char* section, const char* key, const char* value) {
  std::vector<Entry> entries = Parse(text);
  const std::string newline = text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos
                                  ? "\r\n" : "\n";

  // The section's lines: from its header to the next header.
  int header = -1;
  size_t sectionEnd = text.size();  // the first byte after its last non-blank line
  for (size_t i = 0; i < entries.size(); ++i) {
    if (header >= 0 && entries[i].isSection) break;
    if (header < 0 && entries[i].isSection && SameName(entries[i].name, section)) header = static_cast<int>(i);
    if (header >= 0) sectionEnd = entries[i].line.next;
  }

  if (!key) {
    if (header < 0) return;
    size_t from = entries[header].line.start;
    text.erase(from, sectionEnd - from);
    return;
  }
  int found = FindKey(entries, section, key);
  if (!value) {
    if (found < 0) return;
    text.erase(entries[found].line.start, entries[found].line.next - entries[found].line.start);
  } else if (found >= 0) {
    const Entry& e = entries[found];
    size_t from = e.valueStart;
    if (from == e.line.end && (from == e.line.start || text[from - 1] != '=')) {
      // A key line without "=": the "=" is added.
      text.insert(from, "=");
      ++from;
      text.replace(from, 0, value);
    } else {
      text.replace(from, e.valueEnd - from, value);
    }
  } else if (header >= 0) {
    std::string line = std::string(key) + "=" + value + newline;
    text.insert(sectionEnd, EndOfLastLine(text, sectionEnd, newline) + line);
  } else {
    std::string block = EndOfLastLine(text, text.size(), newline);
    block += "[" + std::string(section) + "]" + newline + key + "=" + value + newline;
    text += block;
  }
}

}  // namespace

struct ProfileUpdate::State {
  std::string path;
  std::unique_ptr<files::Lock> lock;
  std::string before, text;
  bool ready = false;
};

ProfileUpdate::ProfileUpdate(const char* fileName) : state_(new State) {
  if (!fileName || !*fileName) return;
  state_->path = NativePath(fileName);
  // Read, changed and written under the file's lock, so that a value
  // another process writes meanwhile is neither lost nor overwritten.
  state_->lock = std::make_unique<files::Lock>(state_->path);
  if (!state_->lock->Held()) return;
  // Only a file read whole may be rewritten: a part of it would lose the rest.
  if (files::ReadWhole(state_->path, state_->before) == files::ReadStatus::kFailed) return;
  state_->text = state_->before;
  state_->ready = true;
}

ProfileUpdate::~ProfileUpdate() = default;

bool ProfileUpdate::Ready() const { return state_->ready; }

bool ProfileUpdate::Busy() const { return state_->lock && state_->lock->Busy(); }

bool ProfileUpdate::Get(const char* section, const char* key, std::string& value) const {
  value.clear();
  if (!section || !key) return false;
  std::vector<Entry> entries = Parse(state_->text);
  int found = FindKey(entries, section, key);
  if (found < 0) return false;
  value = Unquoted(state_->text, entries[found]);
  return true;
}

bool ProfileUpdate::Set(const char* section, const char* key, const char* value) {
  if (!state_->ready || !section || RefusedNames(section, key)) return false;
  std::string oneLine;
  if (value) {
    // A value is one line.
    oneLine.assign(value, std::strcspn(value, "\r\n"));
    value = oneLine.c_str();
  }
  Change(state_->text, section, key, value);
  return true;
}

bool ProfileUpdate::Commit() {
  if (!state_->ready) return false;
  // A file that already holds every value is left as it is.
  if (state_->text == state_->before) return true;
  if (!files::ReplaceWhole(state_->path, state_->text)) return false;
  state_->before = state_->text;
  return true;
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
  if (!section) return TRUE;  // nothing is cached, so there is nothing to flush
  if (!fileName || !*fileName) return FALSE;
  if (RefusedNames(section, key)) return FALSE;
  ProfileUpdate update(fileName);
  return update.Set(section, key, value) && update.Commit() ? TRUE : FALSE;
}
