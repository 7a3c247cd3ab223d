// Variant: the one value type that crosses late-bound calls, recordset fields and
// optional arguments. Texts are UTF-8. Null (a database Null) is distinct from Empty
// (never assigned) and from the empty text. Missing stands for an optional argument the
// caller left out. ByRef points at a caller's Variant for an argument passed by reference.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/com/unknown.h"

namespace pqcom {

class IDispatch;

enum class VarType {
  Empty,
  Null,
  Bool,
  I2,
  I4,
  I8,
  R8,
  Currency,  // 64-bit integer scaled by 10,000
  Date,      // days since 30 December 1899, time as the fraction
  String,
  Dispatch,
  Missing,
  Array,     // an array of Variants
  Bytes,     // an array of bytes (pictures and other binary data)
  ByRef,
};

// Calendar parts of a Date value.
struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};

// A Date value from its parts; false when the parts name no valid date or time.
bool DateFromParts(const DateParts& parts, double* date);
DateParts PartsFromDate(double date);

class Variant {
 public:
  Variant();
  ~Variant();
  Variant(const Variant&);
  Variant(Variant&&) noexcept;
  Variant& operator=(const Variant&);
  Variant& operator=(Variant&&) noexcept;
  Variant(bool v) : v_(v) {}
  Variant(std::int16_t v) : v_(v) {}
  Variant(std::int32_t v) : v_(v) {}
  Variant(std::int64_t v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(ComPtr<IDispatch> v);
  Variant(IDispatch* v);  // takes a new reference

  static Variant Null();
  static Variant Missing();
  static Variant Currency(std::int64_t scaled);
  static Variant Date(double oleDate);
  static Variant Array(std::vector<Variant> items);
  static Variant Bytes(std::vector<std::uint8_t> bytes);
  // An argument passed by reference: the callee reads and writes *target.
  static Variant ByRef(Variant* target);

  // The type of this value; a ByRef reports ByRef, use Deref() to see through it.
  VarType type() const;
  // The value itself: follows a ByRef to its target.
  const Variant& Deref() const;
  Variant& Deref();

  bool IsEmpty() const { return Deref().type() == VarType::Empty; }
  bool IsNull() const { return Deref().type() == VarType::Null; }
  bool IsMissing() const { return Deref().type() == VarType::Missing; }
  bool IsString() const { return Deref().type() == VarType::String; }
  bool IsNumeric() const;  // Bool, I2, I4, I8, R8, Currency

  // Typed access without conversion; nullptr when the value is of another type.
  const std::string* GetString() const;
  IDispatch* GetDispatch() const;
  const std::vector<Variant>* GetArray() const;
  const std::vector<std::uint8_t>* GetBytes() const;

  // Automation conversions. They raise ComError 13 (type mismatch) for a value that does
  // not convert, and 6 (overflow) for a number out of range. Numbers round halves to even.
  // Bool as "True"/"False"; a double in plain decimals with at most 15 significant digits
  // (an exponent only from 10^15 on; NaN raises 13, an infinity 6); currency exact.
  std::string ToText() const;
  std::int32_t ToLong() const;
  std::int16_t ToInteger() const;
  double ToDouble() const;
  bool ToBool() const;
  double ToDate() const;

  // Text without ever raising; "" for Null, Empty and anything that does not convert.
  std::string ToTextOr(std::string fallback = {}) const;

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  struct NullTag {
    friend bool operator==(NullTag, NullTag) { return true; }
  };
  struct MissingTag {
    friend bool operator==(MissingTag, MissingTag) { return true; }
  };
  struct CurrencyValue {
    std::int64_t scaled;
    friend bool operator==(CurrencyValue, CurrencyValue) = default;
  };
  struct DateValue {
    double value;
    friend bool operator==(DateValue, DateValue) = default;
  };
  struct RefValue {
    Variant* target;
    friend bool operator==(RefValue a, RefValue b) { return a.target == b.target; }
  };
  using ArrayValue = std::shared_ptr<const std::vector<Variant>>;
  using BytesValue = std::shared_ptr<const std::vector<std::uint8_t>>;
  std::variant<std::monostate, NullTag, bool, std::int16_t, std::int32_t, std::int64_t, double,
               CurrencyValue, DateValue, std::string, ComPtr<IDispatch>, MissingTag, ArrayValue,
               BytesValue, RefValue>
      v_;
};

}  // namespace pqcom

// A Variant may hold an IDispatch, so IDispatch must be complete wherever one is made or
// destroyed: including it here keeps this header usable on its own.
#include "platform/com/dispatch.h"
