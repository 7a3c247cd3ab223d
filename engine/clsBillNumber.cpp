// The rule record: construction, the late-bound member table, loading the rule and its
// prefix definitions, storing the rule, and handing a prefix kind's length and rule on
// to every bill type that uses the kind.
#include "engine/clsBillNumber.h"

#include <cmath>
#include <ctime>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/CounterNumber.h"
#include "engine/ModError.h"
#include "engine/ModGolbal.h"
#include "platform/db/connection.h"
#include "platform/text/blanks.h"

using pqcom::Variant;

clsBillNumber::clsBillNumber() : DispatchObject({IID__clsBillNumber, IID__clsBillNumber_v1}) {}

// ---------------------------------------------------------------------------------------
// Late-bound members: the 20 properties (ids 1..20), then the methods (21..30), all in
// interface order.

namespace {

using Table = pqcom::DispatchTable<clsBillNumber>;

Table MakeMembers() {
  Table t;
  t.FieldProperty<&clsBillNumber::CardNumber>("CardNumber", 1);
  t.FieldProperty<&clsBillNumber::iSize>("iSize", 2);
  t.FieldProperty<&clsBillNumber::StartDate>("StartDate", 3);
  t.FieldProperty<&clsBillNumber::bAllowHandWord>("bAllowHandWord", 4);
  t.FieldProperty<&clsBillNumber::bRepeatRedo>("bRepeatRedo", 5);
  t.FieldProperty<&clsBillNumber::bRDFlag>("bRDFlag", 6);
  t.FieldProperty<&clsBillNumber::StartNumber>("StartNumber", 7);
  t.FieldProperty<&clsBillNumber::iIsRdVoucher>("iIsRdVoucher", 8);
  t.FieldProperty<&clsBillNumber::Prefix1>("Prefix1", 9);
  t.FieldProperty<&clsBillNumber::Prefix1Len>("Prefix1Len", 10);
  t.FieldProperty<&clsBillNumber::Prefix1Rule>("Prefix1Rule", 11);
  t.FieldProperty<&clsBillNumber::Prefix2>("Prefix2", 12);
  t.FieldProperty<&clsBillNumber::Prefix2Len>("Prefix2Len", 13);
  t.FieldProperty<&clsBillNumber::Prefix2Rule>("Prefix2Rule", 14);
  t.FieldProperty<&clsBillNumber::Prefix3>("Prefix3", 15);
  t.FieldProperty<&clsBillNumber::Prefix3Len>("Prefix3Len", 16);
  t.FieldProperty<&clsBillNumber::Prefix3Rule>("Prefix3Rule", 17);
  t.FieldProperty<&clsBillNumber::Glide>("Glide", 18);
  t.FieldProperty<&clsBillNumber::GlideLen>("GlideLen", 19);
  t.FieldProperty<&clsBillNumber::GlideRule>("GlideRule", 20);

  t.Method("Initlize", 21, [](clsBillNumber& b, std::span<Variant> a) {
    pqcom::CheckArgCount(a, 2);
    return Variant(b.Initlize(pqcom::RequiredArg(a, 0).ToText(), pqcom::RequiredArg(a, 1).ToText()));
  });
  t.Method("Save", 22, [](clsBillNumber& b, std::span<Variant> a) {
    pqcom::CheckArgCount(a, 0);
    return Variant(b.Save());
  });
  t.Method("GetBillFormat", 23, [](clsBillNumber& b, std::span<Variant> a) {
    pqcom::CheckArgCount(a, 0);
    return Variant(b.GetBillFormat());
  });
  t.Method("GetRemoteNumber", 24, [](clsBillNumber& b, std::span<Variant> a) {
    pqcom::CheckArgCount(a, 0);
    return Variant(b.GetRemoteNumber());
  });
  t.Method("GetNumber", 25, [](clsBillNumber& b, std::span<Variant> a) {
    pqcom::CheckArgCount(a, 2);
    const Variant& save = pqcom::Arg(a, 1);
    return Variant(b.GetNumber(pqcom::RequiredArg(a, 0).ToText(), save.IsMissing() ? true : save.ToBool()));
  });
  t.Method("Synchronization", 26, [](clsBillNumber& b, std::span<Variant> a) {
    pqcom::CheckArgCount(a, 3);
    return Variant(b.Synchronization(pqcom::RequiredArg(a, 0).ToText(), pqcom::RequiredArg(a, 1).ToLong(),
                                     pqcom::RequiredArg(a, 2).ToText()));
  });
  t.Method("ConverContrapose", 27, [](clsBillNumber& b, std::span<Variant> a) {
    pqcom::CheckArgCount(a, 4);
    return Variant(b.ConverContrapose(pqcom::RequiredArg(a, 0).ToText(), pqcom::RequiredArg(a, 1).ToLong(),
                                      pqcom::RequiredArg(a, 2).ToText(), pqcom::RequiredArg(a, 3).ToText()));
  });
  t.Method("GetContrapose", 28, [](clsBillNumber& b, std::span<Variant> a) {
    pqcom::CheckArgCount(a, 2);
    return Variant(b.GetContrapose(pqcom::RequiredArg(a, 0).ToText(), pqcom::RequiredArg(a, 1).ToText()));
  });
  t.Method("DataSynchronizationA", 29, [](clsBillNumber& b, std::span<Variant> a) {
    pqcom::CheckArgCount(a, 5);
    return Variant(b.DataSynchronizationA(pqcom::RequiredArg(a, 0).ToText(), pqcom::RequiredArg(a, 1).ToText(),
                                          pqcom::RequiredArg(a, 2).ToText(), pqcom::RequiredArg(a, 3).ToText(),
                                          pqcom::RequiredArg(a, 4).ToText()));
  });
  t.Method("GetAccIDandYear", 30, [](clsBillNumber& b, std::span<Variant> a) {
    pqcom::CheckArgCount(a, 0);
    return Variant(b.GetAccIDandYear());
  });
  return t;
}

}  // namespace

