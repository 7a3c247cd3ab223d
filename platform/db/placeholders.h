// Statements are written with "?" for each parameter. PostgreSQL through SOCI wants named
// parameters, so each "?" outside quoted text and comments becomes ":p1", ":p2", ...
#pragma once
#include <string>
#include <string_view>

namespace pqdb::detail {

struct NamedStatement {
  std::string sql;
  int count = 0;  // number of parameters found
};

NamedStatement NameParameters(std::string_view sql);
// The name NameParameters gave the parameter at a 0-based position ("p1" for 0).
std::string ParameterName(int index);
// The number of "?" parameters outside quoted text and comments.
int CountParameters(std::string_view sql);
// Whether anything but blanks, comments and semicolons follows the first statement's ";".
bool HasSecondStatement(std::string_view sql);

}  // namespace pqdb::detail
