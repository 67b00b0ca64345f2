#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "component/Forzvq.h"
#include "component/IndexEntry.h"
#include "fixture.h"

namespace {

using enginetest::TempTree;
using enginetest::Text;

std::string Offset(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// A chapter entry: the code minus 1000 in two bytes, ":", "=", the offset.
std::string ChapterEntry(int code, uint32_t offset) {
  int value = code - 1000;
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8), ':', '='} + Offset(offset);
}

std::string TextEntry(const std::string& key, uint32_t offset) { return key + "=" + Offset(offset); }

struct Found {
  int offset, recordLength;
};

Found Look(const std::string& table, const char* key) {
  TextString bytes;
  bytes.Append(table.data(), static_cast<int>(table.size()));
  IndexEntry entry;
  entry.Parse(bytes);
  TextString k(key);
  entry.Lookup(k);
  return {entry.offset, entry.recordLength};
}

TEST(IndexLookup, ChapterAndTextKeys) {
  const std::string chapters = ChapterEntry(1001, 0) + ChapterEntry(1002, 2000) + ChapterEntry(66022, 5000) +
                               TextEntry("", 7000);
  const std::string texts = TextEntry("abc", 10) + TextEntry("BB00012:", 20) + TextEntry("001", 30) +
                            TextEntry("", 40);
  struct Case {
    const std::string* table;
    const char* key;
    int offset, recordLength;
  } cases[] = {
      {&chapters, "01001", 0, 2000},
      // The rest of a chapter key is not part of the stored key.
      {&chapters, "01001xyz", 0, 2000},
      {&chapters, "01002", 2000, 3000},
      // The last chapter runs to the end of the text.
      {&chapters, "66022", 5000, -1},
      {&chapters, "01003", -1, -1},
      {&chapters, "", -1, -1},
      {&texts, "abc", 10, 10},
      // The tail of an earlier key is found at that key.
      {&texts, "bc", 10, 10},
      // Seven-character keys stored with their ":".
      {&texts, "BB00012", 20, 10},
      {&texts, "001", 30, 10},
      {&texts, "missing", -1, -1},
  };
  for (const Case& c : cases) {
    Found found = Look(*c.table, c.key);
    EXPECT_EQ(found.offset, c.offset) << c.key;
    EXPECT_EQ(found.recordLength, c.recordLength) << c.key;
  }
}

TEST(IndexLookup, BrokenTablesGiveNoRecord) {
  // An entry cut short inside its offset field, and a table ending in "=".
  EXPECT_EQ(Look(ChapterEntry(1001, 0).substr(0, 6), "01001").offset, -1);
  EXPECT_EQ(Look("abc=", "abc").offset, -1);
  Found cut = Look(ChapterEntry(1001, 0) + std::string("\x02\x00:=\x01", 5), "01001");
  EXPECT_EQ(cut.offset, 0);
  EXPECT_EQ(cut.recordLength, -1);
  EXPECT_EQ(Look("", "01001").offset, -1);
}

// Offsets are 32-bit fields, positions in a text are below 2 GB: an entry
// beyond that names no record, and a next entry beyond it leaves the record
// running to the text's end. No arithmetic on them overflows.
TEST(IndexLookup, OffsetsOf2GBAndMore) {
  struct Case {
    std::string table;
    const char* key;
    int offset, recordLength;
  } cases[] = {
      {ChapterEntry(1001, 0x80000000u) + ChapterEntry(1002, 0x80000010u) + TextEntry("", 0x80000020u), "01001", -1, -1},
      {ChapterEntry(1001, 0xFFFFFFFFu) + ChapterEntry(1002, 5) + TextEntry("", 9), "01001", -1, -1},
      {ChapterEntry(1001, 0x7FFFFFF0u) + ChapterEntry(1002, 0x80000000u) + TextEntry("", 0x80000010u), "01001",
       0x7FFFFFF0, 16},
      {ChapterEntry(1001, 10) + ChapterEntry(1002, 0xFFFFFFFFu) + TextEntry("", 0xFFFFFFFFu), "01001", 10, -1},
      {TextEntry("abc", 0x7FFFFFFFu) + TextEntry("", 0), "abc", 0x7FFFFFFF, INT32_MIN + 1},
      {TextEntry("abc", 0x80000001u) + TextEntry("", 0), "abc", -1, -1},
      {ChapterEntry(1001, 0x80000000u) + ChapterEntry(1002, 16) + TextEntry("", 32), "01001", -1, -1},
      {TextEntry("abc", 0x7FFFFFFFu) + TextEntry("", 0x80000000u), "abc", 0x7FFFFFFF, 1},
  };
  for (const Case& c : cases) {
    Found found = Look(c.table, c.key);
    EXPECT_EQ(found.offset, c.offset) << c.table.size();
    EXPECT_EQ(found.recordLength, c.recordLength) << c.table.size();
  }
}

