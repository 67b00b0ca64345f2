// "bible.ini" access of the reader, over the platform's private-profile
// functions. Values are GBK text; a value is returned whole, whatever its length.
#pragma once
#include <string>

std::string ProfileReadString(const char* section, const char* key, const char* def,
                              const std::string& path);
int ProfileReadInt(const char* section, const char* key, int def, const std::string& path);
bool ProfileWriteString(const char* section, const char* key, const std::string& value,
                        const std::string& path);
