// Late-bound calls: members are found by name (without regard to case) and
// called with their arguments as VARIANTs.
#pragma once
#include <cstddef>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

typedef int32_t DISPID;
typedef uint16_t WORD;

constexpr DISPID DISPID_UNKNOWN = -1;

// Invoke flags. A script that calls a member as a function passes
// DISPATCH_METHOD | DISPATCH_PROPERTYGET; reading a property passes
// DISPATCH_PROPERTYGET alone; assigning passes DISPATCH_PROPERTYPUT.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;

inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000,
                                   {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Arguments of one call, in call order (args[0] is the first argument). For
// a property put the value assigned is the last argument.
struct DispArgs {
  const VARIANT* args = nullptr;
  UINT count = 0;
};

class IDispatch : public IUnknown {
 public:
  // ids[i] := the member id of names[i] (names compared without regard to
  // case); DISP_E_UNKNOWNNAME when any name is unknown (its id is
  // DISPID_UNKNOWN).
  virtual HRESULT GetIDsOfNames(const OLECHAR* const* names, UINT count, DISPID* ids) = 0;
  // Calls member `id`. `result` may be null when the caller wants no value;
  // otherwise it is overwritten without being cleared, so pass an empty one.
  // Reading a method as a property (DISPATCH_PROPERTYGET alone) gives
  // DISP_E_MEMBERNOTFOUND, and reading a property that needs an argument
  // without one gives DISP_E_BADPARAMCOUNT: a script host then treats the
  // member as a function to be called.
  virtual HRESULT Invoke(DISPID id, WORD flags, const DispArgs& args, VARIANT* result) = 0;
};

// A member of a dispatch table.
struct DispMember {
  const char* name;  // ASCII
  DISPID id;
};

// Compares a UTF-16 name with an ASCII name without regard to ASCII case.
bool DispNameEquals(const OLECHAR* name, const char* ascii);
// The id of `name` in the table, DISPID_UNKNOWN when absent.
DISPID DispFindMember(const DispMember* table, size_t count, const OLECHAR* name);
// GetIDsOfNames over a table.
HRESULT DispGetIDsOfNames(const DispMember* table, size_t count, const OLECHAR* const* names,
                          UINT nameCount, DISPID* ids);