const pqcom::DispatchTable<clsBillNumber>& clsBillNumber::Members() {
  static const Table table = MakeMembers();
  return table;
}

// ---------------------------------------------------------------------------------------
// Loading

bool clsBillNumber::Initlize(const std::string& strConnect, const std::string& strBillName) {
  // Every failure records its number, here and again at each request (CheckLoaded).
  try {
    LoadRule(strConnect, strBillName);
    LoadSingles(strBillName);
    m_LoadError = 0;
    return true;
  } catch (const pqcom::ComError& e) {
    m_LoadError = e.number();
  } catch (const std::exception&) {
    m_LoadError = pqcom::err::kAutomationError;
  }
  SetLastErr(m_LoadError);
  return false;
}

bool clsBillNumber::CheckLoaded() const {
  if (m_LoadError == 0) return true;
  SetLastErr(m_LoadError);
  return false;
}

namespace {

// StartNumber from the column iStartNumber, as NullToLng reads it (Null and a text that
// is no number give "0"), except a number beyond 32 bits, which an account made elsewhere
// may hold in a 64-bit, decimal, floating-point or text column: read as 0 it would start
// every new counter key below the codes such a start is set to stay clear of. A whole
// number known exactly is taken as it stands; any other (a fraction, a floating-point
// number beyond 2^53, a text that is no counter number) as its text, which the counter
// cannot start from, so that new keys fail rather than start anywhere but where set.
std::string StartNumberText(const Variant& value) {
  const Variant& v = value.Deref();
  if (v.type() == pqcom::VarType::I8) return v.ToText();
  try {
    return std::to_string(v.ToLong());
  } catch (const pqcom::ComError& e) {
    if (e.number() != pqcom::err::kOverflow) return "0";
  } catch (...) {
    return "0";
  }
  if (v.type() == pqcom::VarType::String) {
    const std::string text(pqtext::TrimBlanks(*v.GetString()));
    const std::optional<std::string> number = ReadCounterNumber(text);
    // Its digits (kMaxCounterDigits at most) fit in 64 bits; written without leading zeros.
    return number ? std::to_string(std::stoll(*number)) : text;
  }
  constexpr double kExact = 9007199254740992.0;  // 2^53: every whole double up to it is exact
  const double d = v.ToDouble();
  if (std::nearbyint(d) == d && std::fabs(d) <= kExact)
    return std::to_string(static_cast<long long>(d));
  return v.ToText();
}

// Moves to the row that stands for the bill type's rule: the only row, as the table's key
// keeps it. A table made elsewhere without that key may hold two rows of one card number,
// which the database lists in an order that can change with any update of either: the
// row taken is then the least by its columns' texts (Null before any text), so that every
// process and every load takes the same rule rather than number from two rules' counters
// into one run of codes.
void MoveToRuleRow(pqdb::Recordset& rs) {
  if (rs.RecordCount() < 2) return;
  using Texts = std::vector<std::pair<bool, std::string>>;
  const auto texts = [&rs] {
    Texts row;
    row.reserve(rs.FieldCount());
    for (std::size_t i = 0; i < rs.FieldCount(); ++i)
      row.emplace_back(!rs.Field(i).IsNull(), rs.Field(i).ToTextOr());
    return row;
  };
  std::int64_t chosen = 0;
  Texts least = texts();
  rs.MoveNext();
  for (std::int64_t i = 1; !rs.IsEOF(); ++i, rs.MoveNext()) {
    Texts row = texts();
    if (row < least) {
      least = std::move(row);
      chosen = i;
    }
  }
  rs.MoveFirst();
  for (std::int64_t i = 0; i < chosen; ++i) rs.MoveNext();
}

}  // namespace

