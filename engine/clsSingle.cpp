/*
 * Loads and exposes one prefix kind's definition. Init reads a row from VoucherPrefabricateview by
 * kind code, and by bill type when one is given. CopyFromRow moves that row's columns into the
 * object's fields. Members builds the dispatch table that maps each field and Init to a name and
 * id for late-bound callers.
 */
#include "engine/clsSingle.h"

#include <exception>

#include "engine/ModGolbal.h"
#include "platform/db/connection.h"

using pqcom::Variant;

clsSingle::clsSingle() : DispatchObject({IID__clsSingle, IID__clsSingle_v1}) {}

namespace {

// Each member gets a fixed name and dispatch id; Init takes 12 and the Content property follows it
// at 13.
pqcom::DispatchTable<clsSingle> MakeMembers() {
  pqcom::DispatchTable<clsSingle> t;
  t.FieldProperty<&clsSingle::CardNumber>("CardNumber", 1);
  t.FieldProperty<&clsSingle::cContent>("cContent", 2);
  t.FieldProperty<&clsSingle::iContentType>("iContentType", 3);
  t.FieldProperty<&clsSingle::iPurpose>("iPurpose", 4);
  t.FieldProperty<&clsSingle::CSourceTableName>("CSourceTableName", 5);
  t.FieldProperty<&clsSingle::cFieldName>("cFieldName", 6);
  t.FieldProperty<&clsSingle::cArchName>("cArchName", 7);
  t.FieldProperty<&clsSingle::cArchFieldName>("cArchFieldName", 8);
  t.FieldProperty<&clsSingle::cArchclsFieldName>("cArchclsFieldName", 9);
  t.FieldProperty<&clsSingle::cKeyWord>("cKeyWord", 10);
  t.FieldProperty<&clsSingle::cKeyWordNameField>("cKeyWordNameField", 11);
  t.Method("Init", 12, [](clsSingle& s, std::span<Variant> a) {
    // Init takes exactly three arguments, each read as text, in the order connection, bill type,
    // kind code.
    pqcom::CheckArgCount(a, 3);
    return Variant(s.Init(pqcom::RequiredArg(a, 0).ToText(), pqcom::RequiredArg(a, 1).ToText(),
                          pqcom::RequiredArg(a, 2).ToText()));
  });
  t.FieldProperty<&clsSingle::Content>("Content", 13);
  return t;
}

}  // namespace

const pqcom::DispatchTable<clsSingle>& clsSingle::Members() {
  // A function-local static, so the table is built once, on the first call, and then shared.
  static const pqcom::DispatchTable<clsSingle> table = MakeMembers();
  return table;
}

void clsSingle::CopyFromRow(const pqdb::Recordset& row) {
  cArchclsFieldName = NullToStr(row.Field("cArchclsFieldName"));
  cArchFieldName = NullToStr(row.Field("cArchFieldName"));
  cArchName = NullToStr(row.Field("cArchName"));
  CardNumber = NullToStr(row.Field("CardNumber"));
  cContent = NullToStr(row.Field("cContent"));
  // Content is filled from the Caption column; the view has no column by that name.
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
        // Without a bill type, the first row of any bill type with this kind code is taken.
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
    // With a bill type, only the first of the matching rows is copied. No row leaves the fields
    // unchanged and still returns true; only an exception returns false.
    if (!rs.IsEOF()) CopyFromRow(rs);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
