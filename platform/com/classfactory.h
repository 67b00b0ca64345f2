// The class object of an in-process server: makes new instances.
#pragma once
#include "platform/com/unknown.h"

inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000,
                                       {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IClassFactory : public IUnknown {
 public:
  // `outer` is the controlling object for aggregation, null for a plain
  // instance. Answers the interface `iid` of a new instance into *out.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
  // Keeps the server loaded while locked (TRUE) until unlocked (FALSE).
  virtual HRESULT LockServer(BOOL lock) = 0;
};
