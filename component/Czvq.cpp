#include "component/Czvq.h"

#include <cstring>
#include <map>

#include "common/TextString.h"
#include "component/BusyWait.h"
#include "component/Forzvq.h"
#include "component/HtmlText.h"
#include "component/PopupView.h"
#include "platform/dom/pagesite.h"
#include "platform/text/gbk.h"

namespace {

std::atomic<long> g_liveObjects{0};

// Live objects by the page window they are sited on: a script may make a
// second object in a page and drop it while the page's own object lives.
std::map<dom::Window*, int> g_objectsOnWindow;

// The wait budgets of the eight members with a busy-flag wait.
uint32_t g_waitMouseClick, g_waitMouseOut, g_waitMouseOver, g_waitSearchWord, g_waitGetcfg,
    g_waitGetWheel, g_waitVer, g_waitOpenchahtm;

const DispMember kMembers[] = {
    {"MouseClick", kDispMouseClick}, {"MouseOut", kDispMouseOut},   {"MouseOver", kDispMouseOver},
    {"pF10", kDispPF10},             {"SearchWord", kDispSearchWord}, {"getcfg", kDispGetcfg},
    {"GetWheel", kDispGetWheel},     {"linkmap", kDispLinkmap},     {"Ver", kDispVer},
    {"openchahtm", kDispOpenchahtm}, {"AddBibleLink", kDispAddBibleLink},
    {"Changed", kDispChanged},       {"FixResult", kDispFixResult}, {"Recfg", kDispRecfg},
    {"GoFunc", kDispGoFunc},         {"LocDoc", kDispLocDoc},       {"IsNoPad", kDispIsNoPad},
};

// A text argument: the VARIANT's own BSTR, or its value converted to text.
class TextArg {
 public:
  explicit TextArg(const VARIANT& v) {
    if (v.vt == VT_BSTR) {
      text_ = v.bstrVal;
    } else {
      hr_ = VariantToBstr(v, &owned_);
      text_ = owned_;
    }
  }
  ~TextArg() { SysFreeString(owned_); }
  TextArg(const TextArg&) = delete;
  TextArg& operator=(const TextArg&) = delete;
  BSTR get() const { return text_; }
  HRESULT hr() const { return hr_; }

 private:
  BSTR text_ = nullptr;
  BSTR owned_ = nullptr;
  HRESULT hr_ = S_OK;
};

// The window of a page handed over in a VARIANT: the script host passes a
// page's window as an object that answers IPageObject.
dom::Window* WindowOf(const VARIANT* v) {
  if (!v) return nullptr;
  IUnknown* object = v->vt == VT_UNKNOWN ? v->punkVal
                     : v->vt == VT_DISPATCH ? static_cast<IUnknown*>(v->pdispVal)
                                            : nullptr;
  if (!object) return nullptr;
  ComPtr<IPageObject> page;
  if (FAILED(object->QueryInterface(IID_IPageObject, page.PutVoid())) || !page) return nullptr;
  return page->GetWindow();
}

}  // namespace

TextString& MemberScratch() {
  static TextString scratch(256);
  return scratch;
}

long Czvq::LiveObjects() { return g_liveObjects.load(); }

// --- The engine's side ---------------------------------------------------

void Forzvq::ReleasePage(dom::Window* window, dom::Browser* view) {
  if (window && pageWindow == window) pageWindow = nullptr;
  if (view && browser == view) browser = nullptr;
  if (view && notesBrowser == view) notesBrowser = nullptr;
  if (!window) return;
  ForgetPopupsOf(window);
  ForgetHistory(window);
  PageStateEntry* node = FindPageState(window);
  if (node && node != pageStates) UnlinkPageState(node);
}

// --- Life ------------------------------------------------------------------

Czvq::Czvq() {
  ++g_liveObjects;
  Forzvq::Instance().changedFlags = 0;
}

