// The notes store: showing notes by key, normalising the note editor's HTML
// and saving records into the user's notes file and into system texts.
//
// Parts: the notes file (empty: made by the first look), its index (empty:
// built when needed), keys to show (one a line), two editor texts (each
// "html" + "Save:=ENTRY;key"), the system text "sys\biblefix", flags
// (first byte: bit 0 a link planted at the notes' temporary name).
// Invariants: a notes file the store made keeps an index equal to a fresh
// build of it; no temporary file is left; a notes index present fits its
// file; nothing is written through a planted link; no live markup in a
// shown note (the keys are shown before and after the edits).
#include <cstdint>
#include <string>
#include <vector>

#include "component/Forzvq.h"
#include "fuzz_support.h"
#include "platform/text/gbk.h"
#include "tests/fuzz/live_markup.h"

namespace {

const char kSettings[] =
    "[config]\r\nWRITER=demo\r\nUSEGBK=0\r\nTXTSYSPTH=sys\\\r\n"
    "[INX]\r\nWRITOR=%writor%,:=\r\nbiblefix=sys\\biblefix,=\r\nbible=sys\\bible,:=\r\n"
    "[NOTE]\r\nNONOTE=\r\nMKCOLOR=<font color=#006600>\r\n";

TextString Bytes(const std::string& s) {
  TextString t;
  t.Append(s.data(), static_cast<int>(s.size()));
  return t;
}

uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 7);
  const std::string& root = fuzz::FreshRoot();
  const std::string folder = root + "/Documents/pendrik";
  fuzz::MakeFolders(folder);
  fuzz::WriteFile(root + "/cfg/bible.ini", kSettings);
  const bool madeByStore = parts[0].empty() && parts[1].empty();
  if (!parts[0].empty()) fuzz::WriteFile(folder + "/demo.nte", parts[0]);
  if (!parts[1].empty()) fuzz::WriteFile(folder + "/demo.inx", parts[1]);
  if (!parts[5].empty()) fuzz::WriteFile(root + "/cfg/sys/biblefix.txt", parts[5]);

  const int flags = parts[6].empty() ? 0 : static_cast<unsigned char>(parts[6][0]);
  const std::string outside = root + "/outside.txt";
  if (flags & 1) {
    fuzz::WriteFile(outside, "outside\n");
    ::symlink(outside.c_str(), (folder + "/demo.tmp").c_str());
  }
  Forzvq engine(root.c_str());
  if (!parts[5].empty()) engine.BuildIndex(false, TextString("sys\\biblefix"), TextString("="));

  // Showing notes (the first look makes the file when there is none).
  const std::string keys = parts[2].empty() ? std::string("01001:1") : parts[2];
  auto showKeys = [&] {
    size_t from = 0;
    for (int shown = 0; from <= keys.size() && shown < 16; ++shown) {
      size_t lf = keys.find('\n', from);
      if (lf == std::string::npos) lf = keys.size();
      TextString key = Bytes(keys.substr(from, lf - from));
      engine.OpenNotes(key, 1);
      const std::string text(key.GetBuffer(), static_cast<size_t>(key.GetLength()));
      const std::string live = u4test::LiveMarkup(GbkToUtf8(text));
      fuzz::Check(live.empty(), "no live markup in a shown note", live + " in " + text);
      from = lf + 1;
    }
  };
  showKeys();

  // Edits saved.
  for (int i = 3; i <= 4; ++i) {
    if (parts[i].empty()) continue;
    TextString text = Bytes(parts[i]);
    engine.SaveEditedNote(text);
  }
  showKeys();

  if (flags & 1) fuzz::Check(fuzz::ReadFile(outside) == "outside\n", "nothing is written through a planted link");
  else fuzz::Check(!fuzz::Exists(folder + "/demo.tmp"), "no temporary notes file is left");
  fuzz::Check(!fuzz::Exists(root + "/cfg/sys/biblefix.tmp"), "no temporary text file is left");
  const std::string notes = fuzz::ReadFile(folder + "/demo.nte");
  if (fuzz::Exists(folder + "/demo.inx") && madeByStore) {
    const std::string index = fuzz::ReadFile(folder + "/demo.inx");
    fuzz::Check(index.size() >= 5 && index[index.size() - 5] == '=' && Le32(index, index.size() - 4) == notes.size(),
                "the notes index fits its file");
    fuzz::WriteFile(folder + "/fresh.nte", notes);
    engine.BuildIndex(true, Bytes(folder + "/fresh"), TextString(":="));
    fuzz::Check(fuzz::ReadFile(folder + "/fresh.inx") == index, "the notes index is a fresh build of the file");
  }
  return 0;
}
