// Contrapose-code generation: the missing VoucherContrapose rows of archive, archive-class
// and operator kinds, with default codes, and the questions the contrapose pane asks about
// a kind.
//
// Codes are written only by single statements that commit by themselves; nothing here
// opens a transaction, so a reset's deletion and this regeneration never share one.
#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "editor/frmSetup.h"
#include "engine/ModError.h"
#include "engine/ModGolbal.h"
#include "platform/db/connection.h"
#include "platform/text/ansi.h"

using pqcom::Variant;

namespace {

// Contrapose rows per insert statement: one statement for a usual batch, and far below
// either engine's limit on bound values (six per row).
constexpr std::size_t kRowsPerInsert = 200;

// The key under which operators' codes are kept, whatever key the kind itself names.
constexpr const char* kUserKey = "SX_User";

std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The last n characters (code points) of a UTF-8 text; the whole text when it is shorter.
std::string_view CharSuffix(std::string_view utf8, std::size_t n) {
  const std::size_t count = pqtext::CharCount(utf8);
  if (n >= count) return utf8;
  return utf8.substr(pqtext::CharPrefix(utf8, count - n).size());
}

std::string_view DropFirstChar(std::string_view utf8) {
  return utf8.substr(pqtext::CharPrefix(utf8, 1).size());
}

// The number a failure is recorded under: its own for a run-time or database error.
std::int32_t ErrorNumberOf(const std::exception& e) {
  if (const auto* com = dynamic_cast<const pqcom::ComError*>(&e)) return com->number();
  return pqcom::err::kAutomationError;
}

[[noreturn]] void RaiseSubscript() { throw pqcom::ComError(9, "Subscript out of range"); }

// Account id and year from the first connection property whose value begins with
// "PQDATA" (any case): the second and third of its "_"-separated pieces.
void AccountOfConnection(const pqdb::Connection& cn, std::string& accId, std::string& year) {
  for (const auto& [name, value] : cn.Properties()) {
    if (UpperAscii(value.substr(0, 6)) != "PQDATA") continue;
    std::vector<std::string> pieces(1);
    for (char c : value) {
      if (c == '_')
        pieces.emplace_back();
      else
        pieces.back() += c;
    }
    if (pieces.size() < 3) RaiseSubscript();
    accId = pieces[1];
    year = pieces[2];
    return;
  }
  RaiseSubscript();
}

// Users holding rights in the account and year themselves, or through a role they belong
// to; UNION keeps one row per user.
constexpr const char* kOperatorsSql =
    "SELECT cUser_Id, cUser_Name FROM PQSYSTEM.SX_User WHERE cUser_Id IN"
    " (SELECT cUser_Id FROM PQSYSTEM.sx_holdauth WHERE cAcc_Id = ? AND iYear = ? AND iIsUser = 1)"
    " UNION"
    " SELECT cUser_Id, cUser_Name FROM PQSYSTEM.SX_User WHERE cUser_Id IN"
    " (SELECT cUser_Id FROM PQSYSTEM.SX_role WHERE cGroup_Id IN"
    " (SELECT cUser_Id FROM PQSYSTEM.sx_holdauth WHERE cAcc_Id = ? AND iYear = ? AND iIsUser = 0))";

}  // namespace

bool frmSetup::UpdatePrefixS(const std::string& sName) {
  try {
    const std::string code = GetContentCode(sName);
    auto kind = pqcom::MakeObject<clsSingle>();
    if (!kind->Init(strConnect, std::string(), code)) return true;
    kind->cContent = code;
    const std::int32_t type = kind->iContentType;
    if (type == prefixkind::kArchiveClass || type == prefixkind::kArchive || type == prefixkind::kOperator)
      FillContrapose(*kind, GetPrefixLen(code), type == prefixkind::kOperator ? "PQSYSTEM" : "");
    return true;
  } catch (...) {
    return false;
  }
}

