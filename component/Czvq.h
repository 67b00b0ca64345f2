// Czvq: the scripting object a page gets from new ActiveXObject("zendorix.zvq").
// One per page that creates one; all of them drive the one engine. It learns
// its page's window and view from its site, hands them to the engine when it
// is sited and when members are called, waits on the engine's busy flag at
// the entry of some members, and forwards each member to the engine.
#pragma once
#include <atomic>

#include "component/Forzvq.h"
#include "platform/com/dispatch.h"
#include "platform/com/safety.h"
#include "platform/com/site.h"
#include "platform/dom/dom.h"

class Forzvq;
class TextString;
class view;

// The class "zvq" and its dual interface.
inline constexpr CLSID CLSID_zvq{0xA9599F9D, 0x1610, 0x4092,
                                 {0x99, 0xF3, 0xB6, 0x02, 0x42, 0x7C, 0xC1, 0xC3}};
inline constexpr IID IID_Izvq{0xBFA77C09, 0xFB0F, 0x41FF,
                              {0x98, 0xDF, 0x24, 0x90, 0xE7, 0xDA, 0x96, 0x52}};
inline constexpr GUID LIBID_ZENDORIXLib{0xD3BD7906, 0x044A, 0x402B,
                                        {0xAD, 0x75, 0x27, 0x2F, 0x3C, 0x0A, 0x26, 0xC2}};

// Member ids; pages may rely on them.
enum ZvqDispid : DISPID {
  kDispMouseClick = 2,
  kDispMouseOut = 3,
  kDispMouseOver = 4,
  kDispPF10 = 5,
  kDispSearchWord = 7,
  kDispGetcfg = 8,
  kDispGetWheel = 9,
  kDispLinkmap = 10,
  kDispVer = 11,
  kDispOpenchahtm = 13,
  kDispAddBibleLink = 18,
  kDispChanged = 19,
  kDispFixResult = 21,
  kDispRecfg = 22,
  kDispGoFunc = 23,
  kDispLocDoc = 24,
  kDispIsNoPad = 25,
};

// The script interface. Property getters are named get_X, the setter put_X.
class Izvq : public IDispatch {
 public:
  virtual HRESULT MouseClick() = 0;
  virtual HRESULT MouseOut() = 0;
  virtual HRESULT MouseOver() = 0;
  virtual HRESULT pF10() = 0;
  // pinnerhtml names the window the results are written into.
  virtual HRESULT SearchWord(BSTR range, BSTR fStr, BSTR NoFindTxt, LONG ExtendTxt,
                             VARIANT* pinnerhtml) = 0;
  virtual HRESULT getcfg(BSTR NoName, BSTR* NoValue) = 0;
  virtual HRESULT GetWheel(BSTR wd) = 0;
  virtual HRESULT linkmap(const VARIANT& TuNo) = 0;
  virtual HRESULT get_Ver(BSTR* pVal) = 0;
  virtual HRESULT openchahtm(BSTR tKey, const VARIANT& NoLinkValue, const VARIANT& esinnerHTML) = 0;
  virtual HRESULT AddBibleLink() = 0;
  virtual HRESULT get_Changed(LONG* pVal) = 0;
  virtual HRESULT put_Changed(LONG newVal) = 0;
  virtual HRESULT get_FixResult(const VARIANT& inBSTR, VARIANT* pVal) = 0;
  virtual HRESULT Recfg() = 0;
  virtual HRESULT GoFunc(LONG iFno) = 0;
  virtual HRESULT get_LocDoc(BSTR pname, BSTR* pVal) = 0;
  virtual HRESULT get_IsNoPad(LONG* pVal) = 0;
};

class Czvq : public IObjectWithSite, public Izvq, public IObjectSafety {
 public:
  // Created with one reference. Clears the engine's Changed word.
  Czvq();

  // IUnknown (one identity for all three bases).
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IObjectWithSite.
  HRESULT SetSite(IUnknown* site) override;
  HRESULT GetSite(REFIID iid, void** out) override;

  // IObjectSafety: only "safe for untrusted callers" is supported.
  HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override;
  HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override;

  // IDispatch.
  HRESULT GetIDsOfNames(const OLECHAR* const* names, UINT count, DISPID* ids) override;
  HRESULT Invoke(DISPID id, WORD flags, const DispArgs& args, VARIANT* result) override;

  // Izvq.
  HRESULT MouseClick() override;
  HRESULT MouseOut() override;
  HRESULT MouseOver() override;
  HRESULT pF10() override;
  HRESULT SearchWord(BSTR range, BSTR fStr, BSTR NoFindTxt, LONG ExtendTxt,
                     VARIANT* pinnerhtml) override;
  HRESULT getcfg(BSTR NoName, BSTR* NoValue) override;
  HRESULT GetWheel(BSTR wd) override;
  HRESULT linkmap(const VARIANT& TuNo) override;
  HRESULT get_Ver(BSTR* pVal) override;
  HRESULT openchahtm(BSTR tKey, const VARIANT& NoLinkValue, const VARIANT& esinnerHTML) override;
  HRESULT AddBibleLink() override;
  HRESULT get_Changed(LONG* pVal) override;
  HRESULT put_Changed(LONG newVal) override;
  HRESULT get_FixResult(const VARIANT& inBSTR, VARIANT* pVal) override;
  HRESULT Recfg() override;
  HRESULT GoFunc(LONG iFno) override;
  HRESULT get_LocDoc(BSTR pname, BSTR* pVal) override;
  HRESULT get_IsNoPad(LONG* pVal) override;

  // Page objects alive in the process (the library stays loaded while > 0).
  static long LiveObjects();

  // --- Fields -----------------------------------------------------------
  // The site, with one reference.
  IUnknown* site = nullptr;
  // Enabled safety options.
  DWORD safetyOptions = 0;
  // The page's window (valid while the site is held); null until sited.
  dom::Window* pageWindow = nullptr;
  // This object's preview pop-up, created by the first MouseOver; owned.
  view* popup = nullptr;
  // Layout toggle of pF10, and the body the page had before its compact
  // layout.
  int32_t compactLayout = 0;
  Forzvq::LayoutKeep layoutKeep;
  // The view that shows the page (valid while the site is held); null until
  // sited and for a page without a view of its own (the pop-up's document).
  dom::Browser* browser = nullptr;

 private:
  ~Czvq();
  // The busy-flag wait of the members that have one: at most 200 sleeps of
  // 10 ms while the engine is busy, then on regardless.
  static void WaitWhileBusy(const Forzvq& engine, uint32_t& budget);

  std::atomic<ULONG> refs_{1};
};

// The scratch string the page-object members convert their key and command
// arguments into (capacity 256), shared with the engine operations they call.
TextString& MemberScratch();
