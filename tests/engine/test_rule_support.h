// Rows for the tests of the rule record, the prefix definitions and the rule
// description: each test starts from the bare schema and writes only what it needs.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/ModError.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "tests/support/account_test.h"

namespace ruletest {

using pqcom::Variant;

// A last error number no code of the engine records: it shows that a call left it alone.
constexpr std::int32_t kUntouched = 4242;

// An account with the schema and no rows.
class BareAccountTest : public pqtest::AccountTest {
 protected:
  bool WithSample() const override { return false; }
  void SetUp() override {
    pqtest::AccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GetLastErr();
  }
};

using Columns = std::initializer_list<std::pair<const char*, Variant>>;

// INSERT INTO table (the columns) VALUES (bound values). Table and column names are the
// test's own constants.
inline void Insert(pqdb::Connection& db, const std::string& table, Columns columns) {
  std::string names, marks;
  std::vector<Variant> values;
  for (const auto& [name, value] : columns) {
    names += (names.empty() ? "" : ", ") + std::string(name);
    marks += marks.empty() ? "?" : ", ?";
    values.push_back(value);
  }
  db.Execute("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", values);
}

// A prefix definition; texts left out are Null.
struct Definition {
  std::string card;
  std::string cContent;
  Variant iContentType = 1;
  Variant iPurpose = 2;
  Variant CSourceTableName = Variant::Null();
  Variant cFieldName = Variant::Null();
  Variant cArchName = Variant::Null();
  Variant cArchFieldName = Variant::Null();
  Variant cArchclsFieldName = Variant::Null();
  Variant cKeyWord = Variant::Null();
  Variant cKeyWordNameField = Variant::Null();
  Variant Caption = Variant::Null();
};

inline void InsertDefinition(pqdb::Connection& db, const Definition& d) {
  Insert(db, "VoucherPrefabricateview",
         {{"CardNumber", d.card},
          {"cContent", d.cContent},
          {"iContentType", d.iContentType},
          {"iPurpose", d.iPurpose},
          {"CSourceTableName", d.CSourceTableName},
          {"cFieldName", d.cFieldName},
          {"cArchName", d.cArchName},
          {"cArchFieldName", d.cArchFieldName},
          {"cArchclsFieldName", d.cArchclsFieldName},
          {"cKeyWord", d.cKeyWord},
          {"cKeyWordNameField", d.cKeyWordNameField},
          {"Caption", d.Caption}});
}

// The one value of a query's first row.
inline Variant Scalar(pqdb::Connection& db, const std::string& sql,
                      const std::vector<Variant>& params = {}) {
  pqdb::Recordset rs = db.Query(sql, params);
  if (rs.IsEOF()) return Variant::Null();
  return rs.Field(std::size_t{0});
}

inline Variant Date(int year, int month, int day) {
  pqcom::DateParts p;
  p.year = year;
  p.month = month;
  p.day = day;
  double d = 0;
  pqcom::DateFromParts(p, &d);
  return Variant::Date(d);
}

}  // namespace ruletest
