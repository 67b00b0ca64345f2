// Settings: the private-profile functions (reading, listing, writing) and
// the component's reading of bible.ini and rewriting of single values.
//
// Parts: bible.ini, a section, a key, a value, a getcfg argument
// ("KEY=value"), flags (first byte: bit 0 bible.ini is a link to a folder,
// so it cannot be read; bit 1 the disk is full while values are written;
// bit 2 a stale temporary copy of bible.ini lies beside it).
// Invariants: a write changes the bytes of one line at most (or adds lines)
// and every other setting keeps its value; a plain value written under a
// plain section and key reads back; a failed write keeps the file; a file
// that cannot be read is not replaced; a successful write leaves no
// temporary copy; getcfg changes one value's bytes only, its colour list
// changes only with the file, and a colour it could not write is no success.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "component/Forzvq.h"
#include "fuzz_support.h"
#include "profile_values.h"

namespace {

bool Plain(const std::string& s, bool allowBlank) {
  if (s.empty() || s.size() > 40) return false;
  for (char c : s) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              (allowBlank && c == ' ');
    if (!ok) return false;
  }
  return s.front() != ' ' && s.back() != ' ';
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// While it lives, no file can grow beyond one byte: writes fail as on a
// full disk.
class FullDisk {
 public:
  explicit FullDisk(bool on) : on_(on) {
    if (!on_) return;
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = 1;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    if (on_) ::setrlimit(RLIMIT_FSIZE, &saved_);
  }

 private:
  bool on_;
  rlimit saved_{};
};

std::vector<std::string> Colors(const Forzvq& engine) {
  std::vector<std::string> list;
  for (int i = 0; i < engine.settings.bgColors.GetCount(); ++i) list.push_back(engine.BgColor(i));
  return list;
}

bool IsLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 6);
  const std::string& root = fuzz::FreshRoot();
  const std::string ini = root + "/cfg/bible.ini";
  const int flags = parts[5].empty() ? 0 : static_cast<unsigned char>(parts[5][0]);
  const bool unreadable = flags & 1, full = flags & 2, stale = flags & 4;
  auto prepare = [&] {
    if (unreadable) {
      fuzz::MakeFolders(root + "/cfg/folder");
      ::symlink((root + "/cfg/folder").c_str(), ini.c_str());
    } else {
      fuzz::WriteFile(ini, parts[0]);
    }
    if (stale) fuzz::WriteFile(ini + ".new-Ab12Cd", "stale");
  };
  prepare();
  const char* file = ini.c_str();
  // C strings: the parts up to a zero byte.
  const std::string s(parts[1].c_str()), k(parts[2].c_str()), v(parts[3].c_str());

  // Reading and listing.
  std::vector<char> buffer(512);
  GetPrivateProfileStringA(s.c_str(), k.c_str(), "default", buffer.data(), 512, file);
  GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer.data(), 512, file);
  GetPrivateProfileStringA(s.c_str(), nullptr, "", buffer.data(), 512, file);
  GetPrivateProfileStringA(s.c_str(), k.c_str(), nullptr, buffer.data(), 1, file);
  GetPrivateProfileIntA(s.c_str(), k.c_str(), 7, file);

  // Writing one value.
  const std::string before = fuzz::ReadFile(ini);
  const auto valuesBefore = fuzz::ProfileValues(ini);
  BOOL written;
  {
    FullDisk disk(full);
    written = WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(), file);
  }
  const std::string after = fuzz::ReadFile(ini);
  if (!written) fuzz::Check(after == before, "a failed write keeps the file");
  // (A value the file holds already needs no write: that one succeeds.)
  if (full) fuzz::Check(!written || after == before, "a write to a full disk fails");
  if (unreadable) {
    fuzz::Check(!written, "a write to a file that cannot be read fails");
    fuzz::Check(IsLink(ini), "a settings file that cannot be read is not replaced");
  }
  if (written) {
    fuzz::Check(fuzz::ChangedWithinOneLine(before, after), "a write changes one line or adds lines");
    fuzz::Check(fuzz::EntriesContaining(root + "/cfg", "bible.ini.new-").empty(), "no temporary copy is left");
    const auto valuesAfter = fuzz::ProfileValues(ini);
    for (const auto& [name, value] : valuesBefore) {
      if (SameName(name.first, s) && SameName(name.second, k)) continue;
      auto found = valuesAfter.find(name);
      fuzz::Check(found != valuesAfter.end() && found->second == value, "a write keeps the other settings",
                  name.first + "/" + name.second + "=" + value);
    }
  }
  if (written && Plain(s, false) && Plain(k, false) && Plain(v, true)) {
    DWORD n = GetPrivateProfileStringA(s.c_str(), k.c_str(), "", buffer.data(), 512, file);
    fuzz::Check(std::string(buffer.data(), n) == v, "a written value reads back", s + "/" + k + "=" + v);
  }
  // Removing the key, then the section.
  WritePrivateProfileStringA(s.c_str(), k.c_str(), nullptr, file);
  WritePrivateProfileStringA(s.c_str(), nullptr, nullptr, file);

  // The component over the same file.
  fuzz::RemoveBelow(root + "/cfg", true);
  prepare();
  const std::string original = fuzz::ReadFile(ini);
  Forzvq engine(root.c_str());
  const std::vector<std::string> colors = Colors(engine);
  TextString argument;
  argument.Append(parts[4].data(), static_cast<int>(parts[4].size()));
  TextString result;
  bool reported;
  {
    FullDisk disk(full);
    reported = engine.GetCfg(argument, result);
  }
  const std::string changed = fuzz::ReadFile(ini);
  fuzz::Check(fuzz::ChangedWithinOneLine(original, changed), "getcfg changes one value's bytes only");
  if (changed == original)
    fuzz::Check(Colors(engine) == colors, "the colour list changes only with the file");
  const std::string arg(parts[4].c_str());
  size_t equals = arg.find('=');
  if (full && equals != std::string::npos && SameName(arg.substr(0, equals + 1), "CSSBGCOLOR=")) {
    std::string value = arg.substr(equals + 1);
    char* end = nullptr;
    long index = std::strtol(value.c_str(), &end, 10);
    if (value.size() > 2 && value.find(',') == std::string::npos && index >= 0 &&
        index < static_cast<long>(colors.size()) && end != value.c_str())
      fuzz::Check(!reported, "a colour that could not be written is no success", arg);
  }
  engine.ReadConfig();
  return 0;
}
