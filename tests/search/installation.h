// A small installation for the search and notes tests: a folder with
// cfg/bible.ini, the page script and texts written byte for byte, and an
// engine built over it. Literals are GBK (the tests compile with GBK
// literals).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "component/Forzvq.h"
#include "platform/base/bstr.h"
#include "platform/text/gbk.h"
#include "tests/render/render_fixture.h"

namespace u4test {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Messages: item k is "M" + k, except the search summary's items 40-46.
inline std::string Messages() {
  std::string list;
  for (int k = 0; k < 47; ++k) {
    if (k) list += ",";
    switch (k) {
      case 40: list += "msec毫秒共找到"; break;
      case 41: list += "处："; break;
      case 42: list += "。其中"; break;
      case 43: list += "处含有"; break;
      case 44: list += "，余下"; break;
      case 45: list += "处可见。全部列出。"; break;
      case 46: list += "请输入要查找的字词。"; break;
      default: list += "M" + std::to_string(k);
    }
  }
  return list;
}

class Installation {
 public:
  Installation() {
    char pattern[] = "/tmp/u4-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directories(root_ / "cfg" / "sys");
  }
  ~Installation() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  const fs::path& root() const { return root_; }
  fs::path cfg() const { return root_ / "cfg"; }

  // bible.ini; extra lines go first into [config] (the first key counts),
  // `sections` after it.
  void WriteSettings(const std::string& extraConfig = "", const std::string& sections = "",
                     bool searchKeys = true) {
    std::string ini = "[config]\r\n" + extraConfig;
    ini += "USEGBK=0\r\nMAXSEARCH=500\r\n";
    if (searchKeys) ini += "SEARCH=\r\nEXCLUSIVE=\r\n";
    ini += "TXTSYSPTH=sys\\\r\n";
    ini += "CSSBGCOLOR=0#000000,1#111111,2#222222,3#333333,4#444444,5#FFFFF0,6#666666\r\n";
    ini += "CNAME=" + render_test::FixtureShortNames() + "\r\n";
    ini += "CMPSTR=\"" + Messages() + "\"\r\n";
    ini += sections;
    WriteFile(cfg() / "bible.ini", ini);
  }
  std::string Settings() const { return ReadFile(cfg() / "bible.ini"); }

  std::unique_ptr<Forzvq> Engine() const { return std::make_unique<Forzvq>(root_.c_str()); }

 private:
  fs::path root_;
};

// A BSTR of a GBK text, freed with the object.
class Bstr {
 public:
  explicit Bstr(const std::string& gbk) {
    std::u16string wide = GbkToUtf16(gbk);
    text_ = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  }
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return text_; }

 private:
  BSTR text_ = nullptr;
};

inline std::string Gbk(const std::u16string& text) { return Utf16ToGbk(text); }
inline std::string Str(const TextString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

}  // namespace u4test
