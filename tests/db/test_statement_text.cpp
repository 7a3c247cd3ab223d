// How a statement's "?" become named parameters, and which texts hold a second statement.
#include <gtest/gtest.h>

#include "platform/db/placeholders.h"

namespace {

using pqdb::detail::HasSecondStatement;
using pqdb::detail::NameParameters;

// One row of the naming table: the input text, the text expected once each live "?" becomes ":pN"
// numbered from 1 in order, and how many were renamed.
struct NamingCase {
  const char* sql;
  const char* named;
  int count;
};

TEST(StatementText, OnlyParametersOutsideQuotesAndCommentsAreNamed) {
  // The rows show that "?" inside single quotes (even with a doubled '' inside), double quotes, or
  // line and block comments is left alone; an unclosed quote keeps every later "?" as text, giving
  // a count of 0.
  const NamingCase cases[] = {
      {"a = ?", "a = :p1", 1},
      {"? , ?", ":p1 , :p2", 2},
      {"'?' = ?", "'?' = :p1", 1},
      {"'it''s ?' = ?", "'it''s ?' = :p1", 1},
      {"\"we?ird\" = ?", "\"we?ird\" = :p1", 1},
      {"-- ?\n?", "-- ?\n:p1", 1},
      {"/* ? */ ?", "/* ? */ :p1", 1},
      {"'unterminated ?", "'unterminated ?", 0},
      {"x = '中文?' AND y = ?", "x = '中文?' AND y = :p1", 1},
  };
  for (const auto& c : cases) {
    const auto r = NameParameters(c.sql);
    EXPECT_EQ(r.sql, c.named) << c.sql;
    EXPECT_EQ(r.count, c.count) << c.sql;
  }
}

TEST(StatementText, SecondStatementIsFoundOutsideQuotesOnly) {
  // A lone trailing ";" or one followed only by a comment is not a second statement, and ";"
  // inside quotes is skipped, but any text after a live ";", even a bare literal, counts as one.
  const std::pair<const char*, bool> cases[] = {
      {"UPDATE t SET a = 1", false},
      {"UPDATE t SET a = 1;", false},
      {"UPDATE t SET a = 1; -- done", false},
      {"UPDATE t SET a = ';DROP TABLE t'", false},
      {"SELECT \"a;b\" FROM t", false},
      {"UPDATE t SET a = 1; DELETE FROM t", true},
      {"UPDATE t SET a = ?; DELETE FROM t WHERE b = ?", true},
      {"UPDATE t SET a = 1;'x'", true},
  };
  for (const auto& [sql, second] : cases) EXPECT_EQ(HasSecondStatement(sql), second) << sql;
}

}  // namespace
