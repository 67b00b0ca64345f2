/*
 * Starts the engine on temporary folder trees and checks the state it builds from its settings,
 * style and script files. Each test writes just the files it needs under cfg, constructs the
 * engine on that root and reads its public members. A fake window host supplies the caption the
 * engine reads at start. The last test covers the shared instance, which can be replaced and can
 * take its folder from the working directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/ChineseForms.h"
#include "component/Forzvq.h"
#include "fixture.h"
#include "platform/base/window.h"

namespace {

using enginetest::TempTree;
using enginetest::Text;

// The reader's side of the window seam: one main frame with a caption.
class FakeWindows : public WindowHost {
 public:
  explicit FakeWindows(std::string caption) : caption_(std::move(caption)) {}
  HWND ActiveWindow() override { return main(); }
  std::string WindowText(HWND window) override { return window == main() ? caption_ : std::string(); }
  void SetWindowText(HWND, const std::string&) override {}
  LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
  // The address of the caption serves as a handle: it is non-null and differs between live
  // objects. It is only compared, not used as a real window.
  HWND main() { return reinterpret_cast<HWND>(&caption_); }

 private:
  std::string caption_;
};

class WindowHostScope {
 public:
  explicit WindowHostScope(WindowHost* host) { SetWindowHost(host); }
  // Clears the global host on leaving the test, also after a failed ASSERT. Declare the scope
  // after its host, so that the pointer is cleared before the host is destroyed.
  ~WindowHostScope() { SetWindowHost(nullptr); }
};

TEST(Engine, StartsWithoutSettings) {
  TempTree tree;
  FakeWindows windows("Pendrik");
  WindowHostScope scope(&windows);
  Forzvq engine(tree.root().c_str());
  EXPECT_EQ(Text(engine.versionText), "2009(Build 2009.10.31 12:17");
  // The root is a native path, but the engine appends its own parts with backslashes.
  EXPECT_EQ(Text(engine.baseFolder), tree.root() + "\\cfg\\");
  EXPECT_EQ(Text(engine.iniPath), tree.root() + "\\cfg\\bible.ini");
  EXPECT_STREQ(engine.iniPathChars, engine.iniPath.GetBuffer());
  // Without bible.ini no window is remembered and nothing is configured.
  EXPECT_EQ(engine.startWindow, nullptr);
  EXPECT_EQ(Text(engine.titlePrefix), "");
  EXPECT_EQ(engine.settings.noPad, 0);
  EXPECT_EQ(engine.settings.messageMode, 0);
  EXPECT_EQ(engine.slide.mode, 0);
  EXPECT_EQ(engine.settings.openDelay, 0);
  EXPECT_EQ(engine.messages.GetCount(), 0);
  // An index past the end gives an empty string, not a null pointer; here the list has no entries
  // at all.
  EXPECT_STREQ(engine.Message(0), "");
  EXPECT_EQ(engine.pageScript, nullptr);
  EXPECT_EQ(engine.recordPageState, 1);
  ASSERT_NE(engine.pageStates, nullptr);
  EXPECT_EQ(engine.pageStates->window, nullptr);
  EXPECT_EQ(engine.currentHistory, &engine.history);
  EXPECT_EQ(engine.history.first->scrollTop, -1);
  EXPECT_EQ(engine.currentPool, &engine.stringPool);
  EXPECT_EQ(Text(engine.cycleBase.Format()), "2000-02-16");
  EXPECT_EQ(Text(engine.tableBase.Format()), "2004-02-02");

  // A later reload finds the file.
  tree.Write("cfg/bible.ini", "[config]\r\nISNOPAD=1\r\n");
  engine.ReadConfig();
  EXPECT_EQ(engine.settings.noPad, 1);
  EXPECT_EQ(engine.settings.messageMode, 1);
  // A reload takes over the settings but does not remember a window; that happens only when
  // bible.ini is there at the start.
  EXPECT_EQ(engine.startWindow, nullptr);
}

TEST(Engine, StartUpReadsSettingsStyleAndScript) {
  TempTree tree;
  // CMPSTR is split at commas. The comma at its end leaves an empty fourth item, and the two bytes
  // of the third must come through unconverted.
  tree.Write("cfg/bible.ini",
             "[config]\r\n"
             "CMPSTR=a 'b',c player.htm,\xD6\xD0,\r\n"
             "CCNAME=Genesis,Exodus\r\n"
             "WORD_GB2=x,y\r\nWORD_GBK=X,Y\r\n");
  tree.Write("cfg/bible.css", "p{color:red}");
  tree.Write("cfg/zvqpage.js", "var fso;");
  // Longer than the 62 bytes the engine keeps, so the cut is visible.
  const std::string caption(100, 'c');
  FakeWindows windows(caption);
  WindowHostScope scope(&windows);
  Forzvq engine(tree.root().c_str());

  EXPECT_EQ(engine.startWindow, windows.main());
  // The caption is cut to 62 bytes before " - " is added.
  EXPECT_EQ(Text(engine.startCaption), caption.substr(0, 62));
  EXPECT_EQ(Text(engine.titlePrefix), caption.substr(0, 62) + " - ");
  ASSERT_EQ(engine.messages.GetCount(), 4);
  // In the first item "a 'b'", the space is dropped and the single quotes become double quotes.
  EXPECT_STREQ(engine.Message(0), "a\"b\"");
  // In "c player.htm" the space is gone and the file name has become a full path under cfg,
  // directly after the "c".
  EXPECT_EQ(std::string(engine.Message(1)), "c" + tree.root() + "\\cfg\\player.htm");
  EXPECT_STREQ(engine.Message(2), "\xD6\xD0");
  EXPECT_STREQ(engine.Message(3), "");
  // Index 3 is the real but empty last item, while index 4 lies past the end; both read as an
  // empty string.
  EXPECT_STREQ(engine.Message(4), "");
  ASSERT_EQ(engine.longBookNames.GetCount(), 2);
  EXPECT_STREQ(engine.longBookNames.ItemText(1), "Exodus");
  // These two lists are globals, not members of the engine, so a later engine's settings can
  // affect them.
  EXPECT_EQ(WORD_GB2.GetCount(), 2);
  EXPECT_STREQ(WORD_GBK.ItemText(1), "Y");
  EXPECT_EQ(Text(engine.styleText), "<html><body><STYLE>p{color:red}</STYLE>");
  ASSERT_NE(engine.pageScript, nullptr);
  // The script file's bytes are held as UTF-16 text.
  EXPECT_EQ(std::u16string(engine.pageScript), u"var fso;");
  // "CNAME=" is found inside "CCNAME=" when no CNAME line comes first.
  EXPECT_EQ(Text(engine.settings.bookNames), "Genesis,Exodus");
}

TEST(Engine, MissingStyleAndScriptGiveEmptyTexts) {
  TempTree tree;
  tree.Write("cfg/bible.ini", "[config]\r\n");
  Forzvq engine(tree.root().c_str());
  // The wrapper is built even without a stylesheet, whereas a missing script leaves a null pointer
  // that users of pageScript must check.
  EXPECT_EQ(Text(engine.styleText), "<html><body><STYLE></STYLE>");
  EXPECT_EQ(engine.pageScript, nullptr);
}

TEST(Engine, OneEnginePerProcess) {
  TempTree tree;
  tree.Write("cfg/bible.ini", "[config]\r\nISNOPAD=1\r\n");
  // ResetInstance returns the new shared engine, the same object Instance() gives from then on.
  Forzvq& engine = Forzvq::ResetInstance(tree.root().c_str());
  EXPECT_EQ(&engine, &Forzvq::Instance());
  EXPECT_EQ(engine.settings.noPad, 1);
  // The default engine takes cfg under the working directory.
  char saved[4096];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  // The working directory belongs to the whole process, so it is saved first and restored below,
  // before the temporary tree goes away.
  ASSERT_EQ(::chdir(tree.root().c_str()), 0);
  Forzvq& fresh = Forzvq::ResetInstance();
  EXPECT_EQ(Text(fresh.baseFolder), tree.root() + "\\cfg\\");
  EXPECT_EQ(fresh.settings.noPad, 1);
  ASSERT_EQ(::chdir(saved), 0);
  // Replaces the engine built from the working directory with one that has an explicit root.
  Forzvq::ResetInstance(tree.root().c_str());
}

}  // namespace
