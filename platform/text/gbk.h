// Conversions between GBK (code page 936) and Unicode. Characters that have
// no form on the other side, and bytes that form no GBK character (a lone
// lead byte, a lead byte with an invalid second byte), become "?".
#pragma once
#include <cstddef>
#include <string>

std::u16string GbkToUtf16(const char* gbk, size_t length);
// GbkToUtf16 of the bytes added at the end of out (a long page converted
// in pieces into one string, without copies).
void AppendGbkToUtf16(std::u16string& out, const char* gbk, size_t length);
// GbkToUtf16 of the bytes written at to, which has room for `length` units
// (no more are ever needed); returns the units written.
size_t GbkToUtf16Units(const char* gbk, size_t length, char16_t* to);
std::string Utf16ToGbk(const char16_t* text, size_t length);
std::string GbkToUtf8(const char* gbk, size_t length);
std::string Utf8ToGbk(const char* utf8, size_t length);
// As Utf16ToGbk, but a character that GBK lacks becomes the numeric
// character reference of its code point ("&#17217;"), so that a page shows
// it again; a "?" of the text stays a "?".
std::string Utf16ToGbkWithReferences(const char16_t* text, size_t length);

inline std::u16string GbkToUtf16(const std::string& gbk) { return GbkToUtf16(gbk.data(), gbk.size()); }
inline std::string Utf16ToGbk(const std::u16string& text) { return Utf16ToGbk(text.data(), text.size()); }
inline std::string GbkToUtf8(const std::string& gbk) { return GbkToUtf8(gbk.data(), gbk.size()); }
inline std::string Utf8ToGbk(const std::string& utf8) { return Utf8ToGbk(utf8.data(), utf8.size()); }
// The way back: a character reference ("&#17217;") of a character that GBK
// has no two-byte form for (what Utf16ToGbkWithReferences writes, and the
// euro sign) becomes that character again; every other reference, and a
// reference that names no character, stays as it is.
std::u16string GbkWithReferencesToUtf16(const char* gbk, size_t length);
inline std::u16string GbkWithReferencesToUtf16(const std::string& gbk) {
  return GbkWithReferencesToUtf16(gbk.data(), gbk.size());
}
