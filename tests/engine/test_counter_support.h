// Rows and documents for the tests of the number request and the serial counter: each
// test starts from the bare schema and writes only the rule, definitions and counters it
// needs.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/ModError.h"
#include "engine/SerialCounter.h"
#include "engine/SystemBeep.h"
#include "engine/clsBillNumber.h"
#include "platform/com/dispatch.h"
#include "platform/com/dispatch_object.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "tests/support/account_test.h"

namespace countertest {

using pqcom::Variant;

// A last error number the engine never records: it shows that a call left it alone.
constexpr std::int32_t kUntouched = 4242;

// Beeps of the number request, counted instead of sounded.
inline int& Beeps() {
  static int beeps = 0;
  return beeps;
}
inline void CountBeep() { ++Beeps(); }

// An account with the schema and no rows; beeps are counted, the last error is clear.
class BareAccountTest : public pqtest::AccountTest {
 protected:
  bool WithSample() const override { return false; }
  void SetUp() override {
    pqtest::AccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    previousBeep_ = SetSystemBeepHook(&CountBeep);
    Beeps() = 0;
    GetLastErr();
  }
  void TearDown() override {
    SetSystemBeepHook(previousBeep_);
    pqtest::AccountTest::TearDown();
  }

  // The same account with a lock time-out of a fraction of a second.
  std::string ImpatientConnectString() const {
    return connectString() +
           (engine() == pqdb::Engine::SQLite ? " timeout=1" : " options='-c lock_timeout=300'");
  }

 private:
  SystemBeepHook previousBeep_ = nullptr;
};

using Columns = std::initializer_list<std::pair<const char*, Variant>>;

// INSERT INTO table (columns) VALUES (bound values); names are the test's own constants.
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

// A bill type's rule row; the test sets the engine's fields afterwards as it needs.
inline void InsertRule(pqdb::Connection& db, const std::string& card) {
  Insert(db, "VoucherNumber", {{"CardNumber", card}, {"iStartNumber", 1}, {"GlideLen", 4}});
}

// A prefix kind of a bill type.
inline void InsertKind(pqdb::Connection& db, const std::string& card, const std::string& kind,
                       std::int32_t type, const std::string& archive = {}) {
  Insert(db, "VoucherPrefabricateview",
         {{"CardNumber", card},
          {"cContent", kind},
          {"iContentType", type},
          {"iPurpose", 2},
          {"cArchName", archive.empty() ? Variant::Null() : Variant(archive)}});
}

// Bill type 01 with one prefix, the department value of the document (a kind without
// conversion of its own), four characters of it and a serial of serialLen.
class DepartmentRuleTest : public BareAccountTest {
 protected:
  void SetUp() override {
    BareAccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto db = Open();
    InsertRule(*db, "01");
    InsertKind(*db, "01", "cDept", 4);
  }

  // The rule counts per department value when that is the serial basis, and with
  // receive/send serials in the rows of receive/send type 3. The counters start afresh.
  void UseDepartmentRule(bool basis, bool rdFlag, std::int32_t serialLen = 4) {
    auto db = Open();
    db->Execute("DELETE FROM VoucherHistory");
    db->Execute(
        "UPDATE VoucherNumber SET Prefix1 = 'cDept', Prefix1Len = 4, GlideLen = ?, "
        "Glide = ?, bRdFlag = ?, iIsRdVoucher = 3 WHERE CardNumber = '01'",
        {Variant(serialLen), Variant(basis ? "cDept" : ""), Variant(std::int32_t{rdFlag ? 1 : 0})});
  }
};

inline void InsertContrapose(pqdb::Connection& db, const std::string& key,
                             const std::string& seed, const std::string& code) {
  Insert(db, "VoucherContrapose",
         {{"cContent", key}, {"iContentType", 1}, {"cSeed", seed}, {"cCode", code}});
}

// The engine on a bill type of the account, loaded by Initlize.
inline pqcom::ComPtr<clsBillNumber> LoadEngine(const std::string& connect,
                                               const std::string& card) {
  auto engine = pqcom::MakeObject<clsBillNumber>();
  EXPECT_TRUE(engine->Initlize(connect, card));
  return engine;
}

inline std::string EscapeAttribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A document description: one prefix element per (kind code, value), in order.
inline std::string Document(std::initializer_list<std::pair<std::string, std::string>> values,
                            const std::string& root = "单据编号") {
  std::string xml = "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n<" + root +
                    " 单据类型='01'>\r\n";
  for (const auto& [kind, value] : values)
    xml += "<前缀 对象名称='" + EscapeAttribute(kind) + "' 对象类型='0' 种子='" +
           EscapeAttribute(value) + "'/>\r\n";
  return xml + "</" + root + ">";
}

// One VoucherHistory row as text; Null reads as "<null>".
struct CounterRow {
  std::string CardNumber, iRdFlagSeed, cContent, cContentRule, cSeed, cNumber;
  friend bool operator==(const CounterRow&, const CounterRow&) = default;
  friend std::ostream& operator<<(std::ostream& os, const CounterRow& r) {
    return os << "{" << r.CardNumber << ", " << r.iRdFlagSeed << ", " << r.cContent << ", "
              << r.cContentRule << ", " << r.cSeed << ", " << r.cNumber << "}";
  }
};

inline std::string Text(const Variant& v) { return v.IsNull() ? "<null>" : v.ToTextOr(); }

// Every counter row, in the order they were made.
inline std::vector<CounterRow> CounterRows(pqdb::Connection& db) {
  pqdb::Recordset rs = db.Query(
      "SELECT CardNumber, iRdFlagSeed, cContent, cContentRule, cSeed, cNumber FROM "
      "VoucherHistory ORDER BY AutoId");
  std::vector<CounterRow> rows;
  for (; !rs.IsEOF(); rs.MoveNext())
    rows.push_back({Text(rs.Field("CardNumber")), Text(rs.Field("iRdFlagSeed")),
                    Text(rs.Field("cContent")), Text(rs.Field("cContentRule")),
                    Text(rs.Field("cSeed")), Text(rs.Field("cNumber"))});
  return rows;
}

// While it lives, the first saving counter step that reaches `point` finds every counter
// row set to `number` by another session just before, as a concurrent request would
// leave it: at the start of the step (between a synchronisation's preview and its write)
// or between the step's read and its write. The latter only for steps without a
// transaction of their own, whose read holds no lock.
class ConcurrentAdvance {
 public:
  ConcurrentAdvance(std::string connect, std::string number, CounterHookPoint point) {
    State() = {std::move(connect), std::move(number), point, true};
    previous_ = SetCounterStepHookForTesting(&Hook);
  }
  ~ConcurrentAdvance() {
    SetCounterStepHookForTesting(previous_);
    State().armed = false;
  }
  ConcurrentAdvance(const ConcurrentAdvance&) = delete;
  ConcurrentAdvance& operator=(const ConcurrentAdvance&) = delete;

  bool happened() const { return !State().armed; }

 private:
  struct Armed {
    std::string connect, number;
    CounterHookPoint point = CounterHookPoint::BeforeRead;
    bool armed = false;
  };
  static Armed& State() {
    static Armed state;
    return state;
  }
  static void Hook(CounterHookPoint point) {
    Armed& s = State();
    if (!s.armed || point != s.point) return;
    s.armed = false;
    pqdb::Connection::Open(s.connect)->Execute("UPDATE VoucherHistory SET cNumber = ?",
                                               {Variant(s.number)});
  }

  CounterStepHook previous_ = nullptr;
};

}  // namespace countertest
