// Prefix value conversion: what a prefix kind makes of a document value (contrapose
// codes, coding levels, date patterns, operators, accounting periods), and the thread's
// account id and year that the period lookup needs.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DateRule.h"
#include "engine/ModGolbal.h"
#include "engine/ModuleState.h"
#include "engine/clsBillNumber.h"
#include "engine/clsSingle.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/text/ansi.h"
#include "platform/text/blanks.h"

using pqcom::ComError;
using pqcom::Variant;

namespace {

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}


// The first column of the first row of a SELECT as text (a Null as empty), or nullopt
// when there is no row. Only the first row is asked for.
std::optional<std::string> FirstValue(const std::string& connect, const std::string& select,
                                      const std::vector<Variant>& params) {
  auto conn = pqdb::Connection::Open(connect);
  pqdb::Recordset rs = conn->Query(select + conn->dialect().Limit1(), params);
  if (rs.IsEOF()) return std::nullopt;
  return NullToStr(rs.Field(0));
}

// Classes over customers, vendors or districts carry a customer or vendor code as their
// value; the class code is read from that archive row.
struct ClassArchive {
  const char* table;
  const char* codeColumn;
};

const ClassArchive* ArchiveOfClass(const std::string& cArchName) {
  static const ClassArchive kCustomer{"customer", "cCusCode"};
  static const ClassArchive kVendor{"vendor", "cVenCode"};
  const std::string name = LowerAscii(cArchName);
  if (name == "customerclass" || name == "districtclass") return &kCustomer;
  if (name == "vendorclass") return &kVendor;
  return nullptr;
}

// The class code cut to the coding level `rule` of the coding rule `codingRule` (one
// digit per level, the level's width). Raises for a rule that is not a number, for a
// level beyond the digits, and for a coding rule that is not made of digits.
std::string CutToLevel(const std::string& classCode, const std::string& codingRule,
                       const std::string& rule) {
  const std::string digits(pqtext::TrimBlanks(codingRule));
  const double level = Variant(rule).ToDouble();
  // A rule naming the last level keeps the class code whole, whatever its length.
  if (level == static_cast<double>(pqtext::CharCount(digits))) return classCode;
  const double k = std::nearbyint(level);  // halves to even
  if (k <= 0) return {};
  if (k > static_cast<double>(digits.size())) throw ComError(pqcom::err::kInvalidProcedureCall);
  std::size_t width = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(k); ++i) {
    if (digits[i] < '0' || digits[i] > '9') throw ComError(pqcom::err::kTypeMismatch);
    width += static_cast<std::size_t>(digits[i] - '0');
  }
  return std::string(pqtext::CharPrefix(classCode, width));
}

}  // namespace

clsBillNumber::DateKey clsBillNumber::DateBasisKey(const std::string& value,
                                                   std::string* key) const {
  const clsSingle* basis = FindSingle(Glide);
  if (basis == nullptr || basis->iContentType != prefixkind::kDate) return DateKey::NotDateBasis;
  pqcom::DateParts date;
  if (!ParseDocumentDate(value, &date)) return DateKey::NoDate;
  *key = FormatDate(date, GetDateFormat(GlideRule));
  return DateKey::Keyed;
}

std::string clsBillNumber::ConverContrapose(const std::string& cContent, std::int32_t /*nLen*/,
                                            const std::string& Rule,
                                            const std::string& cSeed) {
  try {
    return ConvertValue(cContent, Rule, cSeed);
  } catch (...) {
    return {};
  }
}

