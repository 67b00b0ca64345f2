// Characters GBK lacks carried as character references and read back.
//
// Parts: a text (UTF-16LE code units, as a page hands it over; its "&"
// become "x", since a reference the text holds itself reads back as the
// character it names) and GBK bytes as a file may hold them.
// Invariants: every character of the text reads back, those GBK has as the
// code page gives them back, the others as themselves; bytes without "&#"
// read as the code page reads them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/text/gbk.h"

namespace {

// What a character reads back as: itself when GBK lacks it (or a lone
// surrogate, which reads back as "?"), else the code page's round trip.
std::u16string Expected(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      n = 2;
    const std::u16string one = text.substr(i, n);
    const std::string gbk = Utf16ToGbk(one);
    const bool lone = n == 1 && text[i] >= 0xD800 && text[i] <= 0xDFFF;
    if (gbk == "?" && one != u"?" && !lone) out += one;
    else out += GbkToUtf16(gbk);
    i += n;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 2);
  std::u16string text = fuzz::Units(parts[0]);
  std::replace(text.begin(), text.end(), u'&', u'x');
  text.erase(std::find(text.begin(), text.end(), u'\0'), text.end());
  const std::string gbk = Utf16ToGbkWithReferences(text.data(), text.size());
  fuzz::Check(GbkWithReferencesToUtf16(gbk) == Expected(text), "every character reads back", gbk);

  const std::string& bytes = parts[1];
  const std::u16string read = GbkWithReferencesToUtf16(bytes);
  if (bytes.find("&#") == std::string::npos)
    fuzz::Check(read == GbkToUtf16(bytes), "bytes without references read as the code page reads them");
  return 0;
}
