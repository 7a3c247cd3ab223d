#include "platform/com/create_object.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/com/registry.h"
#include "platform/com/server.h"

namespace pqcom {

namespace {

// Libraries stay loaded for the life of the process: objects and factories they made may
// be held anywhere, and dlclose under them would pull their code away.
struct LoadedLibraries {
  std::mutex mutex;
  std::map<std::string, void*> handles;
};

LoadedLibraries& Libraries() {
  static LoadedLibraries* libs = new LoadedLibraries;  // never destroyed, like the libraries
  return *libs;
}

// The library's entry point of that name, loading the library on first use; nullptr
// when it cannot be loaded or lacks the entry point (*why says what went wrong).
void* EntryPointOf(const std::string& path, const char* name, std::string* why) {
  LoadedLibraries& libs = Libraries();
  std::lock_guard lock(libs.mutex);
  void*& handle = libs.handles[path];
  if (!handle) {
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* e = dlerror();
      *why = e ? e : "cannot load " + path;
      libs.handles.erase(path);
      return nullptr;
    }
  }
  void* fn = dlsym(handle, name);
  if (!fn) *why = path + " has no " + name;
  return fn;
}

HRESULT Create(const CLSID& clsid, const IID& iid, void** out, std::string* why) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto path = InprocServerOf(clsid);
  if (!path) return REGDB_E_CLASSNOTREG;
  auto getClassObject =
      reinterpret_cast<DllGetClassObjectFn>(EntryPointOf(*path, "DllGetClassObject", why));
  if (!getClassObject) return CO_E_ERRORINDLL;
  void* factory = nullptr;
  HRESULT hr = getClassObject(clsid, IID_IClassFactory, &factory);
  if (Failed(hr)) return hr == CLASS_E_CLASSNOTAVAILABLE ? REGDB_E_CLASSNOTREG : hr;
  auto f = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(factory));
  return f->CreateInstance(nullptr, iid, out);
}

}  // namespace

HRESULT CoCreateInstance(const CLSID& clsid, const IID& iid, void** out) {
  std::string why;
  return Create(clsid, iid, out, &why);
}

ComPtr<IDispatch> CreateObject(std::string_view progId) {
  const std::string cannot = StandardErrorText(err::kCannotCreateObject);
  auto clsid = ClsidFromProgId(progId);
  if (!clsid)
    throw ComError(err::kCannotCreateObject,
                   cannot + ": Class not registered (" + std::string(progId) + ")");
  void* object = nullptr;
  std::string why;
  HRESULT hr = Create(*clsid, IID_IDispatch, &object, &why);
  if (hr == REGDB_E_CLASSNOTREG)
    throw ComError(err::kCannotCreateObject,
                   cannot + ": Class not registered (" + std::string(progId) + ")");
  if (Failed(hr))
    throw ComError(err::kCannotCreateObject,
                   cannot + (why.empty() ? std::string() : ": " + why) + " (" +
                       std::string(progId) + ")");
  return ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(object));
}

HRESULT RegisterLibrary(const std::string& path) {
  std::string why;
  auto fn = reinterpret_cast<DllRegisterServerFn>(EntryPointOf(path, "DllRegisterServer", &why));
  return fn ? fn() : CO_E_ERRORINDLL;
}

HRESULT UnregisterLibrary(const std::string& path) {
  std::string why;
  auto fn =
      reinterpret_cast<DllUnregisterServerFn>(EntryPointOf(path, "DllUnregisterServer", &why));
  return fn ? fn() : CO_E_ERRORINDLL;
}

}  // namespace pqcom
