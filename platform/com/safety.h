// An object's declaration of what a script host may safely do with it.
#pragma once
#include "platform/com/unknown.h"

inline constexpr IID IID_IObjectSafety{0xCB5BDC81, 0x93C1, 0x11CF,
                                       {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};

// Safe to be called by untrusted script.
constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x00000001;
// Safe to be given untrusted data.
constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x00000002;

class IObjectSafety : public IUnknown {
 public:
  virtual HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) = 0;
  // Sets the options in `mask` to their bits in `enabled`.
  virtual HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) = 0;
};
