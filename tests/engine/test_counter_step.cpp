// The counter step on both engines: which row each kind of counter reads and makes, how a
// stored number advances, what a preview leaves alone, and that a step that cannot finish
// issues nothing and leaves the counter as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/SerialCounter.h"
#include "tests/engine/test_counter_support.h"
#include "tests/support/pg_server.h"

namespace {

using countertest::CounterRow;
using countertest::CounterRows;
using countertest::Insert;
using pqcom::Variant;

class CounterStep : public countertest::BareAccountTest {
 protected:
  std::optional<std::string> Step(const CounterRule& rule, const std::string& key, bool save,
                                  const std::string& given = {}, bool withOutMTS = false) {
    return SerialCounter(connectString(), rule).Step(key, save, given, withOutMTS);
  }
  void StoreCounter(const Variant& card, const Variant& number) {
    auto db = Open();
    Insert(*db, "VoucherHistory", {{"CardNumber", card}, {"cNumber", number}});
  }
  std::vector<CounterRow> Rows() { return CounterRows(*Open()); }
};

CounterRule Rule(const char* card, bool rdFlag, std::int32_t rdType, const char* glide) {
  return CounterRule{card, rdFlag, rdType, glide, "年月", "1"};
}

// Each kind of counter makes its own row with its own columns; the row then advances and
// a preview shows the next number without writing it. With and without a transaction of
// the step's own.
TEST_P(CounterStep, EachKindMakesAndAdvancesItsRow) {
  struct Case {
    const char* what;
    CounterRule rule;
    CounterRow made;
  };
  const Case cases[] = {
      {"A", Rule("01", true, 3, "dDate"), {"01", "3", "dDate", "年月", "200508", "1"}},
      {"B", Rule("01", true, 3, ""), {"<null>", "3", "<null>", "<null>", "<null>", "1"}},
      {"C", Rule("01", false, 3, "dDate"), {"01", "<null>", "dDate", "年月", "200508", "1"}},
      {"D", Rule("01", true, 0, ""), {"01", "<null>", "<null>", "<null>", "<null>", "1"}},
  };
  for (bool withOutMTS : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (withOutMTS ? " without transaction" : ""));
      Open()->Execute("DELETE FROM VoucherHistory");
      EXPECT_EQ(Step(c.rule, "200508", true, {}, withOutMTS), "1");
      EXPECT_EQ(Rows(), std::vector<CounterRow>{c.made});
      EXPECT_EQ(Step(c.rule, "200508", true, {}, withOutMTS), "2");
      EXPECT_EQ(Step(c.rule, "200508", false, {}, withOutMTS), "3");
      EXPECT_EQ(Step(c.rule, "200508", false, {}, withOutMTS), "3");
      ASSERT_EQ(Rows().size(), 1u);
      EXPECT_EQ(Rows()[0].cNumber, "2");
    }
  }
}

TEST_P(CounterStep, ReceiveSendCountersAreSharedAcrossBillTypes) {
  // Without basis: one row per receive/send type, with no card number.
  EXPECT_EQ(Step(Rule("01", true, 3, ""), "", true), "1");
  EXPECT_EQ(Step(Rule("02", true, 3, ""), "", true), "2");
  EXPECT_EQ(Step(Rule("02", true, 4, ""), "", true), "1");
  // With basis: per basis kind and key value; the row keeps the card that made it.
  EXPECT_EQ(Step(Rule("01", true, 3, "dDate"), "2005", true), "1");
  EXPECT_EQ(Step(Rule("02", true, 3, "DDATE"), "2005", true), "2");
  // A bill-type counter of the card that made that row counts in it too.
  EXPECT_EQ(Step(Rule("01", false, 0, "dDate"), "2005", true), "3");
  EXPECT_EQ(Rows(), (std::vector<CounterRow>{
                        {"<null>", "3", "<null>", "<null>", "<null>", "2"},
                        {"<null>", "4", "<null>", "<null>", "<null>", "1"},
                        {"01", "3", "dDate", "年月", "2005", "3"},
                    }));
}

