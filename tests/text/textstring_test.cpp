/*
 * Checks the string class: its buffer sizes, building and cutting, searching, replacing, and
 * conversion to colours and BSTRs. Text is held as GBK bytes, so many cases use characters whose
 * second byte equals an ASCII character, which forward searches and case changes must not mistake
 * for one. Positions and lengths count bytes. The strings share class-wide buffers that exist
 * while a string lives, among them positionTable, which Count fills and the next count overwrites.
 */
#include "common/TextString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "common/ChineseForms.h"
#include "platform/base/bstr.h"

namespace {

// Built from the stored length, so a wrong length or a zero inside the text isn't hidden.
std::string Bytes(const TextString& s) { return std::string(s.GetBuffer(), s.GetLength()); }

TEST(TextString, ConstructionAndGrowth) {
  TextString abc(256, "abc", 0);
  EXPECT_EQ(abc.GetLength(), 3);
  // With a text, the capacity is the next multiple of 16 above the larger size: 272 for 256 and
  // 304 for 300. Without one, the 256 asked for stays. A growth step of 0 becomes 256.
  EXPECT_EQ(abc.GetCapacity(), 272);
  EXPECT_EQ(abc.GetGrowStep(), 256);
  TextString none(256, nullptr, 256);
  EXPECT_EQ(none.GetLength(), 0);
  EXPECT_EQ(none.GetCapacity(), 256);
  TextString big(0, std::string(300, 'x').c_str(), 256);
  EXPECT_EQ(big.GetCapacity(), 304);

  // A length equal to the capacity leaves no room for the closing zero at index 272, so the buffer
  // has to grow, here to 3 * 256 = 768.
  abc.SetLength(272);
  EXPECT_EQ(abc.GetCapacity(), 768);
  EXPECT_EQ(abc.GetBuffer()[272], 0);

  TextString small(16, nullptr, 8);
  // A copy takes neither the capacity nor the growth step of its source, but starts with 256 for
  // both.
  TextString copy(small);
  EXPECT_EQ(copy.GetCapacity(), 256);
  EXPECT_EQ(copy.GetGrowStep(), 256);
}

TEST(TextString, SmallGrowthStepsStillGrowBeyondTheLength) {
  for (int step : {1, 32, 64, 127}) {
    TextString s(1, nullptr, step);
    // One string runs through these lengths, so each growth starts from the last. The capacity
    // must be greater than the length, not equal, to hold the closing zero.
    for (int n : {1, 200, 255, 256, 1000}) {
      s.SetLength(n);
      EXPECT_GT(s.GetCapacity(), n) << step << " " << n;
    }
  }
}

TEST(TextString, ClassWideBuffersFollowTheLivingStrings) {
  int before = TextString::livingCount;
  {
    TextString a("x");
    TextString b(a);
    EXPECT_EQ(TextString::livingCount, before + 2);
    ASSERT_NE(TextString::positionTable, nullptr);
    ASSERT_NE(TextString::fileBlock, nullptr);
  }
  EXPECT_EQ(TextString::livingCount, before);
  // The shared buffers go with the last living string. That can be seen just when no string lived
  // before this test, and a new string then has to bring them back.
  if (before == 0) {
    EXPECT_EQ(TextString::positionTable, nullptr);
    EXPECT_EQ(TextString::fileBlock, nullptr);
    TextString again("y");
    EXPECT_NE(TextString::positionTable, nullptr);
  }
}

TEST(TextString, BuildingOperations) {
  TextString s("xyz");
  // The zeros give the width: 7 in "000" is "007", and 1234 keeps its last three digits. Without
  // the true argument the number replaces the text instead of following it.
  EXPECT_EQ(Bytes(TextString("xyz").AppendPadded(7, "000")), "007");
  EXPECT_EQ(Bytes(s.AppendPadded(7, "000", true)), "xyz007");
  EXPECT_EQ(Bytes(TextString("").AppendPadded(1234, "000")), "234");
  EXPECT_EQ(Bytes(TextString("").AppendPadded(7, "00000")), "00007");
  EXPECT_EQ(Bytes(TextString("").AppendPadded(123, "00")), "23");
  EXPECT_EQ(Bytes(TextString("n").AppendNumber(-12, true)), "n-12");
  EXPECT_EQ(Bytes(TextString("n").AppendNumber(5)), "5");
  // The ends of the range, written as the C library writes them.
  const struct {
    // The smallest int is written as a subtraction because 2147483648 doesn't fit an int.
    int n;
    const char* text;
  } numbers[] = {{0, "0"}, {-1, "-1"}, {10, "10"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto& c : numbers) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Bytes(TextString("").AppendNumber(c.n)), c.text);
    // Padding goes in front of the sign, so -1 in twelve places is ten zeros and "-1".
    EXPECT_EQ(Bytes(TextString("").AppendPadded(c.n, "000000000000")), std::string(12 - std::strlen(c.text), '0') + c.text);
  }

