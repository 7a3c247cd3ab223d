/*
 * Builds the benchmark's account databases on SQLite or PostgreSQL and loads them with rows at
 * scale. SqliteAccount and PgAccount only compose connection strings. CreateBenchAccount must run
 * first: it creates the schema and then, in one write transaction, adds the numbering rules, their
 * prefix rows and the BASE counter rows. FillCounterRows and AddBusinessCodes bulk-load rows with
 * one statement each, using a recursive row generator. On PostgreSQL they then run ANALYZE on the
 * filled table. The remaining functions read or change server-side state through fresh
 * connections.
 */
#include "bench/accounts.h"

#include "bench/machine.h"
#include "platform/db/connection.h"
#include "schema/account_database.h"

namespace pqbench {

namespace {

using pqcom::Variant;

// Eleven placeholders, in order: CardNumber, CardName, iSize, the three Prefix1 and three Prefix2
// values, Glide and GlideRule. The fixed values turn hand work and repeat off, start at 1, leave
// Prefix3 empty and give every serial 8 digits.
const char* kInsertRule =
    "INSERT INTO VoucherNumber (CardNumber, CardName, iSize, bAllowHandWork, bRepeatReDo, "
    "bRdFlag, iStartNumber, iIsRdVoucher, Prefix1, Prefix1Len, Prefix1Rule, Prefix2, "
    "Prefix2Len, Prefix2Rule, Prefix3, Prefix3Len, Prefix3Rule, Glide, GlideLen, GlideRule) "
    "VALUES (?, ?, ?, 0, 0, 0, 1, 0, ?, ?, ?, ?, ?, ?, '', 0, '', ?, 8, ?)";

// Eight placeholders: CardNumber, cContent, iContentType, cFieldName, then the three archive
// names, then Caption. iPurpose is fixed at 2 and the source table at 'Main'.
const char* kInsertPrefix =
    "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose, "
    "CSourceTableName, cFieldName, cArchName, cArchFieldName, cArchclsFieldName, cKeyWord, "
    "cKeyWordNameField, Caption) VALUES (?, ?, ?, 2, 'Main', ?, ?, ?, ?, '', '', ?)";

// Registers dDate as a content of type 2 with no archive names.
void AddDatePrefix(pqdb::Connection& db, const std::string& card) {
  db.Execute(kInsertPrefix, {card, "dDate", 2, "dDate", "", "", "", "date"});
}

// Numbers from 1 to n as the rows of n(i); the same text on both engines.
std::string Numbers(long n) {
  // Numbers(3) yields the rows 1, 2 and 3. The trailing blank lets callers append the INSERT
  // directly after the WITH clause.
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(n) + ") ";
}

}  // namespace

Account SqliteAccount(std::string setup, const std::string& dir, const std::string& name) {
  const std::string file = dir + "/" + name + ".db";
  // native holds the bare file path, while connect wraps it in the component's sqlite3 scheme.
  return {std::move(setup), name, true, "sqlite3://db=" + file, file};
}

Account PgAccount(std::string setup, const std::string& server, const std::string& name) {
  // The server's libpq parameters follow the dbname, so any dbname inside them would come after
  // it.
  const std::string conninfo = "dbname=" + name + " " + server;
  return {std::move(setup), name, false, "postgresql://" + conninfo, conninfo};
}

void CreateBenchAccount(const Account& account, int billTypes) {
  pqschema::CreateAccountDatabase(account.connect, true);
  auto db = pqdb::Connection::Open(account.connect);
  // Every rule, prefix and counter row for all bill types is committed together at the CommitTrans
  // below.
  db->BeginTrans(pqdb::TransactionIntent::Write);
  for (int i = 0; i < billTypes; ++i) {
    const std::string a = "BA" + std::to_string(i), b = "BB" + std::to_string(i);
    // iSize 14 = the 6-character year-month prefix + the 8-digit serial. The glide columns are
    // empty, so there is a single serial per bill type.
    db->Execute(kInsertRule, {a, "bench " + a, 14, "dDate", 6, "年月", "", 0, "", "", ""});
    // iSize 18 = 4 (customer) + 6 (year-month) + 8 (serial). The glide on dDate with the
    // year-month rule keys the serial by month.
    db->Execute(kInsertRule,
                {b, "bench " + b, 18, "cCusCode", 4, "", "dDate", 6, "年月", "dDate", "年月"});
    AddDatePrefix(*db, a);
    AddDatePrefix(*db, b);
    // Only BB types get the customer archive prefix, with content type 1.
    db->Execute(kInsertPrefix,
                {b, "cCusCode", 1, "cCusCode", "customer", "cCusCode", "cCusName", "customer"});
    // BASE<i> counters start at '0' and have no content or seed.
    db->Execute("INSERT INTO VoucherHistory (CardNumber, cNumber) VALUES (?, '0')",
                {"BASE" + std::to_string(i)});
  }
  db->CommitTrans();
}

void CommitWithoutFlush(const Account& account) {
  // The database's name is read from the server itself, so the ALTER names exactly the database
  // the connection string reaches.
  const std::string name = pqdb::Connection::Open(account.connect)->DatabaseName();
  pqdb::Connection::Open(account.connect)
      ->Execute("ALTER DATABASE \"" + name + "\" SET synchronous_commit = off");
  // Database-level settings reach only sessions started later, so the pooled connections are
  // closed after the change.
  pqdb::Connection::ClosePooled(account.connect);
}

std::string PgSetting(const Account& account, const std::string& name) {
  // Pooled connections are closed first, so the query runs in a new session and sees
  // database-level settings such as the one CommitWithoutFlush sets.
  pqdb::Connection::ClosePooled(account.connect);
  return pqdb::Connection::Open(account.connect)
      ->Query("SELECT current_setting(?)", {name})
      .Field(0)
      .ToTextOr();
}

int ServerPid(const Account& account) {
  if (account.sqlite) return 0;
  const std::string backend = pqdb::Connection::Open(account.connect)
                                  ->Query("SELECT pg_backend_pid()")
                                  .Field(0)
                                  .ToTextOr();
  // If the backend runs on another machine, /proc has no such process and the fields come back
  // empty, giving 0. Field [1] is the backend's parent.
  const std::vector<std::string> f = ProcStatFields(backend);
  return f.size() < 2 ? 0 : std::stoi(f[1]);
}

long CountCounterRows(const Account& account) {
  // COUNT(*) is read as a double and truncated to long.
  return static_cast<long>(pqdb::Connection::Open(account.connect)
                               ->Query("SELECT COUNT(*) FROM VoucherHistory")
                               .Field(0)
                               .ToDouble());
}

void FillCounterRows(const Account& account, long total) {
  // Only the shortfall is inserted. For example, total 100000 with 200 rows present inserts 99800.
  const long missing = total - CountCounterRows(account);
  if (missing <= 0) return;
  // In the statement below, i = 113 gives card F1, seed 199001 + 1*100 + 1 = 199102 and cNumber
  // 114. i = 200 gives card F2 with NULL content, rule and seed.
  auto db = pqdb::Connection::Open(account.connect);
  // Bill types F<k>, each with a row per month of 1990-1998 (variant C) and one row
  // without basis (variant D, every hundredth row).
  db->Execute(Numbers(missing) +
              "INSERT INTO VoucherHistory (CardNumber, cContent, cContentRule, cSeed, cNumber) "
              "SELECT 'F' || CAST(i / 100 AS VARCHAR(10)), "
              "CASE WHEN i % 100 = 0 THEN NULL ELSE 'dDate' END, "
              "CASE WHEN i % 100 = 0 THEN NULL ELSE '年月' END, "
              "CASE WHEN i % 100 = 0 THEN NULL ELSE "
              "CAST(199001 + (i % 100) / 12 * 100 + (i % 100) % 12 AS VARCHAR(10)) END, "
              "CAST(i % 997 + 1 AS VARCHAR(10)) FROM n");
  // On PostgreSQL, ANALYZE refreshes the planner's statistics after the bulk insert.
  if (!account.sqlite) db->Execute("ANALYZE VoucherHistory");
}

void AddBusinessCodes(const Account& account, long count) {
  auto db = pqdb::Connection::Open(account.connect);
  // CREATE TABLE fails if the table already exists, so this runs once per account.
  db->Execute(std::string("CREATE TABLE ") + kBusinessTable + " (ID INTEGER PRIMARY KEY, " +
              kBusinessField + " VARCHAR(30))");
  // code = (202601 + i%12) * 10^8 + (i-1)/12 + 1. For example, i = 1 gives 20260200000001 and i =
  // 13 gives 20260200000002: 14 digits, matching iSize 14. The BIGINT cast keeps the product from
  // overflowing 32-bit integers.
  db->Execute(Numbers(count) + "INSERT INTO " + kBusinessTable + " (ID, " + kBusinessField +
              ") SELECT i, CAST(CAST(202601 + i % 12 AS BIGINT) * 100000000 + (i - 1) / 12 + 1 "
              "AS VARCHAR(30)) FROM n");
  // Indexes the code column so lookups by code can use the index.
  db->Execute(std::string("CREATE INDEX BenchBill_Code ON ") + kBusinessTable + " (" +
              kBusinessField + ")");
  if (!account.sqlite) db->Execute(std::string("ANALYZE ") + kBusinessTable);
}

}  // namespace pqbench
