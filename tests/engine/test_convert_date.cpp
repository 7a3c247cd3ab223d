// Reading document dates and writing them in date patterns.
#include <gtest/gtest.h>

#include "engine/DateRule.h"
#include "platform/com/dispatch.h"

namespace {

struct DateCase {
  const char* value;
  bool reads;
  int year, month, day;
};

class ParseDocumentDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ParseDocumentDateTest, ReadsTheDatePartOnly) {
  const DateCase& c = GetParam();
  pqcom::DateParts parts;
  parts.year = 1;  // must stay untouched on failure
  ASSERT_EQ(ParseDocumentDate(c.value, &parts), c.reads) << c.value;
  if (c.reads) {
    EXPECT_EQ(parts.year, c.year);
    EXPECT_EQ(parts.month, c.month);
    EXPECT_EQ(parts.day, c.day);
    EXPECT_EQ(parts.hour, 0);
    EXPECT_EQ(parts.minute, 0);
    EXPECT_EQ(parts.second, 0);
  } else {
    EXPECT_EQ(parts.year, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ParseDocumentDateTest,
    ::testing::Values(DateCase{"2005-08-10", true, 2005, 8, 10},
                      DateCase{"2005-08-10T13:45:00", true, 2005, 8, 10},
                      DateCase{"2005-08-10t13:45:00", true, 2005, 8, 10},
                      DateCase{"2005-08-10 23:59:59", true, 2005, 8, 10},
                      DateCase{"2005-8-1", true, 2005, 8, 1},
                      DateCase{"2005/08/10", true, 2005, 8, 10},
                      DateCase{" 2008-02-29", true, 2008, 2, 29},
                      DateCase{"2007-02-29", false, 0, 0, 0},
                      DateCase{"2005-13-01", false, 0, 0, 0},
                      DateCase{"2005-08", false, 0, 0, 0},
                      DateCase{"05-08-10", false, 0, 0, 0},
                      DateCase{"2005-08/10", false, 0, 0, 0},
                      DateCase{"2005-08-10x", false, 0, 0, 0},
                      DateCase{"T2005-08-10", false, 0, 0, 0},
                      DateCase{"", false, 0, 0, 0}));

TEST(FormatDateTest, ReplacesTheTokensAndKeepsEverythingElse) {
  pqcom::DateParts d;
  d.year = 2005;
  d.month = 8;
  d.day = 3;
  EXPECT_EQ(FormatDate(d, "YYYY"), "2005");
  EXPECT_EQ(FormatDate(d, "YYYYMM"), "200508");
  EXPECT_EQ(FormatDate(d, "YYYYMMDD"), "20050803");
  EXPECT_EQ(FormatDate(d, "MM"), "08");
  EXPECT_EQ(FormatDate(d, "DD"), "03");
  EXPECT_EQ(FormatDate(d, "YYYY-MM"), "2005-08");
  EXPECT_EQ(FormatDate(d, "yyyy/mm/dd"), "2005/08/03");
  EXPECT_EQ(FormatDate(d, "Q"), "Q");
  EXPECT_EQ(FormatDate(d, ""), "");
}

}  // namespace
