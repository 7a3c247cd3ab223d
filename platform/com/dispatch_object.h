// The server's side: reference counting, QueryInterface and IDispatch for a class of
// the component, driven by a table of its members in interface order.
//
//   class clsFoo : public pqcom::DispatchObject<_clsFoo, clsFoo> {
//    public:
//     clsFoo() : DispatchObject({IID__clsFoo, IID__clsFoo_v1}) {}
//     static const pqcom::DispatchTable<clsFoo>& Members();
//     ...
//   };
//
// A member's dispatch id is fixed by the table; member names match without regard to
// case. A ComError thrown by a member becomes DISP_E_EXCEPTION carrying its number and
// text; any other exception becomes error 440 with its message.
#pragma once
#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/com/call_guard.h"
#include "platform/com/dispatch.h"

namespace pqcom {

// Live objects and server locks of the module this is compiled into (DllCanUnloadNow).
std::atomic<long>& ModuleObjectCount();
std::atomic<long>& ModuleLockCount();

bool EqualsNoCase(std::string_view a, std::string_view b);

// Argument i of a call, by value (a ByRef is followed); Missing when the caller passed
// fewer arguments.
const Variant& Arg(std::span<Variant> args, std::size_t i);
// Argument i as a reference the callee may write (a ByRef's target, else the slot itself).
Variant& ArgRef(std::span<Variant> args, std::size_t i);

// Argument checks for members: more arguments than the member takes, or a required one
// left out, fail the call with 450.
void CheckArgCount(std::span<Variant> args, std::size_t most);
const Variant& RequiredArg(std::span<Variant> args, std::size_t i);

template <class T>
class DispatchTable {
 public:
  using Call = std::function<Variant(T&, std::span<Variant>)>;
  using Put = std::function<void(T&, const Variant&, std::span<Variant>)>;

  // A method; it may also be invoked as a property get.
  DispatchTable& Method(std::string name, DISPID id, Call call) {
    entries_.push_back({std::move(name), id, std::move(call), nullptr});
    return *this;
  }
  // A property; put receives the new value and the index arguments before it.
  DispatchTable& Property(std::string name, DISPID id, Call get, Put put) {
    entries_.push_back({std::move(name), id, std::move(get), std::move(put)});
    return *this;
  }

  // A property backed by a data member of T (text, 32-bit integer or Boolean): get returns
  // the member, put converts the new value to the member's type.
  template <auto Field>
  DispatchTable& FieldProperty(std::string name, DISPID id) {
    return Property(
        std::move(name), id,
        [](T& self, std::span<Variant> args) {
          CheckArgCount(args, 0);
          return Variant(self.*Field);
        },
        [](T& self, const Variant& value, std::span<Variant> index) {
          CheckArgCount(index, 0);
          using Member = std::remove_reference_t<decltype(self.*Field)>;
          if constexpr (std::is_same_v<Member, std::string>)
            self.*Field = value.ToText();
          else if constexpr (std::is_same_v<Member, bool>)
            self.*Field = value.ToBool();
          else
            self.*Field = value.ToLong();
        });
  }

  HRESULT GetIDsOfNames(std::string_view name, DISPID* id) const {
    if (!id) return E_POINTER;
    for (const auto& e : entries_) {
      if (EqualsNoCase(e.name, name)) {
        *id = e.id;
        return S_OK;
      }
    }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }

  HRESULT Invoke(T& self, DISPID id, DispatchKind kind, std::span<Variant> args, Variant* result,
                 ExcepInfo* excep) const {
    for (const auto& e : entries_) {
      if (e.id != id) continue;
      try {
        if (kind == DispatchKind::PropertyPut) {
          if (!e.put || args.empty()) return DISP_E_MEMBERNOTFOUND;
          e.put(self, args.back().Deref(), args.first(args.size() - 1));
          return S_OK;
        }
        Variant r = e.call(self, args);
        if (result) *result = std::move(r);
        return S_OK;
      } catch (const ComError& ex) {
        if (excep) *excep = {ex.number(), ex.text(), ex.source()};
      } catch (const std::exception& ex) {
        if (excep) *excep = {err::kAutomationError, ex.what(), {}};
      }
      return DISP_E_EXCEPTION;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  struct Entry {
    std::string name;
    DISPID id;
    Call call;
    Put put;
  };
  std::vector<Entry> entries_;
};

// Interface is the class's dual interface (derived from IDispatch); Derived provides
// `static const DispatchTable<Derived>& Members()`.
template <class Interface, class Derived>
class DispatchObject : public Interface {
 public:
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    bool known = iid == IID_IUnknown || iid == IID_IDispatch;
    for (const IID& mine : iids_) known = known || iid == mine;
    if (!known) return E_NOINTERFACE;
    *out = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override {
    return Derived::Members().GetIDsOfNames(name, id);
  }
  HRESULT Invoke(DISPID id, DispatchKind kind, std::span<Variant> args, Variant* result,
                 ExcepInfo* excep) override {
    const NoCancelInCall whole;
    return Derived::Members().Invoke(static_cast<Derived&>(*this), id, kind, args, result, excep);
  }

 protected:
  // iids: the interface's current identifier and its earlier ones, all answered with
  // this same interface. The object starts with no reference: wrap it in a ComPtr.
  explicit DispatchObject(std::initializer_list<IID> iids) : iids_(iids) { ++ModuleObjectCount(); }
  ~DispatchObject() override { --ModuleObjectCount(); }

 private:
  std::vector<IID> iids_;
  std::atomic<std::uint32_t> refs_{0};
};

// Creates an object of a DispatchObject class and returns it holding one reference.
template <class T, class... A>
ComPtr<T> MakeObject(A&&... a) {
  return ComPtr<T>(new T(std::forward<A>(a)...));
}

}  // namespace pqcom
