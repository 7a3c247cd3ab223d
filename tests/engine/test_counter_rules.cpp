// The pure part of the counter: which row a rule counts in.
#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
