// A small installation for the daily-study tests: settings whose messages
// are those the calendar and the study pages use, the study texts in their
// index formats, an engine over it with an in-memory page, and a clock that
// stands still. Literals are GBK.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dom/dom_fake.h"
#include "platform/text/clock.h"
#include "platform/text/gbk.h"
#include "tests/fixed_clock.h"
#include "tests/render/render_fixture.h"

namespace study_test {

using render_test::Installation;
using render_test::Str;
using render_test::TextRecords;

// The message list: item k is "M" + k except the items the daily course
// gives a text of its own.
inline std::string StudyMessages() {
  std::string plan;
  for (int k = 1; k <= 24; ++k) plan += "400" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ";";
  std::map<int, std::string> special = {
      {0, "没有找到注解。"}, {1, "本章"},   {2, "本篇"},   {3, "篇"},    {4, "章"},
      {6, "一年"},          {7, "一月"},   {8, "两周"},   {9, "<a id=today title="},
      {10, "日一二三四五六"}, {11, "<br>"}, {13, "："},    {14, "；"},   {15, "。"},
      {22, "（注解已收起）"}, {23, "（无）"}, {35, "※"},   {37, ""},     {38, "吗哪"},
      {39, "经文："},        {47, "〖"},   {48, "〗"},    {50, "星期"}, {58, plan},
      {59, "创"},           {66, "笔记"}, {67, ">"},     {68, ">纲目</a>"}};
  std::string list;
  for (int k = 0; k < 90; ++k) {
    if (k) list += ",";
    list += special.count(k) ? special[k] : "M" + std::to_string(k);
  }
  return list;
}

// Records laid one after another, each indexed at its own first byte (the
// heading, numbered-line and "=" rules of the study texts).
inline void WriteRecordsAtStart(const render_test::fs::path& stem,
                                const std::vector<std::pair<std::string, std::string>>& records) {
  std::string text, index;
  for (const auto& [key, body] : records) {
    index += key + "=";
    TextRecords::AppendOffset(index, text.size());
    text += body + "\r\n";
  }
  index += "=";
  TextRecords::AppendOffset(index, text.size());
  render_test::WriteBytes(stem.string() + ".txt", text);
  render_test::WriteBytes(stem.string() + ".inx", index);
}

class StudyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockSource(&clock);
    Prepare();
  }
  void TearDown() override { SetClockSource(nullptr); }

  // Settings (extra lines first, so that they count) and a fresh engine
  // whose page is the in-memory window.
  void Prepare(const std::string& extraConfig = "") {
    install.WriteSettings(extraConfig + "CMPSTR=\"" + StudyMessages() + "\"\r\n" +
                          "SYSKEY=veltaribook,biblefix,livewheel,outline,hiddenmanna,revoree,orcjbj\r\n");
    engine = install.Engine();
    engine->pageWindow = &window;
    engine->browser = &view;
  }

  void SetToday(int year, int month, int day) { clock.now = LocalTime{year, month, day, 0, 12, 0, 0, 0}; }

  std::string Body() { return Utf16ToGbk(window.document.body->innerHtml); }

  FixedClock clock;
  Installation install;
  std::unique_ptr<Forzvq> engine;
  dom::FakeWindow window;
  dom::FakeBrowser view;
};

}  // namespace study_test