  TextString src("abcdef"), out("");
  EXPECT_EQ(Bytes(out.Left(src, 2)), "ab");
  EXPECT_EQ(Bytes(out.Left(src, 99)), "abcdef");
  EXPECT_EQ(Bytes(out.Right(src, 2)), "ef");
  EXPECT_EQ(Bytes(out.Right(src, 2, true)), "efef");
  // A count of -1 takes the rest of the text. A start at the very end, as in the next call, gives
  // an empty result.
  EXPECT_EQ(Bytes(out.Mid(src, 2, -1)), "cdef");
  EXPECT_EQ(Bytes(out.Mid(src, 6, 3)), "");
  EXPECT_EQ(Bytes(out.Mid(src, 1, 2)), "bc");
  // Taking a part of the string itself.
  EXPECT_EQ(Bytes(src.Mid(src, 1, 3)), "bcd");
  // The argument points into the string's own buffer, so its text has to survive a buffer that
  // grows or is rewritten during the call: "bcd" plus "cd".
  EXPECT_EQ(Bytes(src.Append(src.GetBuffer() + 1)), "bcdcd");
  src.Assign(src.GetBuffer());
  EXPECT_EQ(Bytes(src), "bcdcd");
}

TEST(TextString, InsertAndDelete) {
  // A count of -1 or one that is too large deletes to the end. A negative start, a start at the
  // end or a count of 0 changes nothing.
  struct Case { const char* start; int pos, count; const char* expect; } deletes[] = {
      {"abcde", 0, -1, ""}, {"abcde", 3, 10, "abc"}, {"abcde", 5, 1, "abcde"},
      {"abcde", -1, 1, "abcde"}, {"abcde", 1, 0, "abcde"}, {"", 0, 1, ""}, {"abcde", 1, 2, "ade"}};
  for (const Case& c : deletes) {
    TextString s(c.start);
    EXPECT_EQ(Bytes(s.Delete(c.pos, c.count)), c.expect) << c.start << " " << c.pos;
  }
  TextString s("abc");
  EXPECT_EQ(Bytes(s.Insert(3, "X")), "abcX");
  // Position 4 would append, but 5 lies past the end, so the text stays as it is.
  EXPECT_EQ(Bytes(s.Insert(5, "Y")), "abcX");
  EXPECT_EQ(Bytes(s.Insert(-1, "Y")), "abcX");
  EXPECT_EQ(Bytes(s.Insert(0, "<")), "<abcX");
  // The string goes into itself: "<", then the whole old "<abcX", then the rest "abcX".
  EXPECT_EQ(Bytes(s.Insert(1, s)), "<<abcXabcX");
}

TEST(TextString, AtNeverLeavesTheString) {
  TextString s("ab");
  EXPECT_EQ(*s.At(1), 'b');
  // The length itself is a valid position and gives the closing zero in the buffer. Positions
  // further out, on either side, give a pointer to a zero as well.
  EXPECT_EQ(s.At(2), s.GetBuffer() + 2);
  EXPECT_EQ(*s.At(99), 0);
  EXPECT_EQ(*s.At(-3), 0);
}

