// Counter synchronisation on both engines. The bill type "S1" has a constant prefix "AB"
// of 2 characters and a serial of 4, so its codes have 6 characters; without serial basis
// its counter is the row of card number S1. Each test fills its own business table
// SyncBill (cCode, cKind) with the codes it needs.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/ModError.h"
#include "engine/ModuleState.h"
#include "engine/SqlCondition.h"
#include "engine/clsBillComponent.h"
#include "engine/clsBillNumber.h"
#include "platform/com/error.h"
#include "tests/engine/test_counter_support.h"
#include "tests/support/account_test.h"

namespace {

using pqcom::Variant;

class SyncTest : public pqtest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    Module().gWithOutMTS = false;
    GetLastErr();

    auto db = Open();
    db->Execute(
        "INSERT INTO VoucherNumber (CardNumber, CardName, bRdFlag, iStartNumber, iIsRdVoucher,"
        " Prefix1, Prefix1Len, Prefix1Rule, Prefix2Len, Prefix3Len, Glide, GlideLen, GlideRule)"
        " VALUES ('S1', 'sync', 0, 1, 0, 'kConst', 2, 'AB', 0, 0, '', 4, '')");
    db->Execute(
        "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose)"
        " VALUES ('S1', 'kConst', 5, 2), ('S1', 'kDate', 2, 2)");
    db->Execute("CREATE TABLE SyncBill (cCode VARCHAR(30), cKind VARCHAR(10))");

    bill = pqcom::MakeObject<clsBillNumber>();
    ASSERT_TRUE(bill->Initlize(connectString(), "S1"));
  }

  void AddCodes(const std::vector<std::string>& codes, const std::string& kind = "") {
    auto db = Open();
    for (const std::string& c : codes)
      db->Execute("INSERT INTO SyncBill (cCode, cKind) VALUES (?, ?)", {Variant(c), Variant(kind)});
  }

  void SetCounter(const std::string& number, const std::string& seed = {}) {
    auto db = Open();
    if (seed.empty())
      db->Execute(
          "INSERT INTO VoucherHistory (CardNumber, cNumber) VALUES ('S1', ?)", {Variant(number)});
    else
      db->Execute(
          "INSERT INTO VoucherHistory (CardNumber, cContent, cSeed, cNumber)"
          " VALUES ('S1', 'kDate', ?, ?)",
          {Variant(seed), Variant(number)});
  }

  // cNumber of the bill type's counter row for the key (none when there is no row).
  std::optional<std::string> Counter(const std::string& seed = {}) {
    auto db = Open();
    pqdb::Recordset rs =
        seed.empty()
            ? db->Query("SELECT cNumber FROM VoucherHistory WHERE CardNumber = 'S1'"
                        " AND cContent IS NULL")
            : db->Query("SELECT cNumber FROM VoucherHistory WHERE CardNumber = 'S1'"
                        " AND cContent = 'kDate' AND cSeed = ?",
                        {Variant(seed)});
    if (rs.IsEOF()) return std::nullopt;
    return rs.Field("cNumber").ToText();
  }

  // cNumber of the bill type's row of the date basis for the empty key value.
  std::optional<std::string> EmptyKeyCounter() {
    pqdb::Recordset rs = Open()->Query(
        "SELECT cNumber FROM VoucherHistory WHERE CardNumber = 'S1' AND cContent = 'kDate'"
        " AND cSeed = ''");
    if (rs.IsEOF()) return std::nullopt;
    return rs.Field("cNumber").ToText();
  }

  bool Sync(const std::string& voucherCode, const std::string& where = {},
            const std::string& seed = {}) {
    return bill->DataSynchronizationA("SyncBill", "cCode", voucherCode, seed, where);
  }

  pqcom::ComPtr<clsBillNumber> bill;
};

TEST_P(SyncTest, NoCodeOfTheTotalLengthWritesNothing) {
  AddCodes({"AB123", "AB00012", "ABCDEF", ""});
  SetCounter("5");
  EXPECT_TRUE(Sync("AB0001"));
  EXPECT_EQ(Counter(), "5");
  EXPECT_EQ(GetLastErr(), 0);
}

