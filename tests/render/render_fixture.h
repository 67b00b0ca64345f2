// A small installation made by each test: cfg/bible.ini, the Bible text and
// other texts with their indexes in the reader's byte format, and an engine
// built over it. Literals are GBK (the tests compile with GBK literals).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/ChapterCodes.h"
#include "component/Forzvq.h"
#include "tests/render/files.h"

namespace render_test {

namespace fs = std::filesystem;

using render_files::ReadBytes;
using render_files::WriteBytes;

// A text of records "key:=" CR LF + record lines, and its index: chapter
// keys as the code minus 1000 (two bytes little-endian) and ":", other keys
// as written; "=" and the offset of the line after the key line; a terminal
// entry with the text's size.
struct TextRecords {
  std::vector<std::pair<std::string, std::string>> records;  // key, body (lines end in CR LF)

  void Write(const fs::path& stem) const {
    std::string text, index;
    for (const auto& [key, body] : records) {
      text += key + ":=\r\n";
      int code = IsChapterCode(key.c_str(), static_cast<int>(key.size()), 0);
      if (code) {
        index += static_cast<char>((code - 1000) & 0xFF);
        index += static_cast<char>(((code - 1000) >> 8) & 0xFF);
        index += ':';
      } else {
        index += key.size() > 5 ? key + ":" : key;
      }
      index += '=';
      AppendOffset(index, text.size());
      text += body;
      if (body.size() < 2 || body.compare(body.size() - 2, 2, "\r\n") != 0) text += "\r\n";
    }
    index += '=';
    AppendOffset(index, text.size());
    WriteBytes(stem.string() + ".txt", text);
    WriteBytes(stem.string() + ".inx", index);
  }

  static void AppendOffset(std::string& index, size_t offset) {
    for (int k = 0; k < 4; ++k) index += static_cast<char>((offset >> (8 * k)) & 0xFF);
  }
};

// Message list of the fixture: item k is "M" + k, with the texts of the
// parallel labels and the verse-number tail given.
inline std::string FixtureMessages() {
  std::map<int, std::string> special = {{73, "<p class=>"}, {74, "</p>"}, {75, "["}, {76, "]"}, {83, "."}};
  std::string list;
  for (int k = 0; k < 90; ++k) {
    if (k) list += ",";
    list += special.count(k) ? special[k] : "M" + std::to_string(k);
  }
  return list;
}

// The names of the fixture: one-character short names ("创" for book 1),
// long names "B1" to "B66".
inline std::string FixtureShortNames() {
  const char* names[66] = {"创", "出", "利", "民", "申", "书", "士", "得", "撒上", "撒下", "王上", "王下", "代上", "代下",
                           "拉", "尼", "斯", "伯", "诗", "箴", "传", "歌", "赛", "耶", "哀", "结", "但", "何",
                           "珥", "摩", "俄", "拿", "弥", "鸿", "哈", "番", "该", "亚", "玛", "太", "可", "路",
                           "约", "徒", "罗", "林前", "林后", "加", "弗", "腓", "西", "帖前", "帖后", "提前", "提后", "多",
                           "门", "来", "雅", "彼前", "彼后", "约壹", "约贰", "约叁", "犹", "启"};
  std::string list;
  for (int b = 0; b < 66; ++b) {
    std::string name = names[b];
    if (name.size() == 2) name += "。";
    list += name + (b < 65 ? "," : "");
  }
  return list;
}

inline std::string FixtureLongNames() {
  std::string list;
  for (int b = 1; b <= 66; ++b) list += "B" + std::to_string(b) + (b < 66 ? "," : "");
  return list;
}

class Installation {
 public:
  Installation() {
    char pattern[] = "/tmp/render_test_XXXXXX";
    root_ = mkdtemp(pattern);
    cfg_ = root_ / "cfg";
    fs::create_directories(cfg_ / "sys");
    fs::create_directories(cfg_ / "usr");
  }
  ~Installation() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  const fs::path& root() const { return root_; }
  const fs::path& cfg() const { return cfg_; }

  // bible.ini with the fixture's names and messages; extra lines go into
  // [config].
  void WriteSettings(const std::string& extraConfig = "", const std::string& bookPage = std::string(68, '!')) {
    // The first of two equal keys counts, so the extra lines come first.
    std::string ini = "[config]\r\n";
    ini += extraConfig;
    ini += "READMODEL=0\r\nISNOPAD=0\r\nLNKOR=0\r\nCLASSIC=0\r\n";
    ini += "BOOKPAGE=" + bookPage + "\r\n";
    ini += "TXTSYSPTH=sys\\\r\n";
    ini += "SYSKEY=veltaribook,jjj,yjgs\r\n";
    ini += "CSSBGCOLOR=0#000000,1#111111,2#222222,3#333333,4#444444,5#FFFFF0,6#666666\r\n";
    ini += "CNAME=" + FixtureShortNames() + "\r\n";
    ini += "CCNAME=" + FixtureLongNames() + "\r\n";
    ini += "CMPSTR=\"" + FixtureMessages() + "\"\r\n";
    ini += "[INX]\r\nWRITOR=%writor%,:=\r\n";
    WriteBytes(cfg_ / "bible.ini", ini);
  }

  void WriteStyle(const std::string& css) { WriteBytes(cfg_ / "bible.css", css); }

  void WriteText(const std::string& name, const TextRecords& records) { records.Write(cfg_ / name); }

  std::string ReadSettings() const { return ReadBytes(cfg_ / "bible.ini"); }

  // An engine over this installation.
  std::unique_ptr<Forzvq> Engine() const { return std::make_unique<Forzvq>(root_.c_str()); }

 private:
  fs::path root_, cfg_;
};

// "BOOKPAGE" as the file holds it now.
inline std::string BookPage(const Installation& install) {
  std::string ini = install.ReadSettings();
  size_t p = ini.find("BOOKPAGE=");
  if (p == std::string::npos) return {};
  p += 9;
  return ini.substr(p, ini.find("\r\n", p) - p);
}

inline std::string Str(const TextString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

}  // namespace render_test
