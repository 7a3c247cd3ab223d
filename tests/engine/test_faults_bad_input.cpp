// Hostile input through the component, on both engines: descriptions that are not XML or
// attack the parser, values and kind codes full of SQL meta-characters, control
// characters and 100,000-character texts, and synchronisation names that are not plain
// names. Each gives its documented result and error number, and the database shows no
// effect beyond the counter step the request was entitled to.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/clsBillComponent.h"
#include "tests/engine/test_counter_support.h"

namespace {

using countertest::CounterRow;
using countertest::CounterRows;
using countertest::kUntouched;
using pqcom::Variant;

constexpr std::int32_t kNoError = 0;  // what GetLastErrorA gives after a clean request
constexpr std::int32_t kBadName = pqcom::err::kInvalidProcedureCall;
constexpr std::int32_t kNotLoaded = pqcom::err::kInvalidProcedureCall;  // a description

// An attribute value as XML writes it: markup characters as entities, and the white
// space that attribute normalisation would turn into blanks as character references.
std::string Attr(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

using Values = std::vector<std::pair<std::string, std::string>>;  // (kind code, value)

std::string Describe(const Values& values) {
  std::string xml = "<?xml version='1.0' encoding='utf-8'?><单据编号 单据类型='01'>";
  for (const auto& [kind, value] : values)
    xml += "<前缀 对象名称='" + Attr(kind) + "' 种子='" + Attr(value) + "'/>";
  return xml + "</单据编号>";
}

// Printable ASCII that does not compress: a repeated letter would squeeze a long key
// into any index.
std::string NoiseText(std::size_t n) {
  std::mt19937 rng(100000);
  std::string s(n, ' ');
  for (char& c : s) c = static_cast<char>('!' + rng() % 94);
  return s;
}

// The tables a request or synchronisation may read, with their row counts, and every
// counter row: what "no SQL effect" is checked against.
struct Snapshot {
  std::map<std::string, std::int64_t> counts;
  std::vector<CounterRow> counters;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
    for (const auto& [table, n] : s.counts) os << table << "=" << n << " ";
    for (const CounterRow& r : s.counters) os << r << " ";
    return os;
  }
};

Snapshot Take(pqdb::Connection& db) {
  Snapshot s;
  for (const char* table : {"VoucherNumber", "VoucherHistory", "VoucherContrapose",
                            "VoucherPrefabricateview", "customer", "SyncBill",
                            "PQSYSTEM.SX_User", "PQSYSTEM.sx_account"})
    s.counts[table] = db.Query(std::string("SELECT COUNT(*) FROM ") + table).Field(0).ToLong();
  s.counters = CounterRows(db);
  return s;
}

// Bill type 01: slot 1 an archive over customers (C001 has the contrapose code 01),
// slot 2 a department kind that passes its value through, each of length 4, a serial of
// 4 and, unless a test sets one, no serial basis. SyncBill is a business table of codes.
class FaultBadInput : public countertest::BareAccountTest {
 protected:
  void SetUp() override {
    countertest::BareAccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto db = Open();
    countertest::InsertRule(*db, "01");
    countertest::InsertKind(*db, "01", "cCusCode", 1, "customer");
    countertest::InsertKind(*db, "01", "cDept", 4);
    countertest::InsertContrapose(*db, "customer", "C001", "01");
    countertest::Insert(*db, "customer", {{"cCusCode", "C001"}, {"cCusName", "one"}});
    db->Execute("CREATE TABLE SyncBill (cCode VARCHAR(40))");
    SetRule("cCusCode", "cDept", "");
  }

  void SetRule(const std::string& prefix1, const std::string& prefix2, const std::string& glide) {
    Open()->Execute(
        "UPDATE VoucherNumber SET Prefix1 = ?, Prefix1Len = 4, Prefix2 = ?, Prefix2Len = 4, "
        "Glide = ?, GlideLen = 4 WHERE CardNumber = '01'",
        {Variant(prefix1), Variant(prefix2), Variant(glide)});
    component = pqcom::MakeObject<clsBillComponent>();
    std::string card = "01";
    ASSERT_TRUE(component->InitBill(connectString(), card));
  }

  Snapshot Now() { return Take(*Open()); }