TEST(IndexWriter, EncodesEntries) {
  TextString table;
  IndexEntry writer;
  writer.Parse(table);
  struct Item {
    const char* key;
    uint32_t offset;
  } items[] = {{"01001", 0}, {"66022:=", 0x01020304}, {"0100000", 7}, {"abc", 9}, {"", 100}};
  for (const Item& item : items) {
    writer.SetKey(TextString(item.key));
    writer.SetOffset(item.offset);
  }
  EXPECT_EQ(writer.entryCount, 5);
  std::string want = ChapterEntry(1001, 0) + ChapterEntry(66022, 0x01020304) + TextEntry("0100000", 7) +
                     TextEntry("abc", 9) + TextEntry("", 100);
  EXPECT_EQ(Text(table), want);
}

class Records : public ::testing::Test {
 protected:
  Records() : engine(tree.root().c_str()) {}
  std::string Read(const char* stem, const char* key, bool notes, IndexEntry& entry) {
    TextString out("junk");
    engine.ReadIndexedRecord(out, entry, notes, TextString(tree.CfgPath(stem).c_str()), TextString(key));
    return Text(out);
  }
  TempTree tree;
  Forzvq engine;
};

TEST_F(Records, OffsetsBehindTheKeyLines) {
  // Offsets point at the line after each key line, so each range ends with
  // the next record's key line.
  const std::string text =
      "01001:=\r\n"          // 0
      "verse one=\r\n"       // 9
      "01002:=\r\n"          // 21
      "verse two_\r\n\r\n"   // 30
      "01003:=\r\n"          // 44
      "last line=\r\n";      // 53
  tree.Write("cfg/sys/bible.txt", text);
  tree.Write("cfg/sys/bible.inx",
             ChapterEntry(1001, 9) + ChapterEntry(1002, 30) + ChapterEntry(1003, 53) + TextEntry("", 65));
  IndexEntry entry;
  // A record whose own last line ends with "=" keeps it.
  EXPECT_EQ(Read("sys\\bible", "01001", false, entry), "verse one=");
  EXPECT_EQ(entry.offset, 9);
  EXPECT_EQ(entry.recordLength, 21);
  EXPECT_EQ(entry.isEmpty, 0);
  // Only the key line is cut; what stands before it stays.
  EXPECT_EQ(Read("sys\\bible", "01002", false, entry), "verse two_\r\n");
  EXPECT_EQ(Read("sys\\bible", "01003", false, entry), "last line=");
  EXPECT_EQ(Read("sys\\bible", "01004", false, entry), "");
  EXPECT_EQ(entry.offset, -1);
  EXPECT_EQ(Read("sys\\missing", "01001", false, entry), "");
}

