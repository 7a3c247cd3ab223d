// Creating account databases: the schema and the sample account on both engines, and the
// refusal to touch a database that already exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "schema/account_database.h"
#include "tests/support/account_test.h"
#include "tests/support/pg_server.h"
#include "tests/support/process.h"

namespace {

using pqcom::Variant;
using pqdb::Connection;
using pqdb::Engine;

// A connection string for an account database that does not exist yet, removed again
// at the end.
class NewDatabase {
 public:
  // For SQLite, the database is a file named after the account inside a fresh temporary folder,
  // and it is not created here. For PostgreSQL, it uses the shared test server, and any leftover
  // database of that name is dropped so that each test starts without one.
  NewDatabase(Engine engine, const std::string& name) : engine_(engine), name_(name) {
    if (engine == Engine::SQLite) {
      folder_ = pqtest::MakeTempDir("pqtest-new-");
      cs_ = "sqlite3://db=" + folder_ + "/" + name + ".db";
    } else {
      cs_ = pqtest::PostgresServer::Instance().ConnectString(name);
      Drop();
    }
  }
  // Pooled connections are closed first so that the file or database is no longer held open when
  // it is removed or dropped.
  ~NewDatabase() {
    Connection::ClosePooled(cs_);
    if (engine_ == Engine::SQLite)
      pqtest::RemoveTree(folder_);
    else
      Drop();
  }
  const std::string& cs() const { return cs_; }
  const std::string& folder() const { return folder_; }
  // For PostgreSQL, the check goes through the "postgres" database, because the target itself may
  // not exist and so cannot be connected to.
  bool Exists() const {
    if (engine_ == Engine::SQLite) return std::filesystem::exists(folder_ + "/" + name_ + ".db");
    auto admin = Connection::Open(pqtest::PostgresServer::Instance().ConnectString("postgres"));
    return admin->Query("SELECT 1 AS one FROM pg_database WHERE datname = ?", {Variant(name_)})
               .RecordCount() == 1;
  }