// A text that would pass 2 GB is no text: the process ends at once instead
// of sizing the buffer with a wrapped capacity.
TEST(TextStringDeathTest, TextsOfTwoGigabytesEndTheProcess) {
  // The statement runs in a child process, and the empty pattern accepts whatever it prints.
  EXPECT_DEATH(
      {
        TextString s;
        s.SetLength(INT_MAX - 16);
      },
      "");
}

TEST(TextString, UpdateLengthAfterAWriteIntoTheBuffer) {
  TextString s(64, nullptr, 256);
  // Writing through the pointer doesn't change the stored length, so UpdateLength has to count it
  // again. Its argument also sets the growth step, but 1 leaves the 512 from before.
  std::snprintf(s.GetBuffer(), 64, "%s", "hello");
  EXPECT_EQ(s.UpdateLength(512), 5);
  EXPECT_EQ(s.GetGrowStep(), 512);
  EXPECT_EQ(s.UpdateLength(1), 5);
  EXPECT_EQ(s.GetGrowStep(), 512);
}

TEST(TextString, FindFollowsGbkCharacters) {
  TextString zhong("中a");  // D6 D0 61
  // The cases below rely on the literals being compiled to GBK bytes, so this is checked first.
  ASSERT_EQ(Bytes(zhong), "\xD6\xD0" "a");
  EXPECT_EQ(zhong.Find("a"), 2);
  EXPECT_EQ(zhong.Find("\xD0"), -1);
  EXPECT_EQ(zhong.Find("\xD6"), 0);

  TextString pair("\xB0\xA1\xB0\xA2");
  // These two bytes are the end of one character and the start of the next, so they don't count as
  // a match.
  EXPECT_EQ(pair.Find("\xA1\xB0"), -1);
  EXPECT_EQ(pair.Find("\xB0\xA2"), 2);

  // A second byte equal to an ASCII character is not that character.
  TextString second("\x81\x5C" "\\x");  // 0x5C is "\"
  EXPECT_EQ(second.Find("\\"), 2);
  EXPECT_EQ(second.FindChar('\\'), 2);
  TextString at("\x81\x40@");
  EXPECT_EQ(at.Find("@"), 2);

  TextString x("xxabyyab");
  // The last argument is an end position and not a count. Five bytes from 3 would take in the "ab"
  // at 6, yet the next call finds nothing. A length of 0 lets the search text end at its zero
  // byte.
  EXPECT_EQ(x.Find("ab", 2, 0, 5), 2);
  EXPECT_EQ(x.Find("ab", 3, 0, 5), -1);
  EXPECT_EQ(x.Find("ab", 3), 6);
  EXPECT_EQ(x.Find("ab", 0, 0, 1), -1);
  EXPECT_EQ(x.Find("yy", 5, 0, 2), -1);
  EXPECT_EQ(x.Find("ab", 0, 0, 99), 2);

  TextString five("abcde");
  EXPECT_EQ(five.Find("x", 5), -1);
  EXPECT_EQ(five.Find(""), -1);
  EXPECT_EQ(five.Find(nullptr), -1);
  EXPECT_EQ(five.Find("a", -1), -1);
  EXPECT_EQ(five.Find("e", 5), -1);

  // Explicit text length: zero bytes can be searched.
  TextString table(256, nullptr, 256);
  const char entry[] = {'k', '=', 1, 0, 0, 0, 1, 0, ':', '=', 2, 0, 0, 0};
  table.Append(entry, sizeof entry);
  const char key[] = {1, 0, ':', '='};
  // The bytes 1, 0 also stand at index 2, but a zero follows them there. The full key with its
  // zero byte begins at 6.
  EXPECT_EQ(table.Find(key, 0, 4), 6);
}

