// Which counter row a request advances when more than one row matches its key: a
// bill-type counter matches the receive/send rows made for its card, basis kind and key
// too (both can exist, the two unique keys being partial), and an account without the
// unique keys may hold two rows of one key. Every request, through both calls and on both
// engines, advances the same one row (the bill type's own row before a receive/send row,
// then the oldest) and leaves the others as they were; previews show that row's next
// number, and a given number raises that row alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clsBillComponent.h"
#include "tests/engine/test_counter_support.h"

namespace {

using pqcom::Variant;

// A counter row as the test stores it; nullptr stands for Null.
struct Row {
  const char* card;
  const char* rdType;
  const char* content;
  const char* seed;
  const char* number;
};

struct Case {
  const char* what;
  bool basis;   // the department is the serial basis
  bool rdFlag;  // serials per receive/send type 3
  std::vector<Row> rows;
  std::size_t chosen;  // the row the requests advance
  const char* next;    // its next number
};

class CounterChoice : public countertest::DepartmentRuleTest {
 protected:
  static Variant Text(const char* v) { return v == nullptr ? Variant::Null() : Variant(v); }

  void Store(const Case& c) {
    UseDepartmentRule(c.basis, c.rdFlag);
    auto db = Open();
    for (const Row& r : c.rows)
      countertest::Insert(
          *db, "VoucherHistory",
          {{"CardNumber", Text(r.card)},
           {"iRdFlagSeed", r.rdType == nullptr ? Variant::Null() : Variant(std::stoi(r.rdType))},
           {"cContent", Text(r.content)},
           {"cSeed", Text(r.seed)},
           {"cNumber", Text(r.number)}});
  }

  std::vector<std::string> Numbers() {
    std::vector<std::string> numbers;
    for (const countertest::CounterRow& row : countertest::CounterRows(*Open()))
      numbers.push_back(row.cNumber);
    return numbers;
  }

  // The requests of a host through one of the two calls, and previews, on rows stored
  // afresh: each advances the chosen row alone.
  void Check(const Case& c) {
    for (const bool withOutMTS : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (withOutMTS ? ", GetNumberWithOutMTS" : ", GetNumber"));
      Store(c);
      std::vector<std::string> expected;
      for (const Row& r : c.rows) expected.push_back(r.number);

      auto component = pqcom::MakeObject<clsBillComponent>();
      std::string card = "01";
      ASSERT_TRUE(component->InitBill(connectString(), card));
      const std::string xml = "<单据编号><前缀 对象名称='cDept' 种子='K001'/></单据编号>";
      const auto code = [](long long n) {
        const std::string s = std::to_string(n);
        return "K001" + std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
      };
      const long long next = std::stoll(c.next);
      EXPECT_EQ(component->GetNumber(xml, false), code(next));
      for (long long n = next; n < next + 2; ++n) {
        EXPECT_EQ(withOutMTS ? component->GetNumberWithOutMTS(xml) : component->GetNumber(xml),
                  code(n));
        expected[c.chosen] = std::to_string(n);
        EXPECT_EQ(Numbers(), expected);
        EXPECT_EQ(component->GetNumber(xml, false), code(n + 1));
      }

      // A synchronisation's given number raises the same row.
      const CounterRule rule{"01", c.rdFlag, 3, c.basis ? "cDept" : "", "", "1"};
      EXPECT_EQ(SerialCounter(connectString(), rule).Step("K001", true, "2000", withOutMTS),
                "2000");
      expected[c.chosen] = "2000";
      EXPECT_EQ(Numbers(), expected);
    }
  }
};

// A bill type's own row goes before a receive/send row made for its card, basis kind and
// key, whichever is older, also where the own row holds a number that only the engine
// reads ("2.0", taken by the step's read and compare-and-set rather than by its single
// statement).
TEST_P(CounterChoice, OwnRowBeforeReceiveSendRow) {
  const Case cases[] = {
      {"with basis, receive/send row older",
       true,
       false,
       {{"01", "3", "cDept", "K001", "900"}, {"01", nullptr, "cDept", "K001", "2"}},
       1,
       "3"},
      {"with basis, own row older",
       true,
       false,
       {{"01", nullptr, "cDept", "K001", "2"}, {"01", "3", "cDept", "K001", "900"}},
       0,
       "3"},
      {"with basis, own row not plain",
       true,
       false,
       {{"01", "3", "cDept", "K001", "900"}, {"01", nullptr, "cDept", "K001", "2.0"}},
       1,
       "3"},
      {"without basis",
       false,
       false,
       {{"01", "3", nullptr, nullptr, "900"}, {"01", nullptr, nullptr, nullptr, "2"}},
       1,
       "3"},
  };
  for (const Case& c : cases) Check(c);
}

