// Result pages of the full-text search over the demo installation's whole
// Bible held to pages recorded earlier: each page must come out with the
// same length and the same bytes (compared by a 64-bit FNV-1a hash of its
// UTF-16 units), summary and "msec" count included (the clock stands
// still, so every search takes 0 ms). A change to the demo Bible or its
// settings changes the pages: the failure message prints the new table row.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/ChineseForms.h"
#include "component/Forzvq.h"
#include "platform/dom/dom_fake.h"
#include "platform/text/clock.h"
#include "tests/fixed_clock.h"
#include "tests/search/installation.h"

#ifndef DEMO_CFG_DIR
#error "DEMO_CFG_DIR names the demo installation's cfg folder"
#endif

namespace {

using namespace u4test;

// Takes each UTF-16 unit as its low byte and then its high byte, so the result does not depend on
// the machine's byte order. The multiplication wraps modulo 2^64, and an empty text gives the
// start value. Changing the start value, the factor or the byte order makes every recorded hash
// stale.
uint64_t Fnv1a(const std::u16string& text) {
  uint64_t h = 1469598103934665603ull;
  for (char16_t unit : text) {
    h = (h ^ (unit & 0xFF)) * 1099511628211ull;
    h = (h ^ (unit >> 8)) * 1099511628211ull;
  }
  return h;
}

struct Golden {
  const char* name;
  const char* range;
  const char* words;
  const char* exclusions;
  // 1 lists the verses with their texts, 0 without: for the same capped query the page shrinks
  // from 1015816 units to 202455.
  int extend;
  int maxSearch;
  // Written to the settings as USEGBK; the rows with 1 expect the page in traditional characters.
  int useGbk;
  // For "no hit" it is 17: 6 for 共找到0处：, 2 for 电脑, 5 for 全部列出。 and 4 for the br tag.
  size_t length;  // UTF-16 units
  uint64_t hash;
};

class SearchGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockSource(&clock);
    clock.tick = 100000;
    WriteFile(install.cfg() / "zvqpage.js", "");
    WriteFile(install.cfg() / "sys" / "hgbk.txt", ReadFile(fs::path(DEMO_CFG_DIR) / "sys" / "hgbk.txt"));
  }
  void TearDown() override {
    SetClockSource(nullptr);
    // A global that outlives the fixture, so a row with 1 must not leave it set for later tests.
    USEGBK = 0;
  }

  // The demo settings with that "MAXSEARCH" and "USEGBK".
  void WriteSettings(int maxSearch, int useGbk) {
    std::string ini = ReadFile(fs::path(DEMO_CFG_DIR) / "bible.ini");
    for (auto [key, value] : {std::pair<std::string, int>{"MAXSEARCH=", maxSearch}, {"USEGBK=", useGbk}}) {
      // The line break before the key keeps a longer key with the same ending from matching.
      size_t at = ini.find("\n" + key);
      ASSERT_NE(at, std::string::npos) << key;
      at += 1 + key.size();
      // The value ends at the carriage return; without one, the replacement would swallow the rest
      // of the file.
      ini.replace(at, ini.find('\r', at) - at, std::to_string(value));
    }
    WriteFile(install.cfg() / "bible.ini", ini);
  }

  std::u16string Search(const Golden& g) {
    WriteSettings(g.maxSearch, g.useGbk);
    // Built after the settings are written, and anew for each row, so no engine object carries
    // over to the next page.
    auto engine = install.Engine();
    // A search less than 1000 ticks after the last does nothing, and the shared window would still
    // show the previous row's page.
    clock.tick += 5000;
    Bstr r(g.range), w(g.words), x(g.exclusions);
    engine->SearchWord(r, w, x, g.extend, &results, &caller);
    return results.document.body->innerHtml;
  }

  FixedClock clock;
  Installation install;
  dom::FakeWindow results, caller;
};

