/*
 * Implements the module's live-object and lock counters, the argument helpers that members use,
 * and the caller's side of a late-bound call. Call looks the name up with GetIDsOfNames, invokes
 * the member with the chosen DispatchKind and maps each failing HRESULT to a ComError. CallMethod,
 * GetProperty and PutProperty only pick the kind and shape the argument list.
 */
#include "platform/com/dispatch.h"

#include <cctype>

#include "platform/com/dispatch_object.h"

namespace pqcom {

// A function-local static exists from its first use, whatever order the module's globals are
// initialised in.
std::atomic<long>& ModuleObjectCount() {
  static std::atomic<long> count{0};
  return count;
}
std::atomic<long>& ModuleLockCount() {
  static std::atomic<long> count{0};
  return count;
}

// Folds one byte at a time, so "Caption" matches "CAPTION", while strings of different byte length
// never match.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
    // accept.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

const Variant& Arg(std::span<Variant> args, std::size_t i) {
  // One shared Missing value, so the reference returned for an absent argument stays valid after
  // the call.
  static const Variant missing = Variant::Missing();
  return i < args.size() ? args[i].Deref() : missing;
}

Variant& ArgRef(std::span<Variant> args, std::size_t i) {
  // A write needs a real slot, so a position past the end fails with 450 instead of handing out
  // the shared Missing.
  if (i >= args.size()) throw ComError(err::kWrongArgumentCount);
  return args[i].Deref();
}

void CheckArgCount(std::span<Variant> args, std::size_t most) {
  if (args.size() > most) throw ComError(err::kWrongArgumentCount);
}

const Variant& RequiredArg(std::span<Variant> args, std::size_t i) {
  const Variant& v = Arg(args, i);
  // An argument passed explicitly as Missing counts as left out, the same as one never passed.
  if (v.IsMissing()) throw ComError(err::kWrongArgumentCount);
  return v;
}

namespace {

Variant Call(IDispatch* object, std::string_view name, DispatchKind kind, std::span<Variant> args) {
  if (!object) throw ComError(err::kObjectNotSet);
  DISPID id = DISPID_UNKNOWN;
  if (Failed(object->GetIDsOfNames(name, &id))) throw ComError(err::kMemberNotFound);
  Variant result;
  ExcepInfo excep;
  HRESULT hr = object->Invoke(id, kind, args, &result, &excep);
  // The callee's own number, text and source reach the caller; a member that throws ComError(450)
  // surfaces here as 450.
  if (hr == DISP_E_EXCEPTION) throw ComError(excep.number, excep.description, excep.source);
  if (hr == DISP_E_MEMBERNOTFOUND) throw ComError(err::kMemberNotFound);
  if (hr == DISP_E_BADPARAMCOUNT) throw ComError(err::kWrongArgumentCount);
  if (hr == DISP_E_TYPEMISMATCH) throw ComError(err::kTypeMismatch);
  // Any other failure becomes 440.
  if (Failed(hr)) throw ComError(err::kAutomationError);
  return result;
}

}  // namespace

Variant CallMethod(IDispatch* object, std::string_view name, std::span<Variant> args) {
  return Call(object, name, DispatchKind::Method, args);
}

Variant CallMethod(IDispatch* object, std::string_view name, std::initializer_list<Variant> args) {
  // The list's elements are const, so they are copied into a vector the span can point at and a
  // callee can write through.
  std::vector<Variant> v(args);
  return Call(object, name, DispatchKind::Method, v);
}

Variant GetProperty(IDispatch* object, std::string_view name, std::span<Variant> args) {
  return Call(object, name, DispatchKind::PropertyGet, args);
}

void PutProperty(IDispatch* object, std::string_view name, Variant value) {
  // The value is the only argument, so Invoke takes it as the new value and passes no index
  // arguments.
  std::vector<Variant> v{std::move(value)};
  Call(object, name, DispatchKind::PropertyPut, v);
}

}  // namespace pqcom
