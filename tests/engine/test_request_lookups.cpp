// A prefix lookup that the database cannot run is not a lookup that found nothing: the
// request fails (empty code, 2007) and counts nothing, where a missing row gives the
// value itself with warning 2004. Both engines, through the component by member name as
// a host calls it, on the sample account with a bill type "LK" of one slot per case.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ModError.h"
#include "engine/ModuleState.h"
#include "engine/clsBillComponent.h"
#include "tests/engine/test_counter_support.h"
#include "tests/support/account_test.h"
#include "tests/support/fresh_account.h"

namespace {

using pqcom::Variant;

struct Lookup {
  const char* what;
  const char* kind;       // kind code, with the definition below
  int type;
  const char* archName;
  const char* keyWord;
  const char* nameField;
  const char* rule;
  const char* found;      // a value whose lookup finds its row ...
  const char* converted;  // ... and what it converts to
  const char* missing;    // a value whose lookup finds no row
  const char* table;      // the table the lookup reads, to be made unreadable
};

const Lookup kLookups[] = {
    {"contrapose code", "kArch", 1, "customer", "", "", "", "C001", "BJHD", "C999",
     "VoucherContrapose"},
    {"coding rule", "kClass", 0, "", "customerclass", "", "1", "0102", "K1", "0999",
     "GradeDef"},
    {"class of a customer", "kCusCls", 0, "customerclass", "customerclass", "cCCCode", "1",
     "C001", "PF", "C999", "customer"},
    {"operator", "kUser", 6, "SX_User", "", "", "", "张伟", "ZW", "anon",
     "PQSYSTEM.SX_User"},
    {"accounting period", "kPeriod", 7, "", "", "", "", "2026-03-15", "03", nullptr,
     "PQSYSTEM.sx_period"},
    {"account of the period", "kPeriod", 7, "", "", "", "", "2026-03-15", "03", nullptr,
     "PQSYSTEM.sx_account"},
};

class RequestLookups : public pqtest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    auto db = Open();
    db->Execute(
        "INSERT INTO VoucherNumber (CardNumber, CardName, iStartNumber, Prefix1Len, Prefix2Len,"
        " Prefix3Len, GlideLen) VALUES ('LK', 'lookups', 1, 4, 0, 0, 4)");
    for (const Lookup& l : kLookups) {
      if (&l != kLookups && std::string(l.kind) == (&l - 1)->kind) continue;
      db->Execute(
          "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose,"
          " cArchName, cKeyWord, cKeyWordNameField) VALUES ('LK', ?, ?, 2, ?, ?, ?)",
          {Variant(l.kind), Variant(static_cast<std::int32_t>(l.type)), Variant(l.archName),
           Variant(l.keyWord), Variant(l.nameField)});
    }
    // The plain class kind has no archive name: its codes are kept under its kind code.
    db->Execute("INSERT INTO VoucherContrapose (cContent, cSeed, cCode) VALUES ('kClass', '01', 'K1')");
  }

  // Makes the slot of the lookup the rule's only prefix and loads it into a new component.
  pqcom::ComPtr<clsBillComponent> Component(const Lookup& l, const std::string& connect) {
    Open()->Execute("UPDATE VoucherNumber SET Prefix1 = ?, Prefix1Rule = ? WHERE CardNumber = 'LK'",
                    {Variant(l.kind), Variant(l.rule)});
    auto component = pqcom::MakeObject<clsBillComponent>();
    Variant card("LK");
    EXPECT_EQ(pqcom::CallMethod(component.get(), "InitBill",
                                {Variant(connect), Variant::ByRef(&card)}),
              Variant(true));
    // The account id and year are kept per thread; each case reads them anew.
    Module().gAccID.clear();
    Module().gYear.clear();
    return component;
  }

  static std::string Number(clsBillComponent* c, const Lookup& l, const std::string& value,
                            bool save = true) {
    return pqcom::CallMethod(c, "GetNumber",
                             {Variant(countertest::Document({{l.kind, value}})), Variant(save)})
        .ToText();
  }
  static std::int32_t LastError(clsBillComponent* c) {
    return pqcom::CallMethod(c, "GetLastErrorA", {}).ToLong();
  }

  std::string Counter() {
    pqdb::Recordset rs =
        Open()->Query("SELECT cNumber FROM VoucherHistory WHERE CardNumber = 'LK'");
    return rs.IsEOF() ? "<none>" : rs.Field(0).ToText();
  }

  // Runs the lookup's requests while `breakIt` has made its table unreadable: the code of
  // a readable table first, then "" and 2007 with the counter unchanged.
  void ExpectRefusedWhile(const Lookup& l, const std::string& connect,
                          const std::function<void()>& breakIt) {
    SCOPED_TRACE(l.what);
    Open()->Execute("DELETE FROM VoucherHistory WHERE CardNumber = 'LK'");
    auto component = Component(l, connect);
    EXPECT_EQ(Number(component.get(), l, l.found), std::string(l.converted) + "0001");
    EXPECT_EQ(LastError(component.get()), 0);
    if (l.missing) {
      EXPECT_EQ(Number(component.get(), l, l.missing), std::string(l.missing) + "0002");
      EXPECT_EQ(LastError(component.get()), billerr::kPrefixNotConverted);
    }
    const std::string before = Counter();

    breakIt();
    Module().gAccID.clear();
    Module().gYear.clear();
    for (bool save : {true, false}) {
      EXPECT_EQ(Number(component.get(), l, l.found, save), "") << save;
      EXPECT_EQ(LastError(component.get()), billerr::kNoSerial) << save;
    }
    EXPECT_EQ(Counter(), before);
  }
};

