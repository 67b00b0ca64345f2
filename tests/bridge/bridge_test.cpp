// The bridge under the real web engine: pages of the res scheme create a
// registered object with ActiveXObject and call it; other pages cannot.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/com/registry.h"
#include "tests/bridge/view_installation.h"

namespace {

// A private registry with the fixture object registered through regsvr32,
// set up before the first view starts the web process.
class RegistryEnvironment : public ::testing::Environment {
 public:
  // mkdtemp fills in the X characters of the local array and returns that same array, so the name
  // has to be copied into dir_ before the function returns.
  void SetUp() override {
    char pattern[] = "/tmp/bridge-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    // The component's path is empty when it was not built. It is then left out here, and the tests
    // that need it skip themselves. A library that fails to register ends SetUp at once.
    for (const std::string library : {std::string(FIXTURE_OBJECT_PATH), viewtest::ComponentPath()})
      if (!library.empty()) ASSERT_TRUE(viewtest::Register(dir_, library));
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// Registered while statics are initialised, so it is in place before the tests run. The framework
// owns and deletes the environment; g_env only borrows it so that tests can reach the folder
// through dir().
RegistryEnvironment* g_env = static_cast<RegistryEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new RegistryEnvironment));

// The inline script creates the global o while the page loads, so the link's onclick and the test
// scripts can use it. The two tall blocks give the page room to scroll, and the named anchor makes
// a second A element beside the link. There is no doctype, which puts the page in quirks mode.
const char kPage[] =
    "<html><head><title>T</title><link rel=stylesheet href=\"bible.css\"></head><body>"
    "<p id=p1 class=c1 title=tt>hello</p>"
    "<a id=lnk href=\"other.htm\" onclick=\"window.seen = o.Dom('event:cancel')\">go</a>"
    "<div style='height:400px'></div><a name=5>five</a>"
    "<div style='height:3000px'></div>"
    "<script>var o = new ActiveXObject('pendrik.bridgetest');</script>"
    "</body></html>";
// "创世记" in GBK.
const char kGbkPage[] = "<html><body><p id=t>\xB4\xB4\xCA\xC0\xBC\xC7</p></body></html>";

// Every test starts with a view of its own showing page.htm. Added pages and the state inside the
// fixture library are not reset between tests, so tests compare counters with a value read at
// their start.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.AddPage("page.htm", kPage);
    host.AddPage("other.htm", "<html><body>other</body></html>");
    host.AddPage("bible.css", "p { color: blue }", "text/css");
    host.AddPage("gbk.htm", kGbkPage);
    view = host.NewView();
    ASSERT_TRUE(host.LoadPage(view, "page.htm"));
  }

  // A failed script comes back as text with the prefix "exception: ", so a comparison that fails
  // prints the script's error instead of an empty value.
  std::string Run(const std::string& script) {
    ScriptResult r = host.RunScript(view, script);
    return r.ok ? r.value : "exception: " + r.error;
  }
  // The message of the error the script throws, "none" when it throws none.
  std::string ErrorOf(const std::string& script) {
    // The value of the try statement is the value of the script. A thrown Error gives "true:" and
    // its message, while "throw 1" would give "false:undefined", so callers can tell real Error
    // objects from other thrown values.
    return Run("try { " + script + "; 'none' } catch (e) { (e instanceof Error) + ':' + e.message }");
  }

  BridgeHost& host = BridgeHost::Get();
  WebKitWebView* view = nullptr;
};

