// A note saved from a page and shown again in the reader's notes view, in
// real views. Runs under Xvfb.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/gbk.h"
#include "platform/text/script_string.h"
#include "tests/bridge/view_installation.h"
#include "tests/search/installation.h"

namespace {

using namespace u4test;

// The installation the web process works in (its working directory) and the
// home folder whose Documents folder holds the notes, with the component
// registered in a private registry; made before the first view starts the
// web process.
class NotesInstallation : public ::testing::Environment {
 public:
  void SetUp() override {
    install_.WriteSettings("WRITER=demo\r\n",
                           "[INX]\r\nWRITOR=%writor%,:=\r\n[NOTE]\r\nNONOTE=\r\nMKCOLOR=<i>note</i>\r\n");
    fs::create_directories(install_.root() / "Documents" / "pendrik");
    setenv("HOME", install_.root().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (install_.root() / ".config").c_str(), 1);
    ASSERT_TRUE(viewtest::RegisterAndEnter(install_.root()));
  }
  fs::path notes() const { return install_.root() / "Documents" / "pendrik" / "demo.nte"; }
  std::string settings() const { return install_.Settings(); }

 private:
  Installation install_;
};

NotesInstallation* const g_install =
    static_cast<NotesInstallation*>(::testing::AddGlobalTestEnvironment(new NotesInstallation));

const char kPage[] = "<html><body><script>var fso = new ActiveXObject('zendorix.zvq');</script></body></html>";

// The notes view ("Note.htm") and a page of the reader, both creating the
// component.
void OpenViews(BridgeHost& host, WebKitWebView** notesView, WebKitWebView** reader) {
  host.AddPage("Note.htm", kPage);
  host.AddPage("reader.htm", kPage);
  *notesView = host.NewView();
  ASSERT_TRUE(host.LoadPage(*notesView, "Note.htm"));
  *reader = host.NewView();
  ASSERT_TRUE(host.LoadPage(*reader, "reader.htm"));
}

TEST(NotesInView, ANoteSavedFromAPageIsShownAgainInTheNotesView) {
  BridgeHost& host = BridgeHost::Get();
  WebKitWebView *notesView = nullptr, *reader = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenViews(host, &notesView, &reader));

  // Scripts and their results are UTF-8; the literals here are GBK.
  ScriptResult shown = host.RunScript(reader, GbkToUtf8("fso.FixResult('SetNote()01001:3')"));
  ASSERT_TRUE(shown.ok) << shown.error;
  EXPECT_EQ(GbkToUtf8("<i>note</i>您没有 <font color=red weight=bold>创1:3</font> 的笔记心得。"), shown.value);
  EXPECT_EQ(10701u, ReadFile(g_install->notes()).size());

  ScriptResult saved = host.RunScript(reader, GbkToUtf8("fso.FixResult('<B>要记住</B>Save:=WRITOR;01001:3')"));
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_NE(std::string::npos, ReadFile(g_install->notes()).find("01001:=\r\n\x1A" "3\x1B<b>要记住</b>\r\n01002:=\r\n"));

  ScriptResult again = host.RunScript(reader, "fso.FixResult('SetNote()01001:3')");
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(GbkToUtf8("<i>note</i><Q>3</Q><b>要记住</b>"), again.value);
  ScriptResult body = host.RunScript(notesView, "document.body.innerText + '|' + document.querySelectorAll('b').length");
  ASSERT_TRUE(body.ok) << body.error;
  EXPECT_EQ(GbkToUtf8("note3要记住|1"), body.value);
  host.CloseView(reader);
  host.CloseView(notesView);
}

// A note keeps characters that GBK lacks: stored as character references,
// shown as themselves.
TEST(NotesInView, ANoteKeepsEveryCharacter) {
  BridgeHost& host = BridgeHost::Get();
  WebKitWebView *notesView = nullptr, *reader = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenViews(host, &notesView, &reader));
  // The first look makes the notes file.
  ASSERT_TRUE(host.RunScript(reader, "fso.FixResult('SetNote()01001:5')").ok);
  ScriptResult saved =
      host.RunScript(reader, "fso.FixResult('\\u{2B21F}\\u{1F600}\\u4341\\u20AC noteSave:=WRITOR;01001:5')");
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_NE(std::string::npos, ReadFile(g_install->notes()).find("\x1A" "5\x1B&#176671;&#128512;&#17217;&#8364; note"));
  ScriptResult shown = host.RunScript(
      reader, "var d = document.createElement('div'); d.innerHTML = fso.FixResult('SetNote()01001:5'); d.innerText");
  ASSERT_TRUE(shown.ok) << shown.error;
  EXPECT_EQ("note5\xF0\xAB\x88\x9F\xF0\x9F\x98\x80\xE4\x8D\x81\xE2\x82\xAC note", shown.value);
  host.CloseView(reader);
  host.CloseView(notesView);
}

