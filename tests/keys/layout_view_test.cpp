// The "+" and "-" layout keys on the body as the real engine writes it out
// (quoted attribute values, LF line breaks), typed on the keyboard (real X
// input): a chapter page of the demo puts every verse on its own line, a
// study page takes its compact layout row by row, and "-" gives each page
// back byte for byte, letter case included. Runs on a display of its own
// (add_view_test's OWN_DISPLAY).
#include <gtest/gtest.h>

#include <string>

#include "tests/bridge/view_installation.h"
#include "tests/bridge/x_input.h"

namespace {

using namespace xinput;

// The demo installation: its message list names a study page by the mark
// "<!--study-->" (item 63).
class Demo : public viewtest::InstallationEnvironment {
 public:
  Demo() : InstallationEnvironment("layout-view") {}
  void Prepare() override { install().CopyWholeDemo(); }
};

::testing::Environment* const g_demo = ::testing::AddGlobalTestEnvironment(new Demo);

// The page script's key handler.
const char kPage[] =
    "<html><body><script>var fso = new ActiveXObject('zendorix.zvq');"
    "document.documentElement.onkeypress = function () { fso.pF10(); };</script></body></html>";

// A study page as its builder writes it (unquoted attributes, CR LF), with
// a parallel English line, a mixed-case id and a picture name.
const char kStudyPage[] =
    "<html><body><script>var fso = new ActiveXObject('zendorix.zvq');"
    "document.documentElement.onkeypress = function () { fso.pF10(); };</script>"
    "<!--study-->\r\n"
    "<p id=Gen1>In the Beginning</p><img name=Map01A src=x.png width=8 height=8>\r\n"
    "<br><a name=1></a><strong>\xCC\xE2</strong>\xA1\xA1<br>\xA1\xA1x\r\n"  // 题
    "<big>\xB4\xF3</big>y<hr>\r\nz\r\n"                                 // 大
    "<table><tr><td valign=top>\xBC\xD7</td>"                           // 甲
    "<td class=td1 valign=top>\xA1\xA1\xA1\xA1<font color=red>\xD2\xD2</font></td></tr></table>\r\n"  // 乙
    "w\xA1\xA1\xA1\xA1<strong>s</strong><br>\xA1\xA1\xA1\xA1<br>v</body></html>";

class LayoutInView : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WindowManagerRuns()) << "no window manager runs on this display";
    host.AddPage("p.htm", kPage);
    host.AddPage("study.htm", kStudyPage);
  }
  std::string Body(WebKitWebView* view) { return Run(view, "document.body.innerHTML"); }
  // Types a key into the view and waits until the body has changed.
  std::string Type(WebKitWebView* view, const char* key) {
    std::string before = Body(view);
    EXPECT_TRUE(Keys({key}));
    std::string after;
    host.RunUntil([&] { return (after = Body(view)) != before; });
    return after;
  }
  WebKitWebView* Focused(const std::string& page) {
    WebKitWebView* view = OpenView(page);
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    EXPECT_TRUE(host.RunUntil([&] { return Mapped(top); }));
    EXPECT_TRUE(Activate(top));
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return view;
  }
};

TEST_F(LayoutInView, PlusPutsEachVerseOfAChapterOnItsLineAndMinusGivesItBack) {
  WebKitWebView* view = Focused("p.htm");
  Run(view, "fso.openchahtm('01001', -2, ''); 0");
  const std::string running = Body(view);
  ASSERT_NE(std::string::npos, running.find("<s>31</s>"));
  std::string lines = Type(view, "plus");
  EXPECT_EQ("31", Run(view, "String(document.body.innerHTML.split('<br><s>').length - 1)"));
  EXPECT_EQ(std::string::npos, lines.find("\r"));
  Screenshot(VIEW_TEST_OUT, "chapter-lines");
  EXPECT_EQ(running, Type(view, "minus"));
  host.CloseView(view);
}

TEST_F(LayoutInView, StudyPageRowsMatchTheEnginesMarkupAndMinusRestoresIt) {
  WebKitWebView* view = Focused("study.htm");
  const std::string running = Body(view);
  // The engine's own form of the page.
  ASSERT_NE(std::string::npos, running.find("<td valign=\"top\">")) << running;
  ASSERT_NE(std::string::npos, running.find("<hr>\nz")) << running;
  const std::string compact = Type(view, "plus");
  struct Row {
    const char* what;
    const char* present;
    const char* absent;
  };
  const Row rows[] = {
      {"A1 no break before an anchor", "<a name=\"1\">", "<br><a name"},
      {"A2 a heading's indent", "</strong>\u3000x", "</strong>\u3000<br>"},
      {"A3 a rule indents the next line", "<hr>\u3000\u3000z", "<hr>\n"},
      {"A4 a heading ends its line", "</big><br>\u3000\u3000y", nullptr},
      {"A5 a cell indents", "<td valign=\"top\">\u3000\u3000\u7532", nullptr},
      {"A6 no indent before a heading", "w<strong>", "\u3000<strong>"},
      {"A7 no indent before a note cell's font", "td class=\"td1\" valign=\"top\"><font", nullptr},
      {"A9 an indented empty line goes", "</strong><br>v", "<br>\u3000\u3000<br>"},
      {"letter case stays", "<p id=\"Gen1\">In the Beginning</p><img name=\"Map01A\"", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_NE(std::string::npos, compact.find(row.present)) << compact;
    if (row.absent) EXPECT_EQ(std::string::npos, compact.find(row.absent)) << compact;
  }
  Screenshot(VIEW_TEST_OUT, "study-compact");
  EXPECT_EQ(running, Type(view, "minus"));
  host.CloseView(view);
}

}  // namespace
