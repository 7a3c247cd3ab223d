// pqbill demo: a sample account and a few codes of each of its bill types, the way a
// business module asks for them while saving documents, with a preview beside them.
#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "host/pqbill/Commands.h"
#include "host/pqbill/DocumentFiller.h"
#include "host/pqbill/HostSession.h"
#include "platform/db/connection.h"
#include "platform/text/width.h"
#include "schema/account_database.h"

namespace pqbill {

namespace {

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

std::string FirstValue(pqdb::Connection& db, const std::string& table, const std::string& column) {
  const pqdb::Dialect& d = db.dialect();
  pqdb::Recordset rs = db.Query("SELECT " + d.QuoteIdentifier(column) + " AS v FROM " +
                                d.QuoteIdentifier(table) + " ORDER BY 1" + d.Limit1());
  return rs.IsEOF() ? std::string() : rs.Field("v").ToTextOr();
}

// A value of the sort a business module writes for a prefix of this kind.
std::string DocumentValue(pqdb::Connection& db, const PrefixSlot& slot) {
  switch (slot.kindType) {
    case 0: {  // archive class: classes over customers and vendors take the partner's code
      if (slot.archName == "customerclass" || slot.archName == "districtclass")
        return FirstValue(db, "customer", "cCusCode");
      if (slot.archName == "vendorclass") return FirstValue(db, "vendor", "cVenCode");
      return FirstValue(db, slot.archName, slot.archField);
    }
    case 1: return FirstValue(db, slot.archName, slot.archField);
    case 2:
    case 7: return Today() + "T10:30:00";
    case 6: {  // an operator whose user id has a contrapose code
      pqdb::Recordset rs = db.Query(
          "SELECT u.cUser_Name AS v FROM PQSYSTEM.SX_User u JOIN VoucherContrapose c "
          "ON c.cSeed = u.cUser_Id ORDER BY u.cUser_Id" + db.dialect().Limit1());
      return rs.IsEOF() ? FirstValue(db, "PQSYSTEM.SX_User", "cUser_Name") : rs.Field("v").ToTextOr();
    }
    case 3:
    case 5: return slot.value;
    default: return "01";
  }
}

using Row = std::array<std::string, 5>;

// The rows with their columns lined up by display width: bill type names are Chinese, two
// columns a character, which byte counts would leave ragged.
void PrintTable(const std::vector<Row>& rows) {
  std::array<std::size_t, 5> widths{};
  for (const Row& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i)
      widths[i] = std::max(widths[i], pqtext::DisplayWidth(row[i]));
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t i = 0; i + 1 < row.size(); ++i) line += pqtext::PadToWidth(row[i], widths[i]) + " ";
    line += row.back();
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace

int RunDemo(const Options& o) {
  const std::filesystem::path dir =
      std::filesystem::absolute(o.Has("dir") ? o.Get("dir") : std::string("pqbill-demo"));
  const std::string connect = "sqlite3://db=" + (dir / "PQDATA_001_2026.db").string();
  if (!std::filesystem::exists(dir / "PQDATA_001_2026.db")) {
    std::filesystem::create_directories(dir);
    pqschema::CreateAccountDatabase(connect, true);
    std::printf("Created the sample account %s\n", connect.c_str());
  } else {
    std::printf("Using the sample account %s\n", connect.c_str());
  }

  HostSession host;
  pqcom::PutProperty(host.component(), "ConnectString", connect);
  std::printf("Component created by program id; ConnectString reads back %s\n\n",
              pqcom::GetProperty(host.component(), "ConnectString").ToText().c_str());

  auto db = pqdb::Connection::Open(connect);
  pqdb::Recordset bills = db->Query(
      "SELECT CardNumber, CardName FROM VoucherNumber WHERE bAllowHandWork = 0 ORDER BY CardNumber");
  std::vector<Row> rows{{"card", "bill type", "prefixes (kind=value)", "preview", "issued"}};
  for (; !bills.IsEOF(); bills.MoveNext()) {
    const std::string card = bills.Field("CardNumber").ToTextOr();
    if (!host.InitBill(connect, card)) continue;
    const std::string rule = host.Call("GetBillFormat").ToText();
    std::map<std::string, std::string> values;
    std::string shown;
    for (const PrefixSlot& slot : ReadPrefixSlots(rule)) {
      values[slot.kind] = DocumentValue(*db, slot);
      shown += (shown.empty() ? "" : " ") + slot.kind + "=" + values[slot.kind];
    }
    const std::string document = FillDocument(rule, values);
    const std::string preview = host.Call("GetNumber", {document, false}).ToText();
    std::string issued;
    for (int i = 0; i < 2; ++i) {
      std::string code = host.Call("GetNumber", {document}).ToText();
      if (code.empty()) code = "(error " + std::to_string(host.LastError()) + ")";
      issued += (issued.empty() ? "" : ", ") + code;
    }
    rows.push_back({card, bills.Field("CardName").ToTextOr(), shown, preview, issued});
  }
  PrintTable(rows);
  std::printf("\nRun it again: the counters go on where they stopped. `pqbill --help` lists more.\n");
  return 0;
}

}  // namespace pqbill
