// Helpers for the four entry points of a library that serves classes:
//
//   extern "C" pqcom::HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
//     static const pqcom::ServedClass classes[] = {
//         {CLSID_clsFoo, &pqcom::ClassFactory<clsFoo>::Create}};
//     return pqcom::GetClassObject(classes, clsid, iid, out);
//   }
//   extern "C" pqcom::HRESULT DllCanUnloadNow() { return pqcom::CanUnloadNow(); }
//   extern "C" pqcom::HRESULT DllRegisterServer() { return pqcom::RegisterServerEntry(&Registration); }
#pragma once
#include <span>
#include <string>

#include "platform/com/class_factory.h"
#include "platform/com/registry.h"

namespace pqcom {

// The entry points as a host finds them with dlsym.
using DllGetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

struct ServedClass {
  CLSID clsid;
  ComPtr<IClassFactory> (*factory)();
};

// The factory of clsid asked for iid; CLASS_E_CLASSNOTAVAILABLE for a class the library
// does not serve.
HRESULT GetClassObject(std::span<const ServedClass> classes, const CLSID& clsid, const IID& iid,
                       void** out);

// S_OK when the library has no live object and no server lock, else S_FALSE.
HRESULT CanUnloadNow();

// DllRegisterServer and DllUnregisterServer: RegisterServer (UnregisterServer) of what
// describe gives, SELFREG_E_CLASS also when describe fails; nothing is thrown out of the
// entry point.
HRESULT RegisterServerEntry(ServerRegistration (*describe)());
HRESULT UnregisterServerEntry(ServerRegistration (*describe)());

// The absolute path of the loaded file (library or program) that holds address, as the
// dynamic loader knows it; "" when it cannot tell. A library passes the address of one
// of its own functions to find where it was loaded from.
std::string ModulePath(const void* address);

}  // namespace pqcom