// The cases run in order against one object, and Changed lives in the library rather than in the
// object, so the case that sets it back to 0 also restores it for later tests. RecfgCount only
// grows, hence the difference: two calls give 2.
TEST_F(BridgeTest, MembersAreFoundWithoutRegardToCaseAndCalledSynchronously) {
  // null goes through String() and undefined through typeof because join() turns both into empty
  // text, which would hide a wrong result. 1e12 does not fit in 32 bits, so it shows that large
  // numbers are not cut to an integer.
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"o.Ver", "bridge-fixture 1.0"},
      {"o.ver", "bridge-fixture 1.0"},
      {"o.isnopad", "0"},
      {"o.Changed = 4; o.Changed", "4"},
      {"o.CHANGED = 0; o.changed", "0"},
      {"o.FixResult('GetRdClr')", "fix:GetRdClr"},
      {"o.locdoc('x')", "loc:x"},
      {"var n = o.RecfgCount; o.recfg(); o.Recfg(); o.RecfgCount - n", "2"},
      {"typeof o.Recfg", "function"},
      {"[o.Echo(5), o.Echo('a'), o.Echo(true), String(o.Echo(null)), o.Echo(1.5)].join('|')",
       "5|a|true|null|1.5"},
      {"[o.Echo(-2), o.Echo(NaN), o.Echo(1e12), typeof o.Echo(undefined)].join('|')",
       "-2|NaN|1000000000000|undefined"},
      {"o.Echo('\u521b\u4e16\u8bb0')", "\u521b\u4e16\u8bb0"},
      {"o instanceof ActiveXObject", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Run(c.script)) << c.script;
}

TEST_F(BridgeTest, FailuresAreCatchableScriptErrors) {
  {
    // Two classes are registered by hand with library paths that cannot work, each reaching a
    // different failure. The block ends the store's lifetime before the scripts look the classes
    // up.
    reg::Store store;
    ASSERT_TRUE(store.SetValue(reg::Hive::ClassesRoot, "pendrik.nolibrary\\CLSID", "",
                               "{6B1D8E42-0F3A-4C6E-9E57-2A8C41D07B99}"));
    ASSERT_TRUE(store.SetValue(reg::Hive::ClassesRoot,
                               "CLSID\\{6B1D8E42-0F3A-4C6E-9E57-2A8C41D07B99}\\InprocServer32", "",
                               g_env->dir()));  // a folder, not a library
    // This one is a regular file, so it gets past the check that stops the folder above and fails
    // only when it is loaded. The temporary stream is closed at the end of its statement, so the
    // contents are on disk by then.
    std::string text = g_env->dir() + "/notalibrary.so";
    std::ofstream(text) << "not a library";
    ASSERT_TRUE(store.SetValue(reg::Hive::ClassesRoot, "pendrik.badlibrary\\CLSID", "",
                               "{6B1D8E42-0F3A-4C6E-9E57-2A8C41D07B98}"));
    ASSERT_TRUE(store.SetValue(reg::Hive::ClassesRoot,
                               "CLSID\\{6B1D8E42-0F3A-4C6E-9E57-2A8C41D07B98}\\InprocServer32", "",
                               text));
  }
  struct Case {
    const char* script;
    const char* expected;  // part of the message
  } cases[] = {
      {"new ActiveXObject('no.such')", "no class is registered for \"no.such\""},
      {"new ActiveXObject('pendrik.bridgeunsafe')", "not safe for scripting"},
      {"new ActiveXObject('pendrik.nolibrary')", "not a regular file"},
      {"new ActiveXObject('pendrik.badlibrary')", "cannot load the library of \"pendrik.badlibrary\""},
      {"new ActiveXObject()", "needs a ProgID"},
      {"o.NoSuch()", "\"NoSuch\""},
      {"o.nosuch", "\"nosuch\""},
      {"o.nosuch = 1", "\"nosuch\""},
      {"o.Changed = 'x'", "Changed"},
  };
  for (const Case& c : cases) {
    std::string error = ErrorOf(c.script);
    // Position 0 means that the script threw and that the value was a real Error. A script that
    // throws nothing yields "none", which fails both checks.
    EXPECT_EQ(0u, error.find("true:")) << c.script << " -> " << error;
    EXPECT_NE(std::string::npos, error.find(c.expected)) << c.script << " -> " << error;
  }
  EXPECT_EQ("bridge-fixture 1.0", Run("o.Ver"));  // the page goes on working
}

