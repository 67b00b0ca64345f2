// Study pages, the daily-study frameset and a missing installation in the
// running reader under a window manager, driven by the real pointer: names
// preview their notes as references do, the caption names the page shown,
// and a reader without its settings says so.
#include "reader_session.h"

namespace reader {
namespace {

constexpr int kWorker = 7;      // 查经: 合 神心意的工人 (worker1.htm)
constexpr int kDailyStudy = 0;  // 查经: 每日读经, the daily-study frameset

// A scene step: where the first element of the tag with the text lies in
// the page view ("at-TAG-X-Y", its middle), passed back in the address's hash.
std::string LocateStep(const std::string& tag, const std::string& text) {
  return ElementStep(tag, text,
                     "var r=e.getBoundingClientRect();location.hash='at-" + tag +
                         "-'+Math.round(r.left+r.width/2)+'-'+Math.round(r.top+r.height/2);");
}

using ReaderPages = Session;

TEST_F(ReaderPages, NamesOfPersonsAndPlacesPreviewTheirNotes) {
  ASSERT_TRUE(WithComponent());
  WriteDemoIni({});
  struct Case {
    const char* tag;  // U: a person, B: a place
    const char* name;
  } cases[] = {{"U", "大卫"}, {"B", "伯利恒"}};
  std::vector<std::string> steps = {"wait-loads 1", "tree 2 " + std::to_string(kWorker), "wait-loads 2"};
  for (const Case& c : cases) {
    std::string pinned = std::string("pinned-") + c.tag;
    steps.push_back(LocateStep(c.tag, c.name));
    steps.push_back(std::string("wait-address #at-") + c.tag);
    for (const std::string& step : Pause(pinned + ".txt")) steps.push_back(step);
  }
  steps.push_back("close");
  Start(steps);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pinned = std::string("pinned-") + c.tag;
    auto d = Await(pinned + ".txt");
    Box view = BoxOf(d["page0.view00.rect"]);
    ASSERT_FALSE(view.empty());
    int x = 0, y = 0;
    ASSERT_EQ(sscanf(HashText(d["page0.address"]).substr(5).c_str(), "%d-%d", &x, &y), 2) << d["page0.address"];
    MoveTo(view.x + x - 8, view.y + y);
    MoveTo(view.x + x, view.y + y);
    EXPECT_TRUE(WaitFor([] { return ShownPopups().size() == 1; }, 4000)) << "no preview of the name";
    Shot(ShotPath(std::string("name_preview_") + c.tag), Box{0, 0, 1280, 1024});
    if (!ShownPopups().empty())
      EXPECT_NE(ShownPopups()[0].name.find(c.name), std::string::npos) << ShownPopups()[0].name;
    // Off the name and off the page: the preview goes.
    MoveTo(5, 1000);
    EXPECT_TRUE(WaitFor([] { return ShownPopups().empty(); }, 3000));
    Go(pinned + ".txt");
  }
  EXPECT_EQ(Finish(), 0);
}

TEST_F(ReaderPages, CaptionNamesTheFramesetAfterTheNextAndThePreviousDay) {
  ASSERT_TRUE(WithComponent());
  WriteDemoIni({});
  // A caption the frames would send late is given its time.
  std::vector<std::string> steps = {"wait-loads 1", "tree 2 " + std::to_string(kDailyStudy), "wait-loads 2",
                                    "wait-dump page0.title", kWhatMustNotCome};
  auto add = [&](std::vector<std::string> more) { steps.insert(steps.end(), more.begin(), more.end()); };
  add(Pause("frameset.txt"));
  add({kWhatMustNotCome});
  add(Pause("next.txt"));
  add({kWhatMustNotCome});
  add(Pause("prev.txt"));
  steps.push_back("close");
  Start(steps);
  auto d = Await("frameset.txt");
  std::string tab = d["page0.title"];
  ASSERT_FALSE(tab.empty()) << d["page0.address"] << " loads " << d["page0.loads"];
  EXPECT_EQ(MainCaption(), "Pendrik - " + tab);
  for (auto [tool, pause, next] : {std::make_tuple(ID_NEXT_DAY, "frameset.txt", "next.txt"),
                                   std::make_tuple(ID_PREV_DAY, "next.txt", "prev.txt")}) {
    SCOPED_TRACE(tool);
    Box button = BoxOf(d[ToolRect(tool)]);
    ASSERT_FALSE(button.empty());
    ClickAt(button.cx(), button.cy());
    Go(pause);
    d = Await(next);
    EXPECT_EQ(d["page0.title"], tab) << "the tab names the frameset";
    // Read as every other caption, after the program's name.
    EXPECT_EQ(MainCaption(), "Pendrik - " + tab);
    EXPECT_EQ(MainCaption().find("页1"), std::string::npos) << MainCaption();
  }
  Shot(ShotPath("frameset_caption"), Box{0, 0, 1280, 1024});
  Go("prev.txt");
  EXPECT_EQ(Finish(), 0);
}

// Ctrl+C copies a selection as the reader's Copy does: the note marks and
// verse numbers (SUP) stay out, whatever the browser would copy.
TEST_F(ReaderPages, CtrlCCopiesTheSelectionWithoutNoteMarks) {
  ASSERT_TRUE(WithComponent());
  // Genesis opens at chapter 4 ("$" is 32 + 4); no preview comes up while
  // the pointer crosses the mark.
  std::string bookPage(68, '!');
  bookPage[1] = '$';
  WriteDemoIni({"BOOKDEFAULT=1", "BOOKPAGE=" + bookPage, "EXTENDNOTE=0"});
  // Where "生了该隐" starts and "，便说" ends around the note mark of 4:1, in
  // the page view, and the mark's text.
  const std::string locate =
      "js (function f(n){var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT),t,a=null,b=null;"
      "while((t=w.nextNode())){if(!a&&t.data.indexOf('生了该隐')>=0)a=t;"
      "else if(a&&t.data.indexOf('，便说')==0){b=t;break;}}"
      "if(!a||!b){if(n>0)setTimeout(function(){f(n-1);},100);else location.hash='missing';return;}"
      "var r=document.createRange(),i=a.data.indexOf('生了该隐');r.setStart(a,i);r.setEnd(a,i+1);"
      "var p=r.getBoundingClientRect();r.setStart(b,2);r.setEnd(b,3);var q=r.getBoundingClientRect();"
      "var m=a.nextSibling?a.nextSibling.textContent:'';"
      "location.hash='sel-'+Math.round(p.left+2)+'-'+Math.round(p.top+p.height/2)+'-'+Math.round(q.right-2)+'-'"
      "+Math.round(q.top+q.height/2)+'-'+encodeURIComponent(m);})(50);";
  const fs::path copied = root_ / "copied.txt";
  std::vector<std::string> steps = {"wait-loads 1", "tree 1 3", "wait-title 创4", locate, "wait-address #sel-",
                                    "set-clipboard before"};
  for (const std::string& step : Pause("selected.txt")) steps.push_back(step);
  // A copy of the browser's own would come after the component's.
  steps.insert(steps.end(), {"wait-clipboard-not before", kWhatMustNotCome, "clipboard " + copied.string()});
  for (const std::string& step : Pause("copied")) steps.push_back(step);
  steps.push_back("close");
  Start(steps);
  auto d = Await("selected.txt");
  Box view = BoxOf(d["page0.view00.rect"]);
  ASSERT_FALSE(view.empty());
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const std::string where = HashText(d["page0.address"]);
  ASSERT_EQ(sscanf(where.c_str(), "sel-%d-%d-%d-%d-", &x1, &y1, &x2, &y2), 4) << where;
  EXPECT_FALSE(where.substr(where.rfind('-') + 1).empty()) << "the verse has its note mark: " << where;
  Drag(view.x + x1, view.y + y1, view.x + x2, view.y + y2);
  Xdo("key ctrl+c");
  Go("selected.txt");
  Await("copied");
  Shot(ShotPath("ctrl_c_selection"), Box{0, 0, 1280, 1024});
  EXPECT_EQ(ReadFile(copied), "生了该隐，便说");
  Go("copied");
  EXPECT_EQ(Finish(), 0);
}

TEST_F(ReaderPages, WithoutItsSettingsFolderTheReaderSaysWhatIsMissing) {
  ASSERT_TRUE(WithComponent());
  fs::remove_all(root_ / "cfg");
  std::vector<std::string> steps = {"wait-loads 1", TextStep(), "wait-address #text-",
                                    "wait-dump title~找不到设置"};
  for (const std::string& step : Pause("start.txt")) steps.push_back(step);
  steps.push_back("close");
  Start(steps);
  auto d = Await("start.txt");
  Shot(ShotPath("no_settings"), Box{0, 0, 1280, 1024});
  std::string text = HashText(d["page0.address"]);
  EXPECT_NE(text.find("找不到设置文件夹"), std::string::npos) << text;
  EXPECT_NE(text.find((root_ / "cfg").string()), std::string::npos) << text;
  EXPECT_NE(MainCaption().find("找不到设置"), std::string::npos) << MainCaption();
  Go("start.txt");
  EXPECT_EQ(Finish(), 0);
}

}  // namespace
}  // namespace reader