// The empty key value of a counter with serial basis is a key of its own: its row holds
// the empty text (not Null) in cSeed, is made at the start number and then advances.
TEST_P(CounterStep, BasisWithEmptyKeyCountsInTheEmptyKeysRow) {
  struct Case {
    const char* what;
    bool rdFlag;
    CounterRow made;
  };
  const Case cases[] = {
      {"A", true, {"01", "3", "dDate", "年月", "", "100"}},
      {"C", false, {"01", "<null>", "dDate", "年月", "", "100"}},
  };
  for (bool withOutMTS : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (withOutMTS ? " without transaction" : ""));
      Open()->Execute("DELETE FROM VoucherHistory");
      CounterRule rule = Rule("01", c.rdFlag, 3, "dDate");
      rule.StartNumber = "100";
      EXPECT_EQ(Step(rule, "", false, {}, withOutMTS), "100");
      EXPECT_TRUE(Rows().empty());
      EXPECT_EQ(Step(rule, "", true, {}, withOutMTS), "100");
      EXPECT_EQ(Rows(), std::vector<CounterRow>{c.made});
      EXPECT_EQ(Step(rule, "", true, {}, withOutMTS), "101");
      EXPECT_EQ(Step(rule, "", false, {}, withOutMTS), "102");
      // Another key value keeps its own row.
      EXPECT_EQ(Step(rule, "200508", true, {}, withOutMTS), "100");
      ASSERT_EQ(Rows().size(), 2u);
      EXPECT_EQ(Rows()[0].cNumber, "101");
    }
  }
  // A given number makes the empty key's row with that number.
  Open()->Execute("DELETE FROM VoucherHistory");
  EXPECT_EQ(Step(Rule("01", false, 0, "dDate"), "", true, "57"), "1");
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].cSeed, "");
  EXPECT_EQ(Rows()[0].cNumber, "57");
}

// A row the engine did not make, whose key columns hold Null where the engine writes the
// empty text, is the row of that key (the counter's unique key takes them for one): the
// step advances it instead of failing for good on a second row the key refuses.
TEST_P(CounterStep, NullKeyColumnsAreTheEmptyKeysRow) {
  struct Case {
    const char* what;
    CounterRule rule;
    Variant card, rdType, content;
  };
  const Case cases[] = {
      {"A, Null key value", Rule("01", true, 3, "dDate"), "01", 3, "dDate"},
      {"C, Null key value", Rule("01", false, 0, "dDate"), "01", Variant::Null(), "dDate"},
      {"B, empty basis kind", Rule("01", true, 3, ""), Variant::Null(), 3, ""},
      {"D, empty basis kind", Rule("01", false, 0, ""), "01", Variant::Null(), ""},
  };
  for (bool withOutMTS : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (withOutMTS ? " without transaction" : ""));
      Open()->Execute("DELETE FROM VoucherHistory");
      countertest::Insert(*Open(), "VoucherHistory",
                          {{"CardNumber", c.card},
                           {"iRdFlagSeed", c.rdType},
                           {"cContent", c.content},
                           {"cNumber", "41"}});
      EXPECT_EQ(Step(c.rule, "", false, {}, withOutMTS), "42");
      EXPECT_EQ(Step(c.rule, "", true, {}, withOutMTS), "42");
      EXPECT_EQ(Step(c.rule, "", true, "50", withOutMTS), "50");
      ASSERT_EQ(Rows().size(), 1u);
      EXPECT_EQ(Rows()[0].cNumber, "50");
    }
  }
}

TEST_P(CounterStep, GivenNumberSetsTheCounter) {
  const CounterRule rule = Rule("01", false, 0, "");
  for (bool withOutMTS : {false, true}) {
    SCOPED_TRACE(withOutMTS ? "without transaction" : "in a transaction");
    Open()->Execute("DELETE FROM VoucherHistory");
    // No row: the row is made with the given number; the result is the start number.
    EXPECT_EQ(Step(rule, "", true, "57", withOutMTS), "1");
    EXPECT_EQ(Rows()[0].cNumber, "57");
    EXPECT_EQ(Step(rule, "", true, {}, withOutMTS), "58");
    // A row: raised to a higher given number, never set back to a lower or equal one.
    EXPECT_EQ(Step(rule, "", true, "20", withOutMTS), "58");
    EXPECT_EQ(Step(rule, "", true, "58", withOutMTS), "58");
    EXPECT_EQ(Rows()[0].cNumber, "58");
    EXPECT_EQ(Step(rule, "", true, {}, withOutMTS), "59");
    EXPECT_EQ(Step(rule, "", true, "080", withOutMTS), "080");
    EXPECT_EQ(Step(rule, "", true, {}, withOutMTS), "81");
    EXPECT_EQ(Rows().size(), 1u);
  }
}

