// A small installation and an in-memory page for the tests of keys,
// copying, the command entry and the map pictures. Literals are GBK.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "common/TextString.h"
#include "component/Czvq.h"
#include "component/Forzvq.h"
#include "platform/base/window.h"
#include "platform/com/variant.h"
#include "platform/dom/dom_fake.h"
#include "platform/text/gbk.h"
#include "platform/timer/timer.h"

namespace keystest {

namespace fs = std::filesystem;

inline std::string Text(const TextString& s) { return std::string(s.GetBuffer(), s.GetLength()); }
// GBK literal to the page's UTF-16 and back.
inline std::u16string Wide(const std::string& gbk) { return GbkToUtf16(gbk.data(), gbk.size()); }
inline std::string Gbk(const std::u16string& wide) { return Utf16ToGbk(wide); }

// Timers that fire only when a test says so.
class ManualTimers : public TimerHost {
 public:
  struct Timer {
    HWND window;
    UINT elapse;
    TIMERPROC proc;
  };
  UINT_PTR Start(HWND window, UINT elapse, TIMERPROC proc) override {
    timers[++last] = Timer{window, elapse, proc};
    return last;
  }
  bool Restart(UINT_PTR id, HWND window, UINT elapse, TIMERPROC proc) override {
    if (!timers.count(id)) return false;
    timers[id] = Timer{window, elapse, proc};
    return true;
  }
  bool Stop(UINT_PTR id) override { return timers.erase(id) > 0; }
  // Runs the timer's callback once; false when it is not running.
  bool Fire(UINT_PTR id) {
    auto it = timers.find(id);
    if (it == timers.end()) return false;
    Timer t = it->second;
    t.proc(t.window, WM_TIMER, id, 0);
    return true;
  }

  std::map<UINT_PTR, Timer> timers;
  UINT_PTR last = 0;
};

// The clipboard's text before a test copies anything.
constexpr const char* kUntouched = "(untouched)";

// A page that ends: it scrolls no further than its height allows.
class BoundedWindow : public dom::FakeWindow {
 public:
  int maxScroll = 1 << 30;
  void ScrollTo(int x, int y) override {
    if (y > maxScroll) y = maxScroll;
    if (y < 0) y = 0;
    dom::FakeWindow::ScrollTo(x, y);
  }
};

// Fixture bible.ini: the message list with the page markers at 25, 30, 62
// and 63, colours, names and two picture lists; `extra` goes into [config].
inline std::string FixtureIni(const std::string& extra = "", int slideMode = 0) {
  std::string messages;
  for (int k = 0; k < 90; ++k) {
    if (k) messages += ",";
    if (k == 25) messages += "本章经文";
    else if (k == 30) messages += "本篇经文";
    else if (k == 62) messages += "不分行";
    else if (k == 63) messages += "研经课程";
    else messages += "M" + std::to_string(k);
  }
  return "[config]\r\n"
         "CMPSTR=\"" + messages + "\"\r\n"
         "CSSBGCOLOR=0#FFFFF0,1#F0F8FF,2#FFF8E8,3#F0FFF0,4#FFFFF0,5#FFFFFF,6#FFFFCC,7#E0E0E0\r\n"
         "CNAME=创。,出。,利。,民。,申。,书。,士。,得。,撒上,撒下\r\n"
         "CCNAME=创世记,出埃及记,利未记\r\n"
         "TUPER=1.5\r\n"
         "EXTENDNOTE=2\r\n"
         "SCROLLSPEED=40\r\n" +
         extra +
         "[PPTMODE]\r\n"
         "MODE=" + std::to_string(slideMode) + "\r\n"
         "[MAPS]\r\n"
         "TU01=01A1=120,080;01A2=100,080;01B1=120,090;01B2=100,090\r\n"
         "TU12=1211-1=200,050;1211-2=200,050;1212-1=210,060;1212-2=210,060;\r\n";
}

class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/keys-test-XXXXXX";
    root = ::mkdtemp(pattern);
    fs::create_directories(root + "/cfg/pic");
    WriteIni(FixtureIni());
    SetTimerHost(&timers);
    SetClipboardTextA(kUntouched);
    Forzvq::ResetInstance(root.c_str());
    window.document.url = u"res:///opt/pendrik/pendrik/PENDRIK.HTM";
    browser.locationUrl = window.document.url;
    page = new Czvq;
    dom::FakePageSite* site = new dom::FakePageSite(&window, &browser);
    page->SetSite(site);
    site->Release();
  }
  void TearDown() override {
    page->Release();
    Forzvq::ResetInstance(root.c_str());
    SetTimerHost(nullptr);
    fs::remove_all(root);
  }

  void WriteIni(const std::string& text) {
    std::ofstream(root + "/cfg/bible.ini", std::ios::binary | std::ios::trunc) << text;
  }
  // A new engine over the current bible.ini, the page handed to it again.
  void Restart() {
    page->Release();
    Forzvq::ResetInstance(root.c_str());
    page = new Czvq;
    dom::FakePageSite* site = new dom::FakePageSite(&window, &browser);
    page->SetSite(site);
    site->Release();
  }
  Forzvq& engine() { return Forzvq::Instance(); }

  // A key press on the page: the page object's pF10 while the event is
  // being dispatched.
  HRESULT Press(int code, bool ctrl = false, bool alt = false, bool shift = false) {
    auto event = std::make_shared<dom::FakeEvent>();
    event->type = u"keypress";
    event->keyCode = code;
    event->ctrlKey = ctrl;
    event->altKey = alt;
    event->shiftKey = shift;
    window.event = event;
    HRESULT hr = page->pF10();
    lastEvent = event;
    window.event = nullptr;
    return hr;
  }
  void SetBody(const std::string& gbk) { window.document.body->innerHtml = Wide(gbk); }
  std::string Body() { return Gbk(window.document.body->innerHtml); }
  // The clipboard's text (GBK).
  std::string Clipboard() { return GetClipboardTextA(); }

  // FixResult through the page object with a text argument.
  std::string Fix(const std::string& gbk) {
    Variant in, out;
    std::u16string wide = Wide(gbk);
    VariantSetBstr(&in, SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())));
    EXPECT_EQ(S_OK, page->get_FixResult(in, &out));
    EXPECT_EQ(VT_BSTR, out.vt);
    return out.vt == VT_BSTR && out.bstrVal ? Gbk(std::u16string(out.bstrVal, SysStringLen(out.bstrVal)))
                                             : std::string();
  }

  std::string root;
  BoundedWindow window;
  dom::FakeBrowser browser;
  ManualTimers timers;
  Czvq* page = nullptr;
  std::shared_ptr<dom::FakeEvent> lastEvent;
};

}  // namespace keystest