// The page of the view from SetUp is checked first, to show that the name is there at all. The
// second view then goes from a file page to about:blank, so both kinds of foreign address are
// tried.
TEST_F(BridgeTest, OnlyOurOwnPagesHaveActiveXObject) {
  EXPECT_EQ("function", Run("typeof ActiveXObject"));
  std::string file = g_env->dir() + "/plain.htm";
  std::ofstream(file) << "<html><body>plain</body></html>";
  WebKitWebView* other = host.NewView();
  ASSERT_TRUE(host.Load(other, "file://" + file));
  ScriptResult r = host.RunScript(other, "typeof ActiveXObject");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("undefined", r.value);
  ASSERT_TRUE(host.Load(other, "about:blank"));
  EXPECT_EQ("undefined", host.RunScript(other, "typeof ActiveXObject").value);
}

// The frame's own script creates o in the frame's window. The outer page has no such variable, so
// the object is reached through contentWindow, and an answer from Ver shows that the constructor
// worked inside the frame.
TEST_F(BridgeTest, FramesOfOurPagesHaveActiveXObject) {
  host.AddPage("frames.htm", "<html><body><iframe id=f src=\"page.htm\"></iframe></body></html>");
  ASSERT_TRUE(host.LoadPage(view, "frames.htm"));
  EXPECT_EQ("bridge-fixture 1.0",
            Run("document.getElementById('f').contentWindow.o.Ver"));
}

// Equal process ids alone would not show that the library is shared. Changed is a static of the
// fixture library, so a value written through one page's object and read through the other's
// proves that both use one loaded copy.
TEST_F(BridgeTest, RelatedViewsShareOneWebProcessAndItsObjects) {
  WebKitWebView* second = host.NewView();
  ASSERT_TRUE(host.LoadPage(second, "page.htm"));
  webhost::WebProcessInfo a = host.Process(view), b = host.Process(second);
  ASSERT_NE(0, a.pid);
  EXPECT_EQ(a.pid, b.pid);
  EXPECT_NE(getpid(), a.pid);
  Run("o.Changed = 7");
  EXPECT_EQ("7", host.RunScript(second, "o.Changed").value);

  // The component finds cfg under the working directory: the web process
  // works in the reader's.
  char own[4096] = {}, web[4096] = {};
  ASSERT_NE(nullptr, getcwd(own, sizeof own - 1));
  // readlink does not terminate its result. The buffer starts zeroed and its last byte is held
  // back, so the path always ends in a null. A failure returns -1 and stops the test here.
  ASSERT_LT(0, readlink(("/proc/" + std::to_string(a.pid) + "/cwd").c_str(), web, sizeof web - 1));
  EXPECT_STREQ(own, web);
}

// Other objects may be alive in the web process, so each count is compared with the one taken at
// the start.
TEST_F(BridgeTest, LeavingAPageReleasesItsObjectsAtOnce) {
  // Counted in the web process by the bridge, and by the object's library.
  int64_t held = host.Process(view).liveObjects;
  std::string live = Run("o.Live");
  ASSERT_LE(1, held);
  ASSERT_TRUE(host.LoadPage(view, "other.htm"));
  // Checked without waiting: the release has to be done by the time the next page has loaded, not
  // at some later garbage collection.
  EXPECT_EQ(held - 1, host.Process(view).liveObjects);
  ASSERT_TRUE(host.LoadPage(view, "page.htm"));
  EXPECT_EQ(held, host.Process(view).liveObjects);
  // Live counts the objects in the library. One was destroyed and one created, so the number is
  // the same as before; had the first object leaked, it would be one higher.
  EXPECT_EQ(live, Run("o.Live"));  // the object of the first visit is gone

  // Closing a view releases the objects of its page.
  WebKitWebView* second = host.NewView();
  ASSERT_TRUE(host.LoadPage(second, "page.htm"));
  EXPECT_EQ(held + 1, host.Process(view).liveObjects);
  host.CloseView(second);
  // Closing a view gives no load to wait for, so the count is polled until the web process has
  // caught up.
  EXPECT_TRUE(host.RunUntil([&] { return host.Process(view).liveObjects == held; }));
  EXPECT_EQ(live, Run("o.Live"));

  // A page that keeps an object of a page that has gone gets a clear error.
  host.AddPage("keeper.htm",
               "<html><body><iframe id=f src=\"page.htm\"></iframe></body></html>");
  ASSERT_TRUE(host.LoadPage(view, "keeper.htm"));
  // Removing the frame ends its page while the outer page still holds a reference to the frame's
  // object. The reference must then fail with a message instead of reaching a released object.
  Run("window.kept = document.getElementById('f').contentWindow.o;"
      "document.getElementById('f').remove()");
  EXPECT_NE(std::string::npos, ErrorOf("kept.Ver").find("page has gone"));
}

