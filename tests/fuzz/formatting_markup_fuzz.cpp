// Markup from others made safe to show: any bytes, read as GBK HTML.
//
// Parts: the markup.
// Invariants: nothing in the result runs (no script-like element, no event
// handler, no script address); a text with no "<", ">" or "&" comes back
// byte for byte (one without zero bytes); the result, made safe again,
// still holds nothing that runs.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/text/formatting_markup.h"
#include "platform/text/gbk.h"
#include "tests/fuzz/live_markup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string markup(reinterpret_cast<const char*>(data), size);
  const std::string safe = FormattingOnly(markup);
  const std::string live = u4test::LiveMarkup(GbkToUtf8(safe));
  fuzz::Check(live.empty(), "nothing in the result runs", live + " in " + safe);
  if (markup.find_first_of(std::string("<>&\0", 4)) == std::string::npos) {
    // The euro sign's one byte 0x80 comes back as its reference.
    std::string expected;
    for (size_t i = 0; i < markup.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(markup[i]);
      const unsigned char next = i + 1 < markup.size() ? static_cast<unsigned char>(markup[i + 1]) : 0;
      if (c >= 0x81 && c <= 0xFE && next >= 0x40 && next <= 0xFE && next != 0x7F) {
        expected += markup.substr(i, 2);
        ++i;
      } else if (c == 0x80) {
        expected += "&#8364;";
      } else {
        expected += markup[i];
      }
    }
    fuzz::Check(safe == expected, "a text without markup comes back as it was", markup + "\n" + safe);
  }
  const std::string again = FormattingOnly(safe);
  fuzz::Check(u4test::LiveMarkup(GbkToUtf8(again)).empty(), "made safe again, nothing runs", again);
  return 0;
}
