// Reading and rewriting the settings text, plain names and the locale.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"
#include "kalvex.h"

namespace {

// An unquoted value ends at the first CR or LF and loses the space after a comma, so "usr\a,
// usr\b" is read as "usr\a,usr\b". A quoted value keeps that space and runs on over a line end,
// which is dropped from it. A key that is not there gives an empty value.
TEST(SettingsText, GetIniValue) {
  struct Case {
    const char* text;
    const char* value;
  };
  // The literal "\xB0" "b" stays in two pieces because a hex escape takes every hex digit that
  // follows, and b is one.
  const Case cases[] = {
      {"[config]\r\nEQUATEFILE=usr\\a, usr\\b\r\nX=1\r\n", "usr\\a,usr\\b"},
      {"EQUATEFILE=\"usr\\a, usr\\b\"\r\n", "usr\\a, usr\\b"},
      {"EQUATEFILE=\"usr\\a,\r\nusr\\b\"", "usr\\a,usr\\b"},
      {"EQUATEFILE=usr\\a", "usr\\a"},
      {"EQUATEFILE=usr\\a\nREADMODEL=2\n", "usr\\a"},
      {"[config]\r\nREADMODEL=2\r\n", ""},
      // Line ends are found by bytes: a broken character keeps its line end.
      {"EQUATEFILE=usr\\a\xB0\r\nWRITER=me\r\n", "usr\\a\xB0"},
      {"EQUATEFILE=usr\\a\xB0\nWRITER=me\n", "usr\\a\xB0"},
      {"EQUATEFILE=\"usr\\a\xB0\r\nb\"", "usr\\a\xB0" "b"},
      // A lone CR ends a line.
      {"EQUATEFILE=usr\\a\r", "usr\\a"},
      {"EQUATEFILE=usr\\a\rWRITER=me\r", "usr\\a"},
      // Only a line's key counts, not the same text inside a value or a header.
      {"NOTE=see EQUATEFILE=x\r\nEQUATEFILE=usr\\a\r\n", "usr\\a"},
      {"NOTE=see EQUATEFILE=x\r\n", ""},
      {"[EQUATEFILE=x]\r\n  EQUATEFILE=usr\\a", "usr\\a"},
      {"X=1\r\tEQUATEFILE=usr\\a\r", "usr\\a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextString text(c.text);
    // Starts filled, so that the rows expecting "" show that a missing key clears the old content.
    TextString value("junk");
    GetIniValue(text, "EQUATEFILE=", value);
    EXPECT_STREQ(value.GetBuffer(), c.value);
  }
}

// A key that is present has its value replaced and its line end kept, even when there is none.
// Otherwise a new line with CR LF goes right after the [config] header, which is matched in either
// case of its first letter. Without that header, a new section is added at the end, after a line
// break if the text lacks one.
TEST(SettingsText, SetIniValue) {
  struct Case {
    const char* text;
    const char* after;
    // The expected return value: whether the key was already there. False is no failure, since the
    // text is changed by an insertion in those rows too.
    bool found;
  };
  const Case cases[] = {
      {"[config]\r\nEQUATEFILE=old\r\nX=1\r\n", "[config]\r\nEQUATEFILE=new\r\nX=1\r\n", true},
      {"[config]\r\nEQUATEFILE=old", "[config]\r\nEQUATEFILE=new", true},
      {"[PPTMODE]\r\nA=1\r\n[config]\r\nX=1\r\n",
       "[PPTMODE]\r\nA=1\r\n[config]\r\nEQUATEFILE=new\r\nX=1\r\n", false},
      {"[Config]\r\nX=1", "[Config]\r\nEQUATEFILE=new\r\nX=1", false},
      {"[PPTMODE]\r\nA=1", "[PPTMODE]\r\nA=1\r\n[config]\r\nEQUATEFILE=new\r\n", false},
      {"", "[config]\r\nEQUATEFILE=new\r\n", false},
      {"EQUATEFILE=old\xB0\r\nWRITER=me\r\n", "EQUATEFILE=new\r\nWRITER=me\r\n", true},
      // A quote right after a lead byte still closes the value.
      {"EQUATEFILE=\"a\xB0\"\r\nX=1\r\nY=\"z\"\r\n", "EQUATEFILE=new\r\nX=1\r\nY=\"z\"\r\n", true},
      // A file ending in a lone CR gets no doubled CR.
      {"[PPTMODE]\r\nA=1\r", "[PPTMODE]\r\nA=1\r\n[config]\r\nEQUATEFILE=new\r\n", false},
      {"[config]\r", "[config]\r\nEQUATEFILE=new\r\n", false},
      {"[config]\rX=1\r", "[config]\rEQUATEFILE=new\r\nX=1\r", false},
      {"X=1\r[config]\r\nY=2", "X=1\r[config]\r\nEQUATEFILE=new\r\nY=2", false},
      // A value or a header holding the key's text is left alone.
      {"[config]\r\nNOTE=see EQUATEFILE=x\r\nEQUATEFILE=old\r\n",
       "[config]\r\nNOTE=see EQUATEFILE=x\r\nEQUATEFILE=new\r\n", true},
      {"[config]\r\nNOTE=see EQUATEFILE=x\r\n", "[config]\r\nEQUATEFILE=new\r\nNOTE=see EQUATEFILE=x\r\n", false},
      {"[EQUATEFILE=x]\r\n", "[EQUATEFILE=x]\r\n[config]\r\nEQUATEFILE=new\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextString text(c.text);
    EXPECT_EQ(SetIniValue(text, "EQUATEFILE=", TextString("new")), c.found);
    EXPECT_STREQ(text.GetBuffer(), c.after);
  }
}

TEST(SettingsText, AValueNeverStartsALine) {
  // Quotes, CR and LF are dropped from a value on writing; the rest stays. The byte 0xB0 could
  // begin a two-byte character, so it stands right before the LF to show that the LF is still seen
  // and removed. What follows then stays on the key's own line.
  const TextString value("\"a\xB0\nWRITER=evil\r");
  struct Case {
    const char* text;
    const char* after;
  } cases[] = {
      {"[config]\r\nEQUATEFILE=old\r\n", "[config]\r\nEQUATEFILE=a\xB0WRITER=evil\r\n"},
      {"[config]\r\n", "[config]\r\nEQUATEFILE=a\xB0WRITER=evil\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextString text(c.text);
    // The result is not checked here because it differs by row: the first replaces a value, the
    // second inserts a line.
    SetIniValue(text, "EQUATEFILE=", value);
    EXPECT_STREQ(text.GetBuffer(), c.after);
  }
}

TEST(SettingsText, LoadIniTextNormalisesAssignments) {
  fx::TempDir dir;
  fx::WriteFile(dir / "bible.ini", "[config]\r\nA = 1\r\nB =2\r\n");
  // Starts filled, so that the exact comparison below shows that loading replaces the old text and
  // does not append to it.
  TextString text("x");
  EXPECT_TRUE(LoadIniText(dir / "bible.ini", text));
  EXPECT_STREQ(text.GetBuffer(), "[config]\r\nA=1\r\nB=2\r\n");
  // A missing file also returns true, so the result does not tell whether the file exists. The
  // text still holds the first file here, which makes the length 0 proof that it was emptied.
  EXPECT_TRUE(LoadIniText(dir / "missing.ini", text));
  EXPECT_EQ(text.GetLength(), 0);
}

// A plain name is a relative one: not empty, with no leading separator, no drive colon, no ".."
// part and no empty part between two separators. With folders allowed, both "\" and "/" may
// separate the parts; without them, either byte refuses the name.
TEST(PlainNames, Table) {
  struct Case {
    const char* name;
    bool withFolders;
    bool plainName;
  };
  const Case cases[] = {
      {"biblefix", false, true},     {"sys\\outline", true, true}, {"usr/kjv", true, true},
      {"sys\\outline", false, false}, {"..", true, false},          {"..\\x", true, false},
      {"usr\\..\\..\\x", true, false}, {"\\x", true, false},        {"/etc/passwd", true, false},
      {"c:x", true, false},          {"", true, false},            {"a\\\\b", true, false},
      {"圣经", false, true},
      // A "\" or "/" byte anywhere is refused, also as the second byte of a
      // GBK character ("癨" is 0xB0 0x5C) and behind a byte 0x80 ("€/x").
      {"癨", false, false},         {"\x80/x", false, false},     {"\x80\\x", false, false},
      {"\x94\\", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPlainName(TextString(c.name), c.withFolders), c.plainName);
  }
}

// The first variable that is not empty decides, in the order LC_ALL, LC_MESSAGES, LANG. With
// "en_GB" in the first and "zh_CN" in the second the result is 2, as the second is not consulted.
// The encoding after the dot does not matter: zh_CN.UTF-8 and zh_CN.GBK both give 0.
TEST(Locale, FromTheEnvironment) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    int locale;
  };
  const Case cases[] = {
      {"", "", "zh_CN.UTF-8", 0}, {"", "", "zh_TW.Big5", 1},       {"", "", "zh_HK.UTF-8", 1},
      {"", "", "zh_SG", 1},       {"", "", "en_US.UTF-8", 2},      {"", "", "", 2},
      {"", "", "C", 2},           {"zh_CN.GBK", "", "en_US", 0},   {"", "zh_TW", "zh_CN", 1},
      {"en_GB", "zh_CN", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.all) + "|" + c.messages + "|" + c.lang);
    // An empty string leaves the variable set but empty, which has to count the same as unset. The
    // last argument 1 overwrites the value left by the row before.
    setenv("LC_ALL", c.all, 1);
    setenv("LC_MESSAGES", c.messages, 1);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(ChooseLocale(), c.locale);
  }
  // The environment belongs to the whole process, so the variables are removed before other tests
  // run. A failed EXPECT_EQ does not leave the function, so this point is reached then too.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

}  // namespace