// Without the unique keys an account may hold two rows of one key: the oldest counts.
TEST_P(CounterChoice, OldestOfTwoRowsOfOneKey) {
  {
    auto db = Open();
    db->Execute("DROP INDEX VoucherHistory_BillKey");
    db->Execute("DROP INDEX VoucherHistory_RdKey");
  }
  const Case cases[] = {
      {"bill type with basis",
       true,
       false,
       {{"01", nullptr, "cDept", "K001", "5"}, {"01", nullptr, "cDept", "K001", "2"}},
       0,
       "6"},
      {"bill type without basis",
       false,
       false,
       {{"01", nullptr, nullptr, nullptr, "2"}, {"01", nullptr, nullptr, nullptr, "5"}},
       0,
       "3"},
      {"receive/send type with basis",
       true,
       true,
       {{"01", "3", "cDept", "K001", "5"}, {"02", "3", "cDept", "K001", "2"}},
       0,
       "6"},
      {"receive/send type without basis",
       false,
       true,
       {{nullptr, "3", nullptr, nullptr, "2"}, {nullptr, "3", nullptr, nullptr, "5.0"}},
       0,
       "3"},
  };
  for (const Case& c : cases) Check(c);
}

// A table with no index at all, not even a primary key on AutoId (an account made
// elsewhere, or a copy of the table without its constraints): AutoId may then repeat
// across keys, or be Null where the column has no default, as in the rows the step
// makes itself. A request still advances its own key's row alone, and a key whose row
// has no AutoId goes on counting.
TEST_P(CounterChoice, TableWithoutPrimaryKey) {
  {
    auto db = Open();
    db->Execute("DROP TABLE VoucherHistory");
    db->Execute(
        "CREATE TABLE VoucherHistory (AutoId INTEGER, CardNumber VARCHAR(30), iRdFlagSeed "
        "INTEGER, cContent VARCHAR(30), cContentRule VARCHAR(60), cSeed VARCHAR(100), cNumber "
        "VARCHAR(30))");
  }
  const CounterRule rule{"01", false, 0, "", "", "1"};
  for (const bool withOutMTS : {false, true}) {
    SCOPED_TRACE(withOutMTS ? "without transaction" : "in a transaction");
    const SerialCounter counter(connectString(), rule);
    // Another key's row, listed first, shares the counter row's AutoId.
    Open()->Execute("DELETE FROM VoucherHistory");
    Open()->Execute(
        "INSERT INTO VoucherHistory (AutoId, CardNumber, cNumber) VALUES (7, '02', '100')");
    Open()->Execute(
        "INSERT INTO VoucherHistory (AutoId, CardNumber, cNumber) VALUES (7, '01', '5')");
    EXPECT_EQ(counter.Step("", true, {}, withOutMTS), "6");
    EXPECT_EQ(counter.Step("", true, "50", withOutMTS), "50");
    EXPECT_EQ(counter.Step("", true, {}, withOutMTS), "51");
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"100", "51"}));

    // The step's own first row has no AutoId.
    Open()->Execute("DELETE FROM VoucherHistory");
    EXPECT_EQ(counter.Step("", true, {}, withOutMTS), "1");
    EXPECT_EQ(counter.Step("", true, {}, withOutMTS), "2");
    EXPECT_EQ(counter.Step("", false, {}, withOutMTS), "3");
    EXPECT_EQ(counter.Step("", true, "40", withOutMTS), "40");
    EXPECT_EQ(counter.Step("", true, {}, withOutMTS), "41");
    EXPECT_EQ(Numbers(), std::vector<std::string>{"41"});

    // Two rows of the key that the order cannot tell apart, with numbers of their own:
    // the server may list either first from one step to the next, so no code is issued.
    for (const char* autoId : {"NULL", "7"}) {
      SCOPED_TRACE(std::string("AutoId ") + autoId);
      Open()->Execute("DELETE FROM VoucherHistory");
      for (const char* number : {"5", "9"})
        Open()->Execute(std::string("INSERT INTO VoucherHistory (AutoId, CardNumber, cNumber) "
                                    "VALUES (") + autoId + ", '01', '" + number + "')");
      EXPECT_EQ(counter.Step("", true, {}, withOutMTS), std::nullopt);
      EXPECT_EQ(counter.Step("", true, {}, withOutMTS), std::nullopt);
      EXPECT_EQ(counter.Step("", false, {}, withOutMTS), std::nullopt);
    }
  }
}