TEST_P(SyncTest, CounterBehindIsRaisedAndTheNextRequestContinuesAfterIt) {
  AddCodes({"AB0012", "AB0057", "AB0030"});
  SetCounter("41");
  EXPECT_TRUE(Sync("AB0001"));
  EXPECT_EQ(Counter(), "57");
  EXPECT_EQ(bill->GetNumber(bill->GetBillFormat()), "AB0058");
}

TEST_P(SyncTest, CounterAheadOrLevelIsLeftAlone) {
  AddCodes({"AB0057"});
  SetCounter("60");
  EXPECT_TRUE(Sync("AB0001"));
  EXPECT_EQ(Counter(), "60");

  // Level: the next number minus one equals the maximum. "057" would read back as "57"
  // had it been written.
  Open()->Execute("UPDATE VoucherHistory SET cNumber = '057' WHERE CardNumber = 'S1'");
  EXPECT_TRUE(Sync("AB0001"));
  EXPECT_EQ(Counter(), "057");
}

TEST_P(SyncTest, KeyWithoutCounterRowGetsItsRowFromOneOn) {
  AddCodes({"AB0000"});
  EXPECT_TRUE(Sync("AB0001"));
  EXPECT_EQ(Counter(), std::nullopt);  // 0 is not above the start number's 0

  AddCodes({"AB0001"});
  EXPECT_TRUE(Sync("AB0001"));
  EXPECT_EQ(Counter(), "1");
}

// The maximum and the counter are whole numbers of any length a counter holds: above
// 2,147,483,647 the counter is still raised, and the next request continues after the
// codes in use.
TEST_P(SyncTest, MaximumBeyond32BitsRaisesTheCounter) {
  bill->GlideLen = 12;
  AddCodes({"AB002147483646", "AB002147483647", "AB002147483648", "AB002147483649"});
  SetCounter("2147483640");
  EXPECT_TRUE(Sync("AB000000000001"));
  EXPECT_EQ(Counter(), "2147483649");
  EXPECT_EQ(bill->GetNumber(bill->GetBillFormat()), "AB002147483650");
}

// Serials of 20 digits around the limits of 32 and 64 bits and of a counter's 18 digits.
// A maximum the counter cannot hold fails with 6 (overflow) and writes nothing.
TEST_P(SyncTest, MaximaAroundTheLimits) {
  bill->GlideLen = 20;
  struct Case {
    const char* serial;   // the highest serial in the table
    const char* counter;  // the counter's last number before
    bool result;
    const char* after;    // the counter's last number after
  } cases[] = {
      {"00000000000000000057", "41", true, "57"},
      {"00000000002147483647", "2147483640", true, "2147483647"},
      {"00000000002147483648", "2147483640", true, "2147483648"},
      {"00000000004294967296", "2147483640", true, "4294967296"},
      {"00009223372036854775", "4294967296", true, "9223372036854775"},
      {"00999999999999999999", "999999999999999998", true, "999999999999999999"},
      {"00999999999999999999", "999999999999999999", true, "999999999999999999"},
      {"00000000000000000057", "999999999999999999", true, "999999999999999999"},
      {"01000000000000000000", "41", false, "41"},
      {"09223372036854775808", "41", false, "41"},
      {"99999999999999999999", "41", false, "41"},
  };
  for (const Case& c : cases) {
    Open()->Execute("DELETE FROM SyncBill");
    Open()->Execute("DELETE FROM VoucherHistory WHERE CardNumber = 'S1'");
    AddCodes({std::string("AB") + c.serial, "AB00000000000000000001"});
    SetCounter(c.counter);
    SetLastErr(0);
    EXPECT_EQ(Sync("AB00000000000000000001"), c.result) << c.serial;
    EXPECT_EQ(GetLastErr(), c.result ? 0 : pqcom::err::kOverflow) << c.serial;
    EXPECT_EQ(Counter(), c.after) << c.serial;
  }
}