TEST_F(BridgeTest, ObjectsThePageDropsAreReleasedWhenCollected) {
  // The results view makes an object for every search and drops it: a page
  // that is never left must not keep them all.
  int64_t held = host.Process(view).liveObjects;
  std::string live = Run("o.Live");
  // Every round overwrites x, so four objects become unreachable and the fifth survives through
  // window.kept. Clearing x leaves kept as its only holder. The closing 0 gives the script a plain
  // number as its result.
  Run("for (var i = 0; i < 5; i++) { var x = new ActiveXObject('pendrik.bridgetest'); x.Ver; }"
      "window.kept = x; x = null; 0");
  ASSERT_EQ(held + 5, host.Process(view).liveObjects);
  // The collector runs while the page makes garbage.
  auto makeGarbage = [&] { Run("for (var i = 0; i < 100; i++) new Array(100000).fill(i); 0"); };
  // Each poll allocates about ten million array slots before it looks at the count, because an
  // idle page gives the collector no reason to run. The count must match exactly, so releasing too
  // many objects fails as well.
  auto collectedTo = [&](int64_t count) {
    return host.RunUntil([&] {
      makeGarbage();
      return host.Process(view).liveObjects == count;
    });
  };
  EXPECT_TRUE(collectedTo(held + 1)) << "waited for the four dropped objects to be released";
  // The bridge's count and the library's are checked separately: the first could drop while a
  // leaked reference still kept the object alive in the library.
  EXPECT_EQ(std::to_string(std::stoi(live) + 1), Run("o.Live"));  // released by its library too
  EXPECT_EQ("bridge-fixture 1.0", Run("kept.Ver"));

  // A member function taken from an object keeps it.
  Run("window.recfg = kept.Recfg; kept = null; 0");
  // Nothing should change here, so there is no condition to wait for. Three rounds of garbage give
  // the collector its chance to release the object wrongly.
  for (int i = 0; i < 3; ++i) makeGarbage();
  EXPECT_EQ(held + 1, host.Process(view).liveObjects);
  // The function is called without its object and still has to reach it. The call counter is
  // shared by all objects of the library, so o sees the call made on the other one: the difference
  // is 1.
  EXPECT_EQ("1", Run("var n = o.RecfgCount; recfg(); o.RecfgCount - n"));
  Run("recfg = null; 0");
  EXPECT_TRUE(collectedTo(held)) << "waited for the last dropped object to be released";
  EXPECT_EQ(live, Run("o.Live"));
}

// The fixture sends the title with SendMessage to the window that hosts the page's view. The test
// sees it as a page message that names this view's id and carries the title as text.
TEST_F(BridgeTest, PageTitleMessageReachesTheView) {
  Run("o.Title('\u521b\u4e16\u8bb0 1')");
  webhost::PageMessage m;
  ASSERT_TRUE(host.WaitForMessage(view, webproto::kSendMessage, &m));
  EXPECT_EQ(8001u, m.message);
  EXPECT_EQ(webhost::ViewId(view), m.window);
  EXPECT_EQ("\u521b\u4e16\u8bb0 1", m.text);
  EXPECT_EQ(0, m.lParam);
}

