// Class factories: how a library hands out objects of its creatable classes.
//
// A factory creates objects of one DispatchObject class. It refuses aggregation
// (CLASS_E_NOAGGREGATION). LockServer(true) keeps the library in use (ModuleLockCount)
// even while it has no object; every LockServer(true) is matched by a LockServer(false).
// A factory is not counted as an object of the library: a caller that keeps a factory
// and wants the library to stay loaded locks the server.
#pragma once
#include <atomic>
#include <cstdint>
#include <new>

#include "platform/com/dispatch_object.h"

namespace pqcom {

// {00000001-0000-0000-C000-000000000046}
constexpr IID IID_IClassFactory = MakeGuid(0x00000001, 0x0000, 0x0000,
                                           {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46});

class IClassFactory : public IUnknown {
 public:
  // Creates a new object and asks it for iid. outer must be null.
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
  virtual HRESULT LockServer(bool lock) = 0;
};

template <class T>
class ClassFactory final : public IClassFactory {
 public:
  // A new factory holding one reference.
  static ComPtr<IClassFactory> Create() { return ComPtr<IClassFactory>(new ClassFactory()); }

  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
      // The ComPtr holds the only reference until QueryInterface adds the caller's; an
      // object that does not answer iid is released again here.
      ComPtr<T> object = MakeObject<T>();
      return object->QueryInterface(iid, out);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }

  HRESULT LockServer(bool lock) override {
    if (lock)
      ++ModuleLockCount();
    else
      --ModuleLockCount();
    return S_OK;
  }

 private:
  ClassFactory() = default;
  ~ClassFactory() = default;

  std::atomic<std::uint32_t> refs_{0};
};

}  // namespace pqcom