TEST_P(SyncTest, MaximaAreComparedAsText) {
  struct Case {
    const char* other;  // code of another prefix: only the first scan sees it
    const char* expected;
  } cases[] = {{"XY0123", "45"}, {"XY0456", "456"}};
  for (const Case& c : cases) {
    Open()->Execute("DELETE FROM SyncBill");
    Open()->Execute("DELETE FROM VoucherHistory WHERE CardNumber = 'S1'");
    AddCodes({c.other, "AB0045"});
    EXPECT_TRUE(Sync("ab0001"));  // the prefix matches in any letter case
    EXPECT_EQ(Counter(), c.expected) << c.other;
  }
}

TEST_P(SyncTest, ShortVoucherCodeTakesTheFirstMaximum) {
  AddCodes({"XY0123", "AB0045"});
  EXPECT_TRUE(Sync("A"));
  EXPECT_EQ(Counter(), "123");
}

// A prefix of double-byte characters (a constant text of Chinese characters, whose slot
// length counts 2 bytes for each under code page 936) makes codes with fewer characters
// than the rule's lengths add up to: the codes of the document's prefix are found by the
// characters of that prefix, and codes of other prefixes still by the total length.
// Looked for by the total length alone, they were never found, and the counter was left
// behind the codes in use while success was reported.
TEST_P(SyncTest, CodesOfADoubleBytePrefixAreFound) {
  bill->Prefix1Rule = "采购";
  bill->Prefix1Len = 4;
  AddCodes({"采购0012", "采购0057", "采购00099"});
  SetCounter("41");
  EXPECT_TRUE(Sync("采购0001"));
  EXPECT_EQ(Counter(), "57");
  EXPECT_EQ(bill->GetNumber(countertest::Document({{"kConst", "采购"}})), "采购0058");
  // A code of the total length in characters still counts among every prefix's codes.
  AddCodes({"AB000123"});
  EXPECT_TRUE(Sync("AB000001"));
  EXPECT_EQ(Counter(), "123");
}

// Codes made of digits alone (a date or constant prefix of digits) may be kept in a
// number column of the host's table; they are read by their digits on both engines, as
// the codes of a text column are.
TEST_P(SyncTest, CodesInANumberColumnAreReadByTheirDigits) {
  bill->Prefix1Rule = "12";
  for (const char* type : {"INTEGER", "BIGINT", "NUMERIC(12,0)"}) {
    SCOPED_TRACE(type);
    auto db = Open();
    db->Execute("DROP TABLE SyncBill");
    db->Execute(std::string("CREATE TABLE SyncBill (cCode ") + type + ")");
    db->Execute("INSERT INTO SyncBill (cCode) VALUES (120012), (120057), (1200999), (13005)");
    db->Execute("DELETE FROM VoucherHistory");
    SetCounter("41");
    EXPECT_TRUE(Sync("120001"));
    EXPECT_EQ(Counter(), "57");
  }
}

TEST_P(SyncTest, HostConditionIsOneFurtherCondition) {
  AddCodes({"AB0030"}, "a");
  AddCodes({"AB0040", "AB99999", "ABxyzw"}, "b");
  AddCodes({"AB0090"}, "c");
  // The host's "or" must not reach past its own condition: AB99999 has the wrong length.
  EXPECT_TRUE(Sync("AB0001", "cKind = 'a' OR cKind = 'b'"));
  EXPECT_EQ(Counter(), "40");
}

// A condition that reaches past its parentheses, ends the statement, comments out the
// rest or starts another statement is refused before it runs: nothing is read or written.
TEST_P(SyncTest, ConditionThatIsNotOneConditionIsRefused) {
  AddCodes({"AB0030"}, "a");
  AddCodes({"AB0040"}, "b");
  SetCounter("5");
  const char* refused[] = {
      "1=1) OR (1=1",
      "1=0) UNION ALL SELECT 424242 ORDER BY 1 DESC --",
      "cKind = 'a'; DELETE FROM SyncBill",
      "cKind = 'a' -- the rest",
      "cKind = 'a' /* the rest */",
      "(cKind = 'a'",
      "cKind = 'a')",
      "cKind = 'a",
      "cKind = 'it''s",
      "\"cKind = 'a'",
      "cKind = $$a$$",
      "cKind = ?",
      "[cKind] = 'a'",
      "`cKind` = 'a'",
  };
  for (const char* where : refused) {
    EXPECT_FALSE(Sync("AB0001", where)) << where;
    EXPECT_EQ(GetLastErr(), pqcom::err::kInvalidProcedureCall) << where;
  }
  // An escape string of PostgreSQL hides no parenthesis from the check there; on SQLite,
  // which has no escape strings, the same text is one condition that does not parse.
  EXPECT_FALSE(Sync("AB0001", "cKind = E'\\'' OR 1=1) UNION ALL SELECT 424242 --'"));
  EXPECT_NE(GetLastErr(), 0);
  EXPECT_EQ(Counter(), "5");
  EXPECT_EQ(Open()->Query("SELECT COUNT(*) FROM SyncBill").Field(0).ToLong(), 2);

  EXPECT_TRUE(Sync("AB0001", "cKind = 'a'"));
  EXPECT_EQ(Counter(), "30");
}

