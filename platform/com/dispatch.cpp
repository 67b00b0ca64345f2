/*
 * Resolves member names to ids by a linear search of a caller's table, where the first match wins.
 */
#include "platform/com/dispatch.h"

bool DispNameEquals(const OLECHAR* name, const char* ascii) {
  if (!name || !ascii) return false;
  for (;; ++name, ++ascii) {
    OLECHAR a = *name;
    // Going through unsigned char avoids sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    char16_t b = static_cast<unsigned char>(*ascii);
    if (a >= 'A' && a <= 'Z') a = static_cast<OLECHAR>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char16_t>(b - 'A' + 'a');
    if (a != b) return false;
    if (a == 0) return true;
  }
}

DISPID DispFindMember(const DispMember* table, size_t count, const OLECHAR* name) {
  for (size_t i = 0; i < count; ++i)
    if (DispNameEquals(name, table[i].name)) return table[i].id;
  return DISPID_UNKNOWN;
}

HRESULT DispGetIDsOfNames(const DispMember* table, size_t count, const OLECHAR* const* names,
                          UINT nameCount, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < nameCount; ++i) {
    ids[i] = DispFindMember(table, count, names[i]);
    // The loop continues after a miss, so each id is still filled in and the error is kept.
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}
