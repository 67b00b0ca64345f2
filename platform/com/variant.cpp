#include "platform/com/variant.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/dispatch.h"

void VariantInit(VARIANT* v) {
  v->vt = VT_EMPTY;
  // The double is as wide as the widest member, so this also leaves the pointer members null.
  v->dblVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_POINTER;
  switch (v->vt) {
    case VT_BSTR:
      SysFreeString(v->bstrVal);
      break;
    case VT_DISPATCH:
      if (v->pdispVal) v->pdispVal->Release();
      break;
    case VT_UNKNOWN:
      if (v->punkVal) v->punkVal->Release();
      break;
    default:
      break;
  }
  // Resetting the tag makes a second clear harmless: the text or reference is not given up twice.
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_POINTER;
  if (dest == src) return S_OK;
  // The struct copy brings over the tag and plain values; the branches below then give the copy
  // its own text or reference.
  VARIANT copy = *src;
  if (src->vt == VT_BSTR && src->bstrVal) {
    copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
    // Returns before dest is touched, so a failed copy leaves its old value in place.
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if (src->vt == VT_DISPATCH && src->pdispVal) {
    src->pdispVal->AddRef();
  } else if (src->vt == VT_UNKNOWN && src->punkVal) {
    src->punkVal->AddRef();
  }
  // Cleared only after the new reference is taken: dest may hold the last other reference to the
  // same object.
  VariantClear(dest);
  *dest = copy;
  return S_OK;
}

void VariantSetInt(VARIANT* v, int32_t value) {
  VariantClear(v);
  v->vt = VT_I4;
  v->lVal = value;
}

void VariantSetDouble(VARIANT* v, double value) {
  VariantClear(v);
  v->vt = VT_R8;
  v->dblVal = value;
}

void VariantSetBool(VARIANT* v, bool value) {
  VariantClear(v);
  v->vt = VT_BOOL;
  v->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void VariantSetBstr(VARIANT* v, BSTR text) {
  VariantClear(v);
  v->vt = VT_BSTR;
  v->bstrVal = text;
}

void VariantSetDispatch(VARIANT* v, IDispatch* object) {
  // Add before clearing: if v already holds this object, the clear could otherwise release its
  // last reference.
  if (object) object->AddRef();
  VariantClear(v);
  v->vt = VT_DISPATCH;
  v->pdispVal = object;
}

void VariantSetUnknown(VARIANT* v, IUnknown* object) {
  if (object) object->AddRef();
  VariantClear(v);
  v->vt = VT_UNKNOWN;
  v->punkVal = object;
}

namespace {

// Gives the empty string for text with any non-ASCII character, which then matches neither a
// number nor "true" or "false".
std::string AsciiOf(BSTR text) {
  std::string s;
  UINT n = SysStringLen(text);
  for (UINT i = 0; i < n; ++i) {
    if (text[i] > 0x7f) return std::string();  // not a number
    s += static_cast<char>(text[i]);
  }
  return s;
}

// A decimal number with optional blanks around it.
bool ParseNumber(BSTR text, double* value) {
  std::string s = AsciiOf(text);
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  s = s.substr(b, e - b + 1);
  errno = 0;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  // The whole text must be consumed: "12abc" stops after two of five characters and is refused.
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(d)) return false;
  // strtod also reads hexadecimal, infinity and nan; a plain decimal only.
  if (s.find_first_of("xXnN") != std::string::npos) return false;
  *value = d;
  return true;
}

HRESULT ToDouble(const VARIANT& v, double* out) {
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: *out = 0; return S_OK;
    case VT_I4: *out = v.lVal; return S_OK;
    case VT_R8: *out = v.dblVal; return S_OK;
    // True counts as -1, the value of VARIANT_TRUE, so VariantToInt gives -1 for it too.
    case VT_BOOL: *out = v.boolVal ? -1 : 0; return S_OK;
    case VT_BSTR: return ParseNumber(v.bstrVal, out) ? S_OK : DISP_E_TYPEMISMATCH;
    default: return DISP_E_TYPEMISMATCH;
  }
}

BSTR BstrFromAscii(const std::string& s) {
  std::u16string w(s.begin(), s.end());
  return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

}  // namespace

HRESULT VariantToInt(const VARIANT& v, int32_t* value) {
  if (!value) return E_POINTER;
  if (v.vt == VT_I4) {
    *value = v.lVal;
    return S_OK;
  }
  double d;
  HRESULT hr = ToDouble(v, &d);
  if (FAILED(hr)) return hr;
  d = std::nearbyint(d);  // halves to even
  // Tested after rounding, so 2147483647.4 still fits while 2147483647.5 rounds up to 2147483648
  // and overflows.
  if (d < -2147483648.0 || d > 2147483647.0) return DISP_E_OVERFLOW;
  *value = static_cast<int32_t>(d);
  return S_OK;
}

HRESULT VariantToBool(const VARIANT& v, bool* value) {
  if (!value) return E_POINTER;
  // The words match in any letter case but without blanks around them; other text must be a
  // number, so "0" is false and "-1" true.
  if (v.vt == VT_BSTR) {
    std::string s = AsciiOf(v.bstrVal);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true") { *value = true; return S_OK; }
    if (s == "false") { *value = false; return S_OK; }
  }
  double d;
  HRESULT hr = ToDouble(v, &d);
  if (FAILED(hr)) return hr;
  *value = d != 0;
  return S_OK;
}

HRESULT VariantToBstr(const VARIANT& v, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  char buf[64];
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return S_OK;
    case VT_BSTR:
      if (!v.bstrVal) return S_OK;
      *text = SysAllocStringLen(v.bstrVal, SysStringLen(v.bstrVal));
      return *text ? S_OK : E_OUTOFMEMORY;
    case VT_I4:
      std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v.lVal));
      break;
    case VT_R8:
      // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3, and 3.0 as
      // 3.
      std::snprintf(buf, sizeof buf, "%.15g", v.dblVal);
      break;
    case VT_BOOL:
      std::snprintf(buf, sizeof buf, "%s", v.boolVal ? "true" : "false");
      break;
    default:
      return DISP_E_TYPEMISMATCH;
  }
  *text = BstrFromAscii(buf);
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, VARTYPE vt) {
  if (!dest || !src) return E_POINTER;
  VARIANT result;
  VariantInit(&result);
  HRESULT hr = S_OK;
  switch (vt) {
    // Succeeds for a source of any type, since nothing is read from it.
    case VT_EMPTY:
      break;
    case VT_I4:
      result.vt = VT_I4;
      hr = VariantToInt(*src, &result.lVal);
      break;
    case VT_R8:
      result.vt = VT_R8;
      hr = ToDouble(*src, &result.dblVal);
      break;
    case VT_BOOL: {
      bool b = false;
      hr = VariantToBool(*src, &b);
      result.vt = VT_BOOL;
      result.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    }
    case VT_BSTR:
      result.vt = VT_BSTR;
      hr = VariantToBstr(*src, &result.bstrVal);
      break;
    default:
      // Lets null and interface values through when the type stays the same; any other request for
      // these types is refused.
      if (vt == src->vt) return VariantCopy(dest, src);
      hr = DISP_E_BADVARTYPE;
  }
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  // src is no longer needed here, which is why dest may be the same value; the plain assignment
  // then moves ownership out of result.
  VariantClear(dest);
  *dest = result;
  return S_OK;
}
