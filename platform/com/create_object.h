// Creating objects of registered classes, as a host does: the registry names the library
// that serves a class; the library is loaded once and asked for its class factory.
#pragma once
#include <string>
#include <string_view>

#include "platform/com/dispatch.h"

namespace pqcom {

// Creates an object of the class and asks it for iid. REGDB_E_CLASSNOTREG for a class
// the registry does not know or whose library does not serve it; CO_E_ERRORINDLL when
// the library cannot be loaded or has no DllGetClassObject.
HRESULT CoCreateInstance(const CLSID& clsid, const IID& iid, void** out);

// Creates an object by program id ("Library.Class") and returns its IDispatch. Raises
// ComError 429: with a text containing "Class not registered" when the program id or its
// class is not registered; with the loader's reason when the library cannot be loaded or
// does not make the object.
ComPtr<IDispatch> CreateObject(std::string_view progId);

// Loads the library (keeping it loaded) and calls its DllRegisterServer or
// DllUnregisterServer: how a library is installed into, or removed from, the registry.
// CO_E_ERRORINDLL when the library cannot be loaded or lacks the entry point.
HRESULT RegisterLibrary(const std::string& path);
HRESULT UnregisterLibrary(const std::string& path);

}  // namespace pqcom
