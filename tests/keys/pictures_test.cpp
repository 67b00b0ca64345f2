// Picture lists of the maps and the tables the map pages are built into.
#include <algorithm>
#include <regex>

#include "tests/keys/keys_fixture.h"

namespace keystest {
namespace {

// Checks the map tables that linkmap writes into the page body, from the settings' picture lists
// through the scaled sizes to the zoom keys. Lists come from the [MAPS] section of bible.ini, so a
// test that needs another list writes the file and calls Restart before LinkMap. The result is
// read back from the fake page's body and mostly compared as exact markup, so a change in
// attribute order, quoting or line breaks fails here.
class PicturesTest : public KeysTest {
 protected:
  // linkmap as a map page calls it, with its map number.
  void LinkMap(const std::string& number) {
    Variant arg;
    std::u16string wide = Wide(number);
    VariantSetBstr(&arg, SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())));
    EXPECT_EQ(S_OK, page->linkmap(arg));
  }
  // Writes the picture files of a list into cfg/pic.
  void WritePictures(const std::vector<std::string>& names) {
    for (const std::string& name : names) std::ofstream(root + "/cfg/pic/tu" + name + ".jpg") << "jpg";
  }
};

// GetPictureList uses one string for both directions: the map number goes in and is replaced by
// its list. The text comes back as stored, with zero padding and a trailing semicolon kept; an
// unlisted or empty number gives an empty string.
TEST_F(PicturesTest, PictureListsFromTheSettings) {
  const struct {
    const char* name;
    const char* list;
  } cases[] = {
      {"01", "01A1=120,080;01A2=100,080;01B1=120,090;01B2=100,090"},
      {"12", "1211-1=200,050;1211-2=200,050;1212-1=210,060;1212-2=210,060;"},
      {"05", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    TextString name(c.name);
    engine().GetPictureList(name);
    EXPECT_EQ(c.list, Text(name)) << c.name;
  }
}

// An entry is name=width,height, so 120,080 at 1.5 becomes width 180 and height 120. The change
// from A to B in the third character starts the second row.
TEST_F(PicturesTest, SmallMapRowsFollowTheRowLetter) {
  WritePictures({"01A1", "01A2", "01B1", "01B2"});
  LinkMap("01");
  // TUPER 1.5 scales every size.
  const std::string expected =
      "<table border=0 cellpadding=0 cellspacing=0>\n<tr>"
      "<td><img src='pic/tu01A1.jpg' name=01A1 width=180 height=120 border=0></td>"
      "<td><img src='pic/tu01A2.jpg' name=01A2 width=150 height=120 border=0></td></tr>\n<tr>"
      "<td><img src='pic/tu01B1.jpg' name=01B1 width=180 height=135 border=0></td>"
      "<td><img src='pic/tu01B2.jpg' name=01B2 width=150 height=135 border=0></td>"
      "</tr></table>";
  EXPECT_EQ(expected, Body());
  // Every picture is a file of the picture folder.
  std::string body = Body();
  std::regex src("src='([^']*)'");
  int found = 0;
  for (std::sregex_iterator it(body.begin(), body.end(), src), end; it != end; ++it, ++found)
    EXPECT_TRUE(fs::exists(root + "/cfg/" + (*it)[1].str())) << (*it)[1];
  // Without the count, a pattern that matched nothing would let the loop pass unnoticed.
  EXPECT_EQ(4, found);
}

TEST_F(PicturesTest, ColumnOrderedSmallMapAndLargeMaps) {
  std::string ini = FixtureIni();
  // FixtureIni ends inside [MAPS], so an appended line lands in that section.
  ini += "TU02=02A1=100,100;02B1=100,100;02A2=100,100;02B2=100,100\r\n";
  WriteIni(ini);
  Restart();
  // The third characters of the first two entries differ: rows by column.
  LinkMap("02");
  const std::string body = Body();
  // Each row opens with a line break before its tr, so two breaks mean two rows.
  EXPECT_EQ(2, static_cast<int>(std::count(body.begin(), body.end(), '\n')));
  EXPECT_NE(std::string::npos, body.find("02B1.jpg' name=02B1 width=150 height=150 border=0></td></tr>\n<tr>"));

  // Large maps: the character before the first "-" starts the rows.
  LinkMap("12");
  EXPECT_EQ(
      "<table border=0 cellpadding=0 cellspacing=0>\n<tr>"
      "<td><img src='pic/tu1211-1.jpg' name=1211-1 width=300 height=75 border=0></td>"
      "<td><img src='pic/tu1211-2.jpg' name=1211-2 width=300 height=75 border=0></td></tr>\n<tr>"
      "<td><img src='pic/tu1212-1.jpg' name=1212-1 width=315 height=90 border=0></td>"
      "<td><img src='pic/tu1212-2.jpg' name=1212-2 width=315 height=90 border=0></td>"
      "</tr></table>",
      Body());
}

// Skipped names still influence the rows: 03A1 and 03A3 share the letter A yet end up in separate
// rows. Sizes are held between 0 and 16384, and an entry without sizes adds no picture.
TEST_F(PicturesTest, BadListsGiveSafeTables) {
  const struct {
    const char* what;
    const char* list;
    const char* body;
  } cases[] = {
      {"no list: an empty table", nullptr, "<table border=0 cellpadding=0 cellspacing=0></tr></table>"},
      {"names that leave the folder or the attribute are skipped",
       "03A1=10,10;../../x=10,10;03A2' onerror='x=10,10;03A3=10,10",
       "<table border=0 cellpadding=0 cellspacing=0>\n<tr>"
       "<td><img src='pic/tu03A1.jpg' name=03A1 width=15 height=15 border=0></td>"
       "</tr>\n<tr>"
       "<td><img src='pic/tu03A3.jpg' name=03A3 width=15 height=15 border=0></td></tr></table>"},
      {"sizes are clamped", "03A1=99999999,-5",
       "<table border=0 cellpadding=0 cellspacing=0>\n<tr>"
       "<td><img src='pic/tu03A1.jpg' name=03A1 width=16384 height=0 border=0></td></tr></table>"},
      {"an entry without its sizes", "03A1",
       "<table border=0 cellpadding=0 cellspacing=0></tr></table>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string ini = FixtureIni();
    if (c.list) ini += std::string("TU03=") + c.list + "\r\n";
    WriteIni(ini);
    Restart();
    LinkMap("03");
    EXPECT_EQ(c.body, Body());
  }
}

TEST_F(PicturesTest, ZoomKeysScaleTheTableAsTheBrowserWritesItBack) {
  LinkMap("01");
  // The address decides what plus does: on a map page it zooms, on the reader page it would switch
  // the layout.
  window.document.url = u"res:///opt/pendrik/pendrik/TU01.HTM";
  // The browser gives the sizes back quoted.
  std::string body = std::regex_replace(Body(), std::regex("(width|height|border)=([0-9]+)"), "$1=\"$2\"");
  SetBody(body);
  Press(43);
  EXPECT_NE(std::string::npos, Body().find("name=01A1 width=\"198\" height=\"132\""));
  // 135 times 1.1 is 148.5, and the fraction is dropped.
  EXPECT_NE(std::string::npos, Body().find("name=01B2 width=\"165\" height=\"148\""));
}

}  // namespace
}  // namespace keystest
