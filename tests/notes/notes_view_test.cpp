// A note saved from a page and shown again in the reader's notes view, in
// real views. Runs under Xvfb.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/gbk.h"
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
  EXPECT_NE(std::string::npos, ReadFile(g_install->notes()).find("01001:=\r\n\x1A" "3\x1B<B>要记住</B>\r\n01002:=\r\n"));

  ScriptResult again = host.RunScript(reader, "fso.FixResult('SetNote()01001:3')");
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(GbkToUtf8("<i>note</i><Q>3</Q><B>要记住</B>"), again.value);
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

}  // namespace
