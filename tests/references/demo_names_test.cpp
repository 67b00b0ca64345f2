// The book names of the demo installation's "bible.ini": every short name
// of "CNAME" links to its book, in parentheses and in brackets, and no full
// name of "CCNAME" is taken for a reference.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/ChapterCodes.h"
#include "component/Forzvq.h"
#include "tests/render/files.h"

namespace {

namespace fs = std::filesystem;

std::string Str(const TextString& t) { return std::string(t.GetBuffer(), t.GetLength()); }

std::string Code(int book, int chapter) {
  char code[8];
  std::snprintf(code, sizeof code, "%05d", book * 1000 + chapter);
  return code;
}

class DemoNames : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/reference-demo-XXXXXX";
    root = mkdtemp(pattern);
    fs::create_directories(root / "cfg");
    fs::copy_file(fs::path(DEMO_CFG_DIR) / "bible.ini", root / "cfg" / "bible.ini");
    engine = std::make_unique<Forzvq>(root.c_str());
    // Short names: the first four bytes of each five-byte slot without "。".
    std::string names = Str(engine->settings.bookNames);
    ASSERT_GE(names.size(), 66u * 5 - 1);
    for (int b = 0; b < 66; ++b) {
      std::string name = names.substr(b * 5, 4);
      if (name.compare(2, 2, "。") == 0) name.resize(2);
      shortNames.push_back(name);
    }
    ASSERT_EQ(engine->longBookNames.GetCount(), 66);
  }
  void TearDown() override {
    engine.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  std::string Paren(const std::string& in) {
    TextString text(in.c_str());
    engine->LinkParenReferences(text, false);
    return Str(text);
  }

  std::string Bracket(const std::string& in) {
    TextString text(in.c_str());
    engine->LinkBracketReferences(text, "");
    return Str(text);
  }

  fs::path root;
  std::unique_ptr<Forzvq> engine;
  std::vector<std::string> shortNames;
};

TEST_F(DemoNames, EveryShortNameLinksToItsBook) {
  for (int b = 1; b <= 66; ++b) {
    const std::string& name = shortNames[b - 1];
    int last = ChapterCount(b);
    std::string ref = name + std::to_string(last) + ":1-2";
    EXPECT_EQ(Paren("(" + ref + ")"), "(<a href=" + Code(b, last) + ">" + ref + "</a>)") << b;
    EXPECT_EQ(engine->currentBook, b);
    EXPECT_EQ(Bracket("[" + name + "1:1]"), " <a href=" + Code(b, 1) + ">" + name + "1:1</a>") << b;
    // One chapter beyond the book is no reference.
    std::string beyond = "(" + name + std::to_string(last + 1) + ":1)";
    EXPECT_EQ(Paren(beyond), beyond) << b;
  }
}

TEST_F(DemoNames, FullNamesAreNoReferences) {
  for (int b = 1; b <= 66; ++b) {
    std::string text = std::string("(") + engine->longBookNames.ItemText(b - 1) + "1:1)";
    EXPECT_EQ(Paren(text).find("<a href="), std::string::npos) << b;
  }
}

}  // namespace