 private:
  // The name is double-quoted so that PostgreSQL keeps its upper case instead of folding it. WITH
  // (FORCE) ends any session still connected, which would otherwise block the drop.
  void Drop() {
    Connection::ClosePooled(cs_);
    auto admin = Connection::Open(pqtest::PostgresServer::Instance().ConnectString("postgres"));
    admin->ExecuteScript("DROP DATABASE IF EXISTS \"" + name_ + "\" WITH (FORCE)");
  }
  Engine engine_;
  std::string name_;
  std::string folder_;
  std::string cs_;
};

// Runs once per engine through PQ_INSTANTIATE_FOR_ENGINES. Open() and connectString() refer to the
// fixture's account database, PQDATA_001_2026.
class AccountDatabase : public pqtest::AccountTest {};

// A row is changed first so that any re-creation would show. Creation with and without the sample
// must both throw kDatabaseExists naming the database. Afterwards the changed row and all 12
// VoucherNumber rules must still be there.
TEST_P(AccountDatabase, AnExistingDatabaseIsRefusedAndLeftAlone) {
  auto db = Open();
  db->Execute("UPDATE VoucherHistory SET cNumber = '77' WHERE CardNumber = '88'");
  for (bool sample : {true, false}) {
    try {
      pqschema::CreateAccountDatabase(connectString(), sample);
      ADD_FAILURE() << "an existing database was created again";
    } catch (const pqcom::ComError& e) {
      EXPECT_EQ(e.number(), pqschema::kDatabaseExists);
      EXPECT_NE(e.text().find("PQDATA_001_2026 already exists"), std::string::npos) << e.text();
    }
  }
  EXPECT_EQ(db->Query("SELECT cNumber FROM VoucherHistory WHERE CardNumber = '88'").Field("cNumber").ToText(),
            "77");
  EXPECT_EQ(db->Query("SELECT count(*) AS n FROM VoucherNumber").Field("n").ToLong(), 12);
}

// IsSkipped ends the test early for an engine the fixture skips. From the name PQDATA_002_2028 the
// sample takes account "002" and year 2028. The account row is found through the system id stored
// in accinformation.
TEST_P(AccountDatabase, TheSampleAccountTakesItsAccountAndYearFromTheName) {
  if (IsSkipped()) return;
  NewDatabase target(engine(), "PQDATA_002_2028");
  pqschema::CreateAccountDatabase(target.cs(), true);
  auto db = Connection::Open(target.cs());

  const auto account = db->Query(
      "select cacc_id,iYear from PQSYSTEM.sx_account where iSysid = (select cvalue from "
      "accinformation where cName ='iSystemID'" + db->dialect().Limit1() + ")");
  ASSERT_EQ(account.RecordCount(), 1);
  EXPECT_EQ(account.Field("cAcc_id").ToText(), "002");
  EXPECT_EQ(account.Field("iYear").ToLong(), 2028);

  // Twelve periods; a leap February; a date on a last day falls in its period only up to
  // the period's end.
  auto period = [&](const char* when) {
    // Both bounds are compared with the same date, and "none" means no period covers it. For
    // example, 2028-12-31 at midnight falls in period 12, but at 10:00 it lies past that period's
    // end, so it gives "none".
    const auto r = db->Query(
        "SELECT iID FROM PQSYSTEM.sx_period WHERE dbegin <= ? AND dend >= ? AND cAcc_id = ? "
        "AND iyear = ?",
        {Variant::Date(Variant(when).ToDate()), Variant::Date(Variant(when).ToDate()), Variant("002"),
         Variant("2028")});
    return r.IsEOF() ? std::string("none") : r.Field("iID").ToText();
  };
  EXPECT_EQ(db->Query("SELECT count(*) AS n FROM PQSYSTEM.sx_period WHERE cAcc_id = '002'").Field("n").ToLong(),
            12);
  EXPECT_EQ(period("2028-01-01"), "1");
  EXPECT_EQ(period("2028-02-29"), "2");
  EXPECT_EQ(period("2028-08-10 12:00:00"), "8");
  EXPECT_EQ(period("2028-12-31"), "12");
  EXPECT_EQ(period("2028-12-31 10:00:00"), "none");
  EXPECT_EQ(period("2027-12-31"), "none");
}

// The prefix kinds 0 to 7 must each appear in some rule's Prefix1 to Prefix3. Rules with bRdFlag 1
// must cover two receive/send types. Exactly one bill rule with bRdFlag 0 must use a kind-2
// content as its Glide.
TEST_P(AccountDatabase, TheSampleRulesUseEveryPrefixKind) {
  auto db = Open();
  std::set<int> used;
  for (auto r = db->Query(
           "SELECT DISTINCT p.iContentType AS k FROM VoucherNumber v JOIN VoucherPrefabricateview p "
           "ON p.CardNumber = v.CardNumber AND p.cContent IN (v.Prefix1, v.Prefix2, v.Prefix3)");
       !r.IsEOF(); r.MoveNext())
    used.insert(r.Field("k").ToLong());
  EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));

  // Serials per receive and per send type, and one restarting with each month.
  EXPECT_EQ(db->Query("SELECT count(DISTINCT iIsRdVoucher) AS n FROM VoucherNumber WHERE bRdFlag = 1")
                .Field("n").ToLong(),
            2);
  EXPECT_EQ(db->Query("SELECT count(*) AS n FROM VoucherNumber v JOIN VoucherPrefabricateview p "
                      "ON p.CardNumber = v.CardNumber AND p.cContent = v.Glide "
                      "WHERE p.iContentType = 2 AND v.bRdFlag = 0")
                .Field("n").ToLong(),
            1);
  // Contrapose codes for archives, classes and users, and coding rules in both tables.
  std::set<int> coded;
  for (auto r = db->Query("SELECT DISTINCT iContentType AS k FROM VoucherContrapose"); !r.IsEOF();
       r.MoveNext())
    coded.insert(r.Field("k").ToLong());
  EXPECT_EQ(coded, (std::set<int>{0, 1, 6}));
  EXPECT_EQ(db->Query("SELECT CODINGRULE FROM CM_GradeDef WHERE KEYWORD = 'CM_TYPECLASS'").RecordCount(), 1);
  EXPECT_EQ(db->Query("SELECT cValue FROM AccInformation WHERE cSysID='AA' and cName='cID'")
                .Field("cValue").ToText(),
            "01");
}

// A user has rights either through a row with iIsUser = 1, or through a group named in a row with
// iIsUser = 0 of which SX_role makes the user a member. UNION merges the two lists without
// duplicates.
TEST_P(AccountDatabase, TheUsersWithRightsInTheAccountAreDirectOrThroughARole) {
  auto db = Open();
  std::set<std::string> users;
  for (auto r = db->Query(
           "SELECT cUser_Id FROM PQSYSTEM.SX_User WHERE cUser_Id IN (SELECT cUser_Id FROM "
           "PQSYSTEM.sx_holdauth WHERE cAcc_Id = ? AND iYear = ? AND iIsUser = 1) "
           "UNION SELECT cUser_Id FROM PQSYSTEM.SX_User WHERE cUser_Id IN (SELECT cUser_Id FROM "
           "PQSYSTEM.SX_role WHERE cGroup_Id IN (SELECT cUser_Id FROM PQSYSTEM.sx_holdauth WHERE "
           "cAcc_Id = ? AND iYear = ? AND iIsUser = 0))",
           {Variant("001"), Variant("2026"), Variant("001"), Variant("2026")});
       !r.IsEOF(); r.MoveNext())
    users.insert(r.Field("cUser_Id").ToText());
  EXPECT_EQ(users, (std::set<std::string>{"demo", "U001", "U002", "U003"}));
}

