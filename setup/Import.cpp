// Import of a translation given as five tab-separated columns into a user
// text of cfg/usr, listed in "EQUATEFILE" and indexed.
#include <algorithm>
#include <cstring>
#include <vector>

#include "BlockTextFile.h"
#include "kalvex.h"
#include "kalvex_os.h"
#include "platform/text/files.h"
#include "platform/text/paths.h"

namespace {

// The decimal number at the start of a column (0 when there is none),
// held below a billion.
long long LeadingNumber(const TextString& column) {
  long long n = 0;
  for (int i = 0; i < column.GetLength(); ++i) {
    char c = column.CharAt(i);
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n >= 1000000000LL) n %= 1000000000LL;
  }
  return n;
}

// The columns of an import line, cut at every TAB that starts a character:
// a TAB right after a lead byte belongs to that character, for the cutting
// as for the counting.
std::vector<TextString> Columns(const TextString& line) {
  std::vector<TextString> columns(1);
  int from = 0;
  for (int tab = line.Find("\t", 0); tab >= 0; tab = line.Find("\t", tab + 1)) {
    columns.back().Mid(line, from, tab - from);
    columns.emplace_back();
    from = tab + 1;
  }
  columns.back().Mid(line, from, -1);
  return columns;
}

// Whether the bytes can be GBK text: no 0xFF, and each byte from 0x81 to
// 0xFE (which starts a two-byte character) followed by a second byte that
// GBK has (0x40 to 0xFE but 0x7F). A control byte after a lead byte is
// taken as a broken character and kept as it is, as the columns are cut.
bool IsGbkText(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    if (lead <= 0x80) continue;
    if (lead == 0xFF || i + 1 >= bytes.size()) return false;
    const unsigned char second = static_cast<unsigned char>(bytes[++i]);
    if (second < 0x20) continue;
    if (second < 0x40 || second == 0x7F || second == 0xFF) return false;
  }
  return true;
}

// Whether every byte beyond ASCII is part of a well-formed UTF-8 sequence
// and at least one sequence is three or four bytes long (as every Chinese
// character and emoji is in UTF-8). Such a file was saved as UTF-8: GBK text
// hardly ever forms long UTF-8 sequences only.
bool IsLongUtf8(const std::string& bytes) {
  bool beyond = false;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > bytes.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    beyond = beyond || n >= 3;
    i += n;
  }
  return beyond;
}

