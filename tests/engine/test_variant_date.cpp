// Texts converted to dates by the component runtime's Variant: the ISO forms read, and a
// field too long for any date is refused, never wrapped round into a date.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "platform/com/dispatch.h"
#include "platform/com/error.h"
#include "platform/com/variant.h"

namespace {

struct TextDate {
  const char* text;
  std::optional<pqcom::DateParts> date;  // nothing: type mismatch
};

pqcom::DateParts At(int year, int month, int day, int hour = 0, int minute = 0,
                    int second = 0) {
  return {year, month, day, hour, minute, second};
}

class VariantToDateTest : public ::testing::TestWithParam<TextDate> {};

TEST_P(VariantToDateTest, ReadsIsoFormsOnly) {
  const TextDate& c = GetParam();
  if (!c.date) {
    try {
      pqcom::Variant(c.text).ToDate();
      ADD_FAILURE() << c.text << " read as a date";
    } catch (const pqcom::ComError& e) {
      EXPECT_EQ(e.number(), pqcom::err::kTypeMismatch) << c.text;
    }
    return;
  }
  const pqcom::DateParts p = pqcom::PartsFromDate(pqcom::Variant(c.text).ToDate());
  EXPECT_EQ(std::tie(p.year, p.month, p.day, p.hour, p.minute, p.second),
            std::tie(c.date->year, c.date->month, c.date->day, c.date->hour, c.date->minute,
                     c.date->second))
      << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VariantToDateTest,
    ::testing::Values(TextDate{"2005-08-10", At(2005, 8, 10)},
                      TextDate{"2005-8-1", At(2005, 8, 1)},
                      TextDate{"2005-08-10T13:45:07", At(2005, 8, 10, 13, 45, 7)},
                      TextDate{"2005-08-10 13:45", At(2005, 8, 10, 13, 45)},
                      TextDate{"0002005-08-10", At(2005, 8, 10)},
                      TextDate{"2005-08-10x", std::nullopt},
                      TextDate{"2005-08-10 ", std::nullopt},
                      TextDate{"2005-02-30", std::nullopt},
                      TextDate{"", std::nullopt},
                      // Fields beyond the range of a number: 2^32 + 2005 and 2^32 + 8
                      // would wrap round to 2005 and 8.
                      TextDate{"4294969301-08-10", std::nullopt},
                      TextDate{"2005-4294967304-10", std::nullopt},
                      TextDate{"2005-08-10T4294967309:00", std::nullopt},
                      TextDate{"99999999999999999999-08-10", std::nullopt},
                      TextDate{"2005-08-99999999999999999999999", std::nullopt}));

}  // namespace
