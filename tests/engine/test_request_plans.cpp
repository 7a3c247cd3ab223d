// Every statement a number request runs finds its rows through an index, on both
// engines, so that a request costs the same however many counter rows, contrapose codes
// or periods the account holds. The statements are the ones the component really runs
// (seen through the data layer's test observer) for a rule of each counter kind, each
// with the prefix kinds that read the database; their plans come from the engine itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/clsBillComponent.h"
#include "platform/com/dispatch.h"
#include "platform/db/connection.h"
#include "tests/support/account_test.h"

#ifdef PQ_TEST_HOOKS
namespace {

using pqcom::Variant;

struct Seen {
  std::string sql;
  std::vector<Variant> params;
};

std::vector<Seen>& Statements() {
  static std::vector<Seen> seen;
  return seen;
}

void Record(std::string_view sql, const std::vector<Variant>& params) {
  Statements().push_back({std::string(sql), params});
}

class RequestPlans : public pqtest::AccountTest {
 protected:
  void TearDown() override {
    pqdb::SetStatementObserverForTesting(nullptr);
    pqtest::AccountTest::TearDown();
  }

  // Counter rows of other keys and bill types, so that a plan that reads them all shows.
  void FillCounters(int rows) {
    auto db = Open();
    db->BeginTrans(pqdb::TransactionIntent::Write);
    for (int i = 0; i < rows; ++i) {
      const std::string n = std::to_string(i);
      db->Execute("INSERT INTO VoucherHistory (CardNumber, cContent, cSeed, cNumber) "
                  "VALUES (?, 'dDate', ?, '1')",
                  {Variant("X" + n), Variant(n)});
      db->Execute("INSERT INTO VoucherHistory (CardNumber, iRdFlagSeed, cContent, cSeed, cNumber) "
                  "VALUES ('32', ?, 'dDate', ?, '1')",
                  {Variant(static_cast<std::int32_t>(100 + i)), Variant(n)});
    }
    db->CommitTrans();
    // Estimates from the tables as they are, not from the planner's defaults for a table
    // never looked at.
    if (engine() == pqdb::Engine::PostgreSQL) db->Execute("ANALYZE");
  }

  // The plans' lines, as the engine words them. On PostgreSQL two: the plan for the
  // statement's values, and the generic plan a session that keeps the statement prepared
  // may settle on after a few runs.
  std::vector<std::vector<std::string>> Plans(const Seen& s) {
    auto db = Open();
    std::vector<std::string> lines;
    if (engine() == pqdb::Engine::SQLite) {
      pqdb::Recordset rs = db->Query("EXPLAIN QUERY PLAN " + s.sql, s.params);
      for (; !rs.IsEOF(); rs.MoveNext()) lines.push_back(rs.Field("detail").ToTextOr());
      return {lines};
    }
    std::vector<std::vector<std::string>> plans;
    for (const bool generic : {false, true}) {
      // With sequential scans priced out the planner still takes one where no index
      // serves; the settings end with the transaction, the prepared probe is dropped.
      db->BeginTrans();
      db->Execute("SET LOCAL enable_seqscan = off");
      std::string explain = "EXPLAIN " + s.sql;
      if (generic) {
        db->Execute("SET LOCAL plan_cache_mode = force_generic_plan");
        db->Execute("PREPARE plan_probe AS " + Numbered(s.sql));
        // EXECUTE takes its values as text of its own: no placeholders there.
        explain = "EXPLAIN EXECUTE plan_probe";
        for (std::size_t i = 0; i < s.params.size(); ++i)
          explain += (i == 0 ? "(" : ", ") + Literal(s.params[i]);
        if (!s.params.empty()) explain += ")";
      }
      pqdb::Recordset rs = generic ? db->Query(explain) : db->Query(explain, s.params);
      lines.clear();
      for (; !rs.IsEOF(); rs.MoveNext()) lines.push_back(rs.Field(0).ToTextOr());
      db->RollbackTrans();
      if (generic) db->Execute("DEALLOCATE plan_probe");
      plans.push_back(lines);
    }
    return plans;
  }

  static std::string Literal(const Variant& value) {
    const Variant& v = value.Deref();
    if (v.type() == pqcom::VarType::Null || v.type() == pqcom::VarType::Empty) return "NULL";
    std::string text = v.ToText();
    if (v.type() == pqcom::VarType::Date) {
      const pqcom::DateParts p = pqcom::PartsFromDate(v.ToDate());
      char buf[32];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                    p.hour, p.minute, p.second);
      text = buf;
    }
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
  }

