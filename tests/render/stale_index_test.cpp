// Chapter pages read through an index that no longer fits its text (the
// text was edited after the index was built, or the index is cut short,
// empty or garbage) show what a freshly built index shows; a chapter that
// neither the index nor the text holds is named on the page.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "render_fixture.h"

namespace render_test {
namespace {

using Records = std::vector<std::pair<std::string, std::string>>;

const char kMissingNote[] = "经文中没有这一章";

std::string Verses(const std::string& word, int count) {
  std::string body;
  for (int v = 1; v <= count; ++v) body += "$" + std::to_string(v) + word + std::to_string(v) + "，" + std::string(40, 'a' + v % 26) + "\r\n";
  return body;
}

// The Bible text as the tool lays it out: chapters with their key lines,
// the start page behind the last chapter.
Records Bible() {
  return {{"01001", "'e起初'f_\r\n" + Verses("神创造", 3)},
          {"01002", Verses("天地", 2)},
          {"19049", Verses("众民", 4)},
          {"19050", Verses("大能者", 6)},
          {"19051", Verses("怜恤", 5)},
          {"19052", Verses("勇士", 3)},
          {"40001", Verses("家谱", 3)},
          {"66022", Verses("生命水", 4)},
          {"0000000", "<a href=01001>创世记</a>\r\n"}};
}

std::string& Body(Records& records, const char* key) {
  for (auto& record : records)
    if (record.first == key) return record.second;
  static std::string none;
  ADD_FAILURE() << "no record " << key;
  return none;
}

// Bytes put into or taken out of the middle of a chapter's third verse.
std::function<void(Records&)> Shift(const char* key, int bytes) {
  return [key, bytes](Records& records) {
    std::string& body = Body(records, key);
    size_t at = body.find("$3") + 8;
    if (bytes > 0) body.insert(at, std::string(bytes, 'x'));
    else body.erase(at, static_cast<size_t>(-bytes));
  };
}

class StaleIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    install.WriteSettings();
    engine = install.Engine();
  }

  std::string Page(const std::string& key, int excerpt) {
    TextString out;
    engine->BuildChapterPage(out, static_cast<int16_t>(excerpt), TextString(key.c_str()));
    return Str(out);
  }

  // The pages of the keys through the index as it is, then through one
  // built afresh from the text: equal, key by key.
  void ExpectPagesOfAFreshIndex(const std::string& stem, const Records& text, const std::vector<std::string>& keys) {
    std::vector<std::string> stale;
    for (const std::string& key : keys)
      for (int excerpt : {0, 1}) stale.push_back(Page(key, excerpt));
    TextRecords fresh;
    fresh.records = text;
    install.WriteText(stem, fresh);
    size_t i = 0;
    for (const std::string& key : keys) {
      for (int excerpt : {0, 1}) {
        SCOPED_TRACE(key + (excerpt ? " (excerpt)" : ""));
        const std::string page = Page(key, excerpt);
        EXPECT_EQ(stale[i++], page);
        if (excerpt == 0) {
          bool held = false;
          for (const auto& record : text) held = held || record.first == key;
          EXPECT_EQ(page.find(kMissingNote) == std::string::npos, held) << page;
        }
      }
    }
  }

  // The text as records, its index as built for before (and then changed
  // by damage).
  void WriteStale(const std::string& stem, const Records& before, const Records& after,
                  const std::function<void(std::string&)>& damage = nullptr) {
    TextRecords old;
    old.records = before;
    install.WriteText(stem, old);
    std::string index = ReadBytes(install.cfg() / (stem + ".inx"));
    TextRecords edited;
    edited.records = after;
    install.WriteText(stem, edited);
    if (damage) damage(index);
    WriteBytes(install.cfg() / (stem + ".inx"), index);
  }

  Installation install;
  std::unique_ptr<Forzvq> engine;
};

std::vector<std::string> KeysOf(const Records& records) {
  std::vector<std::string> keys;
  for (const auto& record : records)
    if (record.first.size() == 5) keys.push_back(record.first);
  // Chapters that no text holds.
  keys.push_back("02001");
  keys.push_back("19150");
  return keys;
}