std::string clsBillNumber::ConvertValue(const std::string& cContent, const std::string& Rule,
                                        const std::string& cSeed) {
  try {
    const clsSingle* single = FindSingle(cContent);
    if (!single) return {};
    // Kinds over the same archive share their codes: the key is the archive's name, or
    // the kind code as the caller spelled it.
    const std::string key = single->cArchName.empty() ? cContent : single->cArchName;

    switch (single->iContentType) {
      case prefixkind::kArchiveClass: {
        std::string classCode = cSeed;
        if (const ClassArchive* archive = ArchiveOfClass(single->cArchName)) {
          auto conn = pqdb::Connection::Open(m_Connect);
          const std::string column = conn->dialect().QuoteIdentifier(single->cKeyWordNameField);
          pqdb::Recordset rs =
              conn->Query("SELECT " + column + " FROM " + archive->table + " WHERE " +
                              archive->codeColumn + " = ?",
                          {Variant(cSeed)});
          if (rs.IsEOF()) return {};
          classCode = NullToStr(rs.Field(0));
        }
        const std::string gradeTable =
            UpperAscii(single->cKeyWord) == "CM_TYPECLASS" ? "CM_GradeDef" : "GradeDef";
        const auto codingRule =
            FirstValue(m_Connect,
                       "SELECT CODINGRULE FROM " + gradeTable + " WHERE KEYWORD = ?",
                       {Variant(single->cKeyWord)});
        classCode = codingRule ? CutToLevel(classCode, *codingRule, Rule) : std::string();
        return GetContrapose(key, classCode);
      }
      case prefixkind::kArchive:
        return GetContrapose(key, cSeed);
      case prefixkind::kDate: {
        pqcom::DateParts date;
        if (!ParseDocumentDate(cSeed, &date)) return {};
        return FormatDate(date, GetDateFormat(Rule));
      }
      case prefixkind::kOperator: {
        const auto userId =
            FirstValue(m_Connect,
                       "SELECT cUser_id FROM PQSYSTEM.SX_User WHERE cUser_Name = ?",
                       {Variant(cSeed)});
        return GetContrapose(key, userId ? *userId : cSeed);
      }
      case prefixkind::kPeriod: {
        std::string period;
        if (ReadAccIDandYear()) {
          // The date reads as for the date prefix; its time of day takes part, so a
          // document late on a period's last day may lie after the period's end.
          pqcom::DateParts when;
          double date = 0;
          if (!ParseDocumentDateTime(cSeed, &when) || !pqcom::DateFromParts(when, &date))
            return {};
          const Variant at = Variant::Date(date);
          const ModuleState& m = Module();
          // The year is a number column; the text is cast on the database's side so that
          // both engines compare numbers with numbers.
          const auto id = FirstValue(
              m_Connect,
              "SELECT iID FROM PQSYSTEM.sx_period WHERE dbegin <= ? AND dend >= ?"
              " AND cAcc_id = ? AND iyear = CAST(? AS INTEGER)",
              {at, at, Variant(m.gAccID), Variant(m.gYear)});
          if (id) period = FitToLength(*id, 2);
        }
        if (pqtext::TrimBlanks(period).empty()) period = "00";
        return period;
      }
      default:
        return cSeed;
    }
  } catch (const pqdb::DbError&) {
    throw;
  } catch (...) {
    return {};
  }
}

std::string clsBillNumber::GetContrapose(const std::string& cContent, const std::string& cSeed) {
  const auto code = FirstValue(
      m_Connect, "SELECT cCode FROM VoucherContrapose WHERE cContent = ? AND cSeed = ?",
      {Variant(cContent), Variant(cSeed)});
  return code.value_or(std::string());
}

bool clsBillNumber::GetAccIDandYear() {
  try {
    return ReadAccIDandYear();
  } catch (...) {
    return false;
  }
}

bool clsBillNumber::ReadAccIDandYear() {
  ModuleState& m = Module();
  // Another account's id and year would find that account's periods, or none, in this
  // one's system database: a thread serving users of several accounts reads each anew.
  if (!m.gAccConnect.empty() && m.gAccConnect != m_Connect) {
    m.gAccID.clear();
    m.gYear.clear();
    m.gAccConnect.clear();
  }
  if (!pqtext::TrimBlanks(m.gAccID).empty() && !pqtext::TrimBlanks(m.gYear).empty()) return true;
  try {
    auto conn = pqdb::Connection::Open(m_Connect);
    // Both system ids are text, so they compare as they stand on either engine.
    pqdb::Recordset rs = conn->Query(
        "SELECT cacc_id, iYear FROM PQSYSTEM.sx_account WHERE iSysid = "
        "(SELECT cValue FROM AccInformation WHERE cName = ?" +
            conn->dialect().Limit1() + ")",
        {Variant("iSystemID")});
    if (!rs.IsEOF()) {
      m.gAccID = NullToStr(rs.Field("cacc_id"));
      m.gYear = NullToStr(rs.Field("iYear"));
      m.gAccConnect = m_Connect;
    }
  } catch (const pqdb::DbError&) {
    throw;
  } catch (...) {
    return false;
  }
  return !pqtext::TrimBlanks(m.gAccID).empty() && !pqtext::TrimBlanks(m.gYear).empty();
}
