// The check that a host's condition stays one condition inside "AND (...)", read as each
// engine reads SQL.
#include <gtest/gtest.h>

#include <string>

#include "engine/SqlCondition.h"

namespace {

using pqdb::Engine;

TEST(SqlCondition, OneConditionOrNot) {
  struct Case {
    std::string text;
    bool sqlite, postgresql;
  } cases[] = {
      {"", true, true},
      {"cKind = 'a' OR (cKind = 'b' AND (x > 1))", true, true},
      {"cKind = 'it''s'", true, true},
      {"\"odd\"\"name\" = ';--/*)('", true, true},
      {"1=1) OR (1=1", false, false},
      {"(1=1", false, false},
      {")(", false, false},
      {"x = 'open", false, false},
      {"x = 'it''s", false, false},
      {"\"open = 1", false, false},
      {"x = 1; DELETE FROM t", false, false},
      {"x = 1 -- rest", false, false},
      {"x = 1 /* rest */", false, false},
      {"x = $$a$$", false, false},
      {"x = $1", false, false},
      {"x = ?", false, false},
      {"[x] = 1", false, false},
      {"`x` = 1", false, false},
      {std::string("x = 1\0 OR 1=1", 13), false, false},
      // An escape string of PostgreSQL: the backslash keeps the quote inside. SQLite has
      // none: there the quote ends the string, and the rest leaves one open.
      {"x = E'it\\'s'", false, true},
      {"x = e'a\\\\' AND y = 1", true, true},
      {"x = E'\\'' OR 1=1) UNION ALL SELECT 424242 --'", true, false},
      // A letter E that ends a name does not make an escape string.
      {"x = typE'a\\' OR 1=1", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSingleCondition(c.text, Engine::SQLite), c.sqlite) << c.text;
    EXPECT_EQ(IsSingleCondition(c.text, Engine::PostgreSQL), c.postgresql) << c.text;
  }
}

}  // namespace