// The check reads a quoted name ("...") on PostgreSQL as its driver does when it looks
// for parameters: a ':' inside one, or a quote there that would open a string to a
// reader of '...' alone, changes nothing the server is sent. The condition runs as
// written.
TEST_P(SyncTest, ColonsInQuotedNamesReachTheServerAsWritten) {
  if (engine() != pqdb::Engine::PostgreSQL) GTEST_SKIP() << "PostgreSQL only";
  AddCodes({"AB0030"}, "a:x");
  SetCounter("5");
  EXPECT_TRUE(Sync("AB0001", "cKind IN (SELECT 'a' AS \"x:p1\")"));
  EXPECT_EQ(Counter(), "5");
  EXPECT_TRUE(Sync("AB0001", "cKind IN (SELECT c FROM (SELECT 1 AS \"it's\", 'a:x' AS c) AS t)"));
  EXPECT_EQ(Counter(), "30");
}

// PostgreSQL joins 'a'<line break>'b' into one string and reads the second part in the
// first one's mode: after E'...' a backslash there hides a quote, and the parenthesis
// after it closes the condition's own. The check reads it so and refuses it; SQLite reads
// the text as one condition that does not parse. Nothing runs, nothing is written.
TEST_P(SyncTest, StringJoinedAcrossALineBreakCannotLeaveTheCondition) {
  AddCodes({"AB0030"}, "a");
  SetCounter("5");
  const std::string attack =
      "cCode <> E'a'\n'\\' = ') UNION ALL SELECT 424242, 424242 ORDER BY 1 DESC LIMIT "
      "(1 + CASE WHEN E'\\'x' IS NULL THEN 0 ELSE 0 END";
  EXPECT_FALSE(Sync("AB0001", attack));
  const std::int32_t number = GetLastErr();
  if (engine() == pqdb::Engine::PostgreSQL)
    EXPECT_EQ(number, pqcom::err::kInvalidProcedureCall);
  else
    EXPECT_NE(number, 0);
  EXPECT_EQ(Counter(), "5");
}

TEST_P(SyncTest, ConditionsThatStayOneConditionRunAsWritten) {
  AddCodes({"AB0030"}, "a");
  AddCodes({"AB0040"}, "b");
  AddCodes({"AB0050"}, "it's");
  AddCodes({"AB0060"}, "a;b--c/*d)");
  const std::pair<const char*, const char*> cases[] = {
      {"cKind IN ('a', 'b')", "40"},
      {"cKind = 'it''s'", "50"},
      {"\"ckind\" = 'a;b--c/*d)'", "60"},
      {"(cKind = 'a') AND (cCode <> ')')", "30"},
  };
  for (const auto& [where, expected] : cases) {
    Open()->Execute("DELETE FROM VoucherHistory WHERE CardNumber = 'S1'");
    EXPECT_TRUE(Sync("AB0001", where)) << where;
    EXPECT_EQ(Counter(), expected) << where;
  }
}

