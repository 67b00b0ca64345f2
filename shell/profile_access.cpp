#include "profile_access.h"

#include <vector>

#include "platform/text/gbk.h"
#include "platform/text/profile.h"

namespace {

// The settings file's path as the profile functions take it (GBK).
std::string ProfilePath(const std::string& path) { return Utf8ToGbk(path); }

}  // namespace

std::string ProfileReadString(const char* section, const char* key, const char* def,
                              const std::string& path) {
  std::string file = ProfilePath(path);
  // A value that fills the buffer may have been cut: read again with a
  // larger one, so that long values ("EQUATEFILE") come back whole.
  for (DWORD size = 128; size <= (1u << 24); size *= 4) {
    std::vector<char> buffer(size);
    DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, file.c_str());
    if (n + 1 < size) return std::string(buffer.data(), n);
  }
  return std::string();
}

int ProfileReadInt(const char* section, const char* key, int def, const std::string& path) {
  return static_cast<int>(
      GetPrivateProfileIntA(section, key, def, ProfilePath(path).c_str()));
}

bool ProfileWriteString(const char* section, const char* key, const std::string& value,
                        const std::string& path) {
  return WritePrivateProfileStringA(section, key, value.c_str(), ProfilePath(path).c_str()) != 0;
}

std::unique_ptr<ProfileUpdate> BeginProfileUpdate(const std::string& path) {
  return std::make_unique<ProfileUpdate>(ProfilePath(path).c_str());
}