TEST(TextString, ReverseFind) {
  TextString s("/abc");
  EXPECT_EQ(s.ReverseFind("/"), 0);
  EXPECT_EQ(TextString("a/b/c").ReverseFind("/"), 3);
  // The search goes back from the given position: from 2 it finds the slash at 1 and not the one
  // at 3. A start past the end finds nothing.
  EXPECT_EQ(TextString("a/b/c").ReverseFind("/", 2), 1);
  EXPECT_EQ(TextString("a/b/c").ReverseFind("/", 9), -1);
  EXPECT_EQ(TextString("").ReverseFind("/"), -1);
  EXPECT_EQ(TextString("abc").ReverseFind(""), -1);
  EXPECT_EQ(TextString("abcabc").ReverseFind("bc", 3), 1);
  EXPECT_EQ(TextString("abcabc").ReverseFindChar('c'), 5);
  // Byte-wise: a second byte counts.
  EXPECT_EQ(TextString("\x81\x5C").ReverseFind("\\"), 1);
}

TEST(TextString, KeepLastPathPart) {
  // The part after the last slash is kept and put in lower case, also when there is no slash. With
  // nothing after the slash the text stays whole.
  struct Case { const char* in; const char* out; } cases[] = {
      {"/abc", "abc"}, {"A/B/C.htm", "c.htm"}, {"abc/", "abc/"},
      {"Res://X/Y/Page.HTM", "page.htm"}, {"Plain", "plain"}};
  for (const Case& c : cases) {
    TextString s(c.in);
    EXPECT_EQ(Bytes(s.KeepLastPathPart()), c.out);
  }
}

TEST(TextString, CaseChangesLeaveChineseAlone) {
  TextString s(256, nullptr, 256);
  EXPECT_EQ(Bytes(s.MakeUpper("中abc")), "中ABC");
  // 0xC1 0x61 holds an "a" as its second byte.
  TextString t("\xC1" "a" "a");
  EXPECT_EQ(Bytes(t.MakeUpper()), "\xC1" "aA");
  EXPECT_EQ(Bytes(t.MakeLower()), "\xC1" "aa");
  // A lead byte without a second byte must not make the loop step over the closing zero.
  TextString lead("A\xC1");  // lone lead byte at the end
  EXPECT_EQ(Bytes(lead.MakeLower()), "a\xC1");
  EXPECT_EQ(lead.GetBuffer()[2], 0);
}

TEST(TextString, Comparing) {
  TextString s("abc");
  EXPECT_EQ(s.Compare("abc"), 0);
  // The sign is the reverse of strcmp: 1 means that the argument is the greater one.
  EXPECT_EQ(s.Compare("abd"), 1);
  EXPECT_EQ(s.Compare(nullptr), -1);
  EXPECT_EQ(s.IsEqual("abc"), 1);
  EXPECT_EQ(s.IsEqual(nullptr), 0);
  EXPECT_EQ(s.IsLess("abd"), 1);
  EXPECT_EQ(s.IsLess("abb"), 0);
  EXPECT_EQ(s.IsGreater("abb"), 1);
  EXPECT_EQ(s.IsGreater("abc"), 0);
}

TEST(TextString, CountKeepsPositions) {
  TextString s("aaaa");
  // Matches don't overlap, so "aaaa" holds "aa" at 0 and 2. The third argument is the most matches
  // to count, which is why the later call from 1 stops at 2 of 3.
  EXPECT_EQ(s.Count("aa", 0, 8192), 2);
  EXPECT_EQ(TextString::positionTable[0], 0);
  EXPECT_EQ(TextString::positionTable[1], 2);
  EXPECT_EQ(TextString::positionTable[2], 0);
  EXPECT_EQ(s.Count("a", 1, 2), 2);
  EXPECT_EQ(TextString::positionTable[0], 1);
  EXPECT_EQ(s.Count("a", 0, 100000), 4);
}

