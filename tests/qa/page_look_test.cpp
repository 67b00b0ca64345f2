// How the chapter pages look in real views with the style sheets of the
// installation and of the page set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/bridge/view_installation.h"

namespace {

namespace fs = std::filesystem;

using viewtest::ReadFile;

class DemoInstallation : public viewtest::InstallationEnvironment {
 public:
  DemoInstallation() : InstallationEnvironment("qa-view") {}
  void Prepare() override {
    install().CopyDemo({"bible.ini", "bible.css", "zvqpage.js", "sys/veltaribook.txt", "sys/veltaribook.inx"});
    fs::create_directories(install().cfg() / "pic");
  }
};

[[maybe_unused]] auto* g_demo = ::testing::AddGlobalTestEnvironment(new DemoInstallation);

std::string ReaderPage(const std::string& sheet) {
  return "<html><head><link rel=stylesheet href=\"" + sheet +
         "\"></head><body><script>var fso = new ActiveXObject('zendorix.zvq');</script></body></html>";
}

class PageLook : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ServeDemoFile("bible.css", "text/css");
    host.AddPage("pageset.css", ReadFile(fs::path(PAGE_SET_DIR) / "BIBLE.CSS"), "text/css");
    host.AddPage("reader.htm", ReaderPage("bible.css"));
    host.AddPage("pagesetreader.htm", ReaderPage("pageset.css"));
  }

  // Opens the chapter `key` with each of the two style sheets and expects
  // the script's result.
  void ExpectOnChapter(const std::string& key, const std::string& script, const std::string& expected) {
    for (const char* page : {"reader.htm", "pagesetreader.htm"}) {
      SCOPED_TRACE(page);
      WebKitWebView* view = OpenView(page);
      EXPECT_EQ(expected, Run(view, "fso.openchahtm('" + key + "', -2, 'Veltari圣经');" + script));
      host.CloseView(view);
    }
  }
};

// The verse anchors (names without an address) stay plain under the mouse:
// only links take the hover and active colours.
TEST_F(PageLook, OnlyLinksLightUpUnderTheMouse) {
  ExpectOnChapter("01001",
                  "var names = 0, links = false, rules = 0;"
                  "for (const sheet of document.styleSheets)"
                  "  for (const rule of sheet.cssRules) {"
                  "    if (!rule.selectorText || !/:(hover|active)/.test(rule.selectorText)) continue;"
                  "    ++rules;"
                  "    const plain = rule.selectorText.replace(/:(hover|active)/g, '');"
                  "    for (const a of document.querySelectorAll('a')) {"
                  "      if (!a.matches(plain)) continue;"
                  "      if (a.hasAttribute('href')) links = true; else ++names;"
                  "    }"
                  "  }"
                  "[document.querySelectorAll('a[name]').length > 0 && rules >= 2, names, links].join()",
                  "true,0,true");
}

// The page key the chapter page keeps in its comment element is not shown.
TEST_F(PageLook, ThePageKeyStaysHidden) {
  ExpectOnChapter("01015",
                  "var c = document.querySelector('comment#JHZH');"
                  "[c.textContent, getComputedStyle(c).display,"
                  " document.body.innerText.includes('01015')].join()",
                  "01015,none,false");
}

// The chapter links of a long book stand apart, so that each number can be
// read and hit: no two neighbours on one line touch or overlap.
TEST_F(PageLook, ChapterLinksStandApart) {
  ExpectOnChapter("19119",
                  "var links = Array.from(document.querySelectorAll('a.z')).slice(0, 149), close = 0;"
                  "for (var i = 1; i < links.length; ++i) {"
                  "  var a = links[i - 1].getBoundingClientRect(), b = links[i].getBoundingClientRect();"
                  "  if (Math.abs(a.top - b.top) < 1 && b.left - a.right < 2) ++close;"
                  "}"
                  "[links.length, close].join()",
                  "149,0");
}

// The label of a chapter's note at its end stands without quotation marks:
// the note element is a marker, not a quotation.
TEST_F(PageLook, NoteLabelsStandWithoutQuotationMarks) {
  ExpectOnChapter("21001",
                  "var notes = Array.from(document.querySelectorAll('q'));"
                  "[notes.length > 0, notes.filter(q => {"
                  "  var plain = document.createElement('span');"
                  "  plain.style.cssText = 'font:' + getComputedStyle(q).font;"
                  "  plain.textContent = q.textContent;"
                  "  q.parentNode.insertBefore(plain, q);"
                  "  var wider = q.getBoundingClientRect().width - plain.getBoundingClientRect().width > 1;"
                  "  plain.remove();"
                  "  return wider;"
                  "}).length].join()",
                  "true,0");
}

