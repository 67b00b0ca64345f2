// What the history and event tests share: a small installation (the
// render tests' fixture) with the process's engine built over it, a page
// object sited on an in-memory page, and timers that fire when the test
// says so.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "component/Czvq.h"
#include "component/Forzvq.h"
#include "platform/dom/dom_fake.h"
#include "platform/text/gbk.h"
#include "platform/timer/timer.h"
#include "tests/render/render_fixture.h"

namespace history_test {

using render_test::Installation;
using render_test::Str;
using render_test::TextRecords;

// Timers that only run when fired.
class ManualTimers : public TimerHost {
 public:
  struct Timer {
    UINT elapse;
    TIMERPROC proc;
  };
  UINT_PTR Start(HWND, UINT elapse, TIMERPROC proc) override {
    timers[++last] = Timer{elapse, proc};
    return last;
  }
  bool Restart(UINT_PTR id, HWND, UINT elapse, TIMERPROC proc) override {
    if (!timers.count(id)) return false;
    timers[id] = Timer{elapse, proc};
    return true;
  }
  bool Stop(UINT_PTR id) override { return timers.erase(id) > 0; }
  // Runs the timer's procedure as the main loop does when it expires.
  bool Fire(UINT_PTR id) {
    auto it = timers.find(id);
    if (it == timers.end()) return false;
    it->second.proc(nullptr, WM_TIMER, id, 0);
    return true;
  }
  bool Pending(UINT_PTR id) const { return id > 0 && timers.count(id) > 0; }

  std::map<UINT_PTR, Timer> timers;
  UINT_PTR last = 0;
};

inline std::u16string Wide(const std::string& gbk) { return GbkToUtf16(gbk.data(), gbk.size()); }

// A Bible text of a few chapters, one verse each.
inline TextRecords FixtureBible() {
  TextRecords bible;
  bible.records = {{"01001", "$1a\r\n"}, {"01002", "$1b\r\n"}, {"01003", "$1c\r\n"}, {"01004", "$1d\r\n"}};
  return bible;
}

// The process's engine over a fresh installation, one page (window, view,
// page object sited on them) and manual timers.
class PageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTimerHost(&timers);
    Prepare("");
  }
  void TearDown() override {
    ReleaseObject();
    SetTimerHost(nullptr);
  }

  // Settings lines go into [config] before the fixture's own; the slide
  // mode is off.
  void Prepare(const std::string& extraConfig) {
    ReleaseObject();
    install = std::make_unique<Installation>();
    install->WriteSettings(extraConfig);
    render_files::WriteBytes(install->cfg() / "bible.ini",
                             install->ReadSettings() + "[PPTMODE]\r\nMODE=0\r\n");
    install->WriteStyle("");
    install->WriteText("sys/veltaribook", FixtureBible());
    Forzvq::ResetInstance(install->root().c_str());
    window.document.body->offsetHeight = 500;
    object = Site(window, view);
  }

  Czvq* Site(dom::FakeWindow& w, dom::FakeBrowser& v) {
    Czvq* page = new Czvq;
    auto* site = new dom::FakePageSite(&w, &v);
    page->SetSite(site);
    site->Release();
    return page;
  }

  void ReleaseObject() {
    if (object) object->Release();
    object = nullptr;
  }

  Forzvq& engine() { return Forzvq::Instance(); }

  // The key the window opened last ("" when none); a reading calendar or a
  // study page, which record themselves, as "seti:" or "pget:" + key.
  std::string Opened(dom::FakeWindow& w) {
    PageStateEntry* node = engine().FindPageState(&w);
    if (!node) return std::string();
    if (node->text.IsEqual("seti") || node->text.IsEqual("pget")) return Str(node->text) + ":" + Str(node->key);
    return Str(node->key);
  }

  // An event on a new element of the page, as the browser dispatches it.
  std::shared_ptr<dom::FakeElement> Event(dom::FakeWindow& w, const std::string& tag, const std::string& id = "",
                                          int button = 1) {
    auto element = std::make_shared<dom::FakeElement>(Wide(tag), Wide(id));
    w.event = std::make_shared<dom::FakeEvent>();
    w.event->type = u"click";
    w.event->button = button;
    w.event->srcElement = element;
    return element;
  }

  // An A element with that href, id, label and title under the mouse.
  std::shared_ptr<dom::FakeElement> Link(dom::FakeWindow& w, const std::string& href, const std::string& id = "",
                                         const std::string& label = "x", const std::string& title = "") {
    auto element = Event(w, "A", id);
    element->outerHtml = Wide("<a href=\"" + href + "\">" + label + "</a>");
    element->innerHtml = element->innerText = Wide(label);
    element->title = Wide(title);
    return element;
  }

  ManualTimers timers;
  std::unique_ptr<Installation> install;
  dom::FakeWindow window;
  dom::FakeBrowser view;
  Czvq* object = nullptr;
};

}  // namespace history_test
