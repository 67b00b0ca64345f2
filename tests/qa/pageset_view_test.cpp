// The study, reference and map pages of the page set as a reader meets them,
// over a copy of the demo installation: the place-name index names only
// tiles the maps have, hovering a grid reference shows its tile, the study
// pages link their references and style the divine names, and the
// introductions link theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/bridge/view_installation.h"
#include "tests/bridge/x_input.h"

namespace {

namespace fs = std::filesystem;

using viewtest::ReadFile;

// The demo with names and places previewed (preview level 2, as a reader
// sets it in the settings pane).
class DemoCopy : public viewtest::InstallationEnvironment {
 public:
  DemoCopy() : InstallationEnvironment("pageset-view") {}
  void Prepare() override {
    install().CopyWholeDemo();
    fs::path ini = install().cfg() / "bible.ini";
    std::string text = ReadFile(ini);
    size_t p = text.find("EXTENDNOTE=");
    ASSERT_NE(std::string::npos, p);
    text.replace(p, 12, "EXTENDNOTE=2");
    std::ofstream(ini, std::ios::binary) << text;
  }
};

[[maybe_unused]] auto* g_demo = ::testing::AddGlobalTestEnvironment(new DemoCopy);

// The picture lists of the demo settings: list number -> its tile names.
std::map<std::string, std::set<std::string>> PictureLists() {
  std::map<std::string, std::set<std::string>> lists;
  std::istringstream ini(ReadFile(viewtest::DemoCfg() / "bible.ini"));
  static const std::regex entry("([0-9]{2}[A-D][0-9]|[0-9]{2}-[0-9])=[0-9]{3},[0-9]{3}");
  for (std::string line; std::getline(ini, line);) {
    if (line.rfind("TU", 0) != 0 || line.size() < 5 || line[4] != '=') continue;
    for (std::sregex_iterator m(line.begin(), line.end(), entry), end; m != end; ++m)
      lists[line.substr(2, 2)].insert((*m)[1]);
  }
  return lists;
}

// The grid references of the place-name index: {page, link target, text}.
struct GridReference {
  std::string page, href, text;
};

std::vector<GridReference> IndexReferences() {
  std::vector<GridReference> refs;
  static const std::regex link("<a href=\"([^\"]*)\">([^<]*)</a>");
  for (int strokes = 3; strokes <= 13; ++strokes) {
    char name[32];
    snprintf(name, sizeof name, "MAPADDR%02d.HTM", strokes);
    std::string bytes = ReadFile(fs::path(PAGE_SET_DIR) / name);
    EXPECT_FALSE(bytes.empty()) << name;
    for (std::sregex_iterator m(bytes.begin(), bytes.end(), link), end; m != end; ++m)
      refs.push_back({name, (*m)[1], (*m)[2]});
  }
  return refs;
}

// Every grid reference of the index is a tile of its map's list, with its
// picture in the installation; every tile of the maps is drawn.
TEST(PlaceIndex, EveryGridReferenceHasATileOfItsMap) {
  auto lists = PictureLists();
  std::vector<GridReference> refs = IndexReferences();
  EXPECT_GT(refs.size(), 100u);
  static const std::regex form("tu([0-9]{2})\\.htm#(([0-9]{2})[A-D][0-9])");
  for (const GridReference& ref : refs) {
    SCOPED_TRACE(ref.page + " " + ref.href);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(ref.href, m, form));
    EXPECT_EQ(m[1], m[3]) << "the anchor names the page's map";
    EXPECT_EQ(ref.text, m[2].str());
    EXPECT_EQ(1u, lists[m[1]].count(m[2])) << "a tile of TU" << m[1];
  }
  for (const auto& [list, tiles] : lists)
    for (const std::string& tile : tiles)
      EXPECT_TRUE(fs::exists(viewtest::DemoCfg() / "pic" / ("tu" + tile + ".jpg"))) << tile;
}

class PageSetView : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    for (const auto& file : fs::directory_iterator(PAGE_SET_DIR)) {
      std::string name = file.path().filename().string();
      std::string ext = name.substr(name.find_last_of('.') + 1);
      host.AddPage(name, ReadFile(file.path()),
                   ext == "JS" ? "text/javascript" : ext == "CSS" ? "text/css" : "text/html");
    }
    // The reader serves the pictures of cfg under the page's address; the
    // test host finds a resource by the last part of its address.
    for (const auto& picture : fs::directory_iterator(viewtest::DemoCfg() / "pic"))
      host.AddPage(picture.path().filename().string(), ReadFile(picture.path()), "image/jpeg");
  }
};

// The first pop-up on the screen, or an empty entry.
webhost::PopupInfo ShownPopup() {
  for (const webhost::PopupInfo& popup : webhost::Popups())
    if (popup.visible) return popup;
  return webhost::PopupInfo{};
}

