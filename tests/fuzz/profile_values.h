// The settings file as the reader's private-profile functions see it.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/profile.h"

namespace fuzz {

// Zero-separated names as the listing calls give them.
inline std::vector<std::string> Names(const std::vector<char>& buffer, DWORD n) {
  std::vector<std::string> names;
  for (DWORD at = 0; at < n;) {
    std::string name(&buffer[at]);
    if (name.empty()) break;
    at += static_cast<DWORD>(name.size()) + 1;
    names.push_back(name);
  }
  return names;
}

// Every section's keys and the values they read, as the reader's settings
// functions see the file.
inline std::map<std::pair<std::string, std::string>, std::string> ProfileValues(const std::string& file) {
  std::map<std::pair<std::string, std::string>, std::string> values;
  std::vector<char> buffer(1 << 17);
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer.data(), static_cast<DWORD>(buffer.size()),
                                     file.c_str());
  for (const std::string& section : Names(buffer, n)) {
    std::vector<char> keys(1 << 17);
    DWORD m = GetPrivateProfileStringA(section.c_str(), nullptr, nullptr, keys.data(),
                                       static_cast<DWORD>(keys.size()), file.c_str());
    for (const std::string& key : Names(keys, m)) {
      std::vector<char> value(1 << 16);
      DWORD v = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value.data(),
                                         static_cast<DWORD>(value.size()), file.c_str());
      values.emplace(std::make_pair(section, key), std::string(value.data(), v));
    }
  }
  return values;
}

}  // namespace fuzz
