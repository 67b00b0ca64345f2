// A value that goes into a script the reader or the component runs in a
// page: always as a string literal, so that it stays data whatever it holds.
#pragma once
#include <string>

// The value as a double-quoted JavaScript string literal: quotes,
// backslashes, control characters, "<", ">", "&" and the line separators
// U+2028 and U+2029 written as escapes. UTF-8 in, UTF-8 out (bytes from
// 0x80 that are not the line separators pass as they are).
std::string ScriptString(const std::string& utf8);
// The same over UTF-16 code units.
std::u16string ScriptString(const std::u16string& text);