// A counter that concurrent requests advanced past the given number after it was last
// looked at keeps its number; one still below the given number is raised to it. A step
// reads the row before it writes only in a transaction of its own on SQLite, or when its
// single statement cannot read the stored number ("41.0"): the race between its read
// and its write is then met by the compare-and-set.
TEST_P(CounterStep, GivenNumberNeverSetsBackACounterAdvancedMeanwhile) {
  struct Case {
    const char* what;
    bool withOutMTS;
    CounterHookPoint point;
    const char* stored;
    const char* meanwhile;
    const char* left;
  };
  const Case cases[] = {
      {"before the step", false, CounterHookPoint::BeforeRead, "41", "70", "70"},
      {"before the step, no transaction", true, CounterHookPoint::BeforeRead, "41", "70", "70"},
      {"between read and write", true, CounterHookPoint::AfterRead, "41.0", "70", "70"},
      {"between read and write, still below", true, CounterHookPoint::AfterRead, "41.0", "50",
       "57"},
  };
  const CounterRule rule = Rule("01", false, 0, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open()->Execute("DELETE FROM VoucherHistory");
    StoreCounter(Variant("01"), Variant(c.stored));
    {
      countertest::ConcurrentAdvance meanwhile(connectString(), c.meanwhile, c.point);
      EXPECT_NE(Step(rule, "", true, "57", c.withOutMTS), std::nullopt);
      EXPECT_TRUE(meanwhile.happened());
    }
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].cNumber, c.left);
  }
}

TEST_P(CounterStep, StoredNumberAdvancesOrFailsTheStep) {
  struct Case {
    Variant stored;
    std::optional<std::string> next;  // nothing: the step fails
    std::string left;                 // the row's number afterwards
  };
  const Case cases[] = {
      {Variant("41"), "42", "42"},
      {Variant("007"), "8", "8"},
      // Blanks around the number, as the serial-number dialog stores what was typed.
      {Variant(" 41"), "42", "42"},
      {Variant("41  "), "42", "42"},
      // A decimal number with a fraction of zeros is whole; its next one is written plainly.
      {Variant("41.0"), "42", "42"},
      {Variant(" 41.00 "), "42", "42"},
      {Variant("41."), "42", "42"},
      {Variant("abc"), std::nullopt, "abc"},
      {Variant("12.5"), std::nullopt, "12.5"},
      {Variant("12.50"), std::nullopt, "12.50"},
      {Variant("4 1"), std::nullopt, "4 1"},
      {Variant(" -5"), std::nullopt, " -5"},
      // A Null number is no number either: no second row is made for the key.
      {Variant::Null(), std::nullopt, "<null>"},
  };
  for (bool withOutMTS : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(countertest::Text(c.stored));
      Open()->Execute("DELETE FROM VoucherHistory");
      StoreCounter(Variant("01"), c.stored);
      EXPECT_EQ(Step(Rule("01", false, 0, ""), "", true, {}, withOutMTS), c.next);
      if (!c.next) {
        // Also with a given number, and also a preview.
        EXPECT_EQ(Step(Rule("01", false, 0, ""), "", true, "60", withOutMTS), std::nullopt);
        EXPECT_EQ(Step(Rule("01", false, 0, ""), "", false, {}, withOutMTS), std::nullopt);
      }
      ASSERT_EQ(Rows().size(), 1u);
      EXPECT_EQ(Rows()[0].cNumber, c.left);
    }
  }
}

// An account whose cNumber is a column of fixed width (char(n) on PostgreSQL) gives every
// number back padded with blanks: the serial issued is the number alone, not the number
// and the blanks (which went into the code, or made it wider than its serial).
TEST_P(CounterStep, FixedWidthNumberColumnIssuesTheNumberAlone) {
  if (engine() != pqdb::Engine::PostgreSQL) GTEST_SKIP() << "SQLite has no fixed-width text";
  Open()->Execute("ALTER TABLE VoucherHistory ALTER COLUMN cNumber TYPE char(12)");
  for (bool withOutMTS : {false, true}) {
    SCOPED_TRACE(withOutMTS ? "without transaction" : "in a transaction");
    Open()->Execute("DELETE FROM VoucherHistory");
    const CounterRule rule = Rule("01", false, 0, "");
    EXPECT_EQ(Step(rule, "", true, {}, withOutMTS), "1");
    EXPECT_EQ(Step(rule, "", true, {}, withOutMTS), "2");
    EXPECT_EQ(Step(rule, "", false, {}, withOutMTS), "3");
    EXPECT_EQ(Step(rule, "", true, "2147483648", withOutMTS), "2147483648");
    EXPECT_EQ(Step(rule, "", true, {}, withOutMTS), "2147483649");
  }
}

