/*
 * Builds the literal in one pass between two quotes. Escape gives the replacement for a character,
 * which AppendEscape copies, or null, and then the loop copies the input unit itself. The UTF-8
 * loop must spot U+2028 and U+2029 as three bytes, while in UTF-16 each is a single unit that
 * Escape sees directly.
 */
#include "platform/text/script_string.h"

#include <cstdio>

namespace {

// The escape of one character, or null when it stands as itself.
const char* Escape(char32_t c, char* buffer, size_t size) {
  switch (c) {
    case '"': return "\\\"";
    case '\'': return "\\'";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
  }
  if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&' || c == 0x2028 || c == 0x2029) {
    std::snprintf(buffer, size, "\\u%04X", static_cast<unsigned>(c));
    return buffer;
  }
  return nullptr;
}

// Escapes are plain ASCII, so a cast per character serves both string types.
template <typename String>
void AppendEscape(String& out, const char* escape) {
  for (const char* p = escape; *p; ++p) out += static_cast<typename String::value_type>(*p);
}

}  // namespace

std::string ScriptString(const std::string& utf8) {
  std::string out = "\"";
  char buffer[8];
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(utf8[i + 2]) == 0xA8 || static_cast<unsigned char>(utf8[i + 2]) == 0xA9)) {
      AppendEscape(out, Escape(static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? 0x2028 : 0x2029, buffer, sizeof buffer));
      // The loop's own step passes the third byte.
      i += 2;
      continue;
    }
    const char* escape = c < 0x80 ? Escape(c, buffer, sizeof buffer) : nullptr;
    if (escape) AppendEscape(out, escape);
    else out += static_cast<char>(c);
  }
  return out + "\"";
}

std::u16string ScriptString(const std::u16string& text) {
  std::u16string out = u"\"";
  char buffer[8];
  for (char16_t c : text) {
    const char* escape = Escape(c, buffer, sizeof buffer);
    if (escape) AppendEscape(out, escape);
    else out += c;
  }
  return out + u"\"";
}
