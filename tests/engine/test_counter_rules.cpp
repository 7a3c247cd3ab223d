// The pure parts of the counter: which row a rule counts in, and the number after a
// stored one.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/SerialCounter.h"

namespace {

struct VariantCase {
  bool bRDFlag;
  std::int32_t iIsRdVoucher;
  const char* Glide;
  CounterVariant expected;
};

class CounterVariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(CounterVariantTest, RuleChoosesItsRow) {
  const VariantCase& c = GetParam();
  CounterRule rule;
  rule.CardNumber = "01";
  rule.bRDFlag = c.bRDFlag;
  rule.iIsRdVoucher = c.iIsRdVoucher;
  rule.Glide = c.Glide;
  EXPECT_EQ(ChooseCounterVariant(rule), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CounterVariantTest,
    ::testing::Values(VariantCase{true, 3, "仓库", CounterVariant::A},
                      VariantCase{true, 3, "", CounterVariant::B},
                      VariantCase{true, -1, "", CounterVariant::B},
                      // The flag without a receive/send type counts per bill type.
                      VariantCase{true, 0, "仓库", CounterVariant::C},
                      VariantCase{true, 0, "", CounterVariant::D},
                      // A receive/send type without the flag counts per bill type too.
                      VariantCase{false, 3, "仓库", CounterVariant::C},
                      VariantCase{false, 3, "", CounterVariant::D}));

struct NextCase {
  const char* stored;
  std::optional<std::string> next;
};

class NextCounterNumberTest : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextCounterNumberTest, AdvancesOrRefuses) {
  EXPECT_EQ(NextCounterNumber(GetParam().stored), GetParam().next) << GetParam().stored;
}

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

TEST(ReadCounterNumberTest, DropsTheBlanksAroundOnly) {
  EXPECT_EQ(ReadCounterNumber(" 007 "), "007");
  EXPECT_EQ(ReadCounterNumber("5"), "5");
  EXPECT_EQ(ReadCounterNumber(""), std::nullopt);
  EXPECT_EQ(ReadCounterNumber("-5"), std::nullopt);
  EXPECT_EQ(ReadCounterNumber("5 5"), std::nullopt);
}

}  // namespace
