// The table behind GbkToUtf16 (generated at build time from the C library's
// code page 936): the UTF-16 unit of each byte from 0x80 standing alone, and
// of each two-byte code; 0 where code page 936 has no character.
#pragma once

constexpr int kGbkLeadCount = 0xFE - 0x81 + 1;   // lead bytes 0x81..0xFE
constexpr int kGbkTrailCount = 0xFE - 0x40 + 1;  // second bytes 0x40..0xFE

// [byte - 0x80]
extern const char16_t kGbkHighByte[128];
// [(lead - 0x81) * kGbkTrailCount + (second - 0x40)]
extern const char16_t kGbkDoubleByte[kGbkLeadCount * kGbkTrailCount];
