// The page object: member names, dispatch, siting, safety, the busy-flag
// wait and what it leaves behind when it goes.
#include "component/Czvq.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "component/Forzvq.h"
#include "component/PageState.h"
#include "component/PopupView.h"
#include "platform/com/classfactory.h"
#include "platform/dom/dom_fake.h"
#include "tests/busy_wait_pauses.h"
#include "tests/com/tmpdir.h"

namespace {

std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

Variant BstrVariant(const std::u16string& s) {
  Variant v;
  VariantSetBstr(&v, SysAllocStringLen(s.data(), static_cast<UINT>(s.size())));
  return v;
}

Variant IntVariant(int32_t n) {
  Variant v;
  VariantSetInt(&v, n);
  return v;
}

int g_sleeps;
int g_clearAfter;  // clear the busy flag after this many sleeps (0: never)
void CountingSleep(int ms) {
  EXPECT_EQ(ms, 10);
  if (++g_sleeps == g_clearAfter) Forzvq::Instance().busy = 0;
}

class CzvqTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path + "/cfg");
    WriteIni("0");
    Forzvq::ResetInstance(dir.path.c_str());
    busy_wait_pauses::SetPauseFunction(CountingSleep);
    g_sleeps = 0;
    g_clearAfter = 0;
    object = new Czvq;
  }
  void TearDown() override {
    if (object) object->Release();
    busy_wait_pauses::SetPauseFunction(nullptr);
  }
  void WriteIni(const char* noPad) {
    std::ofstream(dir.path + "/cfg/bible.ini", std::ios::binary)
        << "[config]\r\nISNOPAD=" << noPad << "\r\nMSGMODE=1\r\n";
  }
  DISPID Id(const char16_t* name) {
    DISPID id = DISPID_UNKNOWN;
    const OLECHAR* names[] = {name};
    EXPECT_EQ(object->GetIDsOfNames(names, 1, &id), S_OK) << "name";
    return id;
  }
  // Invokes by name the way a script host does.
  HRESULT Call(const char16_t* name, WORD flags, std::vector<Variant> args, VARIANT* result) {
    std::vector<VARIANT> raw(args.begin(), args.end());
    DispArgs a{raw.data(), static_cast<UINT>(raw.size())};
    return object->Invoke(Id(name), flags, a, result);
  }
  Forzvq& engine() { return Forzvq::Instance(); }

  TmpDir dir;
  Czvq* object = nullptr;
  static constexpr WORD kCall = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
};

}  // namespace

