// The sample account's rows that depend on its account id and year: the system id that
// ties the account database to PQSYSTEM.sx_account, the accounting periods and the
// users' rights.
#pragma once
#include <string>

#include "platform/db/connection.h"

namespace pqschema {

struct AccountYear {
  std::string account;  // such as "001"
  int year = 0;         // such as 2026
};

// The account id and year of a database name PQDATA_<account>_<year>[_...]; false when
// the name has another form.
bool AccountYearFromName(const std::string& databaseName, AccountYear* out);

// Writes the sample rows through the connection (inside the caller's transaction).
void WriteSampleAccount(pqdb::Connection& db, const AccountYear& account);

}  // namespace pqschema