void clsBillNumber::LoadRule(const std::string& strConnect, const std::string& strBillName) {
  if (strConnect.empty() || strBillName.empty())
    throw pqcom::ComError(billerr::kNoConnectOrBill, "No connection string or card number");
  m_BillName = strBillName;
  m_Connect = strConnect;

  pqdb::Recordset rs;
  {
    auto cn = pqdb::Connection::Open(m_Connect);
    rs = cn->Query("SELECT * FROM VoucherNumber WHERE CardNumber = ?", {Variant(strBillName)});
  }
  if (rs.IsEOF()) throw pqcom::ComError(billerr::kNoRule, "The bill type has no numbering rule");
  MoveToRuleRow(rs);

  CardNumber = NullToStr(rs.Field("CardNumber"));
  iSize = NullToLng(rs.Field("iSize"));
  StartDate = NullToStr(rs.Field("dStartDate"));
  bAllowHandWord = NullToLng(rs.Field("bAllowHandWork")) != 0;
  bRepeatRedo = NullToLng(rs.Field("bRepeatReDo")) != 0;
  bRDFlag = NullToLng(rs.Field("bRdFlag")) != 0;
  StartNumber = StartNumberText(rs.Field("iStartNumber"));
  iIsRdVoucher = NullToLng(rs.Field("iIsRdVoucher"));
  Prefix1 = NullToStr(rs.Field("Prefix1"));
  Prefix1Len = NullToLng(rs.Field("Prefix1Len"));
  Prefix1Rule = NullToStr(rs.Field("Prefix1Rule"));
  Prefix2 = NullToStr(rs.Field("Prefix2"));
  Prefix2Len = NullToLng(rs.Field("Prefix2Len"));
  Prefix2Rule = NullToStr(rs.Field("Prefix2Rule"));
  Prefix3 = NullToStr(rs.Field("Prefix3"));
  Prefix3Len = NullToLng(rs.Field("Prefix3Len"));
  Prefix3Rule = NullToStr(rs.Field("Prefix3Rule"));
  Glide = NullToStr(rs.Field("Glide"));
  GlideLen = NullToLng(rs.Field("GlideLen"));
  GlideRule = NullToStr(rs.Field("GlideRule"));
}

