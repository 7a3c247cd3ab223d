// Reading document dates and writing them in date patterns.
#include <gtest/gtest.h>

#include "engine/DateRule.h"
#include "platform/com/dispatch.h"

namespace {

// One input, whether both date readers must accept it, and the date they must give; the year,
// month and day are ignored when reads is false.
struct DateCase {
  const char* value;
  bool reads;
  int year, month, day;
};

class ParseDocumentDateTest : public ::testing::TestWithParam<DateCase> {};

// ParseDocumentDate must drop any time of day, leaving hour, minute and second at zero, and must
// not write to parts on failure. ParseDocumentDateTime must accept and refuse exactly the same
// inputs.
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
  // The reader that keeps the time of day accepts the same values, with the same date.
  pqcom::DateParts timed;
  ASSERT_EQ(ParseDocumentDateTime(c.value, &timed), c.reads) << c.value;
  if (c.reads) {
    EXPECT_EQ(timed.year, c.year);
    EXPECT_EQ(timed.month, c.month);
    EXPECT_EQ(timed.day, c.day);
  }
}

// Accepted forms use dash or slash, one-digit month or day, surrounding spaces, and T, t or a
// space before a time. Refused inputs include impossible dates (2007 is no leap year, unlike
// 2008), a missing day, a two-digit year, mixed separators, trailing text, a leading letter and
// the empty string.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseDocumentDateTest,
    ::testing::Values(DateCase{"2005-08-10", true, 2005, 8, 10},
                      DateCase{"2005-08-10T13:45:00", true, 2005, 8, 10},
                      DateCase{"2005-08-10t13:45:00", true, 2005, 8, 10},
                      DateCase{"2005-08-10 23:59:59", true, 2005, 8, 10},
                      DateCase{"2005-8-1", true, 2005, 8, 1},
                      DateCase{"2005/08/10", true, 2005, 8, 10},
                      DateCase{" 2008-02-29", true, 2008, 2, 29},
                      DateCase{"2005-08-10 ", true, 2005, 8, 10},
                      DateCase{"2005/08/10T08:00", true, 2005, 8, 10},
                      DateCase{"2007-02-29", false, 0, 0, 0},
                      DateCase{"2005-13-01", false, 0, 0, 0},
                      DateCase{"2005-08", false, 0, 0, 0},
                      DateCase{"05-08-10", false, 0, 0, 0},
                      DateCase{"2005-08/10", false, 0, 0, 0},
                      DateCase{"2005-08-10x", false, 0, 0, 0},
                      DateCase{"T2005-08-10", false, 0, 0, 0},
                      DateCase{"", false, 0, 0, 0}));

// Every value here is a readable date on day 10, so only the time of day varies.
struct TimeCase {
  const char* value;
  int hour, minute, second;
};

class ParseDocumentDateTimeTest : public ::testing::TestWithParam<TimeCase> {};

// A well-formed time is kept. Any other tail after the date still reads, but the time becomes
// midnight rather than the read failing.
TEST_P(ParseDocumentDateTimeTest, KeepsTheTimeOfDayWhenThereIsOne) {
  const TimeCase& c = GetParam();
  pqcom::DateParts parts;
  ASSERT_TRUE(ParseDocumentDateTime(c.value, &parts)) << c.value;
  EXPECT_EQ(parts.day, 10) << c.value;
  EXPECT_EQ(parts.hour, c.hour) << c.value;
  EXPECT_EQ(parts.minute, c.minute) << c.value;
  EXPECT_EQ(parts.second, c.second) << c.value;
}

// "   7:05:00.250" gives 7, 5, 0: several spaces, a one-digit hour and a dropped fraction.
// "T25:00:00" (hour out of range), "T13" (no minutes) and "T13:45:" (empty seconds) all give
// midnight.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseDocumentDateTimeTest,
    ::testing::Values(TimeCase{"2005-08-10T13:45:07", 13, 45, 7},
                      TimeCase{"2005-08-10t13:45", 13, 45, 0},
                      TimeCase{"2005/08/10 23:59:59", 23, 59, 59},
                      TimeCase{"2005-08-10   7:05:00.250", 7, 5, 0},
                      TimeCase{"2005-08-10", 0, 0, 0},
                      TimeCase{"2005-08-10 ", 0, 0, 0},
                      // Anything else after the date is no time of day: midnight.
                      TimeCase{"2005-08-10 noon", 0, 0, 0},
                      TimeCase{"2005-08-10T25:00:00", 0, 0, 0},
                      TimeCase{"2005-08-10T13", 0, 0, 0},
                      TimeCase{"2005-08-10T13:45:", 0, 0, 0}));

// The two dates test padding. In d the month and day have one digit, so "m" gives 8 and "mm" gives
// 08. In late they have two digits, so "m" still gives all of 12.
TEST(FormatDateTest, ReplacesTheTokensAndKeepsEverythingElse) {
  pqcom::DateParts d;
  d.year = 2005;
  d.month = 8;
  d.day = 3;
  pqcom::DateParts late;
  late.year = 1999;
  late.month = 12;
  late.day = 31;
  const struct {
    const char* pattern;
    const char* expected;
    const char* lateExpected;
  } cases[] = {
      // The fixed patterns of the date rules.
      {"YYYY", "2005", "1999"},
      {"YYYYMM", "200508", "199912"},
      {"YYYYMMDD", "20050803", "19991231"},
      {"MM", "08", "12"},
      {"DD", "03", "31"},
      // Every token, in either letter case.
      {"yymmdd", "050803", "991231"},
      {"YY", "05", "99"},
      {"yy", "05", "99"},
      {"Yy", "05", "99"},
      {"m", "8", "12"},
      {"d", "3", "31"},
      {"yyyy-m-d", "2005-8-3", "1999-12-31"},
      {"yyyy/mm/dd", "2005/08/03", "1999/12/31"},
      {"YYYY-MM", "2005-08", "1999-12"},
      // The longest token first; a run of three y is the four-digit year.
      {"yyy", "2005", "1999"},
      {"yyyyy", "2005y", "1999y"},
      {"yyyyyy", "200505", "199999"},
      {"mmm", "088", "1212"},
      {"ddd", "033", "3131"},
      {"mmdd", "0803", "1231"},
      {"md", "83", "1231"},
      // Other characters stay as they are, multi-byte characters included.
      {"y", "y", "y"},
      {"Q", "Q", "Q"},
      {"", "", ""},
      {"yyyy年mm月", "2005年08月", "1999年12月"},
      {"年", "年", "年"},
      {"No.yy", "No.05", "No.99"},
  };
  // Tokens are matched longest first. For example, "yyyyy" takes yyyy, then the lone y is kept as
  // a plain character, giving 2005y. "yyyyyy" becomes yyyy plus yy, giving 200505. "mmm" becomes
  // mm plus m, giving 088.
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDate(d, c.pattern), c.expected) << c.pattern;
    EXPECT_EQ(FormatDate(late, c.pattern), c.lateExpected) << c.pattern;
  }
}

}  // namespace
