/*
 * Tests Variant's conversions: rounding to whole numbers, the overflow and type-mismatch errors
 * they raise, the four separate states Empty, Null, empty text and Missing, by-reference values,
 * and the text written for numbers. ErrorOf turns each expected error into a plain comparison: it
 * runs a call and returns the thrown ComError's number, or 0 when nothing is thrown.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "platform/com/error.h"
#include "platform/com/dispatch.h"

using pqcom::ComError;
using pqcom::Variant;

namespace {

// The auto parameter makes this a template that takes any lambda. Only ComError is caught; any
// other exception escapes and fails the test.
std::int32_t ErrorOf(auto&& call) {
  try {
    call();
  } catch (const ComError& e) {
    return e.number();
  }
  return 0;
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. Text is parsed and
// then rounded the same way, and surrounding spaces are allowed. True gives -1 and Empty gives 0.
// Currency(25000) is 2.5, since currency carries four implied decimals, so it rounds to 2.
TEST(Variant, WholeNumbersRoundHalvesToEven) {
  struct Case {
    Variant value;
    std::int32_t expected;
  } cases[] = {{2.5, 2},     {3.5, 4},      {-2.5, -2},     {0.5, 0},     {1.5, 2},
               {"12.5", 12}, {"13.5", 14},  {" 7 ", 7},     {true, -1},   {Variant(), 0},
               {2.4999, 2},  {-3.5, -4},    {Variant::Currency(25000), 2}};
  for (const Case& c : cases) {
    // ToTextOr is used so that a value which cannot become text still labels the trace.
    SCOPED_TRACE(c.value.ToTextOr("?"));
    EXPECT_EQ(c.value.ToLong(), c.expected);
  }
}

// 2147483647.5 rounds half-to-even up to 2147483648, one past INT32_MAX, so it overflows. The text
// "-2147483649" is one below INT32_MIN. 32768 is one past the 16-bit limit of ToInteger. The exact
// INT32_MIN double is accepted.
TEST(Variant, OutOfRangeIsOverflowAndNonNumberIsTypeMismatch) {
  EXPECT_EQ(ErrorOf([] { Variant(2147483647.5).ToLong(); }), pqcom::err::kOverflow);
  EXPECT_EQ(ErrorOf([] { Variant("-2147483649").ToLong(); }), pqcom::err::kOverflow);
  EXPECT_EQ(ErrorOf([] { Variant(std::int64_t{1} << 40).ToLong(); }), pqcom::err::kOverflow);
  EXPECT_EQ(ErrorOf([] { Variant(32768).ToInteger(); }), pqcom::err::kOverflow);
  EXPECT_EQ(ErrorOf([] { Variant("abc").ToLong(); }), pqcom::err::kTypeMismatch);
  EXPECT_EQ(ErrorOf([] { Variant::Null().ToLong(); }), pqcom::err::kTypeMismatch);
  EXPECT_EQ(Variant(-2147483648.0).ToLong(), INT32_MIN);
}

TEST(Variant, NullEmptyAndEmptyTextAreThreeDifferentValues) {
  const Variant empty, null = Variant::Null(), text("");
  EXPECT_TRUE(empty.IsEmpty() && !empty.IsNull() && !empty.IsString());
  EXPECT_TRUE(null.IsNull() && !null.IsEmpty());
  EXPECT_TRUE(text.IsString() && !text.IsEmpty() && !text.IsNull());
  EXPECT_FALSE(empty == null);
  EXPECT_FALSE(empty == text);
  EXPECT_FALSE(null == text);
  // Empty reads as "" and 0; Null converts to nothing and only the forgiving form gives "".
  EXPECT_EQ(empty.ToText(), "");
  EXPECT_EQ(empty.ToLong(), 0);
  EXPECT_EQ(ErrorOf([&] { null.ToText(); }), pqcom::err::kTypeMismatch);
  EXPECT_EQ(null.ToTextOr("fallback"), "fallback");
  // Missing is a fourth state, distinct from Empty.
  EXPECT_TRUE(Variant::Missing().IsMissing());
  EXPECT_FALSE(Variant::Missing() == empty);
}

// type() reports ByRef itself, while conversions, IsNumeric and IsString look through to the
// referenced value. Deref gives write access, so an assignment through it changes target.
TEST(Variant, ByRefReadsAndWritesTheCallersValue) {
  Variant target(41);
  Variant ref = Variant::ByRef(&target);
  EXPECT_EQ(ref.type(), pqcom::VarType::ByRef);
  EXPECT_EQ(ref.ToLong(), 41);
  EXPECT_TRUE(ref.IsNumeric());
  ref.Deref() = Variant("changed");
  EXPECT_EQ(target.ToText(), "changed");
  EXPECT_TRUE(ref.IsString());
  // A reference to a reference still ends at the caller's value.
  Variant outer = Variant::ByRef(&ref);
  EXPECT_EQ(outer.ToText(), "changed");
}

// Booleans become "True"/"False", and a whole double is written without a decimal point. Currency
// is divided by 10^4, so -12345 gives "-1.2345". ToBool takes "true" but treats "yes" as a type
// mismatch.
TEST(Variant, TextOfValues) {
  EXPECT_EQ(Variant(true).ToText(), "True");
  EXPECT_EQ(Variant(false).ToText(), "False");
  EXPECT_EQ(Variant(12.0).ToText(), "12");
  EXPECT_EQ(Variant(0.1).ToText(), "0.1");
  EXPECT_EQ(Variant::Currency(-12345).ToText(), "-1.2345");
  EXPECT_EQ(Variant("true").ToBool(), true);
  EXPECT_EQ(ErrorOf([] { Variant("yes").ToBool(); }), pqcom::err::kTypeMismatch);
}

// Numbers become text the way the system writes them, so a double passed where a text is
// expected (a prefix value, a start number) reads like the number a user would type.
TEST(Variant, NumbersAsTheSystemWritesThem) {
  // Doubles are rounded to 15 significant digits: 0.1+0.2 gives "0.3", and 1/3 gives fifteen 3s.
  // Below 10^15 the result is written plainly, and every small magnitude here is written plainly
  // too. From 10^15 up it uses the "E+" form. Whole-number types and Currency are written exactly.
  const std::pair<Variant, const char*> cases[] = {
      {100000.0, "100000"},
      {0.1 + 0.2, "0.3"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {-0.0, "0"},
      {0.0001, "0.0001"},
      {1e-7, "0.0000001"},
      {-3.0e-20, "-0.00000000000000000003"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789.123456789, "123456789.123457"},
      {999999999999999.0, "999999999999999"},
      {999999999999999.9, "1E+15"},  // rounds to 15 digits first, then 10^15 takes the exponent
      {1e15, "1E+15"},
      {-1234567890123456.0, "-1.23456789012346E+15"},
      {1e300, "1E+300"},
      {41.0, "41"},
      {std::int16_t{-7}, "-7"},
      {std::int64_t{1234567890123456789}, "1234567890123456789"},  // whole types stay exact
      {Variant::Currency(922337203685477'5807), "922337203685477.5807"},
      {Variant::Currency(1000000), "100"},
      {Variant::Currency(-5), "-0.0005"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(value.ToText(), expected);
  // The extremes of a double: the largest with its exponent, the smallest all plain.
  EXPECT_EQ(Variant(std::numeric_limits<double>::max()).ToText(), "1.79769313486232E+308");
  EXPECT_EQ(Variant(-std::numeric_limits<double>::denorm_min()).ToText(),
            "-0." + std::string(323, '0') + "494065645841247");
}

// NaN is a type mismatch, and either infinity is an overflow. ToTextOr turns any of them into the
// fallback.
TEST(Variant, NaNAndInfinityAreNoText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ErrorOf([&] { Variant(nan).ToText(); }), pqcom::err::kTypeMismatch);
  EXPECT_EQ(ErrorOf([&] { Variant(inf).ToText(); }), pqcom::err::kOverflow);
  EXPECT_EQ(ErrorOf([&] { Variant(-inf).ToText(); }), pqcom::err::kOverflow);
  EXPECT_EQ(Variant(nan).ToTextOr("none"), "none");
}

}  // namespace
