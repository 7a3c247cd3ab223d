// clsSingle: one prefix definition, a row of VoucherPrefabricateview in memory. The
// public fields are the definition; Init fetches one definition by kind code.
#pragma once
#include <cstdint>
#include <string>

#include "engine/PqBillComponent.h"
#include "platform/com/dispatch_object.h"

namespace pqdb {
class Recordset;
}

// The prefix kinds, the values of iContentType. Any other value passes the document's
// value unchanged.
namespace prefixkind {
constexpr std::int32_t kArchiveClass = 0;
constexpr std::int32_t kArchive = 1;
constexpr std::int32_t kDate = 2;
constexpr std::int32_t kSiteNumber = 3;
constexpr std::int32_t kNoConversion = 4;
constexpr std::int32_t kConstant = 5;
constexpr std::int32_t kOperator = 6;
constexpr std::int32_t kPeriod = 7;
}  // namespace prefixkind

class clsSingle : public pqcom::DispatchObject<_clsSingle, clsSingle> {
 public:
  clsSingle();
  static const pqcom::DispatchTable<clsSingle>& Members();

  // The definition, in interface order. A new record: kind 0, purpose 2, texts empty.
  std::string CardNumber;
  std::string cContent;
  std::int32_t iContentType = 0;
  std::int32_t iPurpose = 2;
  std::string CSourceTableName;
  std::string cFieldName;
  std::string cArchName;
  std::string cArchFieldName;
  std::string cArchclsFieldName;
  std::string cKeyWord;
  std::string cKeyWordNameField;
  std::string Content;  // column Caption

  // The kind's contrapose key: cArchName, or cContent when cArchName is empty.
  std::string ContraposeKey() const { return cArchName.empty() ? cContent : cArchName; }

  // Fetches the definition of kind cContent (of bill type strBill, or of any bill type
  // when strBill is empty), leaving out purpose 1 and Null. True also when none matched;
  // False on a failing read. Records no error number.
  bool Init(const std::string& strConn, const std::string& strBill,
            const std::string& cContent) override;

  // Copies the current row of a VoucherPrefabricateview read into the twelve stored
  // fields (Content from the column Caption). Raises for a column the row lacks; the
  // fields copied before it keep their new values.
  void CopyFromRow(const pqdb::Recordset& row);

  std::string get_CardNumber() override { return CardNumber; }
  void put_CardNumber(const std::string& v) override { CardNumber = v; }
  std::string get_cContent() override { return cContent; }
  void put_cContent(const std::string& v) override { cContent = v; }
  std::int32_t get_iContentType() override { return iContentType; }
  void put_iContentType(std::int32_t v) override { iContentType = v; }
  std::int32_t get_iPurpose() override { return iPurpose; }
  void put_iPurpose(std::int32_t v) override { iPurpose = v; }
  std::string get_CSourceTableName() override { return CSourceTableName; }
  void put_CSourceTableName(const std::string& v) override { CSourceTableName = v; }
  std::string get_cFieldName() override { return cFieldName; }
  void put_cFieldName(const std::string& v) override { cFieldName = v; }
  std::string get_cArchName() override { return cArchName; }
  void put_cArchName(const std::string& v) override { cArchName = v; }
  std::string get_cArchFieldName() override { return cArchFieldName; }
  void put_cArchFieldName(const std::string& v) override { cArchFieldName = v; }
  std::string get_cArchclsFieldName() override { return cArchclsFieldName; }
  void put_cArchclsFieldName(const std::string& v) override { cArchclsFieldName = v; }
  std::string get_cKeyWord() override { return cKeyWord; }
  void put_cKeyWord(const std::string& v) override { cKeyWord = v; }
  std::string get_cKeyWordNameField() override { return cKeyWordNameField; }
  void put_cKeyWordNameField(const std::string& v) override { cKeyWordNameField = v; }
  std::string get_Content() override { return Content; }
  void put_Content(const std::string& v) override { Content = v; }
};