// The user text's name: the file's base name, lower-cased, cut before its
// first "." unless that is its first character, without blanks, TABs, CRs,
// LFs and double quotes. Values of the settings lose their blanks when
// read, and are written without quotes of their own, so a name listed with
// one could never be found again: "My Bible.txt" becomes the text
// "usr\mybible", written and listed under that one name.
std::string BaseName(const std::string& file) {
  size_t slash = file.find_last_of('/');
  if (slash == std::string::npos) slash = file.find_last_of('\\');
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  size_t dot = base.find('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  base.erase(std::remove_if(base.begin(), base.end(),
                            [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"'; }),
             base.end());
  return base;
}

// Where the value of `key` (without "=") begins in the raw settings text:
// the first line that starts with the key (after blanks) followed by "=",
// blanks allowed around it; -1 when there is none.
int RawValueStart(const TextString& raw, const char* key) {
  int keyLength = static_cast<int>(strlen(key));
  for (int at = raw.Find(key); at >= 0; at = raw.Find(key, at + 1)) {
    int before = at;
    while (before > 0 && (raw.CharAt(before - 1) == ' ' || raw.CharAt(before - 1) == '\t')) --before;
    if (before > 0 && raw.CharAt(before - 1) != '\n' && raw.CharAt(before - 1) != '\r') continue;
    int p = at + keyLength;
    while (raw.CharAt(p) == ' ') ++p;
    if (raw.CharAt(p) != '=') continue;
    ++p;
    while (raw.CharAt(p) == ' ') ++p;
    return p;
  }
  return -1;
}

// Adds "usr\name" to the settings' list of user texts unless an item of it
// already is that text. Only that value changes in bible.ini; every other
// byte stays. False when bible.ini could not be written.
bool ListUserText(const TextString& item) {
  std::string iniPath = CfgFile("bible.ini");
  // Read, changed and written under the file's lock: imports running at
  // once each add their text, and no other writer's change is lost.
  files::Lock lock(iniPath);
  if (!lock.Held()) return false;
  TextString ini(16384, nullptr, 4096);
  std::string bytes;
  // The settings are rewritten only from a file that was read whole.
  if (files::ReadWhole(iniPath, bytes) == files::ReadStatus::kFailed || !LoadIniText(iniPath, ini)) return false;
  TextString value;
  GetIniValue(ini, "EQUATEFILE=", value);
  value.MakeLower();
  // Items are cut at "," by bytes, so that a broken character never joins
  // two of them.
  std::vector<TextString> items;
  for (int from = 0;;) {
    const char* bytes = value.GetBuffer();
    int comma = from;
    while (comma < value.GetLength() && bytes[comma] != ',') ++comma;
    items.emplace_back();
    items.back().Mid(value, from, comma - from);
    if (comma >= value.GetLength()) break;
    from = comma + 1;
  }
  TextString list;
  bool listed = false;
  for (size_t i = 0; i < items.size(); ++i) {
    TextString entry(items[i]);
    int n = entry.GetLength();
    if (n > 4 && strcmp(entry.GetBuffer() + n - 4, ".txt") == 0) entry.SetLength(n - 4);
    if (entry.GetLength() == 0) continue;
    if (entry.IsEqual(item.GetBuffer())) listed = true;
    if (list.GetLength() > 0) list.Append(",");
    list.Append(entry);
  }
  if (listed) return true;
  if (list.GetLength() > 0) list.Append(",");
  list.Append(item);

  TextString raw(16384, nullptr, 4096);
  raw.Append(bytes.data(), static_cast<int>(bytes.size()));
  int start = RawValueStart(raw, "EQUATEFILE");
  if (start >= 0) {
    ReplaceIniValueAt(raw, start, list);
  } else {
    SetIniValue(raw, "EQUATEFILE=", list);
  }
  bytes.assign(raw.GetBuffer(), static_cast<size_t>(raw.GetLength()));
  return files::ReplaceWhole(iniPath, bytes);
}

}  // namespace