// On PostgreSQL a condition may call functions: the scan that carries it cannot write,
// cannot run past its time-out, and leaves nothing on a session of the pool.
TEST_P(SyncTest, ConditionRunsReadOnlyUnderATimeOut) {
  if (engine() != pqdb::Engine::PostgreSQL) GTEST_SKIP() << "PostgreSQL only";
  AddCodes({"AB0057"}, "a");
  SetCounter("5");
  auto db = Open();
  db->Execute("CREATE SEQUENCE probe_seq");
  db->ExecuteScript(
      "CREATE FUNCTION probe_write() RETURNS boolean LANGUAGE sql AS"
      " $$ INSERT INTO SyncBill (cCode, cKind) VALUES ('AB0999', 'z') RETURNING true $$");
  for (const char* where : {"nextval('probe_seq') > 0", "probe_write()",
                            "set_config('transaction_read_only', 'off', true) IS NOT NULL"}) {
    EXPECT_FALSE(Sync("AB0001", where)) << where;
    EXPECT_NE(GetLastErr(), 0) << where;
  }
  EXPECT_EQ(db->Query("SELECT is_called FROM probe_seq").Field(0).ToBool(), false);
  EXPECT_EQ(db->Query("SELECT COUNT(*) FROM SyncBill").Field(0).ToLong(), 1);
  EXPECT_EQ(Counter(), "5");

  // A lock of the session outlives any rollback; the scan's session goes with it.
  EXPECT_TRUE(Sync("AB0001", "pg_advisory_lock(4242) IS NOT NULL"));
  EXPECT_EQ(Counter(), "57");
  EXPECT_TRUE(db->Query("SELECT pg_try_advisory_lock(4242)").Field(0).ToBool());
  db->Query("SELECT pg_advisory_unlock(4242)");

  // The session's own shorter time-out stands.
  auto impatient = pqcom::MakeObject<clsBillNumber>();
  ASSERT_TRUE(impatient->Initlize(connectString() + " options='-c statement_timeout=300'", "S1"));
  EXPECT_FALSE(impatient->DataSynchronizationA("SyncBill", "cCode", "AB0001", "",
                                               "(SELECT 1 FROM pg_sleep(30)) = 1"));
  EXPECT_NE(GetLastErr(), 0);
}

// A condition that would run for ever, or make a text or blob of a gigabyte, is cut short
// on its own session: the synchronisation fails with the database's number, nothing is
// written, and the next synchronisation runs as before.
TEST_P(SyncTest, ConditionThatRunsAwayIsCutShort) {
  AddCodes({"AB0057"}, "a");
  SetCounter("5");
  {
    struct ShortTimeOut {
      ShortTimeOut() { SetScanTimeoutForTesting(200); }
      ~ShortTimeOut() { SetScanTimeoutForTesting(0); }
    } shortTimeOut;
    EXPECT_FALSE(Sync("AB0001",
                      "(WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r)"
                      " SELECT COUNT(*) FROM r) > 0"));
    EXPECT_EQ(GetLastErr(), pqdb::err::kLockTimeout);
    if (engine() == pqdb::Engine::SQLite) {
      for (const char* where : {"length(randomblob(999999999)) > 0",
                                "length(zeroblob(999999999)) > 0",
                                "length(hex(zeroblob(600000000))) > 0"}) {
        EXPECT_FALSE(Sync("AB0001", where)) << where;
        EXPECT_EQ(GetLastErr(), pqdb::err::kStatementFailed) << where;
      }
      // The bound itself is allowed.
      const std::string limit = std::to_string(pqdb::Connection::kHostSqlMaxLength);
      EXPECT_FALSE(Sync("AB0001", "length(zeroblob(" + limit + " + 1)) > 0"));
      EXPECT_TRUE(Sync("AB0001", "length(zeroblob(" + limit + ")) > 0 AND cKind = 'b'"));
    }
  }
  EXPECT_EQ(Counter(), "5");
  EXPECT_TRUE(Sync("AB0001", "cKind = 'a'"));
  EXPECT_EQ(Counter(), "57");
}

TEST_P(SyncTest, FailingWriteIsReportedNotPassedOverAsSuccess) {
  AddCodes({"AB0057"});
  // A stored number that is not a number fails the preview and the write alike.
  SetCounter("abc");
  EXPECT_FALSE(Sync("AB0001"));
  EXPECT_EQ(GetLastErr(), billerr::kNoSerial);
  EXPECT_EQ(Counter(), "abc");
}