// Stored numbers beyond 32 bits and 2^53 advance exactly, in both forms of the step, up to
// the reader's 18 digits; a longer one fails the step and is left as it was: the
// database's own conversion, past the 18 digits the step's numeric test allows, would
// stop at 2^63-1 and write the next number as a floating-point text.
TEST_P(CounterStep, LargeNumbersAdvanceExactlyUpToTheReadersLimit) {
  struct Case {
    const char* stored;
    std::optional<std::string> next;  // nothing: the step fails
  };
  const Case cases[] = {
      {"2147483647", "2147483648"},
      {"4294967295", "4294967296"},
      {"9007199254740992", "9007199254740993"},
      {"9007199254740993", "9007199254740994"},
      {"000000000000000041", "42"},
      {"999999999999999998", "999999999999999999"},
      {"999999999999999999", "1000000000000000000"},
      {"1000000000000000000", std::nullopt},
      {"0000000000000000041", std::nullopt},
      {"9223372036854775807", std::nullopt},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  const CounterRule rule = Rule("01", false, 0, "");
  for (bool withOutMTS : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.stored) + (withOutMTS ? " without transaction" : ""));
      Open()->Execute("DELETE FROM VoucherHistory");
      StoreCounter(Variant("01"), Variant(c.stored));
      EXPECT_EQ(Step(rule, "", false, {}, withOutMTS), c.next);
      EXPECT_EQ(Step(rule, "", true, {}, withOutMTS), c.next);
      EXPECT_EQ(Rows()[0].cNumber, c.next.value_or(c.stored));
    }
    // A given number beyond 32 bits raises a counter; one beyond the reader is refused.
    Open()->Execute("DELETE FROM VoucherHistory");
    StoreCounter(Variant("01"), Variant("2147483647"));
    EXPECT_EQ(Step(rule, "", true, "4294967296", withOutMTS), "4294967296");
    EXPECT_EQ(Step(rule, "", true, "999999999999999999", withOutMTS), "999999999999999999");
    EXPECT_EQ(Step(rule, "", true, "9223372036854775807", withOutMTS), std::nullopt);
    EXPECT_EQ(Rows()[0].cNumber, "999999999999999999");
  }
}

// An account whose key column converts what it stores (cSeed declared INTEGER on SQLite
// keeps "202608" as the number 202608, "0012" as 12): the step could never find such a
// key's row again, and every request would make another first row and issue the start
// number again. A first row the step cannot find again fails the step instead; keys the
// column keeps as they are count as ever.
TEST_P(CounterStep, FirstRowThatCannotBeFoundAgainFailsTheStep) {
  {
    auto db = Open();
    db->Execute("DROP TABLE VoucherHistory");
    db->Execute(
        "CREATE TABLE VoucherHistory (AutoId INTEGER, CardNumber VARCHAR(30), iRdFlagSeed "
        "INTEGER, cContent VARCHAR(30), cContentRule VARCHAR(60), cSeed INTEGER, cNumber "
        "VARCHAR(30))");
  }
  const CounterRule rule = Rule("01", false, 0, "dDate");
  for (bool withOutMTS : {false, true}) {
    SCOPED_TRACE(withOutMTS ? "without transaction" : "in a transaction");
    for (const char* key : {"202608", "0012"}) {
      SCOPED_TRACE(key);
      for (int i = 0; i < 2; ++i) EXPECT_EQ(Step(rule, key, true, {}, withOutMTS), std::nullopt);
      EXPECT_EQ(Step(rule, key, true, "57", withOutMTS), std::nullopt);
    }
    if (engine() == pqdb::Engine::SQLite) {
      Open()->Execute("DELETE FROM VoucherHistory");
      EXPECT_EQ(Step(rule, "K1", true, {}, withOutMTS), "1");
      EXPECT_EQ(Step(rule, "K1", true, {}, withOutMTS), "2");
    }
  }
}