TEST_P(RequestLookups, MissingTableFailsTheRequestAMissingRowDoesNot) {
  for (const Lookup& l : kLookups) {
    const std::string gone = std::string(l.table).substr(std::string(l.table).find('.') + 1) + "_gone";
    ExpectRefusedWhile(l, connectString(), [&] {
      Open()->Execute(std::string("ALTER TABLE ") + l.table + " RENAME TO " + gone);
    });
    const std::string schema =
        std::string(l.table).find('.') == std::string::npos ? "" : "PQSYSTEM.";
    Open()->Execute("ALTER TABLE " + schema + gone + " RENAME TO " +
                    std::string(l.table).substr(schema.size()));
  }
}

// PostgreSQL alone can refuse a read by permission or keep it waiting on a table lock
// while the counter's table stays free.
TEST_P(RequestLookups, RefusedOrTimedOutLookupFailsTheRequest) {
  if (engine() != pqdb::Engine::PostgreSQL) GTEST_SKIP() << "PostgreSQL only";
  auto db = Open();
  db->ExecuteScript(
      "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'lookup_clerk') THEN"
      " CREATE ROLE lookup_clerk LOGIN; END IF; END $$");
  for (const char* grant :
       {"GRANT USAGE ON SCHEMA public, pqsystem TO lookup_clerk",
        "GRANT ALL ON ALL TABLES IN SCHEMA public, pqsystem TO lookup_clerk",
        "GRANT ALL ON ALL SEQUENCES IN SCHEMA public, pqsystem TO lookup_clerk"})
    db->Execute(grant);
  std::string clerk = connectString();
  clerk.replace(clerk.find("user=postgres"), 13, "user=lookup_clerk");

  for (const Lookup& l : kLookups) {
    ExpectRefusedWhile(l, clerk, [&] {
      Open()->Execute(std::string("REVOKE ALL ON ") + l.table + " FROM lookup_clerk");
    });
    Open()->Execute(std::string("GRANT ALL ON ") + l.table + " TO lookup_clerk");
  }

  const std::string impatient = connectString() + " options='-c lock_timeout=300'";
  for (const Lookup& l : kLookups) {
    auto holder = Open();
    ExpectRefusedWhile(l, impatient, [&] {
      holder->BeginTrans();
      holder->Execute(std::string("LOCK TABLE ") + l.table + " IN ACCESS EXCLUSIVE MODE");
    });
    holder->RollbackTrans();
  }
}