// Caption returns the old text and then sets the new one, so each call shows what the call before
// it left behind. The second call must see the new caption at once. The Chinese text also passes
// through GBK and back on the way.
TEST_F(BridgeTest, CaptionsOfTheActiveWindow) {
  EXPECT_EQ("Pendrik", Run("o.Caption('Pendrik - \u521b\u4e16\u8bb0 1')"));
  webhost::PageMessage m;
  // The message concerns the main window and not a page's view, so it is awaited with a null view.
  ASSERT_TRUE(host.WaitForMessage(nullptr, webproto::kSetWindowText, &m));
  EXPECT_EQ(BridgeHost::kMainWindow, m.window);
  EXPECT_EQ("Pendrik - \u521b\u4e16\u8bb0 1", m.text);
  EXPECT_EQ("Pendrik - \u521b\u4e16\u8bb0 1", Run("o.Caption('x')"));
  // The reader reports a new caption.
  webhost::SetWindowState(BridgeHost::kMainWindow, "Reader", true);
  EXPECT_TRUE(host.RunUntil([&] { return Run("o.Caption('Reader')") == "Reader"; }));
}

TEST_F(BridgeTest, PageObjectModelOverTheRealPage) {
  EXPECT_EQ(0u, Run("o.Dom('url')").find("res:///opt/pendrik/pendrik/page.htm"));
  EXPECT_EQ(Run("o.Dom('url')"), Run("o.Dom('browser')"));
  // The fields are tag, class, title, text, placement, parent tag and href. The last is empty
  // because a paragraph has no href.
  EXPECT_EQ("P|c1|tt|hello|placed|BODY|", Run("o.Dom('element:p1')"));
  EXPECT_EQ("none", Run("o.Dom('element:nosuch')"));
  // Both the link and the named anchor count as A elements.
  EXPECT_EQ("2", Run("o.Dom('tags:A')"));
  EXPECT_EQ(0u, Run("o.Dom('anchor:5')").find("A@"));
  EXPECT_EQ("none", Run("o.Dom('anchor:6')"));
  EXPECT_EQ("200", Run("o.Dom('scroll:200')"));
  // In quirks mode the body's scrollTop is the scroll position of the whole page, so the page's
  // own script must read the same 200 that the object model set.
  EXPECT_EQ("200", Run("document.body.scrollTop"));
  EXPECT_EQ("#ff0000", Run("o.Dom('bg:#ff0000')"));
  EXPECT_EQ("rgb(1, 2, 3)", Run("o.Dom('style:p1')"));
  EXPECT_EQ("1280x1024", Run("o.Dom('screen')"));
  EXPECT_EQ("ok", Run("o.Dom('exec:window.ran = 3')"));
  EXPECT_EQ("3", Run("window.ran"));
  EXPECT_EQ("threw", Run("o.Dom('exec:throw 1')"));
  // Run starts the script from outside, not from an event handler, so there is no current event to
  // report.
  EXPECT_EQ("none", Run("o.Dom('event')"));
  EXPECT_EQ("1", Run("o.Dom('frame')"));
}

TEST_F(BridgeTest, StyleSheetsAndSelection) {
  EXPECT_EQ("[bible.css]", Run("o.Dom('sheets')"));
  // Writes to the sheet at index 0, which is the linked bible.css as long as no other sheet has
  // been added; that is why this comes before newsheet. The text turns from blue to red while the
  // sheet keeps its name.
  EXPECT_EQ("ok", Run("o.Dom('setsheet:p { color: red }')"));
  EXPECT_EQ("rgb(255, 0, 0)", Run("getComputedStyle(document.getElementById('p1')).color"));
  EXPECT_EQ("[bible.css]", Run("o.Dom('sheets')"));
  Run("o.Dom('newsheet:BIBLE2.CSS')");
  // The new sheet is inserted at index 0, so it is listed before the linked one.
  EXPECT_EQ("[BIBLE2.CSS][bible.css]", Run("o.Dom('sheets')"));

  // selectNode takes in the element itself and not just its contents, which is why the expected
  // markup includes the P tag with its attributes.
  Run("var r = document.createRange(); r.selectNode(document.getElementById('p1'));"
      "getSelection().removeAllRanges(); getSelection().addRange(r)");
  std::string selection = Run("o.Dom('selection')");
  EXPECT_EQ(0u, selection.find("hello")) << selection;
  EXPECT_NE(std::string::npos, selection.find("|<P id=\"p1\" class=\"c1\" title=\"tt\">hello</P>"))
      << selection;
}