TEST_F(StaleIndex, TextEditedAfterItsIndexWasBuilt) {
  struct Case {
    std::string name;
    std::function<void(Records&)> edit;
  };
  std::vector<Case> cases;
  for (int bytes : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 17, 50, 100})
    cases.push_back({"Psalm 50 grown by " + std::to_string(bytes), Shift("19050", bytes)});
  for (int bytes : {1, 2, 3, 4, 5, 7, 9, 10, 11, 20, 33, 49, 50})
    cases.push_back({"Psalm 50 shrunk by " + std::to_string(bytes), Shift("19050", -bytes)});
  cases.push_back({"the first chapter grown", Shift("01001", 3)});
  cases.push_back({"the last chapter shrunk", Shift("66022", -3)});
  cases.push_back({"a verse added", [](Records& r) { Body(r, "19050") += "$7新的一节\r\n"; }});
  cases.push_back({"a verse removed", [](Records& r) {
                     std::string& body = Body(r, "19050");
                     body.erase(body.find("$6"));
                   }});
  cases.push_back({"one verse longer, another shorter by as much", [](Records& r) {
                     Shift("19050", 4)(r);
                     Shift("19051", -4)(r);
                   }});
  cases.push_back({"a chapter the index lacks, in the middle", [](Records& r) {
                     r.insert(r.begin() + 6, {"19053", Verses("新章", 2)});
                   }});
  cases.push_back({"a chapter the index lacks, at the end", [](Records& r) {
                     r.push_back({"66021", Verses("末后", 2)});
                   }});
  cases.push_back({"a chapter removed", [](Records& r) { r.erase(r.begin() + 4); }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Records after = Bible();
    c.edit(after);
    WriteStale("sys/veltaribook", Bible(), after);
    ExpectPagesOfAFreshIndex("sys/veltaribook", after, KeysOf(after));
  }
}

TEST_F(StaleIndex, DamagedIndex) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"empty", [](std::string& index) { index.clear(); }},
      {"cut by one byte", [](std::string& index) { index.pop_back(); }},
      {"cut by its last entry", [](std::string& index) { index.resize(index.size() - 5); }},
      {"cut in half", [](std::string& index) { index.resize(index.size() / 2); }},
      {"cut inside the first entry", [](std::string& index) { index.resize(6); }},
      {"random bytes", [](std::string& index) {
         std::mt19937 random(24);
         for (char& c : index) c = static_cast<char>(random());
       }},
      {"random offsets", [](std::string& index) {
         std::mt19937 random(7);
         for (size_t i = 4; i + 4 <= index.size(); i += 8) index[i] = static_cast<char>(random());
       }},
      {"another text's", [](std::string& index) {
         index = std::string("\x01\x00:=\x09\x00\x00\x00", 8) + "=" + std::string("\x20\x00\x00\x00", 4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStale("sys/veltaribook", Bible(), Bible(), c.damage);
    ExpectPagesOfAFreshIndex("sys/veltaribook", Bible(), KeysOf(Bible()));
  }
}

// A user text shown beside the Bible (READMODEL=2) with a chapter added
// after its index was built.
TEST_F(StaleIndex, UserTextWithAChapterAddedLater) {
  TextRecords bible;
  bible.records = Bible();
  install.WriteText("sys/veltaribook", bible);
  engine->settings.readModel = 2;
  engine->settings.equateFiles.Assign("usr\\mine");
  const Records before = {{"01001", "$1u1\r\n$2u2\r\n"}};
  Records after = before;
  after.push_back({"01002", "$1v1\r\n$2v2\r\n"});
  WriteStale("usr/mine", before, after);
  const std::string page = Page("01002", 0);
  EXPECT_NE(page.find("v2"), std::string::npos) << page;
  ExpectPagesOfAFreshIndex("usr/mine", after, {"01001", "01002"});
}

// The chapter no text holds is named on the page, as text.
TEST_F(StaleIndex, AMissingChapterIsNamedOnThePage) {
  TextRecords bible;
  bible.records = Bible();
  install.WriteText("sys/veltaribook", bible);
  std::string page = Page("02001", 0);
  EXPECT_NE(page.find(std::string("找不到“02001”：") + kMissingNote), std::string::npos) << page;
  page = Page("02001<b>x", 0);
  EXPECT_NE(page.find("找不到“02001&lt;b&gt;x”"), std::string::npos) << page;
  EXPECT_EQ(page.find("找不到“02001<b>"), std::string::npos) << page;
  // An empty chapter is there: nothing is said.
  bible.records.push_back({"02002", ""});
  install.WriteText("sys/veltaribook", bible);
  EXPECT_EQ(Page("02002", 0).find(kMissingNote), std::string::npos);
}

}  // namespace
}  // namespace render_test
