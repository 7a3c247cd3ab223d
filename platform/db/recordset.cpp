/*
 * Holds the column names and fully read rows of a result and answers field reads for the row at
 * pos_, finding a column by name (case ignored) or by index; an unknown column or a position past
 * the last row raises a ComError carrying the matching code and message.
 */
#include "platform/db/recordset.h"

#include <cctype>

#include "platform/com/error.h"

namespace pqdb {

namespace {

constexpr std::int32_t kItemNotFound = 3265;
constexpr std::int32_t kNoCurrentRecord = 3021;

// Names of different lengths never match; otherwise each byte is compared after tolower, so "ID"
// matches "id".
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

Recordset::Recordset(std::vector<std::string> names, std::vector<std::vector<pqcom::Variant>> rows)
    : names_(std::move(names)), rows_(std::move(rows)) {}

const pqcom::Variant& Recordset::Field(std::string_view name) const {
  // The first matching column wins, so of "Name" and "NAME" only the first can be reached by name.
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (SameName(names_[i], name)) return Field(i);
  throw pqcom::ComError(kItemNotFound,
                        "Item cannot be found in the collection corresponding to the requested "
                        "name or ordinal.");
}

const pqcom::Variant& Recordset::Field(std::size_t index) const {
  // The column is checked before the row, so a bad column on an empty result reports item not
  // found rather than no current record.
  if (index >= names_.size())
    throw pqcom::ComError(kItemNotFound,
                          "Item cannot be found in the collection corresponding to the requested "
                          "name or ordinal.");
  if (pos_ >= rows_.size())
    throw pqcom::ComError(kNoCurrentRecord,
                          "Either BOF or EOF is True, or the current record has been deleted.");
  return rows_[pos_][index];
}

}  // namespace pqdb