  pqcom::ComPtr<clsBillComponent> component;
};

// A description that does not load is an argument the request cannot take: 5.
TEST_P(FaultBadInput, DescriptionsThatDoNotLoadTouchNothingAndRecord5) {
  const std::string tail = "<前缀 对象名称='cCusCode' 种子='C001'/><前缀 对象名称='cDept' 种子='D1'/>";
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"empty", ""},
      {"plain text", "C001 D1"},
      {"SQL", "'; DELETE FROM VoucherHistory; --"},
      {"unclosed root", "<单据编号>" + tail},
      {"entity expansion",
       "<?xml version='1.0'?><!DOCTYPE d [<!ENTITY a 'aaaaaaaaaaaaaaaa'>"
       "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
       "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
       "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>]>"
       "<单据编号><前缀 对象名称='cCusCode' 种子='C001'/><前缀 对象名称='cDept' 种子='&d;'/>"
       "</单据编号>"},
      {"external entity",
       "<?xml version='1.0'?><!DOCTYPE d [<!ENTITY x SYSTEM 'file:///etc/hostname'>]>"
       "<单据编号><前缀 对象名称='cCusCode' 种子='C001'/><前缀 对象名称='cDept' 种子='&x;'/>"
       "</单据编号>"},
      {"external DTD",
       "<?xml version='1.0'?><!DOCTYPE d SYSTEM 'http://127.0.0.1:9/d.dtd'><单据编号>" + tail +
           "</单据编号>"},
      {"control character", "<单据编号><前缀 对象名称='cCusCode' 种子='C001'/>"
                            "<前缀 对象名称='cDept' 种子='D\x01'/></单据编号>"},
      {"control character reference", "<单据编号><前缀 对象名称='cCusCode' 种子='C001'/>"
                                      "<前缀 对象名称='cDept' 种子='D&#1;'/></单据编号>"},
      {"NUL", std::string("<单据编号>") + tail + '\0' + "</单据编号>"},
      {"not UTF-8", "<单据编号><前缀 对象名称='cCusCode' 种子='C001'/>"
                    "<前缀 对象名称='cDept' 种子='\xC3\x28'/></单据编号>"},
  };
  component->GetNumber(Describe({{"cCusCode", "C001"}, {"cDept", "D1"}}));  // a counter row
  ASSERT_EQ(component->GetLastErrorA(), kNoError);
  const Snapshot before = Now();
  for (const auto& [what, text] : texts) {
    for (bool save : {true, false}) {
      SetLastErr(kUntouched);
      EXPECT_EQ(component->GetNumber(text, save), "") << what;
      EXPECT_EQ(component->GetLastErrorA(), kNotLoaded) << what;
      EXPECT_EQ(component->GetNumberWithOutMTS(text, save), "") << what;
      EXPECT_EQ(component->GetLastErrorA(), kNotLoaded) << what;
    }
  }
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(component->GetNumber(Describe({{"cCusCode", "C001"}, {"cDept", "D1"}})), "01D10002");
}

