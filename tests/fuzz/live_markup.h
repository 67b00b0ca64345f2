// What in a piece of HTML would run or load script when a page shows it:
// used by the tests and fuzz harnesses of shown notes. Read with libxml2's
// HTML parser; the piece is UTF-8.
#pragma once
#include <string>

namespace u4test {

// Empty when nothing runs; else what was found ("<script>", "onerror",
// "href=javascript:...").
std::string LiveMarkup(const std::string& utf8);

}  // namespace u4test
