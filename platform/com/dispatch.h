// IDispatch: calls by member name. Arguments travel in their natural order (first
// argument first); an argument passed by reference is a Variant::ByRef to the caller's
// Variant; an optional argument left out is Variant::Missing().
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/error.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace pqcom {

// {00020400-0000-0000-C000-000000000046}
constexpr IID IID_IDispatch = MakeGuid(0x00020400, 0x0000, 0x0000,
                                       {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46});

using DISPID = std::int32_t;
constexpr DISPID DISPID_UNKNOWN = -1;

enum class DispatchKind : std::uint8_t { Method = 1, PropertyGet = 2, PropertyPut = 4 };

// What a failed call tells its caller (DISP_E_EXCEPTION).
struct ExcepInfo {
  std::int32_t number = 0;
  std::string description;
  std::string source;
};

class IDispatch : public IUnknown {
 public:
  // Member names are matched without regard to case.
  virtual HRESULT GetIDsOfNames(std::string_view name, DISPID* id) = 0;
  // A method may also be invoked as a property get. A property put receives its new
  // value as the last argument. On DISP_E_EXCEPTION *excep holds the error.
  virtual HRESULT Invoke(DISPID id, DispatchKind kind, std::span<Variant> args, Variant* result,
                         ExcepInfo* excep) = 0;
};

// The caller's side of a late-bound call: looks the name up, invokes, and turns every
// failure into a ComError (438 for an unknown member, 91 for a missing object, the
// callee's number and text for DISP_E_EXCEPTION).
Variant CallMethod(IDispatch* object, std::string_view name, std::span<Variant> args = {});
Variant CallMethod(IDispatch* object, std::string_view name, std::initializer_list<Variant> args);
Variant GetProperty(IDispatch* object, std::string_view name, std::span<Variant> args = {});
void PutProperty(IDispatch* object, std::string_view name, Variant value);

}  // namespace pqcom