// With the stored zh-cn locale, card 17 has a localized name but 0301 does not, so the left join
// gives Null. After switching to en-US both have one. Once the setting is deleted, UDF_GetLocaleID
// falls back to "zh-cn". Card HD01 returns no row at all.
TEST_P(AccountDatabase, TheLocaleFunctionPicksTheLocalizedNames) {
  auto db = Open();
  const std::string sql =
      "select a.AppName as a1, b.AppName as b1, a.CardName as a2, b.CardName as b2, a.CardNumber, "
      "a.csub_id from VoucherNumber a left join Vouchernumber_lang b on a.CardNumber = b.CardNumber "
      "and b.localid = UDF_GetLocaleID() where a.AppName not in ('HIDEITEM') and a.CardNumber = ?";
  EXPECT_EQ(db->Query(sql, {Variant("17")}).Field("b2").ToText(), "销售订单");
  EXPECT_TRUE(db->Query(sql, {Variant("0301")}).Field("b2").IsNull());
  db->Execute("UPDATE AccInformation SET cValue = 'en-US' WHERE cSysID = 'AA' AND cName = 'cLocaleID'");
  EXPECT_EQ(db->Query(sql, {Variant("17")}).Field("b2").ToText(), "Sales order");
  EXPECT_EQ(db->Query(sql, {Variant("0301")}).Field("b2").ToText(), "Material issue");
  db->Execute("DELETE FROM AccInformation WHERE cName = 'cLocaleID'");
  EXPECT_EQ(db->Query("SELECT UDF_GetLocaleID() AS l FROM AccInformation" + db->dialect().Limit1())
                .Field("l").ToText(),
            "zh-cn");
  EXPECT_EQ(db->Query(sql, {Variant("HD01")}).RecordCount(), 0);
}

// Every listed table, including those in the PQSYSTEM schema, must exist and be empty. A missing
// table would make Query throw.
TEST_P(AccountDatabase, WithoutTheSampleTheTablesAreThereAndEmpty) {
  if (IsSkipped()) return;
  NewDatabase target(engine(), "PQDATA_003_2026");
  pqschema::CreateAccountDatabase(target.cs(), false);
  auto db = Connection::Open(target.cs());
  for (const char* table :
       {"VoucherNumber", "Vouchernumber_lang", "VoucherHistory", "VoucherContrapose",
        "VoucherPrefabricateview", "GradeDef", "CM_GradeDef", "AccInformation", "customer", "vendor",
        "customerclass", "vendorclass", "districtclass", "PQSYSTEM.sx_subsys", "PQSYSTEM.SX_User",
        "PQSYSTEM.sx_holdauth", "PQSYSTEM.SX_role", "PQSYSTEM.sx_period", "PQSYSTEM.sx_account"})
    EXPECT_EQ(db->Query(std::string("SELECT count(*) AS n FROM ") + table).Field("n").ToLong(), 0)
        << table;
}

// The name has no account or year, so the sample cannot be built. The error must name the expected
// pattern, and the half-made database must not remain.
TEST_P(AccountDatabase, ASampleForANameWithoutAccountAndYearLeavesNothingBehind) {
  if (IsSkipped()) return;
  NewDatabase target(engine(), "PQDATA_demo");
  try {
    pqschema::CreateAccountDatabase(target.cs(), true);
    ADD_FAILURE() << "a sample account without year was made";
  } catch (const pqcom::ComError& e) {
    EXPECT_NE(e.text().find("PQDATA_<account>_<year>"), std::string::npos) << e.text();
  }
  EXPECT_FALSE(target.Exists());
}

PQ_INSTANTIATE_FOR_ENGINES(AccountDatabase);

// SQLite only: both account files in one folder share the PQSYSTEM data. After two samples there
// are 2 accounts, still 5 users, and 24 periods, 12 for each account. The second connection string
// is not owned by a NewDatabase, so its pool is closed here.
TEST(AccountDatabaseSqlite, AccountsOfOneFolderShareTheirSystemDatabase) {
  NewDatabase first(Engine::SQLite, "PQDATA_001_2026");
  const std::string second = "sqlite3://db=" + first.folder() + "/PQDATA_002_2026.db";
  pqschema::CreateAccountDatabase(first.cs(), true);
  pqschema::CreateAccountDatabase(second, true);
  auto db = Connection::Open(second);
  EXPECT_EQ(db->Query("SELECT count(*) AS n FROM PQSYSTEM.sx_account").Field("n").ToLong(), 2);
  EXPECT_EQ(db->Query("SELECT count(*) AS n FROM PQSYSTEM.SX_User").Field("n").ToLong(), 5);
  EXPECT_EQ(db->Query("SELECT count(*) AS n FROM PQSYSTEM.sx_period").Field("n").ToLong(), 24);
  Connection::ClosePooled(second);
}

}  // namespace
