/*
 * Derives an account id and year from a database name, and writes the sample account's rows for
 * them. WriteSampleAccount runs the two sample scripts, then inserts the rows keyed by that id and
 * year: the system id, the account, twelve monthly periods and the rights. The PQSYSTEM inserts
 * use ON CONFLICT DO NOTHING, so rows already present in a shared system database are kept.
 */
#include "schema/sample_account.h"

#include <cctype>
#include <vector>

#include "platform/com/variant.h"
#include "schema/sql_texts.h"

namespace pqschema {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// month must be 1 to 12. February gives 29 in 2024, 28 in 2023, and 28 in 1900, which is divisible
// by 100 but not by 400.
int LastDay(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

pqcom::Variant Day(int year, int month, int day) {
  pqcom::DateParts p;
  p.year = year;
  p.month = month;
  p.day = day;
  double d = 0;
  pqcom::DateFromParts(p, &d);
  return pqcom::Variant::Date(d);
}

}  // namespace

bool AccountYearFromName(const std::string& databaseName, AccountYear* out) {
  // Empty pieces are kept, so "PQDATA__2026" splits into PQDATA, "" and 2026 and is rejected by
  // the empty-account check.
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : databaseName) {
    if (c == '_') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  pieces.push_back(piece);
  if (pieces.size() < 3) return false;
  std::string head = pieces[0];
  // The prefix is compared without regard to case, so pqdata_001_2026 is accepted.
  for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (head != "PQDATA" || pieces[1].empty() || pieces[2].size() != 4) return false;
  for (char c : pieces[2])
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  out->account = pieces[1];
  // Four digits always fit, so stoi cannot throw here. out is filled before the year check, so a
  // false result for year 0999 still leaves it written.
  out->year = std::stoi(pieces[2]);
  return out->year >= 1900;
}

void WriteSampleAccount(pqdb::Connection& db, const AccountYear& a) {
  db.ExecuteScript(sql::kSampleAccount);
  db.ExecuteScript(sql::kSampleSystem);

  // Account 001 and year 2026 give the system id "0012026", written to both AccInformation and
  // sx_account.
  const std::string systemId = a.account + std::to_string(a.year);
  const pqcom::Variant account(a.account);
  const pqcom::Variant year(static_cast<std::int32_t>(a.year));
  db.Execute("INSERT INTO AccInformation (cSysID, cName, cValue) VALUES ('AA', 'iSystemID', ?)",
             {pqcom::Variant(systemId)});
  db.Execute(
      "INSERT INTO PQSYSTEM.sx_account (cAcc_id, iYear, iSysid, cAcc_Name) VALUES (?, ?, ?, ?) "
      "ON CONFLICT DO NOTHING",
      {account, year, pqcom::Variant(systemId), pqcom::Variant("演示账套")});

  // One period per month; a period ends at the start of its last day, as a date does.
  for (int month = 1; month <= 12; ++month)
    db.Execute(
        "INSERT INTO PQSYSTEM.sx_period (cAcc_id, iyear, iID, dbegin, dend) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT DO NOTHING",
        {account, year, pqcom::Variant(static_cast<std::int32_t>(month)), Day(a.year, month, 1),
         Day(a.year, month, LastDay(a.year, month))});

  // Rights: demo, U001 and U002 hold them themselves, U003 through role R01 (of which
  // U001 is a member too), U004 holds none.
  struct Right {
    const char* holder;
    int isUser;
    const char* task;
  };
  // isUser 1 marks a user and 0 a role, matching the iIsUser column.
  const Right rights[] = {{"demo", 1, "AS034Q"}, {"demo", 1, "AS034M"}, {"U001", 1, "AS034Q"},
                          {"U002", 1, "AS034Q"}, {"R01", 0, "AS034Q"},  {"R01", 0, "AS034M"}};
  for (const Right& r : rights)
    db.Execute(
        "INSERT INTO PQSYSTEM.sx_holdauth (cAcc_Id, iYear, cUser_Id, iIsUser, cAuth_Id) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
        {account, year, pqcom::Variant(r.holder), pqcom::Variant(static_cast<std::int32_t>(r.isUser)),
         pqcom::Variant(r.task)});
}

}  // namespace pqschema
