// A small installation for the reference tests: the demo's book names and
// the message words the references use, a few chapters of the Bible text,
// and an engine over it. Literals are GBK.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/render/render_fixture.h"

namespace reference_test {

using render_test::Installation;
using render_test::Str;
using render_test::TextRecords;

// Messages as the demo has them where references use them; "M" + k else.
inline std::string Messages() {
  std::map<int, std::string> words = {
      {1, "本章"},   {2, "本篇"},   {3, "篇"},           {4, "章"},  {5, "没有找到经文。"}, {31, "参看"},
      {32, "又见"},  {33, "经文"},  {48, "〗"},          {60, "参看："}, {61, "另见："},  {67, ">"},
      {69, "神"},    {70, "上帝"},  {71, "祢"},          {72, "你"},  {73, "<p class=>"}, {74, "</p>"},
      {75, "["},     {76, "]"},     {83, " "}};
  std::string list;
  for (int k = 0; k < 90; ++k) {
    if (k) list += ",";
    list += words.count(k) ? words[k] : "M" + std::to_string(k);
  }
  return list;
}

class ReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override { Install(""); }

  // extra: settings lines that go before the fixture's own.
  void Install(const std::string& extra) {
    install.WriteSettings(extra + "CMPSTR=\"" + Messages() + "\"\r\n");
    TextRecords bible;
    bible.records = {
        {"01001", "'5起初'6'8神的创造经文'9\r\n$1a1\r\n$2a2\r\n$3a3\r\n$4a4\r\n$5a5\r\n"},
        {"01002", "$1b1\r\n$2b2\r\n$3b3\r\n"},
        {"01003", "$1c1\r\n$2-$3c23\r\n$4c4\r\n"},
        {"01050", "$1z1\r\n$2z2\r\n"},
        {"19023", "'8大卫的诗经文'9\r\n$1p1\r\n$2p2\r\n"},
        {"01004", "$1d1[本章2:1][创2:1]\r\n"},
        {"65001", "$1j1\r\n"},
        {"010002j", "'e创世记'f_共50章\r\n"},
        {"a001", "见(创1:1)与[本章2:1]\r\n"},
        {"r001", "见(创1:1)与[本章2:1]\r\n"},
    };
    install.WriteText("sys/veltaribook", bible);
    engine = install.Engine();
  }

  std::string Paren(const std::string& in, bool expand = false) {
    TextString text(in.c_str());
    engine->LinkParenReferences(text, expand);
    return Str(text);
  }

  std::string Bracket(const std::string& in, const char* target = "") {
    TextString text(in.c_str());
    engine->LinkBracketReferences(text, target);
    return Str(text);
  }

  std::string Verses(const char* target, const std::string& linkText) {
    TextString out;
    engine->BuildReferenceText(out, TextString(target), TextString(linkText.c_str()));
    return Str(out);
  }

  Installation install;
  std::unique_ptr<Forzvq> engine;
};

}  // namespace reference_test
