/*
 * Converts GUIDs to and from the braced, dashed hexadecimal form. Parsing moves one shared
 * position through the text, and each helper advances it only past characters it has accepted.
 */
#include "platform/com/guid.h"

#include <cstdio>

std::string GuidToString(const GUID& g) {
  // The text takes 38 characters and a zero, which fits in 40.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hexadecimal digits at text[*pos].
bool ReadHex(const std::string& text, size_t* pos, int digits, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    if (*pos >= text.size()) return false;
    int d = HexDigit(text[*pos]);
    if (d < 0) return false;
    // Each digit shifts the earlier ones up four bits: "1F" gives 1, then 0x1F.
    v = (v << 4) | static_cast<uint32_t>(d);
    ++*pos;
  }
  *value = v;
  return true;
}

bool Expect(const std::string& text, size_t* pos, char c) {
  if (*pos >= text.size() || text[*pos] != c) return false;
  ++*pos;
  return true;
}
}  // namespace

bool GuidFromString(const std::string& text, GUID* guid) {
  // With the length fixed, nothing can follow the closing brace.
  if (text.size() != 38) return false;
  GUID g{};
  size_t pos = 0;
  uint32_t v;
  if (!Expect(text, &pos, '{') || !ReadHex(text, &pos, 8, &v)) return false;
  g.Data1 = v;
  if (!Expect(text, &pos, '-') || !ReadHex(text, &pos, 4, &v)) return false;
  g.Data2 = static_cast<uint16_t>(v);
  if (!Expect(text, &pos, '-') || !ReadHex(text, &pos, 4, &v)) return false;
  g.Data3 = static_cast<uint16_t>(v);
  if (!Expect(text, &pos, '-')) return false;
  for (int i = 0; i < 8; ++i) {
    // The last dash stands between the second and third bytes of Data4.
    if (i == 2 && !Expect(text, &pos, '-')) return false;
    if (!ReadHex(text, &pos, 2, &v)) return false;
    g.Data4[i] = static_cast<uint8_t>(v);
  }
  if (!Expect(text, &pos, '}')) return false;
  // Written only after the whole text has parsed, so a failure leaves *guid untouched; null merely
  // checks the format.
  if (guid) *guid = g;
  return true;
}
