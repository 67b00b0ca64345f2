// Characters that GBK lacks in the running reader, driven by real keys and
// the real pointer: Numbers 15 keeps its three 䍁 through the layout keys,
// the toolbar's Copy puts them on the clipboard, and a setting a page writes
// with such characters comes back to the page as they were.
#include "reader_session.h"

namespace reader {
namespace {

constexpr int kNumbers = 6;  // the Bible tree's record of 民数记
// 䍁 (U+4341), in the page's script and in UTF-8.
const char kTasselScript[] = "\\u4341";
const char kTassel[] = "\xE4\x8D\x81";

// The demo settings with Numbers opening at chapter 15 ("BOOKPAGE" holds
// chapter + 32 at the book's place).
std::vector<std::string> AtNumbers15() {
  std::string bookPage(68, '!');
  bookPage[4] = static_cast<char>(15 + 32);
  return {"BOOKDEFAULT=1", "BOOKPAGE=" + bookPage};
}

// A scene step: once the page body differs from what it was at the last such
// step (at most five seconds), the count of 䍁 in the page's text is passed
// back in the address's hash as `label` + "-" + the count.
std::string CountStep(const std::string& label) {
  return "js (function f(n){var b=document.body.innerHTML;if(b==window.countedBody&&n>0){"
         "setTimeout(function(){f(n-1);},100);return;}window.countedBody=b;location.hash='" +
         label + "-'+(document.body.innerText.split('" + kTasselScript + "').length-1);})(50);";
}

using ReaderCharacters = Session;

TEST_F(ReaderCharacters, LayoutKeysKeepTheCharactersOfTheChapter) {
  ASSERT_TRUE(WithComponent());
  ASSERT_TRUE(WriteDemoIni(AtNumbers15()));
  Start(Steps({{"wait-loads 1", "tree 1 " + std::to_string(kNumbers), "wait-loads 2", "wait-title 民15",
                 CountStep("shown"), "wait-address #shown-", "focus-page"},
                Pause("shown.txt"),
                {CountStep("plus"), "wait-address #plus-"},
                Pause("plus.txt"),
                {CountStep("minus"), "wait-address #minus-"},
                Pause("minus.txt"),
                {"close"}}));

  auto d = Await("shown.txt");
  EXPECT_EQ(HashText(d["page0.address"]), "shown-3") << "Numbers 15 shows its three " << kTassel;
  Box view = BoxOf(d["page0.view00.rect"]);
  MoveTo(view.cx(), view.cy());
  // One verse a line, then the running text again.
  Xdo("key plus");
  Go("shown.txt");
  d = Await("plus.txt");
  EXPECT_EQ(HashText(d["page0.address"]), "plus-3") << "after +";
  Shot(ShotPath("characters_plus"), Box{0, 0, 1280, 1024});
  Xdo("key minus");
  Go("plus.txt");
  d = Await("minus.txt");
  EXPECT_EQ(HashText(d["page0.address"]), "minus-3") << "after -";
  Go("minus.txt");
  EXPECT_EQ(Finish(), 0);
}

TEST_F(ReaderCharacters, ToolbarCopyPutsTheCharactersOnTheClipboard) {
  ASSERT_TRUE(WithComponent());
  ASSERT_TRUE(WriteDemoIni(AtNumbers15()));
  // 作䍁子 selected in the page.
  const std::string select =
      "js (function f(n){var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT),t;"
      "while((t=w.nextNode())){var i=t.data.indexOf('\\u4f5c" + std::string(kTasselScript) +
      "\\u5b50');if(i>=0){var r=document.createRange();r.setStart(t,i);r.setEnd(t,i+3);"
      "var s=getSelection();s.removeAllRanges();s.addRange(r);location.hash='selected';return;}}"
      "if(n>0)setTimeout(function(){f(n-1);},100);else location.hash='missing';})(50);";
  Start(Steps({{"wait-loads 1", "tree 1 " + std::to_string(kNumbers), "wait-loads 2", "wait-title 民15", select,
                 "wait-address #selected"},
                Pause("selected.txt"),
                {"wait-dump searchwords~zq8"},
                Pause("pasted.txt"),
                {"close"}}));

  auto d = Await("selected.txt");
  ASSERT_NE(d["page0.address"].find("#selected"), std::string::npos) << d["page0.address"];
  Click(BoxOf(d[ToolRect(ID_EDIT_COPY)]));
  // Pasted into the search words' box, as a user would, and kept there by
  // Enter ("zq8" tells the test the box took the keys).
  Click(BoxOf(d["searchwords.rect"]));
  Xdo("key ctrl+a");
  Xdo("key ctrl+v");
  Xdo("type zq8");
  Xdo("key Return");
  Go("selected.txt");
  d = Await("pasted.txt");
  const std::string words = d["searchwords"];
  EXPECT_NE(words.find(std::string("作") + kTassel + "子zq8|"), std::string::npos) << words;
  Go("pasted.txt");
  EXPECT_EQ(Finish(), 0);
}

TEST_F(ReaderCharacters, ASettingWrittenByAPageKeepsItsCharacters) {
  ASSERT_TRUE(WithComponent());
  ASSERT_TRUE(WriteDemoIni({}));
  // 𠮷😀한국, none of them in GBK, written and read back by the page.
  const std::string words = "\\ud842\\udfb7\\ud83d\\ude00\\ud55c\\uad6d";
  Start(Steps({{"wait-loads 1", "tree 1 " + std::to_string(kNumbers), "wait-loads 2", "wait-title 民",
                 "js fso.getcfg('SEARCH=" + words +
                     "');location.hash='read-'+encodeURIComponent(fso.getcfg('SEARCH='));",
                 "wait-address #read-"},
                Pause("read.txt"),
                {"close"}}));
  auto d = Await("read.txt");
  EXPECT_EQ(HashText(d["page0.address"]), "read-\xF0\xA0\xAE\xB7\xF0\x9F\x98\x80\xED\x95\x9C\xEA\xB5\xAD");
  EXPECT_EQ(IniValue(Ini(), "SEARCH"), "&#134071;&#128512;&#54620;&#44397;");
  Go("read.txt");
  EXPECT_EQ(Finish(), 0);
}

}  // namespace
}  // namespace reader
