// The setup tool's import of a five-column translation: the user text, its
// index and its entry in the settings' list of user texts.
//
// Parts: the import file, bible.ini (empty: none), the import file's name,
// flags (first byte: bit 0 bible.ini is a link to a folder, so it cannot be
// read; bit 1 a link planted at the text's temporary name; bit 2 a stale
// temporary copy of bible.ini).
// Invariants: every other setting keeps its value (read as the reader's
// private-profile functions and its component read them); the text's entry is in
// the list, under the name of the text written; an unreadable settings file is not replaced and the failure is
// reported; nothing is written through a planted link; a successful write
// leaves no temporary copy; a name that is not UTF-8 or that GBK cannot hold
// is refused, with a reported failure and no text written.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/gbk.h"
#include "setup_support.h"

namespace {

std::string FileName(const std::string& wanted) {
  if (wanted.empty() || wanted.size() > 64 || wanted == "." || wanted == ".." ||
      wanted.find_first_of(std::string("/\0\n\r", 4)) != std::string::npos)
    return "in.txt";
  return wanted;
}

bool Mentions(const std::string& name, const char* part) {
  std::string upper;
  for (char c : name) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return upper.find(part) != std::string::npos;
}

// The value of `key` ("NAME=") as the component reads it: the first line
// that starts with it (after blanks); up to the line feed, less one CR.
bool ReaderValue(const std::string& text, const std::string& key, std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    size_t p = at;
    while (p > 0 && (text[p - 1] == ' ' || text[p - 1] == '\t')) --p;
    if (p > 0 && text[p - 1] != '\n') continue;
    size_t begin = at + key.size();
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    if (end > begin && text[end - 1] == '\r') --end;
    value = text.substr(begin, end - begin);
    return true;
  }
  return false;
}

// Whether the value of `key` as the tool finds it (the first line that
// starts with the key, blanks allowed around its "=") is a quoted one whose
// closing quote lies in a later line.
bool QuotedOverLines(const std::string& text, const std::string& key) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    size_t p = at;
    while (p > 0 && (text[p - 1] == ' ' || text[p - 1] == '\t')) --p;
    if (p > 0 && text[p - 1] != '\n' && text[p - 1] != '\r') continue;
    size_t q = at + key.size();
    while (q < text.size() && text[q] == ' ') ++q;
    if (q >= text.size() || text[q] != '=') continue;
    ++q;
    while (q < text.size() && text[q] == ' ') ++q;
    if (q >= text.size() || text[q] != '"') return false;
    const size_t close = text.find('"', q + 1);
    return close != std::string::npos && text.find_first_of("\r\n", q) < close;
  }
  return false;
}

