// The IUnknown part that most objects share: a reference count that deletes
// the object when the last reference goes, and an interface query over the
// interfaces the object lists.
//
//   class Player : public ComObject<Implements<IDispatch, IID_IDispatch>,
//                                   Implements<ScriptSafety, IID_IObjectSafety>> { ... };
//
// IID_IUnknown answers the first interface listed. A class object that lives
// as long as its library is a LibraryClassFactory<T>.
#pragma once
#include <new>

#include "platform/com/classfactory.h"
#include "platform/com/safety.h"
#include "platform/com/unknown.h"

// One interface an object answers: the base class `I` under `iid`.
template <class I, const IID& iid>
struct Implements {
  using Interface = I;
  static const IID& Id() { return iid; }
};

template <class First, class... Rest>
class ComObject : public First::Interface, public Rest::Interface... {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!Offers(iid)) return E_NOINTERFACE;
    if (iid == IID_IUnknown) *out = static_cast<typename First::Interface*>(this);
    else Find<First, Rest...>(iid, out);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return refs_.Increment(); }
  ULONG Release() override {
    ULONG n = refs_.Decrement();
    if (n == 0) delete this;
    return n;
  }

 protected:
  ~ComObject() override = default;
  // Whether the object answers `iid` now; by default every listed one.
  virtual bool Offers(REFIID) const { return true; }

 private:
  template <class... Entries>
  void Find(REFIID iid, void** out) {
    ((iid == Entries::Id() && (*out = static_cast<typename Entries::Interface*>(this), true)) || ...);
  }

  RefCount refs_;
};

// IObjectSafety keeping the options a script host enables; only "safe for
// untrusted callers" is supported.
class ScriptSafety : public IObjectSafety {
 public:
  HRESULT GetInterfaceSafetyOptions(REFIID, DWORD* supported, DWORD* enabled) override {
    if (!supported || !enabled) return E_POINTER;
    *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
    *enabled = options_;
    return S_OK;
  }
  HRESULT SetInterfaceSafetyOptions(REFIID, DWORD mask, DWORD enabled) override {
    if (mask & ~INTERFACESAFE_FOR_UNTRUSTED_CALLER) return E_FAIL;
    options_ = (options_ & ~mask) | (enabled & mask);
    return S_OK;
  }

 private:
  DWORD options_ = 0;
};

// The class object of T: one for the library, living as long as it; makes
// each instance with `new T`. LockServer does nothing unless overridden.
template <class T>
class LibraryClassFactory : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    T* object = new (std::nothrow) T;
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};
