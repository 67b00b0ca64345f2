// An object that the page hosting it gives a site to.
#pragma once
#include "platform/com/unknown.h"

inline constexpr IID IID_IObjectWithSite{0xFC4801A3, 0x2BA9, 0x11CF,
                                         {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};

class IObjectWithSite : public IUnknown {
 public:
  // The host calls this with its site when it places the object, and with
  // null when it takes the object away.
  virtual HRESULT SetSite(IUnknown* site) = 0;
  // Queries the stored site for `iid`; E_POINTER for a null `out`, E_FAIL
  // when no site is stored.
  virtual HRESULT GetSite(REFIID iid, void** out) = 0;
};