// The chapter links of the reference tables name their chapters in words a
// reader knows, and stay single links after the page's references are linked.
TEST_F(PageLook, ReferenceTablesNameTheirChapters) {
  ServeDemoFile("zvqpage.js", "text/javascript");
  for (const char* name : {"APPENDIX7.HTM", "APPENDIX8.HTM", "APPENDIX9.HTM"}) {
    SCOPED_TRACE(name);
    host.AddPage(name, ReadFile(fs::path(PAGE_SET_DIR) / name));
    WebKitWebView* view = OpenView(name);
    EXPECT_EQ("true,0,0", Run(view,
                              "var links = Array.from(document.querySelectorAll('a'))"
                              "  .filter(a => /^[0-9]{5}$/.test(a.getAttribute('href')));"
                              "[links.length > 0, links.filter(a => !/[\u4e00-\u9fff]/.test(a.textContent)).length,"
                              " document.querySelectorAll('a a').length].join()"));
    host.CloseView(view);
  }
}

// The Bible references written into the study and reference pages become
// links when a page has loaded: none of them is left as plain text.
TEST_F(PageLook, StudyAndReferencePagesLinkTheirReferences) {
  host.AddPage("zvqpage.js", ReadFile(fs::path(PAGE_SET_DIR) / "ZVQPAGE.JS"), "text/javascript");
  int pages = 0;
  for (const auto& file : fs::directory_iterator(PAGE_SET_DIR)) {
    std::string name = file.path().filename().string();
    std::string bytes = ReadFile(file.path());
    if (name.size() < 4 || name.substr(name.size() - 4) != ".HTM" || bytes.find("zvqpage.js") == std::string::npos)
      continue;
    // Pages with references of their own (others get their text from the
    // component).
    bool references = false;
    for (size_t colon = bytes.find(':'); colon != std::string::npos && !references; colon = bytes.find(':', colon + 1))
      references = colon > 0 && colon + 1 < bytes.size() && isdigit(static_cast<unsigned char>(bytes[colon - 1])) &&
                   isdigit(static_cast<unsigned char>(bytes[colon + 1]));
    if (!references) continue;
    SCOPED_TRACE(name);
    ++pages;
    host.AddPage(name, bytes);
    WebKitWebView* view = OpenView(name);
    EXPECT_EQ("", Run(view,
                      "var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), left = [];"
                      "while (walker.nextNode()) {"
                      "  var n = walker.currentNode;"
                      "  if (n.parentElement.closest('a')) continue;"
                      "  var m = n.nodeValue.match(/[\u4e00-\u9fff]{1,2}[0-9]+:[0-9]+/g);"
                      "  if (m) left = left.concat(m);"
                      "}"
                      "left.join()"));
    host.CloseView(view);
  }
  EXPECT_GE(pages, 10);
}

// Every map page of the page set shows its picture table, and every tile of
// it is there to be shown.
TEST_F(PageLook, MapPagesShowTheirPictures) {
  ServeDemoFile("zvqpage.js", "text/javascript");
  // The test host finds a resource by the last part of its address.
  for (const auto& picture : fs::directory_iterator(viewtest::DemoCfg() / "pic"))
    host.AddPage(picture.path().filename().string(), ReadFile(picture.path()), "image/jpeg");
  int pages = 0;
  for (const auto& file : fs::directory_iterator(PAGE_SET_DIR)) {
    std::string name = file.path().filename().string();
    if (name.rfind("TU", 0) != 0) continue;
    SCOPED_TRACE(name);
    ++pages;
    host.AddPage(name, ReadFile(file.path()));
    WebKitWebView* view = OpenView(name);
    ASSERT_TRUE(host.RunUntil([&] {
      return Run(view, "String(Array.from(document.images).every(i => i.complete))") == "true";
    }));
    EXPECT_EQ("true,0", Run(view,
                            "var images = Array.from(document.images);"
                            "[images.length > 0, images.filter(i => i.naturalWidth == 0).length].join()"));
    host.CloseView(view);
  }
  EXPECT_EQ(14, pages);
}

}  // namespace