// What in the notes view's page would run: script-like elements, event
// handlers and script addresses, listed ("" when none).
const char kLiveMarkup[] =
    "(function(){var bad=[];var all=document.body.getElementsByTagName('*');"
    "for(var i=0;i<all.length;i++){var e=all[i],t=e.tagName.toLowerCase();"
    "if(/^(script|style|iframe|frame|frameset|object|embed|applet|svg|math|meta|link|base|template)$/.test(t))"
    "bad.push(t);"
    "for(var k=0;k<e.attributes.length;k++){var n=e.attributes[k].name.toLowerCase(),"
    "v=e.attributes[k].value.replace(/[\\x00-\\x20]/g,'').toLowerCase();"
    "if(n.indexOf('on')==0)bad.push(n);if(/^(javascript|vbscript|data):/.test(v))bad.push(n+'='+v);}}"
    "return bad.join(',');})()";

// Notes that would write a setting if their markup ran in the notes view.
const char* const kHostileNotes[] = {
    "<img src=x onerror=\"new ActiveXObject('zendorix.zvq').getcfg('WRITER=pwned')\">hi",
    "<IMG SRC=x ONERROR=\"new ActiveXObject('zendorix.zvq').getcfg('WRITER=pwned')\">",
    "<script>new ActiveXObject('zendorix.zvq').getcfg('WRITER=pwned')</script>s",
    "<b onmouseover=\"new ActiveXObject('zendorix.zvq').getcfg('WRITER=pwned')\">b</b>",
    "<a href=\"javascript:new ActiveXObject('zendorix.zvq').getcfg('WRITER=pwned')\">l</a>",
    "<a href=\"&#106;ava&#x73;cript&#58;new ActiveXObject('zendorix.zvq').getcfg('WRITER=pwned')\">l</a>",
    "<iframe src=\"javascript:new ActiveXObject('zendorix.zvq').getcfg('WRITER=pwned')\"></iframe>f",
    "<svg><image href=x onerror=\"new ActiveXObject('zendorix.zvq').getcfg('WRITER=pwned')\"/></svg>",
    "<b><i><img src=x onerror=\"new ActiveXObject('zendorix.zvq').getcfg('WRITER=pwned')\" </i>",
    "<!-- --!><img src=x onerror=\"new ActiveXObject('zendorix.zvq').getcfg('WRITER=pwned')\"> -->",
    "<object data=\"javascript:new ActiveXObject('zendorix.zvq').getcfg('WRITER=pwned')\"></object>o",
};

// Shows verse 7's note in the notes view and returns what in the view would
// run; the settings must not have changed.
std::string ShowAndLook(BridgeHost& host, WebKitWebView* reader, WebKitWebView* notesView) {
  ScriptResult shown = host.RunScript(reader, "fso.FixResult('SetNote()01001:7')");
  EXPECT_TRUE(shown.ok) << shown.error;
  ScriptResult live = host.RunScript(notesView, kLiveMarkup);
  EXPECT_TRUE(live.ok) << live.error;
  ScriptResult body = host.RunScript(notesView, "document.body.innerHTML");
  return live.value + (live.value.empty() ? "" : " in " + body.value);
}

// A hostile note, saved through the page's save or put into the notes file
// as a notes file taken in from someone else would hold it, shows without
// anything that runs.
TEST(NotesInView, NoMarkupOfANoteRuns) {
  BridgeHost& host = BridgeHost::Get();
  WebKitWebView *notesView = nullptr, *reader = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenViews(host, &notesView, &reader));
  ASSERT_TRUE(host.RunScript(reader, "fso.FixResult('SetNote()01001:7')").ok);
  const std::string settings = g_install->settings();
  const std::string fresh = ReadFile(g_install->notes());
  for (const char* note : kHostileNotes) {
    SCOPED_TRACE(note);
    // Saved by a page.
    ScriptResult saved =
        host.RunScript(reader, "fso.FixResult(" + ScriptString(std::string(note) + "Save:=WRITOR;01001:7") + ")");
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ("", ShowAndLook(host, reader, notesView));
    // Written into the file by others.
    std::string file = fresh;
    file.insert(file.find("01001:=\r\n") + 9, std::string("\x1A" "7\x1B") + note + "\r\n");
    WriteFile(g_install->notes(), file);
    EXPECT_EQ("", ShowAndLook(host, reader, notesView));
    // A last look after the page has had its turn: nothing wrote a setting.
    ASSERT_TRUE(host.RunScript(notesView, "1").ok);
    EXPECT_TRUE(settings == g_install->settings()) << "bible.ini changed";
  }
  host.CloseView(reader);
  host.CloseView(notesView);
}

}  // namespace