TEST(TextString, ReplaceTable) {
  // A count of -1 replaces every match, and 0 none. A start outside the text or an empty search
  // text changes nothing. Text put in isn't searched again, or "a" to "aa" would not end.
  struct Case { const char* in; const char* from; const char* to; int start, count; const char* out; } cases[] = {
      {"aXa", "a", "bb", 0, -1, "bbXbb"},
      {"bbXbb", "bb", "", 0, -1, "X"},
      {"a", "a", "aa", 0, -1, "aa"},
      {"aaa", "a", "b", 0, 1, "baa"},
      {"aaa", "a", "b", 1, -1, "abb"},
      {"aaa", "a", "b", 4, -1, "aaa"},
      {"aaa", "a", "b", -1, -1, "aaa"},
      {"aaa", "", "b", 0, -1, "aaa"},
      {"abcabc", "bc", "XY", 0, -1, "aXYaXY"},
      {"abcabc", "abc", "Z", 0, 0, "abcabc"},
      {"xabcyabcz", "abc", "", 0, 2, "xyz"},
      {"中a中a", "a", "<b>", 0, -1, "中<b>中<b>"},
      {"\x81" "a" "a", "a", "b", 0, -1, "\x81" "ab"},
      {"\x81\x5C\\\x94\x5C", "\\", "/", 0, -1, "\x81\x5C/\x94\x5C"},  // 0x5C as a second byte
  };
  for (const Case& c : cases) {
    TextString s(c.in);
    EXPECT_EQ(Bytes(s.Replace(c.from, c.to, c.start, c.count)), c.out) << c.in << " " << c.from;
  }
}

TEST(TextString, ReplaceBeyondOneRound) {
  for (const char* to : {"", "b", "xyz"}) {
    // Two full rounds of 8192 matches and a third with 7. The three replacements make the text
    // shorter, leave its length alone and make it longer.
    const int n = 8192 * 2 + 7;
    std::string in, expect;
    for (int i = 0; i < n; ++i) {
      in += "a-";
      expect += std::string(to) + "-";
    }
    TextString s(in.c_str());
    s.Replace("a", to, 0, -1);
    EXPECT_EQ(Bytes(s), expect) << to;
  }
  // Text put in is not searched again across rounds either.
  std::string in(8192 * 3, 'a');
  TextString s(in.c_str());
  // Each of the 24576 letters becomes two, which gives 49152. A round that searched its own output
  // would give more.
  s.Replace("a", "aa", 0, -1);
  EXPECT_EQ(s.GetLength(), 8192 * 6);
}

TEST(TextString, ReplaceTakesItsArgumentsFromItself) {
  TextString s("ab");
  // The search text is the buffer that the replacement rewrites, so it has to be kept apart first.
  s.Replace(s.GetBuffer(), "abababab", 0, -1);
  EXPECT_EQ(Bytes(s), "abababab");
}

TEST(TextString, ToColor) {
  // Digits that are absent count as 0, so "#12" is 0x120000, and "g" counts as 16, the value after
  // "f". Names have to be in lower case. Unknown or empty text gives blue.
  struct Case { const char* in; int out; } cases[] = {
      {"#ff8000", 0xFF8000}, {"red", 0xFF0000}, {"green", 0x00FF00}, {"blue", 0x0000FF},
      {"", 0x0000FF}, {"#12", 0x120000}, {"#FFFFFF", 0xFFFFFF}, {"#00000g", 16},
      {"Red", 0x0000FF}};
  for (const Case& c : cases) EXPECT_EQ(TextString(c.in).ToColor(), c.out) << c.in;
}

TEST(TextString, BstrConversions) {
  BSTR b = nullptr;
  TextString empty("");
  empty.ToBstr(b);
  EXPECT_EQ(b, nullptr);

  TextString s("中文abc");
  s.ToBstr(b);
  ASSERT_NE(b, nullptr);
  // The length comes from the BSTR itself, so characters lost or added in the conversion would
  // show.
  EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"中文abc");

  TextString back("old");
  back.FromBstr(b);
  EXPECT_EQ(Bytes(back), "中文abc");
  back.FromBstr(nullptr);
  EXPECT_EQ(back.GetLength(), 0);

  // Bytes that form no character never give a short or unset BSTR.
  TextString bad("a\xD6");
  bad.ToBstr(b);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"a?");
  // 0x01 can't be a second byte, so just the lead byte turns into "?" and the 0x01 is kept as a
  // character of its own.
  TextString badTrail("\xD6\x01z");
  badTrail.ToBstr(b);
  EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"?\x01z");
  SysFreeString(b);
}

}  // namespace