void frmSetup::FillContrapose(clsSingle& kind, const std::string& sLen, const std::string& sDbPrefix) {
  std::unique_ptr<pqdb::Connection> cn;
  pqdb::Recordset rs;
  std::string codeField;
  const bool isOperator = kind.iContentType == prefixkind::kOperator;
  try {
    codeField = GetClassCodeField(kind.cArchName);
    if (codeField.empty()) codeField = kind.cArchFieldName;
    cn = pqdb::Connection::Open(strConnect);
    const pqdb::Dialect& d = cn->dialect();
    if (isOperator) {
      std::string accId, year;
      AccountOfConnection(*cn, accId, year);
      rs = cn->Query(kOperatorsSql, {Variant(accId), Variant(year), Variant(accId), Variant(year)});
      codeField = "cUser_Id";
    } else {
      const std::string table =
          d.QuoteIdentifier(sDbPrefix.empty() ? kind.cArchName : sDbPrefix + "." + kind.cArchName);
      const std::string code = d.QuoteIdentifier(codeField);
      std::string columns = code;
      if (!kind.cArchclsFieldName.empty()) columns += ", " + d.QuoteIdentifier(kind.cArchclsFieldName);
      // A Null seed is no code; left in, it would make NOT IN choose nothing at all.
      rs = cn->Query("SELECT " + columns + " FROM " + table + " WHERE " + code +
                         " NOT IN (SELECT cSeed FROM VoucherContrapose"
                         " WHERE cContent = ? AND cSeed IS NOT NULL)",
                     {Variant(kind.ContraposeKey())});
    }
  } catch (const std::exception& e) {
    SetLastErr(ErrorNumberOf(e));
    return;
  }

  // From the first chosen row on, a failing row is passed over and nothing is recorded.
  const Variant key(kind.ContraposeKey());
  const Variant type(kind.iContentType);
  const Variant size(StrToLng(sLen));
  std::vector<std::vector<Variant>> rows;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    try {
      const std::string seed = NullToStr(rs.Field(codeField));
      if (isOperator) {
        const pqdb::Recordset held = cn->Query(
            "SELECT cSeed FROM VoucherContrapose WHERE cContent = ? AND cSeed = ?" + cn->dialect().Limit1(),
            {Variant(kUserKey), Variant(seed)});
        if (!held.IsEOF()) continue;
      }
      rows.push_back({key, type, Variant("null"), Variant(seed), size,
                      Variant(MakeContraposeCode(seed, sLen))});
    } catch (const std::exception&) {
    }
  }

  for (std::size_t first = 0; first < rows.size(); first += kRowsPerInsert) {
    const std::size_t last = std::min(rows.size(), first + kRowsPerInsert);
    std::string sql =
        "INSERT INTO VoucherContrapose (cContent, iContentType, cSeedName, cSeed, iSize, cCode) VALUES ";
    std::vector<Variant> params;
    for (std::size_t i = first; i < last; ++i) {
      sql += i == first ? "(?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?)";
      params.insert(params.end(), rows[i].begin(), rows[i].end());
    }
    try {
      cn->Execute(sql, params);
    } catch (const std::exception&) {
      // The batch's failure goes unreported; what was inserted before it stays.
      break;
    }
  }
}

std::string frmSetup::MakeContraposeCode(const std::string& sCode, const std::string& sLen) {
  const std::int32_t bytes = GetByteLen(sCode);
  const std::int32_t n = StrToLng(sLen);
  if (bytes <= n) return std::string(static_cast<std::size_t>(n - bytes), '0') + sCode;
  if (n < 0) return {};
  std::string_view tail = CharSuffix(sCode, static_cast<std::size_t>(n));
  // The last n characters may still take more than n bytes: drop one, not more.
  if (GetByteLen(std::string(tail)) > n) tail = DropFirstChar(tail);
  if (tail.empty()) return std::string(static_cast<std::size_t>(n), 'A');
  return std::string(tail);
}

std::string frmSetup::GetPrefixLen(const std::string& cContent) {
  try {
    pqdb::Recordset rs;
    {
      auto cn = pqdb::Connection::Open(strConnect);
      rs = cn->Query(
          "SELECT Prefix1, Prefix1Len, Prefix2, Prefix2Len, Prefix3, Prefix3Len FROM VoucherNumber"
          " WHERE Prefix1 = ? OR Prefix2 = ? OR Prefix3 = ?" +
              cn->dialect().Limit1(),
          {Variant(cContent), Variant(cContent), Variant(cContent)});
    }
    if (rs.IsEOF()) return {};
    // The database matches without regard to case; the slot must match exactly.
    for (const char* slot : {"Prefix1", "Prefix2", "Prefix3"}) {
      if (NullToStr(rs.Field(slot)) == cContent) return NullToStr(rs.Field(std::string(slot) + "Len"));
    }
    return {};
  } catch (const std::exception& e) {
    SetLastErr(ErrorNumberOf(e));
    return {};
  }
}

bool frmSetup::IsPrefixUsed(const std::string& cContent) {
  auto cn = pqdb::Connection::Open(strConnect);
  const pqdb::Recordset rs = cn->Query(
      "SELECT CardNumber FROM VoucherNumber WHERE Prefix1 = ? OR Prefix2 = ? OR Prefix3 = ?" +
          cn->dialect().Limit1(),
      {Variant(cContent), Variant(cContent), Variant(cContent)});
  return !rs.IsEOF();
}

std::string frmSetup::GetClassCodeField(const std::string& sTableName) {
  const std::string name = LowerAscii(sTableName);
  if (name == "customerclass") return "cCCCode";
  if (name == "vendorclass") return "cVCCode";
  if (name == "districtclass") return "cDCCode";
  return {};
}