// Names ("NAME=") that start lines of the text.
std::vector<std::string> LineKeys(const std::string& text) {
  std::vector<std::string> keys;
  for (size_t from = 0; from < text.size();) {
    size_t end = from;
    while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') || text[end] == '_')) ++end;
    if (end > from && end < text.size() && text[end] == '=') keys.push_back(text.substr(from, end - from + 1));
    size_t lf = text.find('\n', from);
    if (lf == std::string::npos) break;
    from = lf + 1;
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 4);
  const std::string root = fuzz::StartTool();
  const int flags = parts[3].empty() ? 0 : static_cast<unsigned char>(parts[3][0]);
  const std::string ini = root + "/cfg/bible.ini";
  const std::string input = root + "/in/" + FileName(parts[2]);
  fuzz::WriteFile(input, parts[0]);
  if (flags & 1) {
    fuzz::MakeFolders(root + "/cfg/folder");
    ::symlink((root + "/cfg/folder").c_str(), ini.c_str());
  } else if (!parts[1].empty()) {
    fuzz::WriteFile(ini, parts[1]);
  }
  if (flags & 4) fuzz::WriteFile(ini + ".new-Ab12Cd", "stale");
  // The user text's name as the tool makes it: lower case, cut at its first
  // dot, without blanks, TABs and double quotes, the file name's UTF-8
  // turned into GBK.
  std::string base = FileName(parts[2]);
  for (char& c : base) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (base.find('.') != std::string::npos && base.find('.') > 0) base.erase(base.find('.'));
  base.erase(std::remove_if(base.begin(), base.end(), [](char c) { return c == ' ' || c == '\t' || c == '"'; }),
             base.end());
  const std::string text = root + "/cfg/usr/" + base + ".txt";
  const std::string utf8Base = base;
  base = Utf8ToGbk(base);
  // The name must come back from GBK as it was: otherwise bytes would turn
  // into "?" and two files would make one text.
  const bool nameKept = GbkToUtf8(base) == utf8Base;
  if (flags & 2) fuzz::PlantLink(root, text + ".new");

  const bool hadSettings = !(flags & 1) && !parts[1].empty();
  const auto before = hadSettings ? fuzz::ProfileValues(ini) : decltype(fuzz::ProfileValues(ini))();
  const std::string iniBefore = hadSettings ? fuzz::ReadFile(ini) : std::string();
  ImportBible(input);
  const bool failed = !gFailures.empty();

  fuzz::CheckOutsideKept(root);
  if (!nameKept && !utf8Base.empty()) {
    fuzz::Check(failed, "a name that GBK cannot hold is refused", utf8Base);
    // (A link planted at the temporary name may lie there: it ends otherwise.)
    for (const std::string& entry : fuzz::EntriesContaining(root + "/cfg/usr", ".txt"))
      fuzz::Check(entry.size() < 4 || entry.compare(entry.size() - 4, 4, ".txt") != 0,
                  "no text is written for a refused name", entry);
  }
  if (flags & 1) {
    struct stat st;
    fuzz::Check(::lstat(ini.c_str(), &st) == 0 && S_ISLNK(st.st_mode), "an unreadable settings file is not replaced");
    if (fuzz::Exists(text))
      fuzz::Check(failed, "a settings file that cannot be read is a reported failure");
  }
  // A bare CR ends a line for the tool but not for the reader's profile
  // functions: on such files the two readings differ by design.
  bool bareCr = false;
  for (size_t i = 0; i < parts[1].size(); ++i)
    bareCr = bareCr || (parts[1][i] == '\r' && (i + 1 == parts[1].size() || parts[1][i + 1] != '\n'));
  // The tool's texts end at a zero byte.
  const bool zero = parts[1].find('\0') != std::string::npos;
  // A quoted list that runs on into later lines is one value: its lines go
  // with it, though the profile functions read them as settings of their own.
  const bool quotedLines = QuotedOverLines(parts[1], "EQUATEFILE");
  if (!failed && hadSettings && !bareCr && !zero && !quotedLines) {
    const auto after = fuzz::ProfileValues(ini);
    for (const auto& [name, value] : before) {
      if (Mentions(name.second, "EQUATEFILE")) continue;
      auto found = after.find(name);
      fuzz::Check(found != after.end(), "a setting is kept by the import", name.first + "/" + name.second);
      fuzz::Check(found->second == value, "a setting keeps its value", name.first + "/" + name.second + "=" + value);
    }
    const std::string now = fuzz::ReadFile(ini);
    for (const std::string& key : LineKeys(parts[1])) {
      if (Mentions(key, "EQUATEFILE")) continue;
      std::string old, value;
      if (!ReaderValue(parts[1], key, old)) continue;
      fuzz::Check(ReaderValue(now, key, value) && value == old, "the reader's value of a setting is kept",
                  key + old);
    }
    // The listed name is the name of the text written.
    fuzz::Check(fuzz::Exists(text), "the listed text is written under its name", text);
    TextString text, list;
    LoadIniText(ini, text);
    GetIniValue(text, "EQUATEFILE=", list);
    std::string items = "," + std::string(list.GetBuffer(), list.GetLength()) + ",";
    for (char& c : items) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    std::string name = "usr\\" + base;
    for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    fuzz::Check(items.find("," + name + ",") != std::string::npos ||
                    items.find("," + name + ".txt,") != std::string::npos,
                "the imported text is listed as the reader reads the list", items);
    // A list that holds the text already is not written again.
    if ((flags & 4) && fuzz::ReadFile(ini) != iniBefore)
      fuzz::Check(fuzz::EntriesContaining(root + "/cfg", "bible.ini.new-").empty(), "no stale copy is left");
  }
  return 0;
}
