// The fast GBK searches against a byte-by-byte walk through the characters,
// over many generated texts whose bytes are drawn from a few that matter: a
// first byte of a character, bytes that are first or second bytes by their
// place, and ASCII.
#include "common/GbkScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Where needle starts at a character of [from, end), walking through the
// characters one by one.
size_t WalkFind(const std::string& text, size_t from, const std::string& needle) {
  for (size_t p = from; p + needle.size() <= text.size(); p += static_cast<unsigned char>(text[p]) >= 0x80 ? 2 : 1)
    if (text.compare(p, needle.size(), needle) == 0) return p;
  return std::string::npos;
}

std::string Generated(uint32_t& seed, size_t length) {
  static const char kBytes[] = {'\xB6', '\xD0', '\xCE', '#', 'a', '\x40'};
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += kBytes[(seed >> 16) % sizeof kBytes];
  }
  return text;
}

TEST(GbkScan, AgreesWithAWalkThroughTheCharacters) {
  uint32_t seed = 7;
  const char* needles[] = {"#", "\xB6", "\xD0\xCE", "\xCE\xB6", "a\xB6", "\xB6\xD0\xCE", "#a", "\xD0\xCE\xB6\xD0\xCE#a\x40"
                           "\xB6\xB6\xD0\xCE\xB6\xD0\xCE#a\x40\xB6"};
  for (int round = 0; round < 400; ++round) {
    std::string text = Generated(seed, 1 + round % 90);
    for (const char* n : needles) {
      std::string needle(n);
      SCOPED_TRACE(testing::Message() << "round " << round << " needle of " << needle.size());
      auto raw = std::search(text.begin(), text.end(), needle.begin(), needle.end());
      const char* found = gbk_scan::FindBytes(text.data(), text.size(), needle.data(), needle.size());
      EXPECT_EQ(raw == text.end() ? -1 : raw - text.begin(), found ? found - text.data() : -1);
      size_t walk = WalkFind(text, 0, needle);
      const char* at = gbk_scan::FindAtCharacter(text.data(), text.data() + text.size(), needle.data(), needle.size());
      EXPECT_EQ(walk == std::string::npos ? -1 : static_cast<long>(walk), at ? at - text.data() : -1);
    }
  }
}

// The starts worked out a block at a time agree with a walk through the
// characters, over texts long enough for several blocks and for runs of
// high bytes that cross from one block into the next.
TEST(GbkScan, CharacterStartsAgreeWithAWalk) {
  uint32_t seed = 11;
  const char* needles[] = {"#", "\xD0\xCE", "\xCE\xB6", "a\xB6", "\xB6\xD0\xCE"};
  for (int round = 0; round < 300; ++round) {
    std::string text = Generated(seed, 1 + (round * 37) % 400);
    // Long runs of high bytes, of either parity, now and then.
    if (round % 3 == 0) text.insert(text.size() / 2, std::string(60 + round % 9, '\xB6'));
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << text.size() << " bytes");
    gbk_scan::CharacterStarts starts;
    starts.Compute(text.data(), text.size());
    std::vector<bool> walked(text.size(), false);
    for (size_t p = 0; p < text.size(); p += static_cast<unsigned char>(text[p]) >= 0x80 ? 2 : 1) walked[p] = true;
    for (size_t p = 0; p < text.size(); ++p) ASSERT_EQ(walked[p], starts.At(text.data() + p)) << "at " << p;
    // The "#" characters, one after the other.
    for (size_t p = 0;; ++p) {
      size_t walk = WalkFind(text, p, "#");
      const char* mark = starts.NextMark(text.data() + p);
      ASSERT_EQ(walk == std::string::npos ? -1 : static_cast<long>(walk), mark ? mark - text.data() : -1);
      if (!mark) break;
      p = walk;
    }
    for (const char* n : needles) {
      std::string needle(n);
      // Every place at once, as bits.
      std::vector<uint64_t> bits;
      starts.Hits(needle.data(), needle.size(), bits);
      std::vector<bool> walkedHits(text.size() + 1, false);
      for (size_t p = 0; p < text.size(); p += static_cast<unsigned char>(text[p]) >= 0x80 ? 2 : 1)
        walkedHits[p] = text.compare(p, needle.size(), needle) == 0 && p + needle.size() <= text.size();
      for (size_t p = 0; p < text.size(); ++p)
        ASSERT_EQ(walkedHits[p], ((bits[p / 64] >> (p % 64)) & 1) != 0) << "hit of " << needle.size() << " at " << p;
      for (size_t from : {size_t{0}, WalkFind(text, 0, "a")}) {
        if (from == std::string::npos) continue;
        size_t walk = WalkFind(text, from, needle);
        const char* at = starts.Find(text.data() + from, text.data() + text.size(), needle.data(), needle.size());
        EXPECT_EQ(walk == std::string::npos ? -1 : static_cast<long>(walk), at ? at - text.data() : -1);
      }
    }
  }
}

TEST(GbkScan, EmptyNeedlesAreNeverFound) {
  const std::string text = "abc";
  EXPECT_EQ(nullptr, gbk_scan::FindBytes(text.data(), text.size(), "", 0));
  EXPECT_EQ(nullptr, gbk_scan::FindAtCharacter(text.data(), text.data() + 3, "", 0));
}

}  // namespace