void ImportBible(const std::string& importFile) {
  if (importFile.empty() || !BlockTextFile::Exists(importFile)) {
    gMessage.Assign("The import file is not exist!");
    AddFailure(gMessage);
    return;
  }
  std::string name = BaseName(importFile);
  std::string gbk = Utf8ToGbk(name);
  TextString gbkName(gbk.c_str());
  // A name that is not UTF-8, or holds a character GBK lacks, would lose
  // bytes to "?" and two such files would become one text: it is refused.
  const bool keepsName = GbkToUtf8(gbk) == name && gbk.find('\0') == std::string::npos;
  if (name.empty() || !keepsName || !IsPlainName(gbkName, false) || name == ".") {
    gMessage.Assign("导入文件名无效: ");
    gMessage.Append(importFile.c_str());
    AddFailure(gMessage);
    return;
  }
  // A file that is not GBK would become a text of garbled characters.
  std::string content;
  if (files::ReadWhole(importFile, content) != files::ReadStatus::kOk) {
    gMessage.Assign("The import file is not exist!");
    AddFailure(gMessage);
    return;
  }
  if (!IsGbkText(content) || IsLongUtf8(content)) {
    AddFailure("导入文件不是GBK编码的文本，未作任何改动: ", importFile);
    return;
  }
  // The list of user texts must be readable before anything is written.
  const std::string iniPath = CfgFile("bible.ini");
  std::string iniBytes;
  if (files::ReadWhole(iniPath, iniBytes) == files::ReadStatus::kFailed) {
    gMessage.Assign("无法读取设置文件: ");
    gMessage.Append(Utf8ToGbk(iniPath).c_str());
    AddFailure(gMessage);
    return;
  }
  // The settings file stays locked from here to the end of the import (the
  // listing takes the same lock again): an import that cannot have it
  // writes nothing at all, neither the text nor its index.
  files::Lock lock(iniPath);
  if (!lock.Held()) {
    AddFailure(lock.Busy() ? "设置文件正被其他程序修改，未作任何改动: " : "无法写入设置文件: ", iniPath);
    return;
  }
  std::string usr = CfgFile("usr");
  kx::MakeFolder(usr);

  BlockTextFile in;
  if (!in.Open(importFile, BlockTextFile::kRead)) {
    gMessage.Assign("The import file is not exist!");
    AddFailure(gMessage);
    return;
  }
  TextString textName("usr\\");
  textName.Append(gbkName);
  TextString textFile(textName);
  textFile.Append(".txt");
  std::string textPath = CfgFile(textFile);
  if (!StaysInside(gCfgPath.GetBuffer(), textPath)) {
    gMessage.Assign("文件不在安装目录之内: ");
    gMessage.Append(Utf8ToGbk(textPath).c_str());
    AddFailure(gMessage);
    return;
  }
  BlockTextFile out(textPath, BlockTextFile::kReplace);
  if (!out.IsOpen()) {
    gMessage.Assign("无法建立文件: ");
    gMessage.Append(Utf8ToGbk(textPath).c_str());
    AddFailure(gMessage);
    return;
  }

  TextString line(4096, nullptr, 256);
  TextString record(4096, nullptr, 256);
  TextString chapterLine(16, nullptr, 16);
  long long lastBook = 0, lastChapter = 0;
  int records = 0;
  bool cleanUp = false;
  while (!in.AtEnd()) {
    in.ReadLine(line);
    std::vector<TextString> columns = Columns(line);
    if (columns.size() != 5) continue;
    long long book = LeadingNumber(columns[1]);
    long long chapter = LeadingNumber(columns[2]);
    const TextString& verse = columns[3];
    const TextString& text = columns[4];
    record.Assign("$");
    record.Append(verse);
    int t = 1 + verse.GetLength();
    record.Append(text);
    bool first = records == 0;
    if (first && text.Find("Gen 1:1") >= 0) cleanUp = true;
    if (cleanUp) {
      if (record.CharAt(t) == '"') {
        record.SetLength(record.GetLength() - 1);
        record.Delete(t, 1);
      }
      int colon = record.FindChar(':');
      int distance = colon - t;
      if (colon >= 0 && distance >= 5 && distance <= (first ? 7 : 9)) {
        int blank = record.FindChar(' ', colon);
        if (blank >= 0) record.Delete(t, blank - t + 1);
      }
    }
    record.Append("\r\n");
    if (book != lastBook || chapter != lastChapter) {
      chapterLine.AppendPadded(static_cast<int>((book * 1000 + chapter) % 100000), "00000");
      chapterLine.Append(":=\n");
      out.Write(chapterLine);
      lastBook = book;
      lastChapter = chapter;
    }
    out.Write(record);
    ++records;
  }
  in.Close();
  if (records == 0) {
    out.Close();
    gMessage.Assign("导入文件中没有任何经文记录，未作任何改动。");
    AddFailure(gMessage);
    return;
  }
  if (!out.Commit(0644)) {
    gMessage.Assign("无法写入文件: ");
    gMessage.Append(Utf8ToGbk(textPath).c_str());
    AddFailure(gMessage);
    return;
  }
  if (!ListUserText(textName)) AddFailure("无法写入设置文件: ", iniPath);
  BuildIndex(textName, 0, TextString(":="));
  gMessage.Assign("已成功地导入了指定文件！");
}