TEST_F(SearchGolden, ResultPagesAreTheOnesRecorded) {
  // A MAXSEARCH of 100000 lies above the 8,192 cap, so there the cap ends the search. The
  // traditional rows have the same lengths as their simplified twins; only the hash tells them
  // apart.
  const Golden pages[] = {
      {"two words", "0", "耶稣 彼得", "", 1, 500, 0, 7520, 0xb766ffc72595c569ull},
      {"no hit", "0", "电脑", "", 1, 500, 0, 17, 0x4df5b7eb9466a86cull},
      {"stopped by MAXSEARCH", "0", "以色列", "", 1, 500, 0, 51994, 0x67e7f02b5cfb384aull},
      {"every verse", "0", "以色列", "", 1, 100000, 0, 258566, 0xd1503c87b6032b9bull},
      {"the 8,192 cap", "0", "的", "", 1, 100000, 0, 1015816, 0xdcf6267ad6903b2aull},
      {"the cap without texts", "0", "的", "", 0, 100000, 0, 202455, 0xec82f4ba760474d7ull},
      {"the cap in traditional", "0", "的", "", 1, 100000, 1, 1015816, 0xaa51fdd29cc572d7ull},
      {"a dense word", "0", "神", "", 1, 100000, 0, 419881, 0xe6a36980cf3628b0ull},
      {"exclusion", "0", "摩西 亚伦", "法老", 1, 500, 0, 16237, 0x4021b0d5d82f0ee8ull},
      {"exclusions stopped", "0", "耶稣", "彼得,约翰", 1, 200, 0, 18371, 0x776609a0cb576a28ull},
      {"everything excluded", "-9", "羔羊", "羊", 1, 500, 0, 35, 0xbdc4ecc6326fdad4ull},
      {"gospels and Acts", "-7", "耶稣 彼得", "", 1, 500, 0, 7242, 0x22785f8d038294f8ull},
      {"three words", "0", "试 临 兄", "", 1, 500, 0, 164, 0xda261f41dc116557ull},
      {"an empty word", "0", " 恶人", "", 1, 500, 0, 18, 0x615bd56f158d8959ull},
      {"no words", "0", "", "", 1, 500, 0, 10, 0xd02ea68e33c6ce7dull},
      {"the name 上帝", "0", "上帝", "", 1, 500, 0, 1192, 0x15fc58f5e2fecf33ull},
      {"a digit", "0", "9", "", 1, 100000, 0, 197827, 0x3995a17eef7872e9ull},
      {"markup in the words", "0", "<b>&\"", "<", 1, 500, 0, 35, 0x3c1d0c75764a7bcaull},
      {"two dense words", "0", "的 人", "", 1, 100000, 0, 1321317, 0xee368be6075b190bull},
      {"two dense words in traditional", "0", "的 人", "", 1, 100000, 1, 1321317, 0x20b90d83b0b4acefull},
      {"a dense name", "0", "耶和华", "", 1, 100000, 0, 629893, 0xdfa6e68338ba2ff3ull},
      {"a dense word, many excluded", "0", "的", "人,神", 1, 100000, 0, 498237, 0xffb4cfd047050ce7ull},
      {"words that overlap", "0", "耶和 和华 华", "", 1, 100000, 0, 790575, 0xeceff10cc076a1b0ull},
  };
  std::string rows;
  for (const Golden& g : pages) {
    SCOPED_TRACE(g.name);
    std::u16string page = Search(g);
    uint64_t hash = Fnv1a(page);
    char row[64];
    std::snprintf(row, sizeof row, "%zu, 0x%016llxull", page.size(), static_cast<unsigned long long>(hash));
    // Not fatal, so the remaining rows still run and one pass collects the new values of all
    // pages.
    EXPECT_TRUE(page.size() == g.length && hash == g.hash) << "now: " << row;
    rows += std::string(g.name) + ": " + row + "\n";
  }
  // One differing page prints the whole table, with length and hash in the form the rows above
  // use.
  if (HasFailure()) std::printf("%s", rows.c_str());
}

}  // namespace