Czvq::~Czvq() {
  Forzvq& engine = Forzvq::Instance();
  if (popup) {
    if (engine.popupView == popup) engine.popupView = nullptr;
    delete popup;
    popup = nullptr;
  }
  // What the engine keeps of the page goes with the page's last object.
  if (!pageWindow || --g_objectsOnWindow[pageWindow] == 0) {
    if (pageWindow) g_objectsOnWindow.erase(pageWindow);
    engine.ReleasePage(pageWindow, browser);
  }
  pageWindow = nullptr;
  browser = nullptr;
  if (site) site->Release();
  site = nullptr;
  --g_liveObjects;
}

HRESULT Czvq::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IObjectWithSite)
    *out = static_cast<IObjectWithSite*>(this);
  else if (iid == IID_IDispatch || iid == IID_Izvq)
    *out = static_cast<Izvq*>(this);
  else if (iid == IID_IObjectSafety)
    *out = static_cast<IObjectSafety*>(this);
  else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG Czvq::AddRef() { return refs_.fetch_add(1) + 1; }

ULONG Czvq::Release() {
  ULONG count = refs_.fetch_sub(1) - 1;
  if (count == 0) delete this;
  return count;
}

// --- Site ------------------------------------------------------------------

HRESULT Czvq::SetSite(IUnknown* newSite) {
  if (!newSite) return S_OK;
  Forzvq& engine = Forzvq::Instance();
  ComPtr<IPageSite> pageSite;
  if (SUCCEEDED(newSite->QueryInterface(IID_IPageSite, pageSite.PutVoid())) && pageSite) {
    if (dom::Window* window = pageSite->GetWindow()) {
      if (window != pageWindow) {
        if (pageWindow && --g_objectsOnWindow[pageWindow] == 0) g_objectsOnWindow.erase(pageWindow);
        ++g_objectsOnWindow[window];
      }
      pageWindow = window;
      engine.pageWindow = window;
    }
    dom::Browser* view = pageSite->GetBrowser();
    if (!view) {
      // A page without a view of its own (the pop-up's document): what the
      // engine opens for it sends no title, least of all to the view of the
      // page sited before.
      engine.browser = nullptr;
    } else {
      browser = view;
      engine.browser = view;
      if (pageWindow) engine.pageViews.Remember(pageWindow, view);
      std::u16string url = view->LocationUrl();
      SysFreeString(engine.popupTitle);
      engine.popupTitle = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
      TextString address(256);
      address.FromBstr(engine.popupTitle);
      if (address.Find("Note.htm") > 0) engine.SetNotesView(pageWindow, view);
    }
  }
  if (newSite != site) {
    newSite->AddRef();
    if (site) site->Release();
    site = newSite;
  }
  return S_OK;
}

HRESULT Czvq::GetSite(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!site) return E_FAIL;
  return site->QueryInterface(iid, out);
}

// --- Safety ----------------------------------------------------------------

HRESULT Czvq::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) {
  if (!supported || !enabled) return E_POINTER;
  IUnknown* probe = nullptr;
  HRESULT hr = QueryInterface(iid, reinterpret_cast<void**>(&probe));
  if (FAILED(hr)) {
    *supported = 0;
    *enabled = 0;
    return hr;
  }
  probe->Release();
  *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
  *enabled = safetyOptions;
  return S_OK;
}

HRESULT Czvq::SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) {
  IUnknown* probe = nullptr;
  if (FAILED(QueryInterface(iid, reinterpret_cast<void**>(&probe)))) return E_NOINTERFACE;
  probe->Release();
  if (mask & ~INTERFACESAFE_FOR_UNTRUSTED_CALLER) return E_FAIL;
  safetyOptions = (mask & enabled) | (safetyOptions & ~mask);
  return S_OK;
}

// --- Dispatch --------------------------------------------------------------

HRESULT Czvq::GetIDsOfNames(const OLECHAR* const* names, UINT count, DISPID* ids) {
  return DispGetIDsOfNames(kMembers, sizeof kMembers / sizeof kMembers[0], names, count, ids);
}

