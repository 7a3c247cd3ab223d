// The benchmark's account databases: the bill types its requests use, counter rows at
// scale, and a business table of document codes for the synchronisation.
#pragma once
#include <string>

namespace pqbench {

struct Account {
  std::string setup;  // how the table names it: "SQLite disk", "PostgreSQL", …
  std::string name;   // the database name, PQDATA_<account>_<year>
  bool sqlite = false;
  std::string connect;  // the component's connection string
  std::string native;   // the same database for the native clients: file or libpq conninfo
};

// dir/name.db on SQLite; database `name` on the PostgreSQL server of `server` (libpq
// parameters without dbname).
Account SqliteAccount(std::string setup, const std::string& dir, const std::string& name);
Account PgAccount(std::string setup, const std::string& server, const std::string& name);

// Creates the account with the sample account's data and, for i < billTypes:
//   BA<i>  rule (a): a date prefix (year and month, 6) and an 8-digit serial without
//          serial basis, so one counter row per bill type;
//   BB<i>  rule (b): an archive prefix (customer, 4, contrapose code), a date prefix and
//          an 8-digit serial per month (counter rows keyed by basis kind and month);
//   BASE<i> a counter row (at 0) for the native clients.
void CreateBenchAccount(const Account& account, int billTypes);

// PostgreSQL: sessions opened from now on commit without waiting for the flush to disk
// (synchronous_commit off), so a request's own work is what its time shows.
void CommitWithoutFlush(const Account& account);
// The server's setting as a new session of the account sees it.
std::string PgSetting(const Account& account, const std::string& name);

// The process id of the account's PostgreSQL server (the postmaster, parent of the
// session's process) when it runs on this machine; 0 when it does not, or on SQLite.
int ServerPid(const Account& account);

long CountCounterRows(const Account& account);
// Adds counter rows of other bill types (variants C and D, per month of past years)
// until VoucherHistory holds `total` rows.
void FillCounterRows(const Account& account, long total);

// The business table BenchBill (cCode indexed) holding `count` codes of rule (a): twelve
// year-month prefixes of 2026 and serials counting up in each.
void AddBusinessCodes(const Account& account, long count);
inline constexpr const char* kBusinessTable = "BenchBill";
inline constexpr const char* kBusinessField = "cCode";

}  // namespace pqbench