TEST_P(SyncTest, NamesThatAreNotPlainAreRefusedBeforeAnythingRuns) {
  AddCodes({"AB0057"});
  SetCounter("41");
  const std::pair<const char*, const char*> names[] = {
      {"SyncBill;DROP TABLE SyncBill", "cCode"}, {"SyncBill", "cCode--"},
      {"Sync Bill", "cCode"},                    {"SyncBill", "c'Code"},
      {"SyncBill", "\"cCode\""},                 {"SyncBill/*", "cCode"},
      {"", "cCode"},                             {"SyncBill", ""},
  };
  for (const auto& [table, field] : names) {
    EXPECT_FALSE(bill->DataSynchronizationA(table, field, "AB0001", "", ""))
        << table << " " << field;
    EXPECT_EQ(GetLastErr(), pqcom::err::kInvalidProcedureCall) << table << " " << field;
  }
  EXPECT_EQ(Counter(), "41");
  EXPECT_TRUE(Sync("AB0001"));  // the table is still there
  EXPECT_EQ(Counter(), "57");
}

TEST_P(SyncTest, ScanThatCannotRunFailsWithItsErrorNumber) {
  EXPECT_FALSE(bill->DataSynchronizationA("NoSuchTable", "cCode", "AB0001", "", ""));
  EXPECT_NE(GetLastErr(), 0);
  EXPECT_FALSE(Sync("AB0001", "noSuchColumn = 1"));
  EXPECT_NE(GetLastErr(), 0);
}

TEST_P(SyncTest, LengthsThatCannotMakeACodeFail) {
  AddCodes({"AB0057"});
  bill->Prefix1Len = -3;  // a prefix part of negative length
  EXPECT_FALSE(Sync("AB0001"));
  EXPECT_EQ(GetLastErr(), pqcom::err::kInvalidProcedureCall);

  bill->Prefix1Len = std::numeric_limits<std::int32_t>::max();  // total overflows
  EXPECT_FALSE(Sync("AB0001"));
  EXPECT_EQ(GetLastErr(), pqcom::err::kOverflow);
  EXPECT_EQ(Counter(), std::nullopt);
}

TEST_P(SyncTest, DateSerialBasisKeysTheCounterByTheConvertedSeed) {
  bill->Prefix2 = "kDate";
  bill->Prefix2Len = 6;
  bill->Prefix2Rule = "年月";
  bill->Glide = "kDate";
  bill->GlideRule = "年月";
  AddCodes({"AB2026080057"});
  SetCounter("41", "202608");
  EXPECT_TRUE(Sync("AB2026080001", "", "2026-08-15T10:00:00"));
  EXPECT_EQ(Counter("202608"), "57");
  EXPECT_EQ(bill->GetNumber(countertest::Document({{"kConst", "AB"}, {"kDate", "2026-08-20"}})),
            "AB2026080058");

  // An empty seed converts to nothing: the empty key, which has a counter of its own.
  EXPECT_TRUE(Sync("AB2026080001", "", ""));
  EXPECT_EQ(Counter(""), std::nullopt);  // no counter without basis is made
  EXPECT_EQ(EmptyKeyCounter(), "57");
}

// The counter raised is the one the next request counts in, whatever the basis: an
// archive value without contrapose code stands in the code fitted to its slot (2004), and
// a basis that names no slot in the same letter case keys every request by the empty
// value. Raised under the seed as given, the counter was one no request uses, reported as
// success, and the next request issued a code already in use.
TEST_P(SyncTest, CounterRaisedIsTheOneTheNextRequestCountsIn) {
  Open()->Execute(
      "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose)"
      " VALUES ('S1', 'kArch', 1, 2)");
  ASSERT_TRUE(bill->Initlize(connectString(), "S1"));
  bill->Prefix2 = "kArch";
  bill->Prefix2Len = 6;
  for (const char* glide : {"kArch", "KARCH"}) {
    SCOPED_TRACE(glide);
    bill->Glide = glide;
    Open()->Execute("DELETE FROM SyncBill");
    Open()->Execute("DELETE FROM VoucherHistory");
    AddCodes({"AB00C0010012", "AB00C0010057"});
    EXPECT_TRUE(Sync("AB00C0010001", "", "C001"));
    EXPECT_EQ(bill->GetNumber(countertest::Document({{"kConst", "AB"}, {"kArch", "C001"}})),
              "AB00C0010058");
  }
}