HRESULT Czvq::Invoke(DISPID id, WORD flags, const DispArgs& args, VARIANT* result) {
  static const VARIANT kEmpty{};
  auto arg = [&](UINT i) -> const VARIANT& { return i < args.count ? args.args[i] : kEmpty; };
  Variant ignored;
  VARIANT* out = result ? result : &ignored;
  VariantInit(out);
  const bool call = flags & DISPATCH_METHOD;
  const bool get = flags & DISPATCH_PROPERTYGET;
  const bool put = flags & DISPATCH_PROPERTYPUT;

  switch (id) {
    // Properties.
    case kDispChanged:
      if (put) {
        if (args.count == 0) return DISP_E_PARAMNOTOPTIONAL;
        int32_t value;
        if (FAILED(VariantToInt(args.args[args.count - 1], &value))) return DISP_E_TYPEMISMATCH;
        return put_Changed(value);
      }
      [[fallthrough]];
    case kDispVer:
    case kDispIsNoPad: {
      if (!call && !get) return DISP_E_MEMBERNOTFOUND;
      if (id == kDispVer) {
        BSTR text = nullptr;
        HRESULT hr = get_Ver(&text);
        VariantSetBstr(out, text);
        return hr;
      }
      LONG value = 0;
      HRESULT hr = id == kDispIsNoPad ? get_IsNoPad(&value) : get_Changed(&value);
      VariantSetInt(out, value);
      return hr;
    }
    case kDispFixResult:
    case kDispLocDoc: {
      if (!call && !get) return DISP_E_MEMBERNOTFOUND;
      // Read without its argument, the member is a function to be called.
      if (!call && args.count == 0) return DISP_E_BADPARAMCOUNT;
      if (id == kDispFixResult) return get_FixResult(arg(0), out);
      TextArg name(arg(0));
      if (FAILED(name.hr())) return DISP_E_TYPEMISMATCH;
      BSTR text = nullptr;
      HRESULT hr = get_LocDoc(name.get(), &text);
      VariantSetBstr(out, text);
      return hr;
    }
    default:
      break;
  }

  // Methods.
  switch (id) {
    case kDispMouseClick:
    case kDispMouseOut:
    case kDispMouseOver:
    case kDispPF10:
    case kDispSearchWord:
    case kDispGetcfg:
    case kDispGetWheel:
    case kDispLinkmap:
    case kDispOpenchahtm:
    case kDispAddBibleLink:
    case kDispRecfg:
    case kDispGoFunc:
      if (!call) return DISP_E_MEMBERNOTFOUND;
      break;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
  switch (id) {
    case kDispMouseClick: return MouseClick();
    case kDispMouseOut: return MouseOut();
    case kDispMouseOver: return MouseOver();
    case kDispPF10: return pF10();
    case kDispAddBibleLink: return AddBibleLink();
    case kDispRecfg: return Recfg();
    case kDispLinkmap: return linkmap(arg(0));
    case kDispOpenchahtm: {
      TextArg key(arg(0));
      if (FAILED(key.hr())) return DISP_E_TYPEMISMATCH;
      return openchahtm(key.get(), arg(1), arg(2));
    }
    case kDispGoFunc: {
      int32_t n = 0;
      if (FAILED(VariantToInt(arg(0), &n))) return DISP_E_TYPEMISMATCH;
      return GoFunc(n);
    }
    case kDispGetWheel: {
      TextArg wd(arg(0));
      if (FAILED(wd.hr())) return DISP_E_TYPEMISMATCH;
      return GetWheel(wd.get());
    }
    case kDispGetcfg: {
      TextArg name(arg(0));
      if (FAILED(name.hr())) return DISP_E_TYPEMISMATCH;
      BSTR value = nullptr;
      HRESULT hr = getcfg(name.get(), &value);
      // A value that could not be written answers false, where a write done
      // answers nothing: a page can tell that its setting was not kept.
      if (Forzvq::Instance().configWriteFailed) {
        SysFreeString(value);
        VariantSetBool(out, false);
      } else {
        VariantSetBstr(out, value);
      }
      return hr;
    }
    case kDispSearchWord: {
      TextArg range(arg(0)), words(arg(1)), none(arg(2));
      int32_t extend = 0;
      if (FAILED(range.hr()) || FAILED(words.hr()) || FAILED(none.hr()) ||
          FAILED(VariantToInt(arg(3), &extend)))
        return DISP_E_TYPEMISMATCH;
      Variant target;
      VariantCopy(&target, &arg(4));
      return SearchWord(range.get(), words.get(), none.get(), extend, &target);
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// --- Members ---------------------------------------------------------------

void Czvq::WaitWhileBusy(const Forzvq& engine, uint32_t& budget) {
  budget = 200;
  while (engine.busy) {
    if (budget-- == 0) break;
    BusyWaitPause(10);
  }
}

HRESULT Czvq::MouseClick() {
  Forzvq& engine = Forzvq::Instance();
  WaitWhileBusy(engine, g_waitMouseClick);
  engine.pageWindow = pageWindow;
  // In the notes view's message mode 0, clicks report to the notes view.
  engine.browser = engine.settings.messageMode ? browser : engine.notesBrowser;
  // What the click opens shows in this page's own pop-up.
  if (popup) engine.popupView = popup;
  HRESULT result = S_OK;
  if (!engine.DecideClick(result)) return result;
  // The pop-up gets its close delay.
  MouseOut();
  return engine.FollowClickedLink();
}

HRESULT Czvq::MouseOut() {
  // Without a pop-up there is nothing to close.
  if (!popup) return S_OK;
  Forzvq& engine = Forzvq::Instance();
  engine.pageWindow = pageWindow;
  try {
    engine.LeaveElement();
    WaitWhileBusy(engine, g_waitMouseOut);
    engine.StartCloseDelay(popup);
  } catch (...) {
    // A failure here only costs the close delay.
  }
  return S_OK;
}

HRESULT Czvq::MouseOver() {
  Forzvq& engine = Forzvq::Instance();
  WaitWhileBusy(engine, g_waitMouseOver);
  engine.pageWindow = pageWindow;
  engine.browser = browser;
  engine.HoverOver(popup);
  return S_OK;
}

HRESULT Czvq::pF10() {
  Forzvq& engine = Forzvq::Instance();
  engine.pageWindow = pageWindow;
  return engine.KeyPress(compactLayout, &layoutKeep);
}

HRESULT Czvq::SearchWord(BSTR range, BSTR fStr, BSTR NoFindTxt, LONG ExtendTxt, VARIANT* pinnerhtml) {
  Forzvq& engine = Forzvq::Instance();
  WaitWhileBusy(engine, g_waitSearchWord);
  // The results go into the window given; the page script runs in this page.
  engine.SearchWord(range, fStr, NoFindTxt, ExtendTxt, WindowOf(pinnerhtml), pageWindow);
  return S_OK;
}

HRESULT Czvq::getcfg(BSTR NoName, BSTR* NoValue) {
  if (!NoValue) return E_POINTER;
  *NoValue = nullptr;
  Forzvq& engine = Forzvq::Instance();
  WaitWhileBusy(engine, g_waitGetcfg);
  engine.GetCfg(NoName, NoValue);
  return S_OK;
}

HRESULT Czvq::GetWheel(BSTR wd) {
  Forzvq& engine = Forzvq::Instance();
  WaitWhileBusy(engine, g_waitGetWheel);
  engine.pageWindow = pageWindow;
  engine.browser = browser;
  TextString& key = MemberScratch();
  key.FromBstr(wd);
  if (key.GetLength() > 0 && key.GetBuffer()[0] == 'H') {
    // The wizard's calendar; "+" asks for the co-worker variant.
    key.Delete(0, 1);
    engine.coworkerMode = key.GetLength() > 0 && key.GetBuffer()[0] == '+' ? 1 : 0;
    engine.BuildReadingCalendar(key);
  } else {
    // A study page is a visit of this page's history.
    engine.TrackLink(key, pageWindow, &engine.history, TextString("PGW"));
    engine.BuildStudyPage(key);
  }
  return S_OK;
}

HRESULT Czvq::linkmap(const VARIANT& TuNo) {
  // Works on the page that handed its window over last.
  TextArg number(TuNo);
  TextString key(256);
  if (SUCCEEDED(number.hr())) key.FromBstr(number.get());
  Forzvq::Instance().BuildPictureTable(key);
  return S_OK;
}

HRESULT Czvq::get_Ver(BSTR* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  Forzvq& engine = Forzvq::Instance();
  WaitWhileBusy(engine, g_waitVer);
  engine.versionText.ToBstr(*pVal);
  return S_OK;
}

HRESULT Czvq::openchahtm(BSTR tKey, const VARIANT& NoLinkValue, const VARIANT& esinnerHTML) {
  Forzvq& engine = Forzvq::Instance();
  WaitWhileBusy(engine, g_waitOpenchahtm);
  engine.pageWindow = pageWindow;
  TextString& key = MemberScratch();
  key.FromBstr(tKey);
  // The link value is a number and the text a text whatever the page
  // passes; anything else reads as 0 and as the empty text.
  int32_t linkValue = 0;
  if (FAILED(VariantToInt(NoLinkValue, &linkValue))) linkValue = 0;
  TextString text(256, nullptr, 64);
  TextArg textArg(esinnerHTML);
  if (SUCCEEDED(textArg.hr())) text.FromBstr(textArg.get());
  engine.TrackLink(key, pageWindow, &engine.history, text);
  engine.OpenPage(key, linkValue, text);
  return S_OK;
}

// Links the references of the current page's body, only while the Changed
// word is 0 (a fresh page object); no wait and no hand-over of the window.
HRESULT Czvq::AddBibleLink() {
  Forzvq& engine = Forzvq::Instance();
  if (engine.changedFlags == 0) engine.LinkBodyReferences();
  return S_OK;
}

HRESULT Czvq::get_Changed(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = Forzvq::Instance().changedFlags;
  return S_OK;
}

HRESULT Czvq::put_Changed(LONG newVal) {
  Forzvq::Instance().changedFlags = newVal;
  return S_OK;
}

HRESULT Czvq::get_FixResult(const VARIANT& inBSTR, VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  VariantInit(pVal);
  Forzvq& engine = Forzvq::Instance();
  if (inBSTR.vt == VT_BSTR) {
    TextString text(256, nullptr, 4096);
    text.FromBstr(inBSTR.bstrVal);
    // A note being saved, and a verse being copied, keep every character:
    // one that GBK lacks is carried as its character reference and comes
    // back as itself.
    if (text.Find("Save:=") >= 0 || text.Find("EditCopy()") == 0) NoteTextFromPage(inBSTR.bstrVal, text);
    engine.RunCommand(text, browser);
    BSTR result = nullptr;
    TextToPage(text, result);
    if (!result) result = SysAllocStringLen(u"", 0);
    VariantSetBstr(pVal, result);
  } else if (inBSTR.vt == VT_DISPATCH && inBSTR.pdispVal) {
    // An element takes the reading colour as its background.
    ComPtr<IPageObject> object;
    const char* colour = engine.ReadingColor();
    if (*colour &&
        SUCCEEDED(inBSTR.pdispVal->QueryInterface(IID_IPageObject, object.PutVoid())) && object) {
      if (dom::ElementPtr element = object->GetElement())
        element->SetStyle(u"backgroundColor", GbkToUtf16(colour, std::strlen(colour)));
    }
  }
  return S_OK;
}

HRESULT Czvq::Recfg() {
  Forzvq& engine = Forzvq::Instance();
  engine.pageWindow = pageWindow;
  engine.ReadConfig();
  engine.RebuildMenus();
  return S_OK;
}

HRESULT Czvq::GoFunc(LONG iFno) {
  Forzvq& engine = Forzvq::Instance();
  engine.pageWindow = pageWindow;
  return engine.GoFunc(iFno);
}

HRESULT Czvq::get_LocDoc(BSTR pname, BSTR* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  Forzvq& engine = Forzvq::Instance();
  int savedMode = engine.settings.extendNote;
  engine.settings.extendNote = 2;
  engine.pageHtml.FromBstr(pname);
  engine.pageHtml.MakeLower();
  engine.BuildBiblefixText(engine.pageHtml);
  engine.pageHtml.ToBstr(*pVal);
  engine.settings.extendNote = savedMode;
  return S_OK;
}

HRESULT Czvq::get_IsNoPad(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = Forzvq::Instance().settings.noPad;
  return S_OK;
}