void clsBillNumber::LoadSingles(const std::string& strBillName) {
  m_colSingle = SingleCollection();
  pqdb::Recordset rs;
  {
    auto cn = pqdb::Connection::Open(m_Connect);
    rs = cn->Query("SELECT * FROM VoucherPrefabricateview WHERE CardNumber = ?",
                   {Variant(strBillName)});
  }
  for (; !rs.IsEOF(); rs.MoveNext()) {
    auto single = pqcom::MakeObject<clsSingle>();
    single->CopyFromRow(rs);
    m_colSingle.Add(single, SingleCollection::KeyOf(single->cContent));
  }
}

// ---------------------------------------------------------------------------------------
// Storing

namespace {

// The text of StartNumber as the value of the integer column iStartNumber. It is the first
// serial of every new counter key, so it is read as the counter reads its numbers
// (CounterNumber.h): a start the counter could not go on from, such as "-3", would make
// every new key fail, and is refused here like a text the column cannot take. A start
// beyond 32 bits, which a rule loads from a 64-bit column of an account made elsewhere,
// goes as a 64-bit value, and the column decides: the component's own schema on
// PostgreSQL refuses it, which fails the save.
Variant StartNumberValue(const std::string& text) {
  const std::optional<std::string> number = ReadCounterNumber(text);
  if (!number) throw pqcom::ComError(pqcom::err::kTypeMismatch);
  // A counter number's digits (kMaxCounterDigits at most) fit in 64 bits.
  const long long value = std::stoll(*number);
  if (value > std::numeric_limits<std::int32_t>::max()) return Variant(std::int64_t{value});
  return Variant(static_cast<std::int32_t>(value));
}

// The contrapose key of prefix kind Prefix when its length and rule are handed on to the
// other bill types (archive class, archive, operator and any kind not named below); empty
// for an empty slot, a kind without definition and the kinds each bill type keeps to
// itself. An empty slot has no kind, even when a definition's kind code is empty: its key
// "K" would find that definition and hand the length on to every empty slot.
std::optional<std::string> PropagatedKey(const SingleCollection& singles, const std::string& Prefix) {
  if (Prefix.empty()) return std::nullopt;
  const clsSingle* single = singles.Item(SingleCollection::KeyOf(Prefix));
  if (!single) return std::nullopt;
  switch (single->iContentType) {
    case prefixkind::kDate:
    case prefixkind::kSiteNumber:
    case prefixkind::kNoConversion:
    case prefixkind::kConstant:
    case prefixkind::kPeriod:
      return std::nullopt;
    default:
      return single->ContraposeKey();
  }
}

// Gives kind Prefix's length and rule to every bill type that uses it in any slot, and the
// length to the codes under its contrapose key, on cn.
void Propagate(pqdb::Connection& cn, const std::string& Prefix, std::int32_t PrefixLen,
               const std::string& PrefixRule, const std::string& key) {
  for (const char* slot : {"1", "2", "3"}) {
    const std::string p = std::string("Prefix") + slot;
    cn.Execute("UPDATE VoucherNumber SET " + p + " = ?, " + p + "Len = ?, " + p + "Rule = ? WHERE " + p + " = ?",
               {Variant(Prefix), Variant(PrefixLen), Variant(PrefixRule), Variant(Prefix)});
  }
  cn.Execute("UPDATE VoucherContrapose SET iSize = ? WHERE cContent = ?", {Variant(PrefixLen), Variant(key)});
}

// Today's local date, without time, as a Date value.
Variant Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  pqcom::DateParts parts;
  parts.year = local.tm_year + 1900;
  parts.month = local.tm_mon + 1;
  parts.day = local.tm_mday;
  double date = 0;
  pqcom::DateFromParts(parts, &date);
  return Variant::Date(date);
}

}  // namespace

std::int32_t clsBillNumber::GetTotalLength() const {
  const std::int64_t total = std::int64_t{Prefix1Len} + Prefix2Len + Prefix3Len + GlideLen;
  if (total < std::numeric_limits<std::int32_t>::min() ||
      total > std::numeric_limits<std::int32_t>::max())
    throw pqcom::ComError(pqcom::err::kOverflow);
  return static_cast<std::int32_t>(total);
}

