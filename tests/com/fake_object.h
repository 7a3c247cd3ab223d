// Test support: a late-bound object whose members are set up by the test, standing in
// for a host object (login object, language service). It records each call as
// "Name(arg, arg)" with the arguments' texts.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/com/dispatch_object.h"

// A test double whose names are resolved from the members_ list, not from a dispatch table. Each
// Invoke first appends its call text to calls and then runs the registered member.
class FakeObject final : public pqcom::DispatchObject<pqcom::IDispatch, FakeObject> {
 public:
  using Member = std::function<pqcom::Variant(std::span<pqcom::Variant>)>;

  FakeObject() : DispatchObject(std::initializer_list<pqcom::IID>{}) {}
  // Empty, because GetIDsOfNames and Invoke are overridden and look names up in members_ instead.
  static const pqcom::DispatchTable<FakeObject>& Members() {
    static const pqcom::DispatchTable<FakeObject> none;
    return none;
  }

  // Returns *this for chaining. When a name is registered twice, lookup finds the first
  // registration.
  FakeObject& On(const std::string& name, Member member) {
    members_.push_back({name, std::move(member)});
    return *this;
  }
  FakeObject& Answer(const std::string& name, pqcom::Variant value) {
    return On(name, [value](std::span<pqcom::Variant>) { return value; });
  }

  // Compares names without regard to case. The id is the position plus one, so the second member
  // registered gets 2 and 0 is never handed out.
  pqcom::HRESULT GetIDsOfNames(std::string_view name, pqcom::DISPID* id) override {
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (pqcom::EqualsNoCase(members_[i].first, name)) {
        *id = static_cast<pqcom::DISPID>(i + 1);
        return pqcom::S_OK;
      }
    }
    return pqcom::DISP_E_UNKNOWNNAME;
  }

  pqcom::HRESULT Invoke(pqcom::DISPID id, pqcom::DispatchKind, std::span<pqcom::Variant> args,
                        pqcom::Variant* result, pqcom::ExcepInfo* excep) override {
    if (id < 1 || static_cast<std::size_t>(id) > members_.size())
      return pqcom::DISP_E_MEMBERNOTFOUND;
    const auto& [name, member] = members_[static_cast<std::size_t>(id - 1)];
    std::string call = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
      call += (i ? ", " : "") + args[i].ToTextOr("?");
    // Recorded before the member runs, so a call whose member throws still shows in calls.
    calls.push_back(call + ")");
    try {
      pqcom::Variant r = member(args);
      if (result) *result = std::move(r);
      return pqcom::S_OK;
    } catch (const pqcom::ComError& e) {
      // A ComError becomes DISP_E_EXCEPTION with its number, text and source; exceptions of any
      // other type propagate out of Invoke.
      if (excep) *excep = {e.number(), e.text(), e.source()};
      return pqcom::DISP_E_EXCEPTION;
    }
  }

  std::vector<std::string> calls;

 private:
  std::vector<std::pair<std::string, Member>> members_;
};