// A seed that is no date on a date basis has no period: the request refuses it with
// 2008, and so does the synchronisation, before anything is read or written. Keyed by its
// raw text it would raise a row no request uses and leave the month's own behind.
TEST_P(SyncTest, DateBasisRefusesASeedThatIsNoDate) {
  bill->Prefix2 = "kDate";
  bill->Prefix2Len = 6;
  bill->Prefix2Rule = "月";
  bill->Glide = "kDate";
  bill->GlideRule = "月";
  AddCodes({"AB2026080057"});
  SetCounter("1", "202608");
  for (const char* seed : {"2026-08", "abc", "2026-13-01", " "}) {
    SetLastErr(0);
    EXPECT_FALSE(Sync("AB2026080001", "", seed)) << seed;
    EXPECT_EQ(GetLastErr(), billerr::kBasisNotDate) << seed;
  }
  EXPECT_EQ(
      Open()->Query("SELECT COUNT(*) FROM VoucherHistory WHERE CardNumber = 'S1'").Field(0).ToLong(),
      1);
  EXPECT_EQ(Counter("202608"), "1");

  // The request refuses the same value with the same number.
  const auto document = [](const std::string& date) {
    return "<单据编号><前缀 对象名称='kConst' 种子='AB'/><前缀 对象名称='kDate' 种子='" + date +
           "'/></单据编号>";
  };
  EXPECT_EQ(bill->GetNumber(document("2026-08")), "");
  EXPECT_EQ(GetLastErr(), billerr::kBasisNotDate);

  EXPECT_TRUE(Sync("AB2026080001", "", "2026-08-15"));
  EXPECT_EQ(Counter("202608"), "57");
  EXPECT_EQ(bill->GetNumber(document("2026-08-20")), "AB2026080058");
}

TEST_P(SyncTest, WriteFollowsTheThreadsTransactionSettingAndLeavesIt) {
  AddCodes({"AB0057"});
  SetCounter("41");
  auto component = pqcom::MakeObject<clsBillComponent>();
  std::string card = "S1";
  ASSERT_TRUE(component->InitBill(connectString(), card));

  const std::string format = component->GetBillFormat();
  EXPECT_EQ(component->GetNumberWithOutMTS(format), "AB0042");
  ASSERT_TRUE(Module().gWithOutMTS);
  EXPECT_TRUE(component->DataSynchronization("SyncBill", "cCode", "AB0001", "", ""));
  EXPECT_TRUE(Module().gWithOutMTS);
  EXPECT_EQ(Counter(), "57");

  EXPECT_EQ(component->GetNumber(format), "AB0058");
  EXPECT_FALSE(Module().gWithOutMTS);
}

// A request that advances the counter past the maximum between the synchronisation's
// preview and its write: the counter keeps the request's number, and the codes go on
// after it.
TEST_P(SyncTest, CounterAdvancedBeforeTheWriteIsNotSetBack) {
  for (bool withOutMTS : {false, true}) {
    SCOPED_TRACE(withOutMTS ? "without transaction" : "in a transaction");
    Module().gWithOutMTS = withOutMTS;
    Open()->Execute("DELETE FROM VoucherHistory");
    Open()->Execute("DELETE FROM SyncBill");
    AddCodes({"AB0057"});
    SetCounter("41");
    {
      countertest::ConcurrentAdvance meanwhile(connectString(), "70",
                                               CounterHookPoint::BeforeRead);
      SetLastErr(countertest::kUntouched);
      EXPECT_TRUE(Sync("AB0001"));
      EXPECT_TRUE(meanwhile.happened());
      EXPECT_EQ(GetLastErr(), countertest::kUntouched);
    }
    EXPECT_EQ(Counter(), "70");
    EXPECT_EQ(bill->GetNumber(bill->GetBillFormat()), "AB0071");
  }
}

PQ_INSTANTIATE_FOR_ENGINES(SyncTest);

}  // namespace
