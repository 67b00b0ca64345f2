// Back and forward in the running reader after choices in the Bible tree,
// and keys that name nothing, driven by the real pointer under a window
// manager: the page shows where history leads, and a page that says what
// was not found (never a blank page under the start-up caption).
#include "reader_session.h"

namespace reader {
namespace {

constexpr int kPentateuch = 2;  // 摩西五经, the page 五经总论
constexpr int kGenesis = 3;
constexpr int kExodus = 4;
constexpr int kHistories = 8;  // 旧约历史书, a page of its own

class ReaderHistory : public Session {
 protected:
  // Clicks the screen rectangle of a dump's key, then lets the script go on
  // and returns its next dump.
  std::map<std::string, std::string> ClickAndAwait(const std::map<std::string, std::string>& d,
                                                    const std::string& key, const std::string& pause,
                                                    const std::string& next) {
    Box box = BoxOf(d.count(key) ? d.at(key) : "");
    EXPECT_FALSE(box.empty()) << key;
    ClickAt(box.cx(), box.cy());
    Go(pause);
    return Await(next);
  }
};

TEST_F(ReaderHistory, BackAndForwardAfterTreeChoicesShowTheirPagesInThePage) {
  ASSERT_TRUE(WithComponent());
  WriteDemoIni({"BOOKDEFAULT=0"});
  std::vector<std::string> steps = {"wait-loads 1", "reveal 1 " + std::to_string(kGenesis)};
  auto add = [&](std::vector<std::string> more) { steps.insert(steps.end(), more.begin(), more.end()); };
  add(Pause("tree.txt"));
  add({"wait-title 创1"});
  add(Pause("genesis.txt"));
  add({"wait-title 出1"});
  add(Pause("exodus.txt"));
  add({"wait-title 创1"});
  add(Pause("back.txt"));
  add({"wait-title 出1"});
  add(Pause("forward.txt"));
  steps.push_back("close");
  Start(steps);

  auto d = Await("tree.txt");
  d = ClickAndAwait(d, Tree(ID_PANE_BIBLE, "rect." + Id(kGenesis)), "tree.txt", "genesis.txt");
  ASSERT_NE(d["page0.title"].find("创1"), std::string::npos) << d["page0.title"];
  d = ClickAndAwait(d, Tree(ID_PANE_BIBLE, "rect." + Id(kExodus)), "genesis.txt", "exodus.txt");
  ASSERT_NE(d["page0.title"].find("出1"), std::string::npos) << d["page0.title"];

  // Back on the toolbar: Genesis 1 in the page, and nothing over it.
  d = ClickAndAwait(d, ToolRect(ID_BACK), "exodus.txt", "back.txt");
  Shot(ShotPath("history_back"), Box{0, 0, 1280, 1024});
  EXPECT_TRUE(ShownPopups().empty()) << "Back opened the entry in a pop-up";
  EXPECT_NE(d["page0.title"].find("创1"), std::string::npos) << d["page0.title"];
  // The pointer crossing the page leaves it so.
  Box view = BoxOf(d["page0.view00.rect"]);
  MoveTo(view.cx(), view.cy());
  MoveTo(view.cx() + 50, view.cy() + 30);
  Sleep(kWhatMustNotComeMs);
  EXPECT_NE(MainCaption().find("创1"), std::string::npos) << MainCaption();

  d = ClickAndAwait(d, ToolRect(ID_FORWARD), "back.txt", "forward.txt");
  EXPECT_TRUE(ShownPopups().empty());
  EXPECT_NE(d["page0.title"].find("出1"), std::string::npos) << d["page0.title"];
  EXPECT_NE(MainCaption().find("出1"), std::string::npos) << MainCaption();
  Go("forward.txt");
  EXPECT_EQ(Finish(), 0);
}

// Static pages and chapters in one history: from the preface, a chapter,
// then two pages of their own; Back three times walks back to the preface,
// Forward three times to the last page again.
TEST_F(ReaderHistory, BackAndForwardWalkStaticPagesAndChaptersAlike) {
  ASSERT_TRUE(WithComponent());
  WriteDemoIni({"BOOKDEFAULT=0"});
  struct Visit {
    int record;  // chosen in the Bible tree; 0: a toolbar button
    int tool;
    const char* shows;  // in the page's title and the caption
  } visits[] = {
      {kGenesis, 0, "创1"},       {kPentateuch, 0, "五经总论"}, {kHistories, 0, "旧约历史书"},
      {0, ID_BACK, "五经总论"},   {0, ID_BACK, "创1"},          {0, ID_BACK, "序言"},
      {0, ID_FORWARD, "创1"},     {0, ID_FORWARD, "五经总论"},  {0, ID_FORWARD, "旧约历史书"},
  };
  std::vector<std::string> steps = {"wait-loads 1", "wait-title 序言"};
  auto add = [&](std::vector<std::string> more) { steps.insert(steps.end(), more.begin(), more.end()); };
  std::string pause = "start.txt";
  for (const Visit& v : visits) {
    if (v.record) add({"reveal 1 " + std::to_string(v.record)});
    add(Pause(pause));
    add({std::string("wait-title ") + v.shows});
    pause = std::string("visit-") + v.shows + "-" + std::to_string(&v - visits) + ".txt";
  }
  add(Pause(pause));
  steps.push_back("close");
  Start(steps);

  auto d = Await("start.txt");
  std::string previous = "start.txt";
  for (const Visit& v : visits) {
    SCOPED_TRACE(std::to_string(&v - visits) + " " + v.shows);
    const std::string next = std::string("visit-") + v.shows + "-" + std::to_string(&v - visits) + ".txt";
    d = ClickAndAwait(d, v.record ? Tree(ID_PANE_BIBLE, "rect." + Id(v.record)) : ToolRect(v.tool), previous, next);
    ASSERT_FALSE(d.empty()) << "the page never showed " << v.shows;
    EXPECT_NE(d["page0.title"].find(v.shows), std::string::npos) << d["page0.title"];
    EXPECT_NE(MainCaption().find(v.shows), std::string::npos) << MainCaption();
    EXPECT_TRUE(ShownPopups().empty()) << "the entry opened in a pop-up";
    previous = next;
  }
  Shot(ShotPath("history_walk"), Box{0, 0, 1280, 1024});
  Go(previous);
  EXPECT_EQ(Finish(), 0);
}

TEST_F(ReaderHistory, KeysThatNameNothingShowAPageSayingWhatIsMissing) {
  ASSERT_TRUE(WithComponent());
  // Genesis comes up at its last-read chapter, 51, which it does not have
  // ("S" is chapter 83 - 32); links open in the page.
  std::string bookPage(68, '!');
  bookPage[1] = 'S';
  WriteDemoIni({"BOOKDEFAULT=1", "BOOKPAGE=" + bookPage, "ISNOPAD=1"});
  // The outline text is missing from this installation.
  fs::remove(root_ / "cfg" / "sys" / "outline.txt");
  fs::remove(root_ / "cfg" / "sys" / "outline.inx");
  struct Case {
    const char* key;
    const char* says;  // in the page's text
  } cases[] = {
      {"99999", "圣经中没有这一章"},
      {"nosuchtext", "没有找到文本文件“nosuchtext.txt”"},
      {"outline#5", "没有找到文本文件“outline.txt”"},
      // The caption names the key as it was typed, not as the page escapes it.
      {"x&y", "没有找到文本文件“x&y.txt”"},
  };
  std::vector<std::string> steps = {"wait-loads 1", "reveal 1 " + std::to_string(kGenesis)};
  auto add = [&](std::vector<std::string> more) { steps.insert(steps.end(), more.begin(), more.end()); };
  add(Pause("tree.txt"));
  add({"wait-title 01051"});
  add(Pause("chapter.txt"));
  for (const Case& c : cases) {
    // A link to the key, where the test can click it.
    std::string name = std::string("case-") + c.key;
    add({std::string("js var a=document.createElement('a');a.href='") + c.key +
             "';a.innerText='link';var s=a.style;s.position='fixed';s.left='40px';s.top='60px';"
             "s.display='block';s.width='160px';s.height='40px';s.zIndex=99;document.body.appendChild(a);"
             "location.hash='linked';",
         "wait-address #linked"});
    add(Pause(name));
    // The page of the key, once loaded whole, passes back its text.
    add({"wait-title " + std::string(c.key).substr(0, std::string(c.key).find('#')), TextStep(),
         "wait-address #text-"});
    add(Pause(name + "-shown"));
  }
  steps.push_back("close");
  Start(steps);

  auto d = Await("tree.txt");
  d = ClickAndAwait(d, Tree(ID_PANE_BIBLE, "rect." + Id(kGenesis)), "tree.txt", "chapter.txt");
  Shot(ShotPath("missing_chapter"), Box{0, 0, 1280, 1024});
  EXPECT_NE(d["page0.title"].find("01051"), std::string::npos) << d["page0.title"];
  EXPECT_EQ(MainCaption().find("页1"), std::string::npos) << MainCaption();
  EXPECT_NE(MainCaption().find("01051"), std::string::npos) << MainCaption();
  std::string previous = "chapter.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string name = std::string("case-") + c.key;
    Go(previous);
    d = Await(name);
    Box view = BoxOf(d["page0.view00.rect"]);
    ClickAt(view.x + 120, view.y + 80);
    Go(name);
    d = Await(name + "-shown");
    std::string key = c.key;
    EXPECT_NE(d["page0.title"].find(key.substr(0, key.find('#'))), std::string::npos) << d["page0.title"];
    std::string decoded = HashText(d["page0.address"]);
    EXPECT_NE(decoded.find(c.says), std::string::npos) << decoded;
    EXPECT_NE(MainCaption().find(std::string("找不到“") + c.key + "”"), std::string::npos) << MainCaption();
    previous = name + "-shown";
  }
  Shot(ShotPath("missing_text"), Box{0, 0, 1280, 1024});
  Go(previous);
  EXPECT_EQ(Finish(), 0);
}

}  // namespace
}  // namespace reader
