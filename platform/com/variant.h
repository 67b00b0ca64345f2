// The tagged value that dispatch calls pass: empty, null, integers, doubles,
// booleans, BSTR text (UTF-16) and interface pointers.
#pragma once
#include "platform/base/bstr.h"
#include "platform/com/unknown.h"

class IDispatch;

typedef uint16_t VARTYPE;
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
};

typedef int16_t VARIANT_BOOL;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// A VARIANT owns its BSTR and one reference of its interface pointer;
// VariantClear gives them up. Copying the struct itself copies no ownership:
// use VariantCopy.
struct VARIANT {
  VARTYPE vt;
  union {
    int32_t lVal;           // VT_I4
    double dblVal;          // VT_R8
    VARIANT_BOOL boolVal;   // VT_BOOL
    BSTR bstrVal;           // VT_BSTR (null is the empty text)
    IDispatch* pdispVal;    // VT_DISPATCH
    IUnknown* punkVal;      // VT_UNKNOWN
  };
};

void VariantInit(VARIANT* v);
// Frees the text or releases the interface, then leaves the value empty.
HRESULT VariantClear(VARIANT* v);
// dest := an independent copy of src (the text copied, a reference added).
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// dest := src converted to `vt` (VT_I4, VT_R8, VT_BOOL, VT_BSTR, VT_EMPTY).
// Empty and null convert to 0, false or the empty text; text converts to a
// number only when it is one (DISP_E_TYPEMISMATCH otherwise); numbers out
// of range give DISP_E_OVERFLOW; interfaces convert to nothing else.
// dest may be src.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, VARTYPE vt);

// Setters: clear `v` first, then store. VariantSetBstr takes over `text`;
// VariantSetDispatch and VariantSetUnknown add a reference.
void VariantSetInt(VARIANT* v, int32_t value);
void VariantSetDouble(VARIANT* v, double value);
void VariantSetBool(VARIANT* v, bool value);
void VariantSetBstr(VARIANT* v, BSTR text);
void VariantSetDispatch(VARIANT* v, IDispatch* object);
void VariantSetUnknown(VARIANT* v, IUnknown* object);

// Readers with the conversion rules of VariantChangeType.
HRESULT VariantToInt(const VARIANT& v, int32_t* value);
HRESULT VariantToBool(const VARIANT& v, bool* value);
// A new BSTR (the caller frees it); empty and null give a null BSTR.
HRESULT VariantToBstr(const VARIANT& v, BSTR* text);

// A VARIANT that clears itself.
class Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  Variant(const Variant& other) {
    VariantInit(this);
    VariantCopy(this, &other);
  }
  Variant& operator=(const Variant& other) {
    if (this != &other) VariantCopy(this, &other);
    return *this;
  }
  ~Variant() { VariantClear(this); }
};
