// The component in the views, end to end, over a copy of the demo tree: a
// res page opens a chapter and the view hears its title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bridge/view_installation.h"

namespace {

// Works in a copy of the demo installation (the component finds cfg under
// the working directory, which the web process inherits) with its own
// registry holding the component.
class DemoEnvironment : public viewtest::InstallationEnvironment {
 public:
  DemoEnvironment() : InstallationEnvironment("bridge-demo") {}
  void Prepare() override { install().CopyWholeDemo(); }
  std::vector<std::string> Libraries() const override { return {(install().cfg() / "zendorix.so").string()}; }
};

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DemoEnvironment);

TEST(DemoTest, OpeningAChapterWritesThePageAndTellsTheTitle) {
  BridgeHost& host = BridgeHost::Get();
  host.AddPage("pendrik.htm",
               "<html><body></body><script>var fso = new ActiveXObject('zendorix.zvq');</script>"
               "</html>");
  WebKitWebView* view = host.NewView();
  ASSERT_TRUE(host.LoadPage(view, "pendrik.htm"));
  ScriptResult r = host.RunScript(view, "fso.openchahtm('01001', -2, ''); document.body.innerText");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(std::string::npos, r.value.find("\u8d77\u521d")) << r.value.substr(0, 300);  // "起初"

  webhost::PageMessage title;
  ASSERT_TRUE(host.WaitForMessage(view, webproto::kSendMessage, &title));
  EXPECT_EQ(8001u, title.message);
  EXPECT_EQ(webhost::ViewId(view), title.window);
  EXPECT_NE(std::string::npos, title.text.find("1")) << title.text;

  webhost::PageMessage caption;
  ASSERT_TRUE(host.WaitForMessage(nullptr, webproto::kSetWindowText, &caption));
  EXPECT_EQ(BridgeHost::kMainWindow, caption.window);
  EXPECT_EQ(title.text, caption.text);
}

}  // namespace
