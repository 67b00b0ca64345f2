// The texts written in the source are UTF-8: U() makes a wxString of one
// (a narrow literal would be taken in the locale's encoding).
#pragma once
#include <wx/string.h>

#include <string>

inline wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }
inline wxString U(const std::string& utf8) { return wxString::FromUTF8(utf8.c_str()); }