#ifdef PQ_TEST_HOOKS
std::vector<std::string>& CounterStatements() {
  static std::vector<std::string> seen;
  return seen;
}

void RecordCounterStatement(std::string_view sql, const std::vector<Variant>&) {
  for (const std::string_view start : {"WITH", "UPDATE VoucherHistory"})
    if (sql.substr(0, start.size()) == start) CounterStatements().emplace_back(start);
}

// On PostgreSQL a key of one row is advanced by one scan of its index; the statement that
// does so fails, writing nothing, on a key of several rows, which then costs that failure
// once per process and afterwards goes straight to the statement that chooses the row.
TEST_P(CounterChoice, KeyOfSeveralRowsCostsOneFailedStatementPerProcess) {
  if (engine() != pqdb::Engine::PostgreSQL) GTEST_SKIP() << "one statement on PostgreSQL only";
  Store({"", true, false,
         {{"01", nullptr, "cDept", "K901", "1"},
          {"01", "3", "cDept", "K902", "900"},
          {"01", nullptr, "cDept", "K902", "1"}},
         0, ""});
  const SerialCounter counter(connectString(), CounterRule{"01", false, 3, "cDept", "", "1"});
  const std::vector<std::string> alone{"WITH"}, failed{"WITH", "UPDATE VoucherHistory"},
      chosen{"UPDATE VoucherHistory"};
  struct Step {
    const char* key;
    const char* number;
    std::vector<std::string> statements;
  };
  const Step steps[] = {{"K901", "2", alone},  {"K901", "3", alone},  {"K902", "2", failed},
                        {"K902", "3", chosen}, {"K902", "4", chosen}, {"K901", "4", alone}};
  const pqdb::StatementObserver before = pqdb::SetStatementObserverForTesting(&RecordCounterStatement);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    CounterStatements().clear();
    EXPECT_EQ(counter.Step(step.key, true, {}, false), step.number);
    EXPECT_EQ(CounterStatements(), step.statements);
  }
  pqdb::SetStatementObserverForTesting(before);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"4", "900", "4"}));
}
#endif

// A row of the key that is not the counter, held by another transaction, does not stop the
// key's steps: the statement for a key of one row waits for it in vain, and the step then
// takes the statement that chooses, which touches the counter row alone.
TEST_P(CounterChoice, OtherRowOfTheKeyHeldElsewhere) {
  if (engine() != pqdb::Engine::PostgreSQL) GTEST_SKIP() << "row locks on PostgreSQL only";
  Store({"", true, false,
         {{"01", nullptr, "cDept", "L1", "5"}, {"01", "3", "cDept", "L1", "900"}},
         0, ""});
  auto holder = Open();
  holder->BeginTrans(pqdb::TransactionIntent::Write);
  holder->Execute("UPDATE VoucherHistory SET cNumber = cNumber WHERE iRdFlagSeed = 3");
  const SerialCounter counter(ImpatientConnectString(),
                              CounterRule{"01", false, 3, "cDept", "", "1"});
  EXPECT_EQ(counter.Step("L1", true, {}, false), "6");
  EXPECT_EQ(counter.Step("L1", true, {}, true), "7");
  holder->RollbackTrans();
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"7", "900"}));
}

PQ_INSTANTIATE_FOR_ENGINES(CounterChoice);

}  // namespace
