// Every difference between the two database engines that the statements of the engine
// and the editor need. Statements are written once, in SQL both engines understand, and
// take the few differing pieces from here.
#pragma once
#include <string>
#include <string_view>

namespace pqdb {

enum class Engine { SQLite, PostgreSQL };

class Dialect {
 public:
  explicit Dialect(Engine engine) : engine_(engine) {}
  Engine engine() const { return engine_; }

  // "SELECT ... LIMIT 1" on both engines: suffix for a first-row-only read.
  std::string Limit1() const;
  // A condition that is true when the text expression holds a decimal number.
  std::string IsNumeric(std::string_view expr) const;
  // A condition that is true when the text expression is one or more digits "0"-"9" and
  // nothing else, however many.
  std::string IsDigits(std::string_view expr) const;
  // The character length of a text expression.
  std::string Length(std::string_view expr) const;
  // A whole number (for MAX) from a text expression that IsNumeric accepted.
  std::string ToNumber(std::string_view expr) const;
  // The text expression, compared without regard to case: " COLLATE NOCASE" added on
  // SQLite, where an expression over a column (such as coalesce) loses the column's
  // collation; as it stands on PostgreSQL, where citext keeps it. An index over such an
  // expression serves a comparison only when both are written the same way.
  std::string CaseInsensitive(std::string_view expr) const;
  // The text expression in upper case.
  std::string Upper(std::string_view expr) const;
  // The first n characters of a text expression (n itself an SQL expression or "?").
  std::string Left(std::string_view expr, std::string_view n) const;
  // The last n characters of a text expression; "" for n 0, the whole text for n beyond its
  // length. n may stand more than once in the result: give a number, not "?".
  std::string Right(std::string_view expr, std::string_view n) const;
  // Column definition of an identity column that the database numbers itself (the
  // column's primary key), for "CREATE TABLE t (AutoId <IdentityColumn()>, ...)".
  std::string IdentityColumn() const;

  // Checks a table or column name against a strict identifier pattern (letters, digits
  // and underscores, not starting with a digit, an optional schema part "PQSYSTEM.") and
  // returns it quoted. Throws pqcom::ComError (5, with a clear text) for any other name,
  // which therefore never reaches SQL.
  std::string QuoteIdentifier(std::string_view name) const;
  // Whether QuoteIdentifier accepts the name.
  static bool IsValidIdentifier(std::string_view name);

 private:
  Engine engine_;
};

}  // namespace pqdb