// One thread of a host serving the users of two accounts in turn (account 001 of 2026 and
// account 002 of 2025, each with its own periods): each request finds its period by the
// account id and year of its own account, not by those the thread read first.
TEST_P(RequestLookups, PeriodIsThatOfTheRequestsOwnAccount) {
  pqtest::FreshAccount other(engine(), true, "PQDATA_002_2025");
  const Lookup& period = kLookups[4];
  auto mine = Component(period, connectString());
  {
    auto db = other.Open();
    db->Execute(
        "INSERT INTO VoucherNumber (CardNumber, CardName, iStartNumber, Prefix1, Prefix1Len,"
        " Prefix2Len, Prefix3Len, GlideLen) VALUES ('LK', 'lookups', 1, 'kPeriod', 4, 0, 0, 4)");
    db->Execute(
        "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose)"
        " VALUES ('LK', 'kPeriod', 7, 2)");
  }
  auto theirs = pqcom::MakeObject<clsBillComponent>();
  Variant card("LK");
  ASSERT_EQ(pqcom::CallMethod(theirs.get(), "InitBill",
                              {Variant(other.connectString()), Variant::ByRef(&card)}),
            Variant(true));

  EXPECT_EQ(Number(mine.get(), period, "2026-03-15"), "030001");
  EXPECT_EQ(Number(theirs.get(), period, "2025-07-15"), "070001");
  EXPECT_EQ(Number(theirs.get(), period, "2026-03-15"), "000002");  // not a period of 2025
  EXPECT_EQ(Number(mine.get(), period, "2026-04-15"), "040002");
  EXPECT_EQ(LastError(mine.get()), 0);
}

// A site number that could not be read leaves the description's value empty, and the
// request of that description then fails as any request without a value does.
TEST_P(RequestLookups, UnreadableSiteNumberGivesNoCode) {
  Open()->Execute(
      "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose)"
      " VALUES ('LK', 'kSite', 3, 2)");
  const Lookup site{"site", "kSite", 3, "", "", "", "", "", "", nullptr, "AccInformation"};
  auto component = Component(site, connectString());
  Open()->Execute("ALTER TABLE AccInformation RENAME TO AccInformation_gone");
  const std::string description = pqcom::CallMethod(component.get(), "GetBillFormat", {}).ToText();
  EXPECT_NE(description.find("种子=''"), std::string::npos);
  EXPECT_EQ(pqcom::CallMethod(component.get(), "GetNumber", {Variant(description)}), Variant(""));
  EXPECT_EQ(LastError(component.get()), billerr::kNoPrefixValue);
  EXPECT_EQ(Counter(), "<none>");
}

// An InitBill that failed leaves an engine without rule, or with half of one: it counts
// nothing, and every later request and synchronisation records the number InitBill failed
// with, so the host learns the cause (a database it cannot reach is not a missing rule).
TEST_P(RequestLookups, RequestsAfterAFailedInitBillRecordItsNumberAndCountNothing) {
  Open()->Execute("CREATE TABLE SyncBill (cCode VARCHAR(30))");
  Open()->Execute("INSERT INTO SyncBill (cCode) VALUES ('0042')");
  std::string unreachable = connectString();
  if (engine() == pqdb::Engine::SQLite)
    unreachable = "sqlite3://db=/nonexistent/PQDATA_001_2026.db";
  else
    unreachable.replace(unreachable.find("dbname="), 7, "dbname=gone_");
  const struct {
    const char* what;
    std::string connect;
    const char* card;
    std::function<void()> before;
    std::int32_t number;
  } cases[] = {
      {"no rule", connectString(), "NONE", nullptr, billerr::kNoRule},
      {"no database", unreachable, "LK", nullptr, pqdb::err::kConnectionFailed},
      {"prefix definitions unreadable", connectString(), "LK",
       [&] { Open()->Execute("DROP TABLE VoucherPrefabricateview"); }, pqdb::err::kStatementFailed},
  };
  const Variant description("<单据编号><前缀 对象名称='kArch' 种子='C001'/></单据编号>");
  const std::size_t rows = countertest::CounterRows(*Open()).size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) c.before();
    auto component = pqcom::MakeObject<clsBillComponent>();
    Variant card(c.card);
    ASSERT_EQ(pqcom::CallMethod(component.get(), "InitBill",
                                {Variant(c.connect), Variant::ByRef(&card)}),
              Variant(false));
    EXPECT_EQ(LastError(component.get()), c.number);
    for (const char* member : {"GetNumber", "GetNumberWithOutMTS"}) {
      EXPECT_EQ(pqcom::CallMethod(component.get(), member, {description}), Variant("")) << member;
      EXPECT_EQ(LastError(component.get()), c.number) << member;
    }
    EXPECT_EQ(pqcom::CallMethod(component.get(), "DataSynchronization",
                                {Variant("SyncBill"), Variant("cCode"), Variant("0001"), Variant(""),
                                 Variant("")}),
              Variant(false));
    EXPECT_EQ(LastError(component.get()), c.number);
  }
  EXPECT_EQ(countertest::CounterRows(*Open()).size(), rows);
}

PQ_INSTANTIATE_FOR_ENGINES(RequestLookups);

}  // namespace
