// BSTR: a length-prefixed UTF-16 string. The pointer addresses the first
// character; the 32-bit byte length stands just before it and a zero
// character follows the last one.
#pragma once
#include "platform/base/wintypes.h"

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