// Opens a page, moves the pointer through the X server onto the element
// that the script `find` returns, and gives the result of the script `read`
// in the pop-up that shows (empty when none shows or `read` gives nothing).
std::string HoverAndRead(BridgeHost& host, const std::string& page,
                         const std::string& find, const std::string& read, const std::string& shot = "") {
  EXPECT_TRUE(xinput::MoveTo(1279, 1023));
  WebKitWebView* view = host.NewView();
  EXPECT_TRUE(host.LoadPage(view, page));
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  EXPECT_TRUE(host.RunUntil([&] { return xinput::Mapped(top); }));
  EXPECT_TRUE(xinput::Activate(top));
  auto run = [&](WebKitWebView* v, const std::string& script) {
    ScriptResult r = host.RunScript(v, script);
    return r.ok ? r.value : std::string();
  };
  EXPECT_TRUE(host.RunUntil([&] { return run(view, "document.readyState") == "complete"; }));
  std::string where = run(view, "var e = (function () {" + find + "})();"
                                "var r = e.getBoundingClientRect();"
                                "Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2)");
  std::string shown;
  if (where.find(',') != std::string::npos) {
    int x = 0, y = 0;
    xinput::ScreenPoint(GTK_WIDGET(view), std::stoi(where), std::stoi(where.substr(where.find(',') + 1)), &x, &y);
    EXPECT_TRUE(xinput::MoveTo(x, y));
    host.RunUntil([&] {
      webhost::PopupInfo popup = ShownPopup();
      return popup.view && !(shown = run(popup.view, read)).empty();
    });
    if (!shot.empty()) {
      // The picture once the pop-up is on the screen.
      EXPECT_TRUE(host.RunUntil([&] {
        webhost::PopupInfo popup = ShownPopup();
        return popup.toplevel && xinput::Mapped(popup.toplevel);
      })) << "the pop-up on the screen for " << shot;
      xinput::Screenshot(VIEW_TEST_OUT, shot);
    }
  }
  EXPECT_TRUE(xinput::MoveTo(1279, 1023));
  host.CloseView(view);
  return shown;
}

// Hovering a grid reference of the index shows the map tile it names in the
// pop-up, drawn at its size.
TEST_F(PageSetView, HoveringAGridReferenceShowsItsTile) {
  EXPECT_EQ("pic/tu10A6.jpg 160x120",
            HoverAndRead(host, "MAPADDR03.HTM",
                         "return Array.from(document.links).find(l => l.textContent == '10A6');",
                         "var i = document.images[0];"
                         "i && i.complete ? i.getAttribute('src') + ' ' + i.naturalWidth + 'x' + i.naturalHeight : ''",
                         "grid_reference_tile"));
}

// The persons and places of the study pages preview their notes.
TEST_F(PageSetView, HoveringANameOfAStudyPageShowsItsNote) {
  struct Case {
    const char* page;
    const char* tag;   // u: a person, b: a place
    const char* name;
    const char* note;  // a part of the note the pop-up shows
  } cases[] = {
      {"WORKER1.HTM", "u", "大卫", "耶西的儿子"},
      {"RUNAWAY.HTM", "b", "示剑", "以法莲山地"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page + std::string(" ") + c.name);
    std::string text = HoverAndRead(
        host, c.page,
        "return Array.from(document.getElementsByTagName('" + std::string(c.tag) + "'))"
        ".find(e => e.textContent == '" + c.name + "');",
        "document.body ? document.body.innerText : ''",
        std::string("name_note_") + c.tag);
    EXPECT_NE(std::string::npos, text.find(c.note)) << text;
  }
}

// The study pages of the daily-study tree, in groups that each open a
// bounded number of pages: the study pages of the numbered studies named
// (JDML + two digits), or the other study texts.
struct StudyGroup {
  const char* name;
  std::vector<std::string> studies;  // empty: the other study texts
};

const StudyGroup kStudyGroups[] = {
    {"Studies01to03", {"01", "02", "03"}}, {"Studies04to05", {"04", "05"}},
    {"Studies06to07", {"06", "07"}},       {"Studies08to11", {"08", "09", "10", "11"}},
    {"Study12", {"12"}},                  {"Studies13to14", {"13", "14"}},
    {"Studies16to19", {"16", "17", "18", "19"}}, {"OtherTexts", {}},
};

const std::set<std::string> kOtherStudyTexts = {"DELVEINTRO.HTM", "DELVEPSMINTRO.HTM", "KEEPWATCHSUFFRAGE.HTM",
                                                "RUNAWAY.HTM",    "WORKER1.HTM",       "WORKER2.HTM"};

bool InGroup(const StudyGroup& group, const std::string& name) {
  if (group.studies.empty()) return kOtherStudyTexts.count(name) > 0;
  if (name.rfind("JDML", 0) != 0) return false;
  for (const std::string& study : group.studies)
    if (name.compare(4, 2, study) == 0) return true;
  return false;
}