  // The text with its placeholders numbered as PREPARE wants them ($1, $2, ...).
  static std::string Numbered(const std::string& sql) {
    std::string out;
    int n = 0;
    bool quoted = false;
    for (char c : sql) {
      if (c == '\'') quoted = !quoted;
      if (c == '?' && !quoted)
        out += "$" + std::to_string(++n);
      else
        out += c;
    }
    return out;
  }

  // Whether the plan reads a table whole: SQLite's SCAN, PostgreSQL's sequential scan or
  // a scan that costs what reading most of an index costs (PostgreSQL also walks a whole
  // index for a condition on a column that is not the index's first, and calls that an
  // index scan; a probe for a few rows costs well under kProbeCost among kFill rows).
  bool ReadsWhole(const std::vector<std::string>& plan) {
    for (const std::string& line : plan) {
      if (engine() == pqdb::Engine::SQLite) {
        // The one row of an INSERT ... SELECT without a table is no table.
        if (line.rfind("SCAN ", 0) == 0 && line != "SCAN CONSTANT ROW") return true;
        continue;
      }
      if (line.find("Seq Scan") != std::string::npos) return true;
      const auto cost = line.find("cost=");
      if (line.find("Scan") == std::string::npos || cost == std::string::npos) continue;
      const auto upto = line.find("..", cost);
      if (upto != std::string::npos && std::stod(line.substr(upto + 2)) > kProbeCost) return true;
    }
    return false;
  }

  static constexpr int kFill = 3000;
  static constexpr double kProbeCost = 50;
};

TEST_P(RequestPlans, EveryStatementOfARequestUsesAnIndex) {
  FillCounters(kFill);
  struct Request {
    const char* kind;
    const char* card;
    const char* xml;
  };
  // The sample account's rules: 01 counts per bill type and class (contrapose codes of
  // the customer class, the operator), 88 per bill type alone (vendor, site number), 32
  // per receive/send type and year, 24 per receive/send type alone (accounting period).
  const Request requests[] = {
      {"bill type with basis", "01",
       "<单据编号><前缀 对象名称='cCCCode' 种子='C001'/><前缀 对象名称='cMaker' 种子='张伟'/>"
       "<前缀 对象名称='cConst' 种子='FH'/></单据编号>"},
      {"bill type without basis", "88",
       "<单据编号><前缀 对象名称='cVenCode' 种子='V001'/><前缀 对象名称='cSiteNo' 种子='01'/>"
       "<前缀 对象名称='cConst' 种子='PO'/></单据编号>"},
      {"receive/send type with basis", "32",
       "<单据编号><前缀 对象名称='dDate' 种子='2026-03-05'/></单据编号>"},
      {"receive/send type without basis", "24",
       "<单据编号><前缀 对象名称='cPeriod' 种子='2026-03-05'/>"
       "<前缀 对象名称='cWhCode' 种子='W01'/></单据编号>"},
  };
  pqdb::SetStatementObserverForTesting(&Record);
  for (const Request& r : requests) {
    SCOPED_TRACE(r.kind);
    Statements().clear();
    auto component = pqcom::MakeObject<clsBillComponent>();
    std::string card = r.card;
    ASSERT_TRUE(component->InitBill(connectString(), card));
    // A new key's row, then the row advanced, then a preview; both ways of saving.
    EXPECT_NE(component->GetNumber(r.xml), "");
    EXPECT_NE(component->GetNumber(r.xml), "");
    EXPECT_NE(component->GetNumberWithOutMTS(r.xml), "");
    EXPECT_NE(component->GetNumber(r.xml, false), "");
    const std::vector<Seen> seen = std::move(Statements());
    Statements().clear();

    pqdb::SetStatementObserverForTesting(nullptr);
    std::set<std::string> lookups;
    for (const Seen& s : seen) {
      if (!lookups.insert(s.sql).second) continue;
      for (const std::vector<std::string>& plan : Plans(s)) {
        std::string shown;
        for (const std::string& line : plan) shown += "\n  " + line;
        EXPECT_FALSE(ReadsWhole(plan)) << s.sql << shown;
      }
    }
    // The counter's own statements were among them.
    bool counter = false;
    for (const std::string& sql : lookups) counter |= sql.find("VoucherHistory") != std::string::npos;
    EXPECT_TRUE(counter);
    pqdb::SetStatementObserverForTesting(&Record);
  }
}

PQ_INSTANTIATE_FOR_ENGINES(RequestPlans);

}  // namespace
#endif
