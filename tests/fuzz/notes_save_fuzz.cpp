// Saving notes as the note editor does, with any characters: those GBK
// lacks, line breaks, the notes file's separator and the verse marks.
//
// Parts: two note texts (UTF-16LE code units), two verse numbers (first
// byte each), the chapter (first byte: its number in Genesis).
// Invariants: every character of a note reads back (characters GBK lacks
// and those the file must not hold as they are come back from their
// character references); no key line is forged: the file keeps one key
// line per chapter, its index equals a fresh build, and the other note
// stays as it was; no live markup in a shown note.
#include <cstdint>
#include <string>
#include <vector>

#include "component/Forzvq.h"
#include "component/HtmlText.h"
#include "fuzz_support.h"
#include "platform/text/gbk.h"
#include "tests/fuzz/live_markup.h"

namespace {

const char kSettings[] =
    "[config]\r\nWRITER=demo\r\nUSEGBK=0\r\n[INX]\r\nWRITOR=%writor%,:=\r\n[NOTE]\r\nNONOTE=\r\nMKCOLOR=\r\n";

// A note from code units. The inline tag codes and markup of the notes
// (which the store expands when it shows a note), zero, lone surrogates and
// the save marker would not read back as given: they become "x".
std::u16string NoteText(const std::string& bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (c == 0 || high || low || std::u16string(u"@#%^\\|{}_<>&'\"`").find(c) != std::u16string::npos) text[i] = u'x';
  }
  const size_t save = text.find(u"Save:=");
  if (save != std::u16string::npos) text[save] = u'x';
  return text;
}

// GBK text with character references turned into UTF-8: the form in which
// two texts are compared.
std::string Readable(const std::string& gbk) {
  std::string out, run;
  for (size_t i = 0; i < gbk.size();) {
    size_t semicolon = gbk.compare(i, 2, "&#") == 0 ? gbk.find(';', i + 2) : std::string::npos;
    bool digits = semicolon != std::string::npos && semicolon > i + 2 && semicolon - i <= 10;
    for (size_t k = i + 2; digits && k < semicolon; ++k) digits = gbk[k] >= '0' && gbk[k] <= '9';
    // No second byte of a GBK character is "&": the bytes are looked at one
    // by one.
    if (!digits) {
      run += gbk[i++];
      continue;
    }
    out += GbkToUtf8(run);
    run.clear();
    const unsigned long c = std::stoul(gbk.substr(i + 2, semicolon - i - 2));
    char32_t u = static_cast<char32_t>(c);
    std::u16string one;
    if (u >= 0x10000 && u <= 0x10FFFF) {
      one += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
      one += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
    } else {
      one += static_cast<char16_t>(u & 0xFFFF);
    }
    out += GbkToUtf8(Utf16ToGbk(one));
    i = semicolon + 1;
  }
  return out + GbkToUtf8(run);
}

// A note without the line ends at its end (the reader trims them from the
// last note of a chapter, the others keep theirs).
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '_' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

std::string Str(const TextString& t) { return std::string(t.GetBuffer(), t.GetLength()); }

int KeyLines(const std::string& file) {
  int count = 0;
  for (size_t from = 0; from < file.size();) {
    size_t lf = file.find('\n', from);
    const std::string line = file.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
    const size_t at = line.find(":=");
    if (at != std::string::npos && at > 0) ++count;
    if (lf == std::string::npos) break;
    from = lf + 1;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 5);
  const std::string& root = fuzz::FreshRoot();
  const std::string folder = root + "/Documents/pendrik";
  fuzz::MakeFolders(folder);
  fuzz::WriteFile(root + "/cfg/bible.ini", kSettings);
  const int chapter = 1 + (parts[4].empty() ? 0 : static_cast<unsigned char>(parts[4][0]) % 50);
  char code[8];
  std::snprintf(code, sizeof code, "010%02d", chapter);
  int verses[2];
  for (int i = 0; i < 2; ++i) verses[i] = 1 + (parts[2 + i].empty() ? 0 : static_cast<unsigned char>(parts[2 + i][0]));
  if (verses[0] == verses[1]) ++verses[1];

  Forzvq engine(root.c_str());
  {
    TextString key((std::string(code) + ":1").c_str());
    engine.OpenNotes(key, 1);  // the first look makes the notes file
  }
  const int chapters = KeyLines(fuzz::ReadFile(folder + "/demo.nte"));

  std::string expected[2];
  for (int i = 0; i < 2; ++i) {
    const std::u16string note = NoteText(parts[i]);
    BSTR units = SysAllocStringLen(note.data(), static_cast<UINT>(note.size()));
    TextString text;
    NoteTextFromPage(units, text);
    SysFreeString(units);
    // The editor's HTML as the store normalises it, without saving.
    TextString normalised(text);
    engine.SaveEditedNote(normalised);
    expected[i] = Trimmed(Str(normalised));
    text.Append(("Save:=WRITOR;" + std::string(code) + ":" + std::to_string(verses[i])).c_str());
    engine.SaveEditedNote(text);
  }

  const std::string notes = fuzz::ReadFile(folder + "/demo.nte");
  fuzz::Check(KeyLines(notes) == chapters, "no key line is forged", notes);
  fuzz::WriteFile(folder + "/fresh.nte", notes);
  engine.BuildIndex(true, TextString((folder + "/fresh").c_str()), TextString(":="));
  fuzz::Check(fuzz::ReadFile(folder + "/fresh.inx") == fuzz::ReadFile(folder + "/demo.inx"),
              "the notes index is a fresh build of the file");
  for (int i = 0; i < 2; ++i) {
    if (expected[i].empty()) continue;
    TextString key((std::string(code) + ":" + std::to_string(verses[i])).c_str());
    engine.OpenNotes(key, 1);
    const std::string header = "<Q>" + std::to_string(verses[i]) + "</Q>";
    std::string shown = Str(key);
    fuzz::Check(shown.compare(0, header.size(), header) == 0, "a saved note is shown under its verse", shown);
    fuzz::Check(u4test::LiveMarkup(GbkToUtf8(shown)).empty(), "no live markup in a shown note", shown);
    fuzz::Check(Readable(Trimmed(shown.substr(header.size()))) == Readable(expected[i]),
                "every character of a note reads back",
                shown + "\n" + expected[i] + "\n" + notes.substr(notes.find(code), 200));
  }
  return 0;
}