// The study pages of the page set in a group, by name.
std::vector<std::string> StudyPages(const StudyGroup& group) {
  std::vector<std::string> pages;
  for (const auto& file : fs::directory_iterator(PAGE_SET_DIR)) {
    std::string name = file.path().filename().string();
    if (InGroup(group, name)) pages.push_back(name);
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

// How many divine names a page writes in the markup that the page script
// styles: a backslash, an ideographic space, the name, a bar (GBK bytes).
int DivineNameMarks(const std::string& page) {
  static const std::string mark = "\\\xa1\xa1\xc9\xf1|";
  std::string bytes = ReadFile(fs::path(PAGE_SET_DIR) / page);
  int count = 0;
  for (size_t p = bytes.find(mark); p != std::string::npos; p = bytes.find(mark, p + mark.size())) ++count;
  return count;
}

// Every study page of the set (the numbered studies and the other texts) is
// in exactly one group, and together they write many divine names.
TEST(StudyGroups, EveryStudyPageIsInOneGroup) {
  int pages = 0, marks = 0;
  for (const auto& file : fs::directory_iterator(PAGE_SET_DIR)) {
    std::string name = file.path().filename().string();
    if (name.rfind("JDML", 0) != 0 && !kOtherStudyTexts.count(name)) continue;
    SCOPED_TRACE(name);
    ++pages;
    marks += DivineNameMarks(name);
    int groups = 0;
    for (const StudyGroup& group : kStudyGroups) groups += InGroup(group, name);
    EXPECT_EQ(1, groups);
  }
  EXPECT_EQ(72, pages);
  EXPECT_GT(marks, 60);
}

class StudyPageGroup : public PageSetView, public ::testing::WithParamInterface<StudyGroup> {};

// Every bracketed reference of a study page has become a link once the
// page has loaded, and every divine name shows as the styled name, with no
// backslash or bar left.
TEST_P(StudyPageGroup, LinksItsReferencesAndStylesTheDivineName) {
  std::vector<std::string> pages = StudyPages(GetParam());
  EXPECT_FALSE(pages.empty());
  for (const std::string& name : pages) {
    SCOPED_TRACE(name);
    WebKitWebView* view = OpenView(name);
    ASSERT_TRUE(host.RunUntil([&] { return Run(view, "String(document.getElementsByTagName('i').length > 0 || "
                                                     "document.links.length > 0)") == "true"; }));
    EXPECT_EQ("0,0,true", Run(view,
                              "var text = document.body.innerText;"
                              "[(text.match(/\\[[^\\]]*[0-9]:[0-9][^\\]]*\\]/g) || []).length,"
                              " (text.match(/[\\\\|]/g) || []).length,"
                              " Array.from(document.links).some(a => /^[0-9]{5}$/.test(a.getAttribute('href')))].join()"));
    std::string styled = Run(view,
                             "Array.from(document.getElementsByTagName('i')).filter(i => i.textContent.trim() == '神')"
                             ".map(i => getComputedStyle(i).color + ' ' + getComputedStyle(i).fontWeight).join(';')");
    int names = 0;
    std::istringstream each(styled);
    for (std::string one; std::getline(each, one, ';'); ++names) EXPECT_EQ("rgb(0, 0, 255) 700", one);
    EXPECT_EQ(DivineNameMarks(name), names);
    host.CloseView(view);
  }
}

INSTANTIATE_TEST_SUITE_P(PageSet, StudyPageGroup, ::testing::ValuesIn(kStudyGroups),
                         [](const ::testing::TestParamInfo<StudyGroup>& info) { return std::string(info.param.name); });

// The preface and the section introductions link the references they write.
TEST_F(PageSetView, IntroductionsLinkTheirReferences) {
  for (const char* name : {"EXPLAIN.HTM", "GEN5ZL.HTM", "OLDHIS.HTM", "PSAZL.HTM", "PREZL.HTM", "BINEWOLD.HTM",
                           "NEWTT.HTM", "ROMZL.HTM", "HEBZL.HTM"}) {
    SCOPED_TRACE(name);
    WebKitWebView* view = OpenView(name);
    std::string result;
    ASSERT_TRUE(host.RunUntil([&] {
      result = Run(view,
                   "var refs = Array.from(document.links).filter(a => /^[0-9]{5}$/.test(a.getAttribute('href')));"
                   "refs.length + ',' + (document.body.innerText.match(/[0-9]:[0-9]/g) || []).length");
      return result.rfind("0,", 0) != 0;
    })) << result;
    // Every reference the text shows is a link.
    size_t comma = result.find(',');
    EXPECT_EQ(result.substr(0, comma), result.substr(comma + 1));
    host.CloseView(view);
  }
}

}  // namespace