// A start number or a given number that the counter could not go on from fails the step
// before anything is written: a row made with it would fail every later request for
// its key.
TEST_P(CounterStep, NumbersTheCounterCannotGoOnFromAreNeverWritten) {
  for (bool withOutMTS : {false, true}) {
    SCOPED_TRACE(withOutMTS ? "without transaction" : "in a transaction");
    Open()->Execute("DELETE FROM VoucherHistory");
    for (const char* start : {"-5", "", "abc", "1.5", "+1", "1 000", "1234567890123456789"}) {
      SCOPED_TRACE(std::string("start number '") + start + "'");
      CounterRule rule = Rule("01", false, 0, "");
      rule.StartNumber = start;
      for (bool save : {true, false})
        EXPECT_EQ(Step(rule, "", save, {}, withOutMTS), std::nullopt);
      EXPECT_TRUE(Rows().empty());
      // A given number needs no start number: the new key's row holds it.
      EXPECT_EQ(Step(rule, "", true, "57", withOutMTS), "57");
      ASSERT_EQ(Rows().size(), 1u);
      EXPECT_EQ(Rows()[0].cNumber, "57");
      Open()->Execute("DELETE FROM VoucherHistory");
    }
    const CounterRule rule = Rule("01", false, 0, "");
    for (const char* given : {"-3", "x", "12.5", "   "}) {
      SCOPED_TRACE(std::string("given number '") + given + "'");
      EXPECT_EQ(Step(rule, "", true, given, withOutMTS), std::nullopt);
      EXPECT_TRUE(Rows().empty());
    }
    // Blanks around them are dropped: the row and the serials hold the number alone.
    CounterRule padded = Rule("01", false, 0, "");
    padded.StartNumber = " 5 ";
    EXPECT_EQ(Step(padded, "", true, {}, withOutMTS), "5");
    EXPECT_EQ(Rows()[0].cNumber, "5");
    EXPECT_EQ(Step(padded, "", true, " 60", withOutMTS), "60");
    EXPECT_EQ(Rows()[0].cNumber, "60");
    // A row that exists does not need the start number.
    CounterRule broken = Rule("01", false, 0, "");
    broken.StartNumber = "-5";
    EXPECT_EQ(Step(broken, "", true, {}, withOutMTS), "61");
    EXPECT_EQ(Step(broken, "", true, "-70", withOutMTS), std::nullopt);
    EXPECT_EQ(Rows()[0].cNumber, "61");
  }
}

TEST_P(CounterStep, PreviewOfNewKeyMakesNoRow) {
  EXPECT_EQ(Step(Rule("01", false, 0, "dDate"), "200508", false), "1");
  EXPECT_EQ(Step(Rule("01", false, 0, ""), "", false, {}, true), "1");
  EXPECT_TRUE(Rows().empty());
}

// While another session holds the counter's lock, a saving step that cannot get it in
// time issues nothing and leaves nothing behind; a preview does not wait at all.
TEST_P(CounterStep, LockTimeOutIssuesNothing) {
  StoreCounter(Variant("01"), Variant("41"));
  auto holder = Open();
  holder->BeginTrans(pqdb::TransactionIntent::Write);
  holder->Execute("UPDATE VoucherHistory SET cNumber = cNumber WHERE CardNumber = '01'");

  const SerialCounter impatient(ImpatientConnectString(), Rule("01", false, 0, ""));
  EXPECT_EQ(impatient.Step("", false, {}, false), "42");
  EXPECT_EQ(impatient.Step("", true, {}, false), std::nullopt);
  EXPECT_EQ(impatient.Step("", true, {}, true), std::nullopt);

  holder->CommitTrans();
  EXPECT_EQ(Rows()[0].cNumber, "41");
  EXPECT_EQ(impatient.Step("", true, {}, false), "42");
}

TEST_P(CounterStep, NoDatabaseIssuesNothing) {
  const std::string missing = engine() == pqdb::Engine::SQLite
                                  ? "sqlite3://db=/nonexistent/PQDATA_001_2026.db"
                                  : connectString() + "_missing";
  for (bool save : {true, false})
    EXPECT_EQ(SerialCounter(missing, Rule("01", false, 0, "")).Step("", save, {}, false),
              std::nullopt);
}

PQ_INSTANTIATE_FOR_ENGINES(CounterStep);

// A server that went away and came back: the sessions it ended are not used again.
class CounterStepServerRestart : public countertest::BareAccountTest {};

TEST_P(CounterStepServerRestart, NextStepAfterRestartContinuesTheCounter) {
  const SerialCounter counter(connectString(), Rule("01", false, 0, ""));
  EXPECT_EQ(counter.Step("", true, {}, false), "1");
  EXPECT_EQ(counter.Step("", true, {}, true), "2");
  pqtest::PostgresServer::Instance().Stop();
  pqtest::PostgresServer::Instance().Start();
  EXPECT_EQ(counter.Step("", true, {}, false), "3");
  EXPECT_EQ(counter.Step("", true, {}, true), "4");
  EXPECT_EQ(CounterRows(*Open())[0].cNumber, "4");
}

INSTANTIATE_TEST_SUITE_P(Engines, CounterStepServerRestart,
                         ::testing::Values(pqdb::Engine::PostgreSQL), pqtest::EngineName);

}  // namespace