// Elements, windows and registered objects must each arrive as the object they are, so that the
// fixture can ask for their interfaces. A plain script object offers none of them and falls back
// to its text.
TEST_F(BridgeTest, PageObjectsAndObjectsPassToMembers) {
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"o.Probe(document.getElementById('p1'))", "element:P#p1"},
      {"o.Probe(document.body)", "element:BODY#"},
      {"o.Probe(window)", "window:own"},
      {"o.Probe(o)", "object:bridge-fixture 1.0"},
      {"o.Probe(new ActiveXObject('pendrik.bridgetest'))", "object:bridge-fixture 1.0"},
      {"o.Probe('text')", "value:text"},
      {"o.Probe({})", "value:[object Object]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Run(c.script)) << c.script;
}

TEST_F(BridgeTest, PopupViewsGiveTheirObjectsNoBrowser) {
  // The same two commands in an ordinary view, for comparison: there the browser exists and
  // reports the page's address.
  EXPECT_EQ(Run("o.Dom('url')"), Run("o.Dom('browser')"));
  // Created directly instead of through the host's NewView, so the test also has to supply the
  // window that holds the view and destroy it at the end.
  WebKitWebView* popup = webhost::CreateView(webhost::ViewKind::Popup);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(popup));
  ASSERT_TRUE(host.LoadPage(popup, "page.htm"));
  EXPECT_EQ("none", host.RunScript(popup, "o.Dom('browser')").value);
  EXPECT_EQ("bridge-fixture 1.0", host.RunScript(popup, "o.Ver").value);
  gtk_widget_destroy(window);
}

TEST_F(BridgeTest, EventOfTheCallingHandlerCanBeCancelled) {
  // click() runs the handler before it returns, so window.seen is already set when the next
  // expression reads it.
  EXPECT_EQ("true", Run("document.getElementById('lnk').click(); window.seen != null"));
  EXPECT_EQ("click|1|0||lnk", Run("window.seen"));
  // The link's default action was cancelled: still on the same page.
  EXPECT_EQ("bridge-fixture 1.0", Run("o.Ver"));
  EXPECT_EQ("page.htm", Run("location.pathname.split('/').pop()"));
}