TEST_F(CzvqTest, NamesAreFoundWithoutRegardToCase) {
  const struct {
    const char16_t* name;
    DISPID id;
  } names[] = {{u"MouseClick", 2}, {u"mouseout", 3}, {u"MOUSEOVER", 4}, {u"pf10", 5},
               {u"SearchWord", 7}, {u"GetCfg", 8},   {u"getwheel", 9},  {u"LinkMap", 10},
               {u"Ver", 11},       {u"ver", 11},     {u"OpenChaHtm", 13}, {u"addbiblelink", 18},
               {u"changed", 19},   {u"fixresult", 21}, {u"recfg", 22},  {u"Recfg", 22},
               {u"GOFUNC", 23},    {u"locdoc", 24},  {u"isnopad", 25}, {u"IsNoPad", 25}};
  for (const auto& n : names) EXPECT_EQ(Id(n.name), n.id) << std::string(n.name, n.name + 3);
  const OLECHAR* unknown[] = {u"Version"};
  DISPID id;
  EXPECT_EQ(object->GetIDsOfNames(unknown, 1, &id), DISP_E_UNKNOWNNAME);
  Variant r;
  EXPECT_EQ(object->Invoke(1, kCall, {}, &r), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(object->Invoke(20, kCall, {}, &r), DISP_E_MEMBERNOTFOUND);
}

TEST_F(CzvqTest, PropertiesThroughDispatch) {
  Variant r;
  ASSERT_EQ(Call(u"Ver", DISPATCH_PROPERTYGET, {}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_BSTR);
  EXPECT_EQ(Text(r.bstrVal), u"2009(Build 2009.10.31 12:17");
  // The result is the caller's: cleared before the variant takes another.
  VariantClear(&r);

  ASSERT_EQ(Call(u"isnopad", DISPATCH_PROPERTYGET, {}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_I4);
  EXPECT_EQ(r.lVal, 0);

  ASSERT_EQ(Call(u"Changed", DISPATCH_PROPERTYPUT, {IntVariant(4)}, nullptr), S_OK);
  EXPECT_EQ(engine().changedFlags, 4);
  ASSERT_EQ(Call(u"CHANGED", DISPATCH_PROPERTYGET, {}, &r), S_OK);
  EXPECT_EQ(r.lVal, 4);
  // A number given as text is a number too; other text is refused.
  EXPECT_EQ(Call(u"changed", DISPATCH_PROPERTYPUT, {BstrVariant(u"2")}, nullptr), S_OK);
  EXPECT_EQ(engine().changedFlags, 2);
  EXPECT_EQ(Call(u"changed", DISPATCH_PROPERTYPUT, {BstrVariant(u"two")}, nullptr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(engine().changedFlags, 2);
  // A new page object starts from 0.
  Czvq* second = new Czvq;
  EXPECT_EQ(engine().changedFlags, 0);
  second->Release();
}

TEST_F(CzvqTest, RecfgRereadsTheSettingsUnderEitherSpelling) {
  Variant r;
  WriteIni("1");
  ASSERT_EQ(Call(u"recfg", kCall, {}, nullptr), S_OK);
  ASSERT_EQ(Call(u"IsNoPad", DISPATCH_PROPERTYGET, {}, &r), S_OK);
  EXPECT_EQ(r.lVal, 1);
  WriteIni("0");
  ASSERT_EQ(Call(u"Recfg", kCall, {}, nullptr), S_OK);
  ASSERT_EQ(Call(u"IsNoPad", DISPATCH_PROPERTYGET, {}, &r), S_OK);
  EXPECT_EQ(r.lVal, 0);
}

TEST_F(CzvqTest, ScriptHostCanTellMethodsFromProperties) {
  Variant r;
  // A method read as a property is not called.
  engine().busy = 1;
  EXPECT_EQ(Call(u"MouseOver", DISPATCH_PROPERTYGET, {}, &r), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(g_sleeps, 0);
  engine().busy = 0;
  // A property with an argument read without one is a function.
  EXPECT_EQ(Call(u"FixResult", DISPATCH_PROPERTYGET, {}, &r), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call(u"LocDoc", DISPATCH_PROPERTYGET, {}, &r), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call(u"Ver", DISPATCH_PROPERTYPUT, {BstrVariant(u"x")}, nullptr), DISP_E_MEMBERNOTFOUND);
  // Missing trailing arguments read as empty.
  EXPECT_EQ(Call(u"openchahtm", kCall, {BstrVariant(u"x.htm")}, nullptr), S_OK);
}

TEST_F(CzvqTest, TextsCrossTheBoundaryAsGbk) {
  Variant r;
  // LocDoc lower-cases ASCII only and the note lookup upper-cases it again;
  // the second byte of 癆 (B0 41) is no "A" either way. No note is found.
  ASSERT_EQ(Call(u"locdoc", kCall, {BstrVariant(u"ABC癆圣经")}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_BSTR);
  EXPECT_EQ(Text(r.bstrVal), u"");
  EXPECT_EQ(std::string(engine().previewTitle.GetBuffer()), "ABC癆圣经");
  EXPECT_EQ(engine().settings.extendNote, 0);  // restored
  // The key goes into the members' scratch string as GBK, its ASCII letters
  // lower-cased as the history records it.
  ASSERT_EQ(Call(u"openchahtm", kCall, {BstrVariant(u"Veltari圣经"), IntVariant(-2), BstrVariant(u"")},
                 nullptr),
            S_OK);
  EXPECT_EQ(std::string(MemberScratch().GetBuffer()), "veltari圣经");
  // A null BSTR is the empty text.
  Variant nullText;
  VariantSetBstr(&nullText, nullptr);
  ASSERT_EQ(Call(u"LocDoc", kCall, {nullText}, &r), S_OK);
  EXPECT_EQ(Text(r.bstrVal), u"");
}

TEST_F(CzvqTest, BusyWaitGivesUpAfterTwoHundredSleeps) {
  BSTR text = nullptr;
  engine().busy = 1;
  EXPECT_EQ(object->get_Ver(&text), S_OK);
  EXPECT_EQ(g_sleeps, 200);
  EXPECT_EQ(Text(text), u"2009(Build 2009.10.31 12:17");  // did its work
  EXPECT_EQ(engine().busy, 1);                            // never touched
  SysFreeString(text);

  g_sleeps = 0;
  g_clearAfter = 3;
  EXPECT_EQ(object->MouseOver(), S_OK);
  EXPECT_EQ(g_sleeps, 3);

  // Members without a wait, and MouseOut without a pop-up, do not sleep
  // (MouseOver gave this object its pop-up).
  g_sleeps = 0;
  g_clearAfter = 0;
  engine().busy = 1;
  EXPECT_EQ(object->pF10(), S_OK);
  EXPECT_EQ(object->Recfg(), S_OK);
  Czvq* withoutPopup = new Czvq;
  EXPECT_EQ(withoutPopup->MouseOut(), S_OK);
  withoutPopup->Release();
  LONG n;
  EXPECT_EQ(object->get_IsNoPad(&n), S_OK);
  EXPECT_EQ(g_sleeps, 0);
  // Every wait starts from a full budget.
  EXPECT_EQ(object->MouseClick(), S_OK);
  EXPECT_EQ(g_sleeps, 200);
  engine().busy = 0;
}

// getcfg answers a write done with nothing (an empty text), as it always
// did, and a write that did not reach the file with false, so that a page
// can tell: here once while a page is being built and once while another
// writer holds the file's lock past the wait.
TEST_F(CzvqTest, GetcfgAnswersFalseWhenItsWriteFailed) {
  const std::string ini = dir.path + "/cfg/bible.ini";
  auto read = [&ini] {
    std::ifstream in(ini, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  Variant r;
  ASSERT_EQ(Call(u"getcfg", kCall, {BstrVariant(u"MSGMODE=0")}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_BSTR);
  EXPECT_EQ(Text(r.bstrVal), u"");
  EXPECT_NE(read().find("MSGMODE=0"), std::string::npos);

  engine().busy = 1;
  Variant refused;
  ASSERT_EQ(Call(u"getcfg", kCall, {BstrVariant(u"MSGMODE=1")}, &refused), S_OK);
  EXPECT_EQ(refused.vt, VT_BOOL);
  EXPECT_EQ(refused.boolVal, VARIANT_FALSE);
  engine().busy = 0;

  // Another holder of the lock (another open file, as another process).
  int held = ::open((ini + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Variant locked;
  ASSERT_EQ(Call(u"getcfg", kCall, {BstrVariant(u"MSGMODE=1")}, &locked), S_OK);
  ::close(held);
  EXPECT_EQ(locked.vt, VT_BOOL);
  EXPECT_EQ(locked.boolVal, VARIANT_FALSE);
  EXPECT_NE(read().find("MSGMODE=0"), std::string::npos) << "the file was not written";

  // A read answers its value, whatever happened before.
  Variant value;
  ASSERT_EQ(Call(u"getcfg", kCall, {BstrVariant(u"MSGMODE=")}, &value), S_OK);
  EXPECT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(Text(value.bstrVal), u"0");
}

TEST_F(CzvqTest, SitingHandsThePageToTheEngine) {
  dom::FakeWindow window;
  dom::FakeBrowser view;
  view.locationUrl = u"res:///pendrik/Note.htm";
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(object->GetSite(IID_IUnknown, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(object->GetSite(IID_IUnknown, nullptr), E_POINTER);

  auto* site = new dom::FakePageSite(&window, &view);
  EXPECT_EQ(object->SetSite(site), S_OK);
  EXPECT_EQ(object->pageWindow, &window);
  EXPECT_EQ(object->browser, &view);
  EXPECT_EQ(engine().pageWindow, &window);
  EXPECT_EQ(engine().browser, &view);
  EXPECT_EQ(engine().notesBrowser, &view);
  EXPECT_EQ(Text(engine().popupTitle), u"res:///pendrik/Note.htm");
  IPageSite* back = nullptr;
  EXPECT_EQ(object->GetSite(IID_IPageSite, reinterpret_cast<void**>(&back)), S_OK);
  EXPECT_EQ(back, site);
  back->Release();
  EXPECT_EQ(object->SetSite(nullptr), S_OK);  // keeps everything
  EXPECT_EQ(object->site, site);
  site->Release();

  // An address that begins with Note.htm is no notes view; a page without a
  // view of its own (a pop-up's document) keeps the view it had but lends
  // none to the engine.
  engine().notesBrowser = nullptr;
  dom::FakeWindow popupWindow;
  dom::FakeBrowser other;
  other.locationUrl = u"Note.htm";
  Czvq* second = new Czvq;
  auto* otherSite = new dom::FakePageSite(&window, &other);
  second->SetSite(otherSite);
  otherSite->Release();
  EXPECT_EQ(engine().notesBrowser, nullptr);
  auto* popupSite = new dom::FakePageSite(&popupWindow, nullptr);
  second->SetSite(popupSite);
  popupSite->Release();
  EXPECT_EQ(second->pageWindow, &popupWindow);
  EXPECT_EQ(second->browser, &other);
  EXPECT_EQ(engine().browser, nullptr);  // no title goes to another page's view
  EXPECT_EQ(second->MouseOver(), S_OK);
  EXPECT_EQ(engine().browser, &other);
  second->Release();
}

TEST_F(CzvqTest, PageObjectClearsWhatTheEngineKeepsOfItsPage) {
  dom::FakeWindow window, otherWindow;
  dom::FakeBrowser pageView, otherView;
  pageView.locationUrl = u"res://x/Note.htm";
  auto* site = new dom::FakePageSite(&window, &pageView);
  object->SetSite(site);
  site->Release();
  object->popup = new view;
  engine().popupView = object->popup;
  // A page-state entry for this window and one for another.
  PageStateEntry* head = engine().pageStates;
  ASSERT_NE(head, nullptr);
  auto* mine = new PageStateEntry;
  mine->window = &window;
  auto* theirs = new PageStateEntry;
  theirs->window = &otherWindow;
  head->next = mine, mine->previous = head;
  mine->next = theirs, theirs->previous = mine;

  object->Release();
  object = nullptr;
  EXPECT_EQ(engine().pageWindow, nullptr);
  EXPECT_EQ(engine().browser, nullptr);
  EXPECT_EQ(engine().notesBrowser, nullptr);
  EXPECT_EQ(engine().popupView, nullptr);
  EXPECT_EQ(head->next, theirs);
  EXPECT_EQ(theirs->previous, head);

  // Pointers to other pages stay.
  engine().pageWindow = &otherWindow;
  engine().browser = &otherView;
  Czvq* unsited = new Czvq;
  unsited->Release();
  EXPECT_EQ(engine().pageWindow, &otherWindow);
  EXPECT_EQ(engine().browser, &otherView);
  EXPECT_EQ(Czvq::LiveObjects(), 0);
}

// A script can make a second object in a page and drop it (the results
// view's search does) while the page's own object lives on: what the
// engine keeps of the page goes only with the page's last object.
TEST_F(CzvqTest, ADroppedSecondObjectOfAPageLeavesThePageAlone) {
  dom::FakeWindow window;
  dom::FakeBrowser pageView;
  Czvq* second = new Czvq;
  for (Czvq* o : {object, second}) {
    auto* site = new dom::FakePageSite(&window, &pageView);
    o->SetSite(site);
    site->Release();
  }
  PageStateEntry* head = engine().pageStates;
  ASSERT_NE(head, nullptr);
  auto* mine = new PageStateEntry;
  mine->window = &window;
  head->next = mine, mine->previous = head;

  second->Release();
  EXPECT_EQ(engine().pageWindow, &window);
  EXPECT_EQ(engine().browser, &pageView);
  EXPECT_EQ(head->next, mine) << "the page's state went with the dropped object";

  object->Release();
  object = nullptr;
  EXPECT_EQ(engine().pageWindow, nullptr);
  EXPECT_EQ(engine().browser, nullptr);
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(Czvq::LiveObjects(), 0);
}

TEST_F(CzvqTest, SafetyOptionsFollowTheRules) {
  DWORD supported = 9, enabled = 9;
  EXPECT_EQ(object->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
  EXPECT_EQ(supported, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
  EXPECT_EQ(enabled, 0u);
  EXPECT_EQ(object->GetInterfaceSafetyOptions(IID_IClassFactory, &supported, &enabled), E_NOINTERFACE);
  EXPECT_EQ(supported, 0u);
  EXPECT_EQ(object->GetInterfaceSafetyOptions(IID_IDispatch, nullptr, &enabled), E_POINTER);
  EXPECT_EQ(object->SetInterfaceSafetyOptions(IID_IClassFactory, 1, 1), E_NOINTERFACE);
  EXPECT_EQ(object->SetInterfaceSafetyOptions(IID_IDispatch, 3, 3), E_FAIL);
  EXPECT_EQ(object->SetInterfaceSafetyOptions(IID_Izvq, 1, 1), S_OK);
  EXPECT_EQ(object->safetyOptions, 1u);
  EXPECT_EQ(object->SetInterfaceSafetyOptions(IID_IDispatch, 0, 0), S_OK);  // nothing masked
  EXPECT_EQ(object->safetyOptions, 1u);
  EXPECT_EQ(object->SetInterfaceSafetyOptions(IID_IDispatch, 1, 0), S_OK);
  EXPECT_EQ(object->safetyOptions, 0u);
}

TEST_F(CzvqTest, OneIdentityForAllInterfaces) {
  IUnknown* a = nullptr;
  IUnknown* b = nullptr;
  IDispatch* d = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
  ASSERT_EQ(b->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
  EXPECT_EQ(b, static_cast<IUnknown*>(static_cast<IObjectWithSite*>(object)));
  EXPECT_EQ(d, static_cast<IDispatch*>(object));
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(d->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  a->Release(), b->Release(), d->Release();
}

TEST_F(CzvqTest, WithoutSettingsTheVersionStandsAndNoPadIsOff) {
  std::filesystem::remove(dir.path + "/cfg/bible.ini");
  object->Release();
  Forzvq::ResetInstance(dir.path.c_str());
  object = new Czvq;
  BSTR text = nullptr;
  EXPECT_EQ(object->get_Ver(&text), S_OK);
  EXPECT_EQ(Text(text), u"2009(Build 2009.10.31 12:17");
  SysFreeString(text);
  LONG noPad = 7;
  EXPECT_EQ(object->get_IsNoPad(&noPad), S_OK);
  EXPECT_EQ(noPad, 0);
}

TEST_F(CzvqTest, MembersHandOverTheirPageAsTheirRulesSay) {
  dom::FakeWindow window, other;
  dom::FakeBrowser pageView, otherView;
  auto* site = new dom::FakePageSite(&window, &pageView);
  object->SetSite(site);
  site->Release();
  auto reset = [&] {
    engine().pageWindow = &other;
    engine().browser = &otherView;
  };
  // Without a pop-up MouseOut does nothing at all.
  reset();
  EXPECT_EQ(object->MouseOut(), S_OK);
  EXPECT_EQ(engine().pageWindow, &other);
  // Members that hand over the page window only.
  for (auto member : {&Czvq::pF10, &Czvq::Recfg}) {
    reset();
    EXPECT_EQ((object->*member)(), S_OK);
    EXPECT_EQ(engine().pageWindow, &window);
    EXPECT_EQ(engine().browser, &otherView);
  }
  // Members that hand over window and view.
  reset();
  EXPECT_EQ(object->MouseOver(), S_OK);
  EXPECT_EQ(engine().pageWindow, &window);
  EXPECT_EQ(engine().browser, &pageView);
  reset();
  EXPECT_EQ(object->GetWheel(nullptr), S_OK);
  EXPECT_EQ(engine().browser, &pageView);
  // MouseClick lends the notes view's browser in message mode 0.
  reset();
  engine().notesBrowser = &otherView;
  engine().settings.messageMode = 0;
  EXPECT_EQ(object->MouseClick(), S_OK);
  EXPECT_EQ(engine().pageWindow, &window);
  EXPECT_EQ(engine().browser, &otherView);
  engine().settings.messageMode = 1;
  EXPECT_EQ(object->MouseClick(), S_OK);
  EXPECT_EQ(engine().browser, &pageView);
  // Members that hand over nothing.
  reset();
  LONG n;
  object->get_Changed(&n);
  object->get_IsNoPad(&n);
  object->AddBibleLink();
  EXPECT_EQ(engine().pageWindow, &other);
}