// Values go into statements as parameters: whatever they hold, an archive value without
// contrapose code stands in the code cut to the slot's length with the warning 2004, and
// a value that passes through stands in the code as the document gave it.
TEST_P(FaultBadInput, HostileValuesAreDataNotStatements) {
  const std::string huge = NoiseText(100'000);
  struct Case {
    const char* what;
    std::string customer, dept;
    std::string prefix;  // the code without its serial
    std::int32_t error;
  };
  const Case cases[] = {
      {"quotes and statements", "C001' OR '1'='1", "'; DROP TABLE VoucherHistory; --",
       "C001'; DROP TABLE VoucherHistory; --", billerr::kPrefixNotConverted},
      {"comments and terminators", "C0/*", "D1*/;\\", "C0/*D1*/;\\", billerr::kPrefixNotConverted},
      {"placeholders of every style", "?", "? :p $1 @p %s {0}", "000?? :p $1 @p %s {0}",
       billerr::kPrefixNotConverted},
      {"pattern characters", "C%", "%_[^]*", "00C%%_[^]*", billerr::kPrefixNotConverted},
      {"a converting archive value and double quotes", "C001", "\"D\"\"1\"", "01\"D\"\"1\"",
       kNoError},
      {"tab, line feed, carriage return, DEL, C1 controls", "C001", "\t\n\r\x7f\xC2\x85",
       "01\t\n\r\x7f\xC2\x85", kNoError},
      {"100,000 characters in each slot", huge, huge, huge.substr(0, 4) + huge,
       billerr::kPrefixNotConverted},
  };
  int issued = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string xml = Describe({{"cCusCode", c.customer}, {"cDept", c.dept}});
    char serial[8];
    std::snprintf(serial, sizeof serial, "%04d", issued + 1);
    EXPECT_EQ(component->GetNumber(xml, false), c.prefix + serial);
    EXPECT_EQ(component->GetLastErrorA(), c.error);
    const std::string code = (issued % 2 == 0) ? component->GetNumber(xml)
                                                : component->GetNumberWithOutMTS(xml);
    EXPECT_EQ(code, c.prefix + serial);
    EXPECT_EQ(component->GetLastErrorA(), c.error);
    ++issued;
  }
  // One counter row, advanced once per saving request; every other table as it was.
  const Snapshot after = Now();
  EXPECT_EQ(after.counters, (std::vector<CounterRow>{{"01", "<null>", "<null>", "<null>",
                                                      "<null>", std::to_string(issued)}}));
  EXPECT_EQ(after.counts.at("VoucherContrapose"), 1);
  EXPECT_EQ(after.counts.at("customer"), 1);
  EXPECT_EQ(after.counts.at("VoucherNumber"), 1);
}

