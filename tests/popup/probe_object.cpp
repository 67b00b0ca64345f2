// A small scriptable object for the pop-up tests, registered as
// "pendrik.popupprobe": it asks the reader questions through the window
// functions of the web process (message boxes, the clipboard), as the
// component does.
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
#include "platform/text/gbk.h"

namespace {

// Registration writes this id and DllGetClassObject compares against it, so both must use the same
// string for the object to be created.
const char kClsid[] = "{3E0F5A21-8C4B-4D7E-A1F2-6B9C0D1E2F31}";
// Raised and lowered by the constructor and destructor of Probe; DllCanUnloadNow refuses while it
// is above 0.
int g_live = 0;

// Numbering starts at 1 because COM reserves id 0 for an object's default member.
enum : DISPID { kAsk = 1, kSetClip, kGetClip };
const DispMember kMembers[] = {{"Ask", kAsk}, {"SetClip", kSetClip}, {"GetClip", kGetClip}};

// Converts a script value to GBK bytes for the window functions. A null string gives an empty
// text, and the length comes from the BSTR, not from a terminator. The BSTR is freed here.
std::string Gbk(const VARIANT& v) {
  BSTR b = nullptr;
  VariantToBstr(v, &b);
  std::string text = Utf16ToGbk(std::u16string(b ? b : u"", b ? SysStringLen(b) : 0));
  SysFreeString(b);
  return text;
}

class Probe : public ComObject<Implements<IDispatch, IID_IDispatch>, Implements<IObjectSafety, IID_IObjectSafety>,
                               Implements<IObjectWithSite, IID_IObjectWithSite>> {
 public:
  Probe() { ++g_live; }
  ~Probe() override { --g_live; }

  HRESULT GetInterfaceSafetyOptions(REFIID, DWORD* supported, DWORD* enabled) override {
    if (!supported || !enabled) return E_POINTER;
    *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
    *enabled = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
    return S_OK;
  }
  HRESULT SetInterfaceSafetyOptions(REFIID, DWORD, DWORD) override { return S_OK; }
  // The site is accepted but not kept, so GetSite has nothing to return: it clears the output and
  // fails.
  HRESULT SetSite(IUnknown*) override { return S_OK; }
  HRESULT GetSite(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  HRESULT GetIDsOfNames(const OLECHAR* const* names, UINT count, DISPID* ids) override {
    return DispGetIDsOfNames(kMembers, sizeof kMembers / sizeof kMembers[0], names, count, ids);
  }
  HRESULT Invoke(DISPID id, WORD flags, const DispArgs& args, VARIANT* result) override {
    // The members are methods only; a plain property read or write is turned away before the id is
    // looked at.
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    switch (id) {
      case kAsk: {
        // Ask takes the text first and the message box type second. With type 4, MB_YESNO, the
        // script gets back 6 for Yes or 7 for No.
        if (args.count < 2) return DISP_E_BADPARAMCOUNT;
        int32_t type = 0;
        VariantToInt(args.args[1], &type);
        int answer = MessageBoxA(GetActiveWindow(), Gbk(args.args[0]).c_str(), "探针", static_cast<UINT>(type));
        // The result pointer is null when the caller discards the value, so it is tested before
        // each write.
        if (result) VariantSetInt(result, answer);
        return S_OK;
      }
      case kSetClip:
        if (args.count < 1) return DISP_E_BADPARAMCOUNT;
        SetClipboardTextA(Gbk(args.args[0]).c_str());
        return S_OK;
      case kGetClip: {
        std::u16string text = GbkToUtf16(GetClipboardTextA());
        if (result) VariantSetBstr(result, SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
        return S_OK;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }
};

// One factory serves the whole library and lives as long as it is loaded.
LibraryClassFactory<Probe> g_factory;

// Its own address serves to find the library's file, so the path registered is the one actually
// loaded.
std::string Self() { return LibraryPathOf(reinterpret_cast<void*>(&Self)); }

}  // namespace

COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  CLSID mine;
  GuidFromString(kClsid, &mine);
  // The factory itself decides whether it supports the requested interface; any other class id is
  // refused below.
  if (clsid == mine) return g_factory.QueryInterface(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

COM_EXPORT HRESULT DllCanUnloadNow() { return g_live == 0 ? S_OK : S_FALSE; }

COM_EXPORT HRESULT DllRegisterServer() {
  std::string self = Self();
  // Without a path the class could not be loaded later, so nothing is written to the registry.
  if (self.empty()) return E_FAIL;
  reg::Status st = reg::Store().Update([&](reg::Tree& t) {
    reg::WriteInprocClass(t, "pendrik.popupprobe", kClsid, "Pop-up probe", self);
    return reg::Status::Ok();
  });
  return st ? S_OK : E_FAIL;
}

// Takes out the same name and class id that registration wrote, again within a single Update call.
COM_EXPORT HRESULT DllUnregisterServer() {
  reg::Status st = reg::Store().Update([&](reg::Tree& t) {
    reg::DeleteInprocClass(t, "pendrik.popupprobe", kClsid);
    return reg::Status::Ok();
  });
  return st ? S_OK : E_FAIL;
}
