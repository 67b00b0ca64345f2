// Chapter pages: a chapter read from the Bible text and built into its page
// (tag codes, tables, verse numbers, navigation, parallel texts), and the
// reference linking of loaded texts.
//
// Parts: bible.ini, the text "sys\veltaribook" (records "key:=" CR LF and
// their lines), the key, a parallel user text "usr\a", flags (first byte:
// bit 0 an excerpt, bits 1-2 which link asked for the page).
#include <cstdint>
#include <string>
#include <vector>

#include "component/Forzvq.h"
#include "fuzz_support.h"

namespace {

TextString Bytes(const std::string& s) {
  TextString t;
  t.Append(s.data(), static_cast<int>(s.size()));
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 5);
  const std::string& root = fuzz::FreshRoot();
  fuzz::WriteFile(root + "/cfg/bible.ini", parts[0]);
  fuzz::WriteFile(root + "/cfg/sys/veltaribook.txt", parts[1]);
  fuzz::WriteFile(root + "/cfg/sys/yjgs.txt", parts[1]);
  if (!parts[3].empty()) fuzz::WriteFile(root + "/cfg/usr/a.txt", parts[3]);
  const int flags = parts[4].empty() ? 0 : static_cast<unsigned char>(parts[4][0]);

  Forzvq engine(root.c_str());
  engine.BuildIndex(false, TextString("sys\\veltaribook"), TextString(":="));
  engine.BuildIndex(false, TextString("sys\\yjgs"), TextString(":="));
  if (!parts[3].empty()) engine.BuildIndex(false, TextString("usr\\a"), TextString(":="));

  static const char* const kAskedBy[] = {"", "meta", "pch", "other"};
  engine.element.id.Assign(kAskedBy[(flags >> 1) & 3]);
  TextString page;
  engine.BuildChapterPage(page, static_cast<int16_t>(flags & 1), Bytes(parts[2]));

  // The reference linking of a loaded text, on the text as it stands.
  TextString text = Bytes(parts[1]);
  TextString key = Bytes(parts[2]);
  engine.LinkLoadedReferences(text, key);
  TextString paren = Bytes(parts[1]);
  engine.LinkParenReferences(paren, true);
  return 0;
}