// The serial basis keys the counter by the value itself: the hostile value is the key of
// a row of its own, stored exactly.
TEST_P(FaultBadInput, HostileSerialBasisValueKeysARowOfItsOwn) {
  SetRule("cCusCode", "cDept", "cDept");
  const std::vector<std::string> keys = {"'; DELETE FROM VoucherHistory; --", "?", "D1' OR 'x'='x",
                                         "\t\r\n", "\\'\\\"%_"};
  for (const std::string& key : keys) {
    const std::string xml = Describe({{"cCusCode", "C001"}, {"cDept", key}});
    EXPECT_EQ(component->GetNumber(xml), "01" + key + "0001");
    EXPECT_EQ(component->GetNumberWithOutMTS(xml), "01" + key + "0002");
  }
  EXPECT_EQ(component->GetLastErrorA(), kNoError);
  const std::vector<CounterRow> rows = CounterRows(*Open());
  ASSERT_EQ(rows.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(rows[i], (CounterRow{"01", "<null>", "cDept", "", keys[i], "2"}));
}

// A key of 100,000 characters that do not compress: SQLite stores it, PostgreSQL cannot
// index it. Where it cannot be stored the request says so, and either way the next
// request is served.
TEST_P(FaultBadInput, SerialBasisValueOf100000Characters) {
  SetRule("cCusCode", "cDept", "cDept");
  const std::string key = NoiseText(100'000);
  const std::string code = component->GetNumber(Describe({{"cCusCode", "C001"}, {"cDept", key}}));
  const std::int32_t error = component->GetLastErrorA();
  if (engine() == pqdb::Engine::SQLite) {
    EXPECT_EQ(code, "01" + key + "0001");
    EXPECT_EQ(error, kNoError);
    ASSERT_EQ(CounterRows(*Open()).size(), 1u);
    EXPECT_EQ(CounterRows(*Open())[0].cSeed, key);
  } else {
    EXPECT_EQ(code, "");
    EXPECT_EQ(error, billerr::kNoSerial);
    EXPECT_TRUE(CounterRows(*Open()).empty());
  }
  EXPECT_EQ(component->GetNumber(Describe({{"cCusCode", "C001"}, {"cDept", "D1"}})), "01D10001");
}

// Kind codes reach statements as the contrapose key and as the counter's basis kind, and
// are compared with element attributes: all as data.
TEST_P(FaultBadInput, HostileKindCodesAreDataNotStatements) {
  const std::string archive = "k'; DELETE FROM customer; --";
  const std::string dept = "k\"]|//前缀[@种子='?";
  auto db = Open();
  countertest::InsertKind(*db, "01", archive, 1, "customer");
  countertest::InsertKind(*db, "01", dept, 4);
  SetRule(archive, dept, dept);
  const Snapshot before = Now();

  const std::string xml = Describe({{archive, "C001"}, {dept, "D1"}});
  EXPECT_EQ(component->GetNumber(xml), "01D10001");
  EXPECT_EQ(component->GetNumberWithOutMTS(xml), "01D10002");
  EXPECT_EQ(component->GetLastErrorA(), kNoError);

  Snapshot after = Now();
  EXPECT_EQ(after.counters, (std::vector<CounterRow>{{"01", "<null>", dept, "", "D1", "2"}}));
  after.counters = before.counters;
  after.counts["VoucherHistory"] = before.counts.at("VoucherHistory");
  EXPECT_EQ(after, before);
}

// ---- synchronisation ------------------------------------------------------------------

class FaultBadSyncInput : public FaultBadInput {
 protected:
  void SetUp() override {
    FaultBadInput::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto db = Open();
    // The rule's codes have 12 characters: two slots of 4 and a serial of 4.
    for (const char* code : {"0100D1000041", "0100D1000057", "XXXXXXXX0099", "01D10007"})
      db->Execute("INSERT INTO SyncBill (cCode) VALUES (?)", {Variant(code)});
  }
};

TEST_P(FaultBadSyncInput, NamesThatAreNotPlainAreRefusedWithNoEffect) {
  const std::string plainTable = "SyncBill", plainField = "cCode";
  const std::vector<std::string> names = {
      "SyncBill'",           "\"SyncBill\"",       "Sync\"\"Bill",      "`SyncBill`",
      "[SyncBill]",          "Sync Bill",          " SyncBill",         "SyncBill ",
      "SyncBill;",           "SyncBill; DROP TABLE customer", "SyncBill--", "SyncBill\t",
      "SyncBill\n",          "SyncBill\r",         std::string("Sync\0Bill", 9),
      "SyncBill/**/",        "SyncBill.cCode",     "Sync\xE2\x80\x99" "Bill",  // a typographic quote
      "",                    std::string(100'000, 'S') + ";",
  };
  const Snapshot before = Now();
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 40));
    for (const auto& [table, field] :
         {std::pair{name, plainField}, std::pair{plainTable, name}}) {
      EXPECT_FALSE(component->DataSynchronization(table, field, "0100D1000001", "", ""));
      EXPECT_EQ(component->GetLastErrorA(), kBadName);
    }
  }
  // A plain name of 100,000 letters passes the check and names no table: the scan cannot
  // run, which the synchronisation reports with the database's error number.
  EXPECT_FALSE(component->DataSynchronization(std::string(100'000, 'S'), plainField,
                                              "0100D1000001", "", ""));
  EXPECT_NE(component->GetLastErrorA(), kNoError);
  EXPECT_EQ(Now(), before);
}

// The document code and the serial basis value are parameters: a code of another prefix
// selects nothing of its own, and a basis value keys a counter row of its own.
TEST_P(FaultBadSyncInput, HostileCodeAndBasisValueAreData) {
  SetRule("cCusCode", "cDept", "cDept");
  const std::string code = "01' OR ''='";
  const std::string seed = "D1'; DELETE FROM SyncBill; --";
  const Snapshot before = Now();
  EXPECT_TRUE(component->DataSynchronization("SyncBill", "cCode", code, seed, ""));
  EXPECT_EQ(component->GetLastErrorA(), kNoError);
  EXPECT_TRUE(component->DataSynchronization("SyncBill", "cCode", NoiseText(100'000),
                                             NoiseText(100), ""));
  EXPECT_EQ(component->GetLastErrorA(), kNoError);

  // Neither code selects a prefix of its own, so the maximum over every prefix stands;
  // only the counter of each key was written.
  const Snapshot after = Now();
  ASSERT_EQ(after.counters.size(), 2u);
  EXPECT_EQ(after.counters[0], (CounterRow{"01", "<null>", "cDept", "", seed, "99"}));
  EXPECT_EQ(after.counters[1], (CounterRow{"01", "<null>", "cDept", "", NoiseText(100), "99"}));
  Snapshot rest = after;
  rest.counters = before.counters;
  rest.counts["VoucherHistory"] = before.counts.at("VoucherHistory");
  EXPECT_EQ(rest, before);
}

PQ_INSTANTIATE_FOR_ENGINES(FaultBadInput);
PQ_INSTANTIATE_FOR_ENGINES(FaultBadSyncInput);

}  // namespace
