// The reader of counter numbers: what it takes, the number after one, and the order of two.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/CounterNumber.h"

namespace {

struct NextCase {
  const char* stored;
  std::optional<std::string> next;
};

class NextCounterNumberTest : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextCounterNumberTest, AdvancesOrRefuses) {
  EXPECT_EQ(NextCounterNumber(GetParam().stored), GetParam().next) << GetParam().stored;
}

// Each case pairs a stored text with its next number: "007" gives "8", so leading zeros are
// dropped and the result is written plainly. Eighteen digits are still read ("999999999999999999"
// gives 19 digits), but "0000000000000000001" is refused, so the limit counts characters, leading
// zeros included, not value. Only spaces are trimmed: a tab or full-width digits are refused.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NextCounterNumberTest,
    ::testing::Values(NextCase{"41", "42"}, NextCase{"007", "8"}, NextCase{"0", "1"},
                      NextCase{"000", "1"}, NextCase{"9", "10"}, NextCase{"0999", "1000"},
                      NextCase{"999999999999999999", "1000000000000000000"},
                      // Beyond the numbers the database itself reads from texts.
                      NextCase{"0000000000000000001", std::nullopt},
                      // Blanks around a number, as the serial-number dialog stores it.
                      NextCase{" 41", "42"}, NextCase{"41  ", "42"}, NextCase{"  007 ", "8"},
                      NextCase{"\t41", std::nullopt}, NextCase{" -1", std::nullopt},
                      NextCase{"abc", std::nullopt}, NextCase{"", std::nullopt},
                      NextCase{"   ", std::nullopt}, NextCase{"-1", std::nullopt},
                      NextCase{"+1", std::nullopt}, NextCase{"12.5", std::nullopt},
                      NextCase{"4 1", std::nullopt}, NextCase{"1e3", std::nullopt},
                      NextCase{"４２", std::nullopt}));

// Unlike NextCounterNumber, ReadCounterNumber gives back the digits as read, leading zeros kept
// ("007" stays "007"), and nullopt where NextCounterNumber refuses.
TEST(ReadCounterNumberTest, DropsTheBlanksAroundOnly) {
  EXPECT_EQ(ReadCounterNumber(" 007 "), "007");
  EXPECT_EQ(ReadCounterNumber("5"), "5");
  EXPECT_EQ(ReadCounterNumber(""), std::nullopt);
  EXPECT_EQ(ReadCounterNumber("-5"), std::nullopt);
  EXPECT_EQ(ReadCounterNumber("5 5"), std::nullopt);
  // A decimal point with zeros alone after it leaves the whole number.
  EXPECT_EQ(ReadCounterNumber(" 41.00 "), "41");
  // A trailing point with no fraction still reads as whole, but ".0" has no digits before the
  // point and is refused.
  EXPECT_EQ(ReadCounterNumber("41."), "41");
  EXPECT_EQ(ReadCounterNumber("41.5"), std::nullopt);
  EXPECT_EQ(ReadCounterNumber(".0"), std::nullopt);
}

struct CompareCase {
  const char* a;
  const char* b;
  int expected;  // the sign of the comparison
};

class CompareCounterNumbersTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareCounterNumbersTest, ByValueWhateverTheForm) {
  const CompareCase& c = GetParam();
  // The lambda reduces any int to -1, 0 or 1, because only the sign of CompareCounterNumbers is
  // fixed, not its size.
  const int sign = [](int r) { return (r > 0) - (r < 0); }(CompareCounterNumbers(c.a, c.b));
  EXPECT_EQ(sign, c.expected) << c.a << " vs " << c.b;
  // Swapping the arguments must flip the sign, so each case also checks the reverse order.
  EXPECT_EQ(-sign, [](int r) { return (r > 0) - (r < 0); }(CompareCounterNumbers(c.b, c.a)));
}

// "4294967296" versus "999" expects 1, which text order would not give, since '4' sorts before
// '9'. "000000000000000001" has 18 characters and still reads as 1, below "2".
INSTANTIATE_TEST_SUITE_P(
    Numbers, CompareCounterNumbersTest,
    ::testing::Values(CompareCase{"9", "10", -1}, CompareCase{"007", "7", 0},
                      CompareCase{" 7.0", "0007", 0}, CompareCase{"0", "000", 0},
                      CompareCase{"2147483647", "2147483649", -1},
                      // Past what 32 bits hold, and at the limit of the reader.
                      CompareCase{"4294967296", "999", 1},
                      CompareCase{"999999999999999999", "999999999999999998", 1},
                      CompareCase{"000000000000000001", "2", -1}));

// Input the reader refuses throws std::invalid_argument instead of yielding a sign. That includes
// 19 digits, negative numbers and the empty text.
TEST(CompareCounterNumbersTest, RefusesWhatItCannotRead) {
  EXPECT_THROW(CompareCounterNumbers("abc", "1"), std::invalid_argument);
  EXPECT_THROW(CompareCounterNumbers("1", ""), std::invalid_argument);
  EXPECT_THROW(CompareCounterNumbers("1000000000000000000", "1"), std::invalid_argument);
  EXPECT_THROW(CompareCounterNumbers("-1", "1"), std::invalid_argument);
}

}  // namespace