// An index older than its text (the text was replaced after the last build)
// points into the wrong place: the record is found in the text itself.
TEST_F(Records, AStaleIndexFallsBackToTheText) {
  struct Case {
    const char* name;
    std::string index;  // built for the text before it was changed
    std::string text;
    const char* key;
    const char* record;
  } cases[] = {
      {"behind the key lines", ChapterEntry(1001, 9) + ChapterEntry(1002, 23) + TextEntry("", 37),
       "01001:=\r\n$1 a longer first verse\r\n01002:=\r\n$1 two\r\n", "01002", "$1 two"},
      {"at the key lines", ChapterEntry(1001, 0) + ChapterEntry(1002, 14) + TextEntry("", 28),
       "01001:=\r\n$1 a longer first verse\r\n01002:=\r\n$1 two\r\n01003:=\r\n$1 three\r\n", "01002",
       "$1 two"},
      {"a key and its text on one line", TextEntry("ABC", 0) + TextEntry("DEF", 8) + TextEntry("", 16),
       "XYZ=new\r\nABC=first\r\nDEF=second\r\n", "DEF", "DEF=second"},
      {"a key missing from the text", ChapterEntry(1001, 0) + TextEntry("", 10), "01002:=\r\n$1 x\r\n", "01001", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.Write("cfg/sys/t.txt", c.text);
    tree.Write("cfg/sys/t.inx", c.index);
    IndexEntry entry;
    EXPECT_EQ(Read("sys\\t", c.key, false, entry), c.record);
  }
}

TEST_F(Records, EmptyRecordBeforeAKeyLine) {
  tree.Write("cfg/sys/t.txt", "01001:=\r\n01002:=\r\nx\r\n");
  tree.Write("cfg/sys/t.inx", ChapterEntry(1001, 9) + ChapterEntry(1002, 18) + TextEntry("", 21));
  IndexEntry entry;
  EXPECT_EQ(Read("sys\\t", "01001", false, entry), "");
  EXPECT_EQ(entry.isEmpty, 1);
}

TEST_F(Records, RecordOfOnlyItsKeyLine) {
  // Offsets at the key lines: a chapter with no text below its key line
  // reads as empty, one with text keeps its key line.
  const std::string text =
      "01001:=\r\n"          // 0
      "01002:=\r\n"          // 9
      "verse\r\n"            // 18
      "01003:=_\r\n";        // 25
  tree.Write("cfg/n.nte", text);
  tree.Write("cfg/n.inx",
             ChapterEntry(1001, 0) + ChapterEntry(1002, 9) + ChapterEntry(1003, 25) + TextEntry("", 35));
  IndexEntry entry;
  EXPECT_EQ(Read("n", "01001", true, entry), "");
  EXPECT_EQ(entry.isEmpty, 1);
  EXPECT_EQ(entry.offset, 0);
  EXPECT_EQ(Read("n", "01002", true, entry), "01002:=\r\nverse");
  EXPECT_EQ(entry.isEmpty, 0);
  EXPECT_EQ(Read("n", "01003", true, entry), "");
  EXPECT_EQ(entry.isEmpty, 1);
  // A sub-record asked of an empty chapter goes behind its key line.
  EXPECT_EQ(Read("n", "01001:2", true, entry), "");
  EXPECT_EQ(entry.offset, 9);
  EXPECT_EQ(entry.recordLength, 0);
}

TEST_F(Records, SubRecordsOfNotes) {
  const std::string record = "01001:=\r\n\x1A" "3\x1Bx\r\n\x1A" "5\x1By\r\n";
  tree.Write("cfg/n.nte", "head\r\n" + record + "01002:=\r\n");
  tree.Write("cfg/n.inx", ChapterEntry(1001, 6) + ChapterEntry(1002, 6 + record.size()) +
                              TextEntry("", 15 + record.size()));
  IndexEntry entry;
  EXPECT_EQ(Read("n", "01001:3", true, entry), "\x1A" "3\x1Bx\r\n");
  EXPECT_EQ(entry.offset, 6 + 9);
  EXPECT_EQ(entry.recordLength, 6);
  EXPECT_EQ(Text(entry.marker), "\x1A" "3\x1B");
  EXPECT_EQ(Read("n", "01001:4", true, entry), "");
  EXPECT_EQ(entry.offset, 6 + 15);
  EXPECT_EQ(entry.recordLength, 0);
  EXPECT_EQ(Read("n", "01001:7", true, entry), "");
  EXPECT_EQ(entry.offset, 6 + 9);
  // A suffix longer than any marker names no sub-record.
  EXPECT_EQ(Read("n", ("01001:" + std::string(40, '9')).c_str(), true, entry), "");
  EXPECT_EQ(entry.offset, -1);
  EXPECT_EQ(Read("n", "01001", true, entry), record.substr(0, record.size() - 2));
}

TEST_F(Records, BuildIndexOfAFreshNotesFile) {
  std::string notes;
  int chapters = 0;
  static const int kCounts[66] = {50, 40, 27, 36, 34, 24, 21, 4,  31, 24, 22, 25, 29, 36, 10, 13, 10,
                                  42, 150, 31, 12, 8, 66, 52, 5, 48, 12, 14, 3,  9,  1,  4,  7,  3,
                                  3,  3,  2,  14, 4,  28, 16, 24, 21, 28, 16, 16, 13, 6,  6,  4,  4,
                                  5,  3,  6,  4,  3,  1,  13, 5,  5,  3,  5,  1,  1,  1,  22};
  for (int book = 1; book <= 66; ++book) {
    for (int chapter = 1; chapter <= kCounts[book - 1]; ++chapter) {
      char line[16];
      std::snprintf(line, sizeof line, "%02d%03d:=\r\n", book, chapter);
      notes += line;
      ++chapters;
    }
  }
  ASSERT_EQ(chapters, 1189);
  tree.Write("cfg/notes.nte", notes);
  engine.BuildIndex(true, TextString("NOTES"), TextString(":="));
  std::string index = tree.Read("cfg/notes.inx");
  ASSERT_EQ(index.size(), 9517u);
  EXPECT_EQ(index.substr(0, 8), ChapterEntry(1001, 0));
  EXPECT_EQ(index.substr(8, 8), ChapterEntry(1002, 9));
  EXPECT_EQ(index.substr(9512), TextEntry("", notes.size()));

  IndexEntry entry;
  EXPECT_EQ(Read("notes", "66022", true, entry), "");
  EXPECT_EQ(entry.offset, static_cast<int>(notes.size()) - 9);
}

TEST_F(Records, BuildIndexRules) {
  // Offsets at the next line; keys only where the separator is not at 0.
  tree.Write("cfg/t.txt", "01001:=\r\nverse\r\n:=nothing\r\nBB00012:=\r\nmore\n");
  engine.BuildIndex(false, TextString("t"), TextString(":="));
  EXPECT_EQ(tree.Read("cfg/t.inx"), ChapterEntry(1001, 9) + TextEntry("BB00012", 38) + TextEntry("", 43));
  // Numbered lines.
  tree.Write("cfg/u.txt", "a\r\nb\r\n");
  engine.BuildIndex(true, TextString("u"), TextString(""));
  EXPECT_EQ(tree.Read("cfg/u.inx"), TextEntry("001", 0) + TextEntry("002", 3) + TextEntry("", 6));
  engine.BuildIndex(false, TextString("u"), TextString(""));
  EXPECT_EQ(tree.Read("cfg/u.inx"), TextEntry("", 6));
  // No text: nothing is written.
  engine.BuildIndex(true, TextString("none"), TextString(":="));
  EXPECT_FALSE(tree.Exists("cfg/none.inx"));
  engine.BuildIndex(true, TextString(""), TextString(":="));
}

TEST_F(Records, LoadTextByKey) {
  tree.Write("cfg/usr/kjv.txt", "01001:=\r\n$1 a &#1; @b#\r\n");
  tree.Write("cfg/usr/kjv.inx", ChapterEntry(1001, 9) + TextEntry("", 24));
  tree.Write("cfg/usr/kjv.nte", "01001:=\r\nnote\r\n");
  TextString out;
  engine.LoadTextByKey(TextString("usr\\kjv"), TextString("01001"), 1, out);
  // User texts get neither the "&#" replacement nor the tag pass; they are
  // plain text, so their "&", "<" and ">" are escaped.
  EXPECT_EQ(Text(out), "$1 a &amp;#1; @b#");
  EXPECT_EQ(engine.isUserText, 1);
  engine.LoadTextByKey(TextString("usr\\kjv"), TextString("01001"), 2, out);
  EXPECT_EQ(Text(out), "note");
  // Names that would leave the cfg folder are refused.
  for (const char* name : {"..\\usr\\kjv", "usr\\..\\usr\\kjv", "\\usr\\kjv", "c:\\usr\\kjv", "usr\\\\kjv",
                           "usr/../usr/kjv", "usr\\.\\kjv"}) {
    engine.LoadTextByKey(TextString(name), TextString("01001"), 1, out);
    EXPECT_EQ(Text(out), "") << name;
  }
  // So are texts and indexes that are links to files outside it.
  tree.Write("outside.txt", "01001:=\r\n$1 secret\r\n");
  tree.Write("outside.inx", ChapterEntry(1001, 9) + TextEntry("", 28));
  std::filesystem::create_symlink(tree.Native("outside.txt"), tree.Native("cfg/usr/leak.txt"));
  tree.Write("cfg/usr/leak.inx", ChapterEntry(1001, 9) + TextEntry("", 28));
  std::filesystem::create_symlink(tree.Native("outside.inx"), tree.Native("cfg/usr/leak2.inx"));
  tree.Write("cfg/usr/leak2.txt", "01001:=\r\n$1 inside\r\n");
  for (const char* name : {"usr\\leak", "usr\\leak2"}) {
    engine.LoadTextByKey(TextString(name), TextString("01001"), 1, out);
    EXPECT_EQ(Text(out), "") << name;
  }
}

TEST_F(Records, SubstitutionsFromTheMessageList) {
  std::string messages;
  for (int i = 0; i < 73; ++i) messages += "m" + std::to_string(i) + ",";
  messages += "m73";
  size_t at = messages.find("m69,m70,m71,m72");
  messages.replace(at, 15, "A,B,C,D");
  tree.Write("cfg/bible.ini", "[config]\r\nSUBSTITUTE=1\r\nCMPSTR=" + messages + "\r\n");
  tree.Write("cfg/usr/t.txt", "01001:=\r\nACAC");
  tree.Write("cfg/usr/t.inx", ChapterEntry(1001, 9) + TextEntry("", 13));
  TextString out;
  Forzvq on(tree.root().c_str());
  on.LoadTextByKey(TextString("usr\\t"), TextString("01001"), 0, out);
  EXPECT_EQ(Text(out), "BDBD");
  // A list too short for the pairs changes nothing.
  tree.Write("cfg/bible.ini", "[config]\r\nSUBSTITUTE=1\r\nCMPSTR=A,B\r\n");
  Forzvq shortList(tree.root().c_str());
  shortList.LoadTextByKey(TextString("usr\\t"), TextString("01001"), 0, out);
  EXPECT_EQ(Text(out), "ACAC");
}

// HOME and XDG_CONFIG_HOME of the test's tree while it lives.
class HomeScope {
 public:
  explicit HomeScope(const std::string& home) {
    Save("HOME", home);
    Save("XDG_CONFIG_HOME", home + "/.config");
  }
  ~HomeScope() {
    for (auto& [name, value] : saved_) {
      if (value.first) ::setenv(name.c_str(), value.second.c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  void Save(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, {old != nullptr, old ? old : ""}});
    ::setenv(name, value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

TEST_F(Records, ResolveInxEntry) {
  HomeScope home(tree.root());
  tree.Write("cfg/bible.ini",
             "[config]\r\nWRITER=Demo\r\n[INX]\r\nWRITOR=%writor%,:=\r\nSTUDY=sys\\study,=\r\n"
             "ESCAPE=sys\\..\\..\\study\r\n");
  tree.Write("Documents/pendrik/Demo.nte", "01001:=\r\nmy note\r\n");
  tree.Write("Documents/pendrik/Demo.inx", ChapterEntry(1001, 9) + TextEntry("", 20));
  tree.Write("cfg/sys/study.txt", "001=\r\ntext\r\n");
  tree.Write("cfg/sys/study.inx", TextEntry("001", 6) + TextEntry("", 12));
  Forzvq configured(tree.root().c_str());
  IndexEntry entry;
  TextString out;
  configured.ResolveInxEntry(TextString("WRITOR"), entry, TextString("01001"), out);
  EXPECT_EQ(Text(out), "my note");
  EXPECT_EQ(entry.offset, 9);
  // A system text has no .nte: the record is located but reads as empty.
  configured.ResolveInxEntry(TextString("STUDY"), entry, TextString("001"), out);
  EXPECT_EQ(Text(out), "");
  EXPECT_EQ(entry.offset, 6);
  configured.ResolveInxEntry(TextString("ESCAPE"), entry, TextString("001"), out);
  EXPECT_EQ(entry.offset, -1);
  configured.ResolveInxEntry(TextString("NOSUCH"), entry, TextString("001"), out);
  EXPECT_EQ(entry.offset, -1);
  // A user name that is no plain name names no notes file.
  configured.settings.writer.Assign("..\\Demo");
  configured.ResolveInxEntry(TextString("WRITOR"), entry, TextString("01001"), out);
  EXPECT_EQ(entry.offset, -1);
  // For the biblefix text, the text being saved is turned into the markup.
  configured.iniText.Assign("[a]<B>b</B><U>u</U><BR>\r\n<HR>\r\n<NOBR>n</NOBR>");
  configured.ResolveInxEntry(TextString("BibleFix"), entry, TextString("001"), out);
  EXPECT_EQ(Text(configured.iniText), "a@b#%u^_<hr>\\n|");
}

TEST_F(Records, SystemTextsGoUnderTheSystemFolder) {
  tree.Write("cfg/bible.ini", "[config]\r\nTXTSYSPTH=sys\\\r\nSYSKEY=study,other\r\n");
  Forzvq configured(tree.root().c_str());
  tree.Write("cfg/sys/study.txt", "001=\r\nA &#12; @B#\r\n");
  tree.Write("cfg/sys/study.inx", TextEntry("001", 6) + TextEntry("", 19));
  TextString out;
  configured.LoadTextByKey(TextString("Res://X/STUDY"), TextString("001"), 0, out);
  EXPECT_EQ(configured.isUserText, 0);
  EXPECT_NE(Text(out).find("\x04\x04"), std::string::npos) << Text(out);
  EXPECT_EQ(Text(out).find("&#"), std::string::npos);
  // The inline tag pass has run.
  EXPECT_NE(Text(out).find("<b>B</b>"), std::string::npos) << Text(out);
  // The system folder setting cannot lead out of cfg either.
  tree.Write("cfg/bible.ini", "[config]\r\nTXTSYSPTH=..\\\r\nSYSKEY=study\r\n");
  configured.ReadConfig();
  configured.LoadTextByKey(TextString("study"), TextString("001"), 0, out);
  EXPECT_EQ(Text(out), "");
}

}  // namespace
