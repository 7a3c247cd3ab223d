#include "engine/clsSingle.h"

#include <exception>

#include "engine/ModGolbal.h"
#include "platform/db/connection.h"

using pqcom::Variant;

clsSingle::clsSingle() : DispatchObject({IID__clsSingle, IID__clsSingle_v1}) {}

namespace {

// A required argument of a late-bound call.
void CheckCount(std::span<Variant> args, std::size_t most) {
  if (args.size() > most) throw pqcom::ComError(pqcom::err::kWrongArgumentCount);
}

const Variant& Required(std::span<Variant> args, std::size_t i) {
  const Variant& v = pqcom::Arg(args, i);
  if (v.IsMissing()) throw pqcom::ComError(pqcom::err::kWrongArgumentCount);
  return v;
}

// A text property: get returns the field, put stores the value as text.
template <std::string clsSingle::*Field>
void TextProperty(pqcom::DispatchTable<clsSingle>& t, const char* name, pqcom::DISPID id) {
  t.Property(
      name, id, [](clsSingle& s, std::span<Variant> a) {
        CheckCount(a, 0);
        return Variant(s.*Field);
      },
      [](clsSingle& s, const Variant& v, std::span<Variant> index) {
        CheckCount(index, 0);
        s.*Field = v.ToText();
      });
}

template <std::int32_t clsSingle::*Field>
void LongProperty(pqcom::DispatchTable<clsSingle>& t, const char* name, pqcom::DISPID id) {
  t.Property(
      name, id, [](clsSingle& s, std::span<Variant> a) {
        CheckCount(a, 0);
        return Variant(s.*Field);
      },
      [](clsSingle& s, const Variant& v, std::span<Variant> index) {
        CheckCount(index, 0);
        s.*Field = v.ToLong();
      });
}

pqcom::DispatchTable<clsSingle> MakeMembers() {
  pqcom::DispatchTable<clsSingle> t;
  TextProperty<&clsSingle::CardNumber>(t, "CardNumber", 1);
  TextProperty<&clsSingle::cContent>(t, "cContent", 2);
  LongProperty<&clsSingle::iContentType>(t, "iContentType", 3);
  LongProperty<&clsSingle::iPurpose>(t, "iPurpose", 4);
  TextProperty<&clsSingle::CSourceTableName>(t, "CSourceTableName", 5);
  TextProperty<&clsSingle::cFieldName>(t, "cFieldName", 6);
  TextProperty<&clsSingle::cArchName>(t, "cArchName", 7);
  TextProperty<&clsSingle::cArchFieldName>(t, "cArchFieldName", 8);
  TextProperty<&clsSingle::cArchclsFieldName>(t, "cArchclsFieldName", 9);
  TextProperty<&clsSingle::cKeyWord>(t, "cKeyWord", 10);
  TextProperty<&clsSingle::cKeyWordNameField>(t, "cKeyWordNameField", 11);
  t.Method("Init", 12, [](clsSingle& s, std::span<Variant> a) {
    CheckCount(a, 3);
    return Variant(s.Init(Required(a, 0).ToText(), Required(a, 1).ToText(),
                          Required(a, 2).ToText()));
  });
  TextProperty<&clsSingle::Content>(t, "Content", 13);
  return t;
}

}  // namespace

const pqcom::DispatchTable<clsSingle>& clsSingle::Members() {
  static const pqcom::DispatchTable<clsSingle> table = MakeMembers();
  return table;
}

void clsSingle::CopyFromRow(const pqdb::Recordset& row) {
  cArchclsFieldName = NullToStr(row.Field("cArchclsFieldName"));
  cArchFieldName = NullToStr(row.Field("cArchFieldName"));
  cArchName = NullToStr(row.Field("cArchName"));
  CardNumber = NullToStr(row.Field("CardNumber"));
  cContent = NullToStr(row.Field("cContent"));
  Content = NullToStr(row.Field("Caption"));
  cFieldName = NullToStr(row.Field("cFieldName"));
  cKeyWord = NullToStr(row.Field("cKeyWord"));
  cKeyWordNameField = NullToStr(row.Field("cKeyWordNameField"));
  CSourceTableName = NullToStr(row.Field("CSourceTableName"));
  iContentType = NullToLng(row.Field("iContentType"));
  iPurpose = NullToLng(row.Field("iPurpose"));
}

bool clsSingle::Init(const std::string& strConn, const std::string& strBill,
                     const std::string& code) {
  try {
    pqdb::Recordset rs;
    {
      auto cn = pqdb::Connection::Open(strConn);
      // "iPurpose <> 1" is not true for a Null purpose either, which keeps those out too.
      if (strBill.empty()) {
        rs = cn->Query("SELECT * FROM VoucherPrefabricateview WHERE iPurpose <> 1 AND cContent = ?" +
                           cn->dialect().Limit1(),
                       {Variant(code)});
      } else {
        rs = cn->Query(
            "SELECT * FROM VoucherPrefabricateview"
            " WHERE iPurpose <> 1 AND CardNumber = ? AND cContent = ?",
            {Variant(strBill), Variant(code)});
      }
    }
    if (!rs.IsEOF()) CopyFromRow(rs);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