TEST_F(BridgeTest, KeyEventsGiveTheCharacterCodesOfKeyPresses) {
  // The handler stores its answer in a global because dispatchEvent returns only a boolean. The
  // events go to the document, which is not an element, so the source field is "-".
  Run("document.onkeydown = document.onkeypress = function () { window.key = o.Dom('event'); }");
  // With Ctrl held, a letter becomes its control character: c and X are the 3rd and 24th letters
  // and give 3 and 24, whatever their case. Ctrl with Enter gives 10. A key without a character,
  // such as the arrow, keeps its key code, here 40.
  struct Case {
    const char* init;
    const char* expected;
  } cases[] = {
      {"'keypress', {key: '+'}", "keypress|0|43||-"},
      {"'keypress', {key: ' '}", "keypress|0|32||-"},
      {"'keydown', {key: 'c', ctrlKey: true}", "keydown|0|3|ctrl|-"},
      {"'keydown', {key: 'X', ctrlKey: true}", "keydown|0|24|ctrl|-"},
      {"'keypress', {key: 'Enter', ctrlKey: true}", "keypress|0|10|ctrl|-"},
      {"'keydown', {key: 'ArrowDown', keyCode: 40}", "keydown|0|40||-"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, Run(std::string("document.dispatchEvent(new KeyboardEvent(") + c.init +
                              ")); window.key"))
        << c.init;
}

TEST_F(BridgeTest, BodyWriteReplacesTheBody) {
  EXPECT_EQ("ok", Run("o.Dom('setbody:<b id=x>bold</b>')"));
  // The markup is read back from the parsed body, which is why the attribute now has quotes that
  // the written text did not.
  EXPECT_EQ("<b id=\"x\">bold</b>", Run("document.body.innerHTML"));
  EXPECT_EQ("<b id=\"x\">bold</b>", Run("o.Dom('body')"));
}

TEST_F(BridgeTest, PagesAreGbkInQuirksModeAndNamesIgnoreCase) {
  // The page was added as gbk.htm. It declares neither a charset nor a doctype, so the encoding
  // has to come from how res pages are served.
  ASSERT_TRUE(host.LoadPage(view, "GBK.HTM"));
  EXPECT_EQ("GBK", Run("document.characterSet"));
  EXPECT_EQ("BackCompat", Run("document.compatMode"));
  EXPECT_EQ("\u521b\u4e16\u8bb0", Run("document.getElementById('t').textContent"));
  EXPECT_FALSE(host.LoadPage(view, "missing.htm"));
}

// The component itself, registered with regsvr32 like the fixture. The
// tests run where there is no cfg folder, so its engine stays unconfigured.
class ZendorixTest : public BridgeTest {
 protected:
  // The skip has to come first: it leaves SetUp before a view is made, and the test body is then
  // not run.
  void SetUp() override {
    if (viewtest::ComponentPath().empty()) GTEST_SKIP() << "the component is not built";
    BridgeTest::SetUp();
    host.AddPage("zvq.htm", "<html><body><p id=a>x</p>"
                            "<script>var fso = new ActiveXObject('zendorix.zvq');</script>"
                            "</body></html>");
    // This leaves page.htm, so o no longer exists in the view and the scripts of these tests use
    // fso.
    ASSERT_TRUE(host.LoadPage(view, "zvq.htm"));
  }
};

// The version is compared whole, and the component's text has no closing parenthesis. The engine
// has no configuration here, so FixResult and MouseOver are only looked up and not called.
TEST_F(ZendorixTest, PagesCreateAndCallTheComponent) {
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"typeof fso", "object"},
      {"fso.Ver", "2009(Build 2009.10.31 12:17"},
      {"fso.ver", "2009(Build 2009.10.31 12:17"},
      {"fso.isnopad", "0"},
      {"fso.IsNoPad", "0"},
      {"fso.Changed = 4; fso.Changed", "4"},
      {"fso.changed = 0; fso.Changed", "0"},
      {"fso.recfg(); fso.Recfg(); 'reloaded'", "reloaded"},
      {"typeof fso.MouseOver", "function"},
      {"typeof fso.FixResult", "function"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Run(c.script)) << c.script;
  EXPECT_NE(std::string::npos, ErrorOf("fso.NoSuchMember()").find("\"NoSuchMember\""));
  EXPECT_NE(std::string::npos, ErrorOf("new ActiveXObject('zendorix.nosuch')").find("no class is registered"));
}

TEST_F(ZendorixTest, AllViewsDriveOneEngine) {
  WebKitWebView* second = host.NewView();
  ASSERT_TRUE(host.LoadPage(second, "zvq.htm"));  // a new page object clears Changed
  EXPECT_EQ(host.Process(view).pid, host.Process(second).pid);
  Run("fso.Changed = 6");
  EXPECT_EQ("6", host.RunScript(second, "fso.Changed").value);
}

TEST_F(ZendorixTest, LeavingThePageReleasesItsObject) {
  int64_t held = host.Process(view).liveObjects;
  ASSERT_LE(1, held);
  ASSERT_TRUE(host.LoadPage(view, "other.htm"));
  EXPECT_EQ(held - 1, host.Process(view).liveObjects);
}

}  // namespace
