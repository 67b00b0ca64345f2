// User texts shown beside a chapter: the parallel layout with a user text
// and its caption from the input.
//
// Parts: the user text (records "key:=" and their verses "$n ..."), the
// text's name as listed in "EQUATEFILE", flags (first byte: bit 0 an
// excerpt, bit 1 the second layout without parallel texts).
// Invariant: no tag from the data survives: the page holds the "<" of the
// page without the user text and those of the labels around each block of
// it (message 73 and 74, one each), no more.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "component/Forzvq.h"
#include "fuzz_support.h"

namespace {

std::string Messages() {
  std::string list;
  for (int k = 0; k < 90; ++k) {
    if (k) list += ",";
    if (k == 73) list += "<p class=>";
    else if (k == 74) list += "</p>";
    else if (k == 75) list += "[";
    else if (k == 76) list += "]";
    else list += "m" + std::to_string(k);
  }
  return list;
}

// A name the folder can hold: the bytes that make no path, at most 24.
std::string FileName(const std::string& wanted) {
  std::string name;
  for (char c : wanted) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '/' && c != '\\' && c != ',' && c != '.' && c != ':' && c != '"' &&
        c != '%')
      name += c;
    if (name.size() == 24) break;
  }
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return name.empty() ? std::string("a") : name;
}

// The page of Genesis 1 with the user text `name` beside it.
std::string Page(const std::string& root, const std::string& name, const std::string& text, int flags) {
  if (!text.empty()) fuzz::WriteFile(root + "/cfg/usr/" + name + ".txt", text);
  Forzvq engine(root.c_str());
  engine.BuildIndex(false, TextString(("usr\\" + name).c_str()), TextString(":="));
  engine.settings.readModel = (flags & 2) ? 1 : 2;
  engine.settings.equateFiles.Assign(("usr\\" + name).c_str());
  TextString page;
  engine.BuildChapterPage(page, static_cast<int16_t>(flags & 1), TextString("01001"));
  return std::string(page.GetBuffer(), page.GetLength());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 3);
  const std::string& root = fuzz::FreshRoot();
  fuzz::WriteFile(root + "/cfg/bible.ini", "[config]\r\nREADMODEL=2\r\nCMPSTR=" + Messages() + "\r\n");
  fuzz::WriteFile(root + "/cfg/veltaribook.txt", "01001:=\r\n$1 one\r\n$2 two\r\n$3 three\r\n01002:=\r\n$1 x\r\n");
  {
    Forzvq engine(root.c_str());
    engine.BuildIndex(false, TextString("veltaribook"), TextString(":="));
  }
  const int flags = parts[2].empty() ? 0 : static_cast<unsigned char>(parts[2][0]);
  // The text as it comes, with its zero bytes (a record ends at none).
  std::string text = parts[0];
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  const std::string name = FileName(parts[1]);
  const std::string page = Page(root, name, text, flags);
  const std::string without = Page(root, "none", "", flags);
  size_t blocks = 0;
  for (size_t at = page.find("</p>"); at != std::string::npos; at = page.find("</p>", at + 1)) ++blocks;
  fuzz::Check(std::count(page.begin(), page.end(), '<') == std::count(without.begin(), without.end(), '<') +
                                                               2 * static_cast<long>(blocks),
              "no tag from a user text or its caption reaches the page", page + "\n----\n" + without);
  return 0;
}