bool clsBillNumber::Save() {
  const std::array<Slot, 3> slots = Slots();
  // The row and what it hands on to the other bill types and the contrapose codes are
  // stored together or not at all: half a store would leave bill types that share a kind
  // with different lengths, and the caller told the rule was not stored while its row was.
  // A failure leaves the transaction open: the connection, destroyed with it, undoes it.
  bool propagating = false;
  bool propagated = false;
  try {
    if (m_Connect.empty() || m_BillName.empty())
      throw pqcom::ComError(billerr::kNoConnectOrBill, "No connection string or card number");
    const auto cn = pqdb::Connection::Open(m_Connect);
    cn->BeginTrans(pqdb::TransactionIntent::Write);
    pqdb::Recordset rs = cn->Query("SELECT dStartDate FROM VoucherNumber WHERE CardNumber = ?",
                                   {Variant(m_BillName)});
    if (rs.IsEOF()) throw pqcom::ComError(billerr::kNoRule, "The bill type has no numbering rule");

    // Every new value is worked out first; the row is written by the one update below.
    std::vector<Variant> values;
    for (const Slot& s : slots) {
      values.emplace_back(s.kind);
      values.emplace_back(s.kind.empty() ? 0 : s.len);
      values.emplace_back(s.kind.empty() ? std::string() : s.rule);
    }
    values.emplace_back(Glide);
    values.emplace_back(GlideLen);
    values.emplace_back(GlideRule);
    // The size counts the length fields as held, an unused slot's included.
    values.emplace_back(GetTotalLength());
    const bool setStartDate = NullToStr(rs.Field("dStartDate")).empty();
    if (setStartDate) values.push_back(Today());
    values.emplace_back(bAllowHandWord);
    values.emplace_back(bRepeatRedo);
    values.emplace_back(bRDFlag);
    values.push_back(StartNumberValue(StartNumber));
    values.emplace_back(m_BillName);

    std::string sql =
        "UPDATE VoucherNumber SET Prefix1 = ?, Prefix1Len = ?, Prefix1Rule = ?,"
        " Prefix2 = ?, Prefix2Len = ?, Prefix2Rule = ?,"
        " Prefix3 = ?, Prefix3Len = ?, Prefix3Rule = ?,"
        " Glide = ?, GlideLen = ?, GlideRule = ?, iSize = ?,";
    if (setStartDate) sql += " dStartDate = ?,";
    sql += " bAllowHandWork = ?, bRepeatReDo = ?, bRdFlag = ?, iStartNumber = ?"
           " WHERE CardNumber = ?";
    // A row that vanished since it was read is a failed save, not a silent one.
    if (cn->Execute(sql, values) == 0)
      throw pqcom::ComError(billerr::kNoRule, "The bill type has no numbering rule");

    propagating = true;
    for (const Slot& s : slots) {
      if (const auto key = PropagatedKey(m_colSingle, s.kind)) {
        Propagate(*cn, s.kind, s.len, s.rule, *key);
        propagated = true;
      }
    }
    propagating = false;
    cn->CommitTrans();
  } catch (const std::exception& e) {
    // Only a failure of the propagation records its number, as Synchronization does.
    if (propagating) {
      const auto* com = dynamic_cast<const pqcom::ComError*>(&e);
      SetLastErr(com ? com->number() : pqcom::err::kAutomationError);
    }
    return false;
  }
  if (propagated) SetLastErr(0);
  return true;
}

// ---------------------------------------------------------------------------------------
// Propagation

bool clsBillNumber::Synchronization(const std::string& Prefix, std::int32_t PrefixLen,
                                    const std::string& PrefixRule) {
  const std::optional<std::string> key = PropagatedKey(m_colSingle, Prefix);
  if (!key) return false;
  try {
    auto cn = pqdb::Connection::Open(m_Connect);
    Propagate(*cn, Prefix, PrefixLen, PrefixRule, *key);
  } catch (const pqcom::ComError& e) {
    SetLastErr(e.number());
    return false;
  } catch (const std::exception&) {
    SetLastErr(pqcom::err::kAutomationError);
    return false;
  }
  SetLastErr(0);
  return true;
}
