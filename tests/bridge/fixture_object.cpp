// A small scriptable object for the bridge tests, registered as
// "pendrik.bridgetest" (safe for scripting) and "pendrik.bridgeunsafe" (the
// same object without a safety declaration). Its members exercise the kinds
// of member a page calls (methods, read-only properties, properties with an
// argument, a read-write property) and, through `Dom`, the page object model
// and the window functions of the web process.
#include <string>

#include "platform/base/window.h"
#include "platform/com/classfactory.h"
#include "platform/com/dispatch.h"
#include "platform/com/inproc.h"
#include "platform/com/module.h"
#include "platform/com/object.h"
#include "platform/com/registry.h"
#include "platform/com/safety.h"
#include "platform/com/site.h"
#include "platform/dom/pagesite.h"
#include "platform/text/gbk.h"

namespace {

const char kSafeClsid[] = "{6B1D8E42-0F3A-4C6E-9E57-2A8C41D07B11}";
const char kUnsafeClsid[] = "{6B1D8E42-0F3A-4C6E-9E57-2A8C41D07B12}";

// Process-wide, as the component's engine is.
int g_changed = 0;
int g_recfgCount = 0;
// Counts the objects made by both factories. Scripts read it as Live, and DllCanUnloadNow keeps
// the library loaded while it is not zero.
int g_live = 0;

// The ids start at 1 because 0 is the id of an object's default value. A new member needs an id
// here, a row in kMembers and a case in Invoke, and an entry in isMethod or needsArgument if those
// rules apply to it.
enum : DISPID {
  kVer = 1, kIsNoPad, kChanged, kFixResult, kLocDoc, kRecfg, kRecfgCount, kEcho, kLive, kTitle,
  kCaption, kDom, kProbe
};
const DispMember kMembers[] = {
    {"Ver", kVer},       {"IsNoPad", kIsNoPad},       {"Changed", kChanged}, {"FixResult", kFixResult},
    {"LocDoc", kLocDoc}, {"Recfg", kRecfg},           {"RecfgCount", kRecfgCount},
    {"Echo", kEcho},     {"Live", kLive},             {"Title", kTitle},     {"Caption", kCaption},
    {"Dom", kDom},       {"Probe", kProbe},
};

// The length comes from SysStringLen and not from a terminator, so text with embedded nulls stays
// whole. A null string gives empty text.
std::u16string Text(const VARIANT& v) {
  BSTR b = nullptr;
  VariantToBstr(v, &b);
  std::u16string text(b ? b : u"", b ? SysStringLen(b) : 0);
  SysFreeString(b);
  return text;
}

// A caller that has no use for the value may pass a null out, and then no string is allocated.
void SetText(VARIANT* out, const std::u16string& text) {
  if (out) VariantSetBstr(out, SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

// Digits and the minus sign are ASCII, so widening byte by byte is enough.
std::u16string Number(long n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

class TestObject : public ComObject<Implements<IDispatch, IID_IDispatch>,
                                   Implements<ScriptSafety, IID_IObjectSafety>,
                                   Implements<IObjectWithSite, IID_IObjectWithSite>> {
 public:
  explicit TestObject(bool safe) : safe_(safe) { ++g_live; }
  ~TestObject() override { --g_live; }

  // The unsafe class declares nothing about its safety.
  bool Offers(REFIID iid) const override { return safe_ || iid != IID_IObjectSafety; }

  // The old window and browser are cleared first, so passing null or a site that is not a page
  // leaves none behind. site_ is kept even when it is not a page site, so that GetSite can still
  // return it.
  HRESULT SetSite(IUnknown* site) override {
    site_ = ComPtr<IUnknown>(site);
    window_ = nullptr;
    browser_ = nullptr;
    ComPtr<IPageSite> page;
    if (site && SUCCEEDED(site_.As(IID_IPageSite, &page))) {
      window_ = page->GetWindow();
      browser_ = page->GetBrowser();
    }
    return S_OK;
  }
  HRESULT GetSite(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (!site_) return E_FAIL;
    return site_->QueryInterface(iid, out);
  }

  HRESULT GetIDsOfNames(const OLECHAR* const* names, UINT count, DISPID* ids) override {
    return DispGetIDsOfNames(kMembers, sizeof kMembers / sizeof kMembers[0], names, count, ids);
  }

  // Both guards run before the switch. They refuse a wrong kind of access and a missing argument,
  // so the cases below can read args.args[0] without checking again.
  HRESULT Invoke(DISPID id, WORD flags, const DispArgs& args, VARIANT* result) override {
    bool get = flags & DISPATCH_PROPERTYGET, call = flags & DISPATCH_METHOD;
    bool isMethod = id == kRecfg || id == kEcho || id == kTitle || id == kCaption || id == kDom ||
                    id == kProbe;
    // Asking for a method as a property fails instead of running it, so merely reading o.Recfg
    // cannot raise the counter. FixResult and LocDoc are not in the list: they are properties with
    // an argument and may be read either way.
    if (isMethod && !call) return DISP_E_MEMBERNOTFOUND;
    bool needsArgument = id == kFixResult || id == kLocDoc || id == kTitle || id == kCaption ||
                         id == kDom || id == kProbe;
    if (needsArgument && args.count < 1) return DISP_E_BADPARAMCOUNT;
    switch (id) {
      case kVer:
        SetText(result, u"bridge-fixture 1.0");
        return S_OK;
      case kIsNoPad:
        if (result) VariantSetInt(result, 0);
        return S_OK;
      case kChanged:
        if (flags & DISPATCH_PROPERTYPUT) {
          if (args.count != 1) return DISP_E_BADPARAMCOUNT;
          int32_t value;
          // Converted into a local first, so a value such as 'x' returns the error and leaves
          // g_changed as it was.
          HRESULT hr = VariantToInt(args.args[0], &value);
          if (FAILED(hr)) return hr;
          g_changed = value;
          return S_OK;
        }
        if (result) VariantSetInt(result, g_changed);
        return S_OK;
      case kFixResult:
        SetText(result, u"fix:" + Text(args.args[0]));
        return S_OK;
      case kLocDoc:
        SetText(result, u"loc:" + Text(args.args[0]));
        return S_OK;
      case kRecfg:
        ++g_recfgCount;
        return S_OK;
      case kRecfgCount:
        if (result) VariantSetInt(result, g_recfgCount);
        return S_OK;
      case kEcho:
        // With no argument the result is left as the caller passed it in.
        if (result && args.count) VariantCopy(result, &args.args[0]);
        return S_OK;
      case kLive:
        if (result) VariantSetInt(result, g_live);
        return S_OK;
      case kTitle: {
        // The page title goes to the window that holds the page's view.
        std::u16string title = Text(args.args[0]);
        if (!browser_) return E_FAIL;
        // The WPARAM points into the local string, so the text has to be taken before SendMessage
        // returns. A posted message would arrive after the string was gone.
        SendMessage(browser_->HostWindow(), 8001, reinterpret_cast<WPARAM>(title.c_str()), 0);
        return S_OK;
      }
      case kCaption: {
        // Returns the active window's caption, then sets the new one.
        HWND active = GetActiveWindow();
        char old[64];
        // The old caption has to be read before the new one overwrites it. At most 63 bytes of it
        // fit, plus the terminator.
        GetWindowTextA(active, old, sizeof old);
        SetWindowTextA(active, Utf16ToGbk(Text(args.args[0])).c_str());
        SetText(result, GbkToUtf16(std::string(old)));
        return S_OK;
      }
      case kDom:
        SetText(result, Dom(Text(args.args[0])));
        return S_OK;
      case kProbe:
        SetText(result, Probe(args.args[0]));
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  // Tells what kind of value a script passed.
  std::u16string Probe(const VARIANT& v) {
    // A null object pointer counts as a plain value. Anything else is first asked whether it is a
    // page object, and only then whether it has a Ver member.
    if (v.vt != VT_DISPATCH || !v.pdispVal) return u"value:" + Text(v);
    ComPtr<IPageObject> page;
    if (SUCCEEDED(ComPtr<IDispatch>(v.pdispVal).As(IID_IPageObject, &page))) {
      if (dom::ElementPtr e = page->GetElement()) return u"element:" + e->TagName() + u"#" + e->Id();
      if (dom::Window* w = page->GetWindow())
        return w == window_ ? u"window:own" : u"window:other";
      return u"page object";
    }
    DISPID id;
    const OLECHAR* names[] = {u"Ver"};
    Variant ver;
    // The member is looked up by name and then read, as a script would do it. If either step
    // fails, the object is reported only as "dispatch".
    if (SUCCEEDED(v.pdispVal->GetIDsOfNames(names, 1, &id)) &&
        SUCCEEDED(v.pdispVal->Invoke(id, DISPATCH_PROPERTYGET, DispArgs{}, &ver)))
      return u"object:" + Text(ver);
    return u"dispatch";
  }

  // Runs one command on the page object model: "name" or "name:argument".
  std::u16string Dom(const std::u16string& command) {
    // There is no window until SetSite has received a page's site.
    if (!window_) return u"no window";
    // Only the first colon separates, so an argument may contain more of them, as in "setsheet:p {
    // color: red }". Without a colon the whole command is the name and the argument is empty.
    size_t colon = command.find(u':');
    std::u16string name = command.substr(0, colon);
    std::u16string arg = colon == std::u16string::npos ? u"" : command.substr(colon + 1);
    dom::Document* doc = window_->GetDocument();
    // Answered before the document check because it needs only the browser, which is null in a
    // popup view.
    if (name == u"browser") return browser_ ? browser_->LocationUrl() : u"none";
    if (!doc) return u"no document";
    if (name == u"url") return doc->Url();
    if (name == u"title") return doc->Title();
    if (name == u"body") return doc->BodyHtml();
    if (name == u"setbody") return doc->SetBodyHtml(arg) ? u"ok" : u"failed";
    if (name == u"bg") {
      doc->SetBgColor(arg);
      // Read back from the document instead of echoing arg, so the answer shows what the page took
      // over.
      return doc->BgColor();
    }
    if (name == u"element") {  // element:id -> TAG|class|title|text|offsetTop>0|parent tag
      dom::ElementPtr e = doc->ElementById(arg);
      if (!e) return u"none";
      dom::ElementPtr parent = e->Parent();
      return e->TagName() + u"|" + e->ClassName() + u"|" + e->Title() + u"|" + e->InnerText() +
             u"|" + (e->OffsetTop() > 0 ? u"placed" : u"unplaced") + u"|" +
             (parent ? parent->TagName() : u"-") + u"|" + e->GetAttribute(u"href");
    }
    if (name == u"style") {  // style:id -> sets and reads back the background colour
      dom::ElementPtr e = doc->ElementById(arg);
      if (!e) return u"none";
      e->SetStyle(u"backgroundColor", u"rgb(1, 2, 3)");
      return e->Style(u"backgroundColor");
    }
    if (name == u"tags") return Number(static_cast<long>(doc->ElementsByTagName(arg).size()));
    if (name == u"anchor") {
      dom::ElementPtr a = doc->Anchor(arg);
      return a ? u"A@" + Number(a->OffsetTop()) : u"none";
    }
    if (name == u"scroll") {  // scroll:y -> scrolls and reads the body's scrollTop
      int y = std::stoi(std::string(arg.begin(), arg.end()));
      window_->ScrollTo(0, y);
      // -1 stands for a page without a body, which keeps it apart from a real position of 0.
      return Number(doc->Body() ? doc->Body()->ScrollTop() : -1);
    }
    if (name == u"height") return Number(doc->Body() ? doc->Body()->OffsetHeight() : -1);
    if (name == u"sheets") {
      std::u16string out;
      for (auto& s : doc->StyleSheets()) out += u"[" + s.href + u"]";
      return out;
    }
    // Index 0 is the first sheet of the page, whichever that is at the time of the call.
    if (name == u"setsheet") return doc->SetStyleSheetText(0, arg) ? u"ok" : u"failed";
    if (name == u"newsheet") {
      doc->CreateStyleSheet(arg, 0);
      return u"ok";
    }
    if (name == u"selection") return doc->SelectionText() + u"|" + doc->SelectionHtml();
    if (name == u"exec") return window_->ExecScript(arg) ? u"ok" : u"threw";
    if (name == u"screen") {
      dom::ScreenInfo s;
      if (!window_->Screen(s)) return u"none";
      return Number(s.width) + u"x" + Number(s.height);
    }
    if (name == u"event") {  // the event being dispatched; "cancel" also cancels it
      dom::EventPtr e = window_->CurrentEvent();
      if (!e) return u"none";
      if (arg == u"cancel") e->Cancel();
      dom::ElementPtr src = e->SrcElement();
      // Ctrl+C, for example, gives "keydown|0|3|ctrl|-", where the dash means that the event has
      // no source element.
      return e->Type() + u"|" + Number(e->Button()) + u"|" + Number(e->KeyCode()) + u"|" +
             (e->CtrlKey() ? u"ctrl" : u"") + u"|" + (src ? src->Id() : u"-");
    }
    if (name == u"frame") return Number(static_cast<long>(window_->FrameId() != 0));
    return u"unknown command";
  }

  bool safe_;
  ComPtr<IUnknown> site_;
  // Borrowed from the page site along with browser_; neither pointer is counted. Both are replaced
  // whenever SetSite is called.
  dom::Window* window_ = nullptr;
  dom::Browser* browser_ = nullptr;
};

// Turns the constructor's argument into part of the type, so each factory can make its own variant
// with a default constructor.
template <bool safe>
class Object : public TestObject {
 public:
  Object() : TestObject(safe) {}
};

LibraryClassFactory<Object<true>> g_safeFactory;
LibraryClassFactory<Object<false>> g_unsafeFactory;

// Uses the address of a function inside this library to find the file it was loaded from, so the
// path need not be passed in.
std::string Self() { return LibraryPathOf(reinterpret_cast<void*>(&Self)); }

}  // namespace

// The factories are static objects that serve every request, so this only picks one by class id
// and lets its QueryInterface check the interface asked for.
COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  CLSID safe, unsafe;
  GuidFromString(kSafeClsid, &safe);
  GuidFromString(kUnsafeClsid, &unsafe);
  if (clsid == safe) return g_safeFactory.QueryInterface(iid, out);
  if (clsid == unsafe) return g_unsafeFactory.QueryInterface(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

COM_EXPORT HRESULT DllCanUnloadNow() { return g_live == 0 ? S_OK : S_FALSE; }

COM_EXPORT HRESULT DllRegisterServer() {
  std::string self = Self();
  if (self.empty()) return E_FAIL;
  // Both classes are written in one update under the same library path. An empty path has already
  // been turned away above, before the registry is touched.
  reg::Status st = reg::Store().Update([&](reg::Tree& t) {
    reg::WriteInprocClass(t, "pendrik.bridgetest", kSafeClsid, "Bridge test object", self);
    reg::WriteInprocClass(t, "pendrik.bridgeunsafe", kUnsafeClsid, "Bridge test object, unsafe", self);
    return reg::Status::Ok();
  });
  return st ? S_OK : E_FAIL;
}

// Removal needs only the names and class ids, so unlike registration it does not look up the
// library's own path.
COM_EXPORT HRESULT DllUnregisterServer() {
  reg::Status st = reg::Store().Update([&](reg::Tree& t) {
    reg::DeleteInprocClass(t, "pendrik.bridgetest", kSafeClsid);
    reg::DeleteInprocClass(t, "pendrik.bridgeunsafe", kUnsafeClsid);
    return reg::Status::Ok();
  });
  return st ? S_OK : E_FAIL;
}
