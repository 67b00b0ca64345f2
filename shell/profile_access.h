// "bible.ini" access of the reader, over the platform's private-profile
// functions. Values are GBK text; a value is returned whole, whatever its length.
#pragma once
#include <memory>
#include <string>

#include "platform/text/profile.h"

std::string ProfileReadString(const char* section, const char* key, const char* def,
                              const std::string& path);
int ProfileReadInt(const char* section, const char* key, int def, const std::string& path);
bool ProfileWriteString(const char* section, const char* key, const std::string& value,
                        const std::string& path);
// Several values of the file written as one (ProfileUpdate).
std::unique_ptr<ProfileUpdate> BeginProfileUpdate(const std::string& path);
