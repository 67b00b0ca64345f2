// The exports of an in-process server library, looked up by name.
#pragma once
#include "platform/com/classfactory.h"

#define COM_EXPORT extern "C" __attribute__((visibility("default")))

// S_OK when the library may be unloaded (no live object, no lock), else S_FALSE.
typedef HRESULT (*DllCanUnloadNowFn)();
// The class object for `clsid`, answering `iid`; CLASS_E_CLASSNOTAVAILABLE
// for a class the library does not serve.
typedef HRESULT (*DllGetClassObjectFn)(REFCLSID clsid, REFIID iid, void** out);
// Write or remove the library's entries in the registry.
typedef HRESULT (*DllRegisterServerFn)();
typedef HRESULT (*DllUnregisterServerFn)();

inline constexpr const char kDllCanUnloadNow[] = "DllCanUnloadNow";
inline constexpr const char kDllGetClassObject[] = "DllGetClassObject";
inline constexpr const char kDllRegisterServer[] = "DllRegisterServer";
inline constexpr const char kDllUnregisterServer[] = "DllUnregisterServer";
