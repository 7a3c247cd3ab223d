// The rows a statement returned, read in full (a static cursor): move through them and
// read fields by name, compared without regard to case.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"  // Variant needs IDispatch complete wherever it is used
#include "platform/com/variant.h"

namespace pqdb {

class Recordset {
 public:
  Recordset() = default;
  Recordset(std::vector<std::string> names, std::vector<std::vector<pqcom::Variant>> rows);

  bool IsEOF() const { return pos_ >= rows_.size(); }
  bool IsBOF() const { return rows_.empty(); }
  std::int64_t RecordCount() const { return static_cast<std::int64_t>(rows_.size()); }
  void MoveFirst() { pos_ = 0; }
  void MoveNext() {
    if (pos_ < rows_.size()) ++pos_;
  }

  std::size_t FieldCount() const { return names_.size(); }
  const std::string& FieldName(std::size_t i) const { return names_.at(i); }
  // The current row's field. Throws ComError 3265 for a name the result does not have,
  // and 3021 when there is no current row.
  const pqcom::Variant& Field(std::string_view name) const;
  const pqcom::Variant& Field(std::size_t index) const;

 private:
  std::vector<std::string> names_;
  std::vector<std::vector<pqcom::Variant>> rows_;
  std::size_t pos_ = 0;
};

}  // namespace pqdb
