#include <gtest/gtest.h>

#include <string>

#include "common/ChineseForms.h"
#include "common/TextString.h"
#include "platform/base/bstr.h"
#include "platform/text/chinese_forms.h"

namespace {

std::string Bytes(const TextString& s) { return std::string(s.GetBuffer(), s.GetLength()); }

// Leaves the module-wide settings as it found them.
class ChineseForms : public ::testing::Test {
 protected:
  void TearDown() override {
    USEGBK = 0;
    WORD_GB2.Clear();
    WORD_GBK.Clear();
  }
  void SetLists(const char* simplified, const char* traditional) {
    gb2.Assign(simplified);
    gbk.Assign(traditional);
    WORD_GB2.Split(gb2, ",", 5);
    WORD_GBK.Split(gbk, ",", 5);
  }
  TextString gb2, gbk;
};

TEST_F(ChineseForms, KnownCharactersBothWays) {
  struct Case { const char* simplified; const char* traditional; } cases[] = {
      {"经", "經"}, {"书", "書"}, {"圣经", "聖經"}, {"约翰福音", "約翰福音"},
      {"abc 中文 123", "abc 中文 123"}, {"马太", "馬太"}};
  for (const Case& c : cases) {
    TextString s(c.simplified);
    EXPECT_EQ(Bytes(s.ToTraditional()), c.traditional) << c.simplified;
    EXPECT_EQ(Bytes(s.ToSimplified()), c.simplified) << c.traditional;
  }
}

TEST_F(ChineseForms, ByteLengthNeverChanges) {
  // Every two-byte GBK character, with one-byte characters between them.
  std::string all;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      all += static_cast<char>(lead);
      all += static_cast<char>(trail);
      if (trail % 16 == 0) all += 'a';
    }
  for (bool toTraditional : {true, false}) {
    std::string mapped = all;
    MapChineseForms(&mapped[0], mapped.size(), toTraditional);
    ASSERT_EQ(mapped.size(), all.size());
    // One-byte characters stay where they were.
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == 'a' && static_cast<unsigned char>(all[i - 1]) < 0x40) ASSERT_EQ(mapped[i], 'a');
  }
  std::string lone = "\xBE";  // a lead byte at the end stays
  MapChineseForms(&lone[0], 1, true);
  EXPECT_EQ(lone, "\xBE");
}

TEST_F(ChineseForms, SubstitutionListsAroundTheMapping) {
  // A word shown in another traditional form than the character table gives.
  SetLists("后来,里面", "後來,裏面");
  TextString s("后来在里面");
  EXPECT_EQ(Bytes(s.ToTraditional()), "後來在裏面");
  EXPECT_EQ(Bytes(s.ToSimplified()), "后来在里面");
  // A pair without its traditional item is skipped.
  SetLists("书,经", "書");
  TextString t("经书");
  EXPECT_EQ(Bytes(t.ToTraditional()), "經書");
}

TEST_F(ChineseForms, BstrBoundaryFollowsUSEGBK) {
  USEGBK = 1;
  TextString s("圣经");
  BSTR b = nullptr;
  s.ToBstr(b);
  EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"聖經");
  EXPECT_EQ(Bytes(s), "聖經");  // the string keeps the traditional form
  TextString back("");
  back.FromBstr(b);
  EXPECT_EQ(Bytes(back), "圣经");
  USEGBK = 0;
  back.FromBstr(b);
  EXPECT_EQ(Bytes(back), "聖經");
  SysFreeString(b);
  TextString empty("");
  EXPECT_EQ(Bytes(empty.ToTraditional()), "");
}

}  // namespace
