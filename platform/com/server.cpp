#include "platform/com/server.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

namespace pqcom {

HRESULT GetClassObject(std::span<const ServedClass> classes, const CLSID& clsid, const IID& iid,
                       void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const ServedClass& c : classes) {
    if (c.clsid != clsid) continue;
    try {
      ComPtr<IClassFactory> factory = c.factory();
      return factory->QueryInterface(iid, out);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CanUnloadNow() {
  return ModuleObjectCount().load() == 0 && ModuleLockCount().load() == 0 ? S_OK : S_FALSE;
}

HRESULT RegisterServerEntry(ServerRegistration (*describe)()) {
  try {
    return RegisterServer(describe());
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

HRESULT UnregisterServerEntry(ServerRegistration (*describe)()) {
  try {
    return UnregisterServer(describe());
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

std::string ModulePath(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  // The loader keeps the name it was given, which may be relative to the directory the
  // process was in at the time; resolve it now so the registry holds a path that lasts.
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved)) return resolved;
  return info.dli_fname;
}

}  // namespace pqcom
