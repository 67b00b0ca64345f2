// A reader stand-in for the pop-up tests: it keeps the pop-up windows the
// component makes (their place, whether shown, their title) and gives each
// an in-memory document; the cursor and the screen are the test's.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "component/Forzvq.h"
#include "component/PopupView.h"
#include "platform/base/window.h"
#include "platform/dom/dom_fake.h"
#include "platform/text/gbk.h"
#include "tests/render/render_fixture.h"

namespace popup_test {

struct FakePopup {
  PopupWindowSpec spec;
  RECT rect;
  bool shown = false;
  bool wheel = false;
  int focus = 0;
  std::string title;
  dom::FakeWindow document;
};

class FakeReader : public WindowHost {
 public:
  POINT cursor{100, 100};
  POINT screen{1280, 1024};
  bool documentsReady = true;
  // The height the pop-up's document reports for any content.
  int contentHeight = 100;
  // Where the end mark of the content stands (none when negative).
  int contentEnd = -1;
  std::map<HWND, FakePopup> popups;
  int destroyed = 0;

  HWND ActiveWindow() override { return reinterpret_cast<HWND>(uintptr_t{1} << 62); }
  std::string WindowText(HWND window) override { return popups.count(window) ? popups[window].title : ""; }
  void SetWindowText(HWND window, const std::string& text) override {
    if (popups.count(window)) popups[window].title = text;
  }
  LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
  POINT ScreenSize() override { return screen; }
  POINT CursorPos() override { return cursor; }
  HWND CreatePopupWindow(const PopupWindowSpec& spec) override {
    HWND window = reinterpret_cast<HWND>(next_++);
    popups[window].spec = spec;
    popups[window].rect = spec.rect;
    popups[window].document.document.body->scrollHeight = contentHeight;
    if (contentEnd >= 0) popups[window].document.document.Add(u"DIV", u"pendrikPopupEnd")->offsetTop = contentEnd;
    return window;
  }
  bool DestroyWindow(HWND window) override {
    destroyed += static_cast<int>(popups.erase(window));
    return true;
  }
  bool IsWindow(HWND window) override { return popups.count(window) != 0; }
  bool MoveWindow(HWND window, const RECT& rect, bool) override {
    if (!popups.count(window)) return false;
    popups[window].rect = rect;
    return true;
  }
  bool ShowWindow(HWND window, int command) override {
    if (!popups.count(window)) return false;
    popups[window].shown = command != SW_HIDE;
    return true;
  }
  bool SetFocus(HWND window) override { return popups.count(window) && ++popups[window].focus; }
  void CaptureWheel(HWND window, bool capture) override {
    if (popups.count(window)) popups[window].wheel = capture;
  }
  dom::Window* WindowDocument(HWND window) override {
    if (!documentsReady || !popups.count(window)) return nullptr;
    return &popups[window].document;
  }

  // The one pop-up (the test fails when there is none).
  FakePopup& Only() {
    EXPECT_EQ(1u, popups.size());
    static FakePopup none;
    return popups.empty() ? none : popups.begin()->second;
  }
  // The body the component wrote into the pop-up, as GBK.
  std::string Body() { return Utf16ToGbk(Only().document.document.body->innerHtml); }

 private:
  uintptr_t next_ = 0x1000;
};

// An installation with the fixture's settings, the reader stand-in
// installed, and the process's engine built over it.
class PopupTest : public ::testing::Test {
 protected:
  void Install(const std::string& extraConfig, const std::string& extraFile = "") {
    install.WriteSettings(extraConfig + "CSSCOLOR=0#A00000,1#A11111,2#A22222,3#A33333,4#A44444\r\n");
    // Slide mode is off unless the test's own section turns it on.
    std::string ini = install.ReadSettings() + extraFile + "[PPTMODE]\r\nMODE=0\r\n";
    render_files::WriteBytes(install.cfg() / "bible.ini", ini);
    install.WriteStyle("b{}");
    render_files::WriteBytes(install.cfg() / "zvqpage.js", "var fso;");
    render_test::TextRecords bible;
    bible.records = {{"01001", "$1a\r\n$2b\r\n$3c\r\n$4d\r\n$5e\r\n"}};
    install.WriteText("sys/veltaribook", bible);
    SetWindowHost(&reader);
    engine = &Forzvq::ResetInstance(install.root().c_str());
    engine->pageWindow = &page;
    engine->element.screenWidth = 1280;
    engine->element.screenHeight = 1024;
    engine->element.layoutFlag = 1;
    engine->element.linkLike = 1;
  }
  void TearDown() override {
    Forzvq::ResetInstance(install.root().c_str());
    SetWindowHost(nullptr);
  }
  // The snapshot of an element under the mouse.
  void Hover(const char* tag, const char* id, const char* href, const char* text, const char* title = "") {
    Ces& e = engine->element;
    e.tagName.Assign(tag);
    e.id.Assign(id);
    e.href.Assign(href);
    e.innerText.Assign(text);
    e.title.Assign(title);
    e.linkLike = 1;
    e.layoutFlag = 1;
  }

  render_test::Installation install;
  FakeReader reader;
  dom::FakeWindow page;
  Forzvq* engine = nullptr;
};

}  // namespace popup_test
