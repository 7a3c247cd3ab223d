// The number request on both engines: rules and documents against the codes they give
// and the last error numbers they record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/test_counter_support.h"

namespace {

using countertest::CounterRow;
using countertest::CounterRows;
using countertest::Document;
using countertest::kUntouched;
using pqcom::Variant;

// Run sets the last error to kUntouched before every request, so expecting kNone means the request
// left the error number alone.
constexpr std::int32_t kNone = kUntouched;  // the request records nothing

using Values = std::vector<std::pair<std::string, std::string>>;

// One GetNumber call: the document's kind/value pairs, the code expected, the last error expected,
// the second argument, and the document's root element name.
struct Request {
  Values doc;
  std::string code;
  std::int32_t error = kNone;
  // Passed as GetNumber's second argument; the preview case shows that false neither makes nor
  // advances a counter row.
  bool save = true;
  std::string root = "单据编号";
};

// One rule set on a freshly loaded engine, its requests asked in order on that one engine, then
// the beeps and counter rows expected after all of them.
struct Case {
  const char* what;
  std::function<void(clsBillNumber&)> rule;
  std::vector<Request> requests;
  std::vector<std::string> counterKeys;  // cSeed of the rows afterwards, "<null>" for none
  // Runs on the emptied VoucherHistory before the engine is loaded, to seed counter rows a case
  // needs.
  std::function<void(pqdb::Connection&)> before = nullptr;
  // Beeps counted over all requests of the case; the serial length 0 case expects 2, one for each
  // failing request.
  int beeps = 0;
};

// Takes Document's empty text for the root, cuts its closing tag, adds one 前缀 element per pair
// with the kind as 对象名称 and the value as 种子, then closes again.
std::string Xml(const Values& values, const std::string& root = "单据编号") {
  std::string text = Document({}, root);
  const std::string close = "</" + root + ">";
  // Requires Document's text to end exactly with the closing tag; otherwise this erase would cut
  // other characters.
  text.erase(text.size() - close.size());
  for (const auto& [kind, value] : values)
    text += "<前缀 对象名称='" + countertest::EscapeAttribute(kind) + "' 种子='" +
            countertest::EscapeAttribute(value) + "'/>\r\n";
  // Pairs keep their order, and a kind absent from the list gives no element at all, which the
  // missing-value cases rely on.
  return text + close;
}

// Kinds of bill type 01: an archive over customers (with contrapose codes for C001 and
// C002), a constant text, a date, and a department kind without conversion of its own.
class NumberRequest : public countertest::BareAccountTest {
 protected:
  // Returns before touching the database when the base setup skipped this engine or failed
  // fatally.
  void SetUp() override {
    countertest::BareAccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto db = Open();
    countertest::InsertRule(*db, "01");
    countertest::InsertKind(*db, "01", "cCusCode", 1, "customer");
    countertest::InsertKind(*db, "01", "cConst", 5);
    countertest::InsertKind(*db, "01", "dDate", 2);
    countertest::InsertKind(*db, "01", "cDept", 4);
    // C001 converts to 01 and C002 to 02; any other customer value has no contrapose code and
    // gives kPrefixNotConverted.
    countertest::InsertContrapose(*db, "customer", "C001", "01");
    countertest::InsertContrapose(*db, "customer", "C002", "02");
  }

  // Every case runs inside one test on the same account, so each starts by emptying
  // VoucherHistory; the rule is applied after loading, so it overrides what the engine read for
  // card 01.
  void Run(const Case& c) {
    SCOPED_TRACE(c.what);
    auto db = Open();
    db->Execute("DELETE FROM VoucherHistory");
    if (c.before) c.before(*db);
    auto engine = countertest::LoadEngine(connectString(), "01");
    c.rule(*engine);
    // Reset after the load and the rule, so only beeps made by the requests count.
    countertest::Beeps() = 0;
    for (const Request& r : c.requests) {
      // Reset for each request, so an expected kNone proves this request recorded nothing, not
      // merely an earlier one.
      SetLastErr(kUntouched);
      EXPECT_EQ(engine->GetNumber(Xml(r.doc, r.root), r.save), r.code);
      // The code is streamed with the failure to show which request of the case broke.
      EXPECT_EQ(GetLastErr(), r.error) << r.code;
    }
    EXPECT_EQ(countertest::Beeps(), c.beeps);
    std::vector<std::string> keys;
    // The keys are compared in the order CounterRows gives them; "" is a row whose key is the
    // empty string, unlike "<null>".
    for (const CounterRow& row : CounterRows(*db)) keys.push_back(row.cSeed);
    EXPECT_EQ(keys, c.counterKeys);
  }
};

// Sets the kind, length and rule of prefix slot 1; the rule defaults to empty.
void Slot1(clsBillNumber& e, const char* kind, std::int32_t len, const char* rule = "") {
  e.Prefix1 = kind;
  e.Prefix1Len = len;
  e.Prefix1Rule = rule;
}

// Slot 1 shows year and month, so 2005-08-10 with the four-digit serial gives 2005080001; the
// glide rule alone decides the counter key, e.g. 月 keys 200508 and 年 keys 2005.
void DateBasis(clsBillNumber& e, const char* glideRule) {
  Slot1(e, "dDate", 6, "年月");
  e.Glide = "dDate";
  e.GlideRule = glideRule;
}

TEST_P(NumberRequest, RulesAndDocumentsGiveCodes) {
  // The day case pairs this with "2005-08-10" without a time; both key 20050810, so the second one
  // counts on to 0002.
  const std::string noon = "2005-08-10T12:00:00";
  const Case cases[] = {
      {"slots 1 and 3, a new counter",
       [](clsBillNumber& e) {
         // Trace of the first request: C001 converts to 01, the constant adds X, the serial 0001
         // follows, giving 01X0001; with no basis both requests share one row with a null key.
         Slot1(e, "cCusCode", 2);
         e.Prefix3 = "cConst";
         e.Prefix3Len = 1;
         e.Prefix3Rule = "X";
       },
       {{{{"cCusCode", "C001"}, {"cConst", "X"}}, "01X0001"},
        {{{"cCusCode", "C002"}, {"cConst", "X"}}, "02X0002"}},
       {"<null>"}},
      {"no contrapose code: padded to the length",
       [](clsBillNumber& e) { Slot1(e, "cCusCode", 6); },
       {{{{"cCusCode", "C009"}}, "00C0090001", billerr::kPrefixNotConverted}},
       {"<null>"}},
      {"no contrapose code: cut to the length",
       [](clsBillNumber& e) { Slot1(e, "cCusCode", 3); },
       {{{{"cCusCode", "C009"}}, "C000001", billerr::kPrefixNotConverted}},
       {"<null>"}},
      {"no contrapose code: double-byte characters cut by characters",
       [](clsBillNumber& e) { Slot1(e, "cCusCode", 3); },
       {{{{"cCusCode", "华东"}}, "华东0001", billerr::kPrefixNotConverted}},
       {"<null>"}},
      {"no contrapose code: a character outside the code page counts one byte",
       [](clsBillNumber& e) { Slot1(e, "cCusCode", 4); },
       {{{{"cCusCode", "a😀"}}, "00a😀0001", billerr::kPrefixNotConverted},
        {{{"cCusCode", "™xyzw"}}, "™xyz0002", billerr::kPrefixNotConverted}},
       {"<null>"}},
      {"a value of blanks is a value",
       [](clsBillNumber& e) { Slot1(e, "cDept", 2); },
       {{{{"cDept", "  "}}, "  0001"}},
       {"<null>"}},
      {"the root element is the host's",
       [](clsBillNumber& e) { Slot1(e, "cDept", 2); },
       {{{{"cDept", "D1"}}, "D10001", kNone, true, "票据"}},
       {"<null>"}},
      {"a serial wider than the serial length",
       [](clsBillNumber& e) { Slot1(e, "cDept", 2); },
       {{{{"cDept", "D1"}}, "", billerr::kSerialTooLong}},
       {"<null>"},
       [](pqdb::Connection& db) {
         // With 9999 stored, the next serial needs five digits, more than the four the codes show,
         // so the request gives no code, records kSerialTooLong and beeps once.
         countertest::Insert(db, "VoucherHistory", {{"CardNumber", "01"}, {"cNumber", "9999"}});
       },
       1},
      {"serial length 0",
       [](clsBillNumber& e) {
         Slot1(e, "cDept", 2);
         // No serial fits in length 0, so both requests fail and no counter row is made.
         e.GlideLen = 0;
       },
       {{{{"cDept", "D1"}}, "", billerr::kSerialTooLong}, {{{"cDept", "D1"}}, "", billerr::kSerialTooLong}},
       {},  // no serial fits: none is spent
       nullptr,
       2},
      {"lengths of a million characters and more fail before anything is counted",
       [](clsBillNumber& e) {
         // The length check comes first: C009 would otherwise record kPrefixNotConverted, and
         // neither the saving request nor the preview makes a row.
         Slot1(e, "cCusCode", 2147483647);
         e.Prefix2 = "cDept";
         e.Prefix2Len = 2;
       },
       {{{{"cCusCode", "C009"}, {"cDept", "D1"}}, "", billerr::kLengthTooLarge},
        {{{"cCusCode", "C001"}, {"cDept", "D1"}}, "", billerr::kLengthTooLarge, false}},
       {}},
      {"a serial length beyond the bound",
       [](clsBillNumber& e) {
         Slot1(e, "cDept", 2);
         // One past kMaxPartLength is refused even though slot 1 is within range.
         e.GlideLen = billerr::kMaxPartLength + 1;
       },
       {{{{"cDept", "D1"}}, "", billerr::kLengthTooLarge}},
       {}},
      {"lengths at the bound, and an unused slot's length, are honoured",
       [](clsBillNumber& e) {
         Slot1(e, "cCusCode", billerr::kMaxPartLength);
         // Prefix2 names no kind, so this slot is unused and its length is not checked; the code
         // is C009 zero-padded on the left to kMaxPartLength, then serial 1 padded the same way.
         e.Prefix2Len = 2147483647;
         e.GlideLen = billerr::kMaxPartLength;
       },
       {{{{"cCusCode", "C009"}},
         std::string(billerr::kMaxPartLength - 4, '0') + "C009" +
             std::string(billerr::kMaxPartLength - 1, '0') + "1",
         billerr::kPrefixNotConverted}},
       {"<null>"}},
      {"a counter that holds no number",
       [](clsBillNumber& e) { Slot1(e, "cDept", 2); },
       {{{{"cDept", "D1"}}, "", billerr::kNoSerial}},
       {"<null>"},
       [](pqdb::Connection& db) {
         // A stored number that is not numeric gives kNoSerial, and the seeded row stays as it
         // was.
         countertest::Insert(db, "VoucherHistory", {{"CardNumber", "01"}, {"cNumber", "abc"}});
       }},
      {"a start number the counter cannot go on from",
       [](clsBillNumber& e) {
         Slot1(e, "cDept", 2);
         // Previews and saves both fail with kNoSerial, and none of them makes a row.
         e.StartNumber = "-5";
       },
       {{{{"cDept", "D1"}}, "", billerr::kNoSerial, false},
        {{{"cDept", "D1"}}, "", billerr::kNoSerial},
        {{{"cDept", "D1"}}, "", billerr::kNoSerial}},
       {}},
      {"an empty start number",
       [](clsBillNumber& e) {
         Slot1(e, "cDept", 2);
         e.StartNumber = "";
       },
       {{{{"cDept", "D1"}}, "", billerr::kNoSerial}},
       {}},
      {"a counter stored with blanks around its number",
       [](clsBillNumber& e) { Slot1(e, "cDept", 2); },
       {{{{"cDept", "D1"}}, "D10042", kNone, false}, {{{"cDept", "D1"}}, "D10042"}},
       {"<null>"},
       [](pqdb::Connection& db) {
         // Read as 41: the preview gives 0042 without writing it, and the saving request then
         // gives 0042 as well.
         countertest::Insert(db, "VoucherHistory", {{"CardNumber", "01"}, {"cNumber", " 41 "}});
       }},
      {"a used slot without value",
       [](clsBillNumber& e) {
         // Each request lacks a usable value for a used slot: a missing kind, an empty value, a
         // missing cDept, or CCUSCODE, which does not match cCusCode because kinds match by exact
         // case.
         Slot1(e, "cCusCode", 2);
         e.Prefix2 = "cDept";
         e.Prefix2Len = 2;
       },
       {{{{"cDept", "D1"}}, "", billerr::kNoPrefixValue},
        {{{"cCusCode", ""}, {"cDept", "D1"}}, "", billerr::kNoPrefixValue},
        {{{"cCusCode", "C001"}}, "", billerr::kNoPrefixValue},
        {{{"CCUSCODE", "C001"}, {"cDept", "D1"}}, "", billerr::kNoPrefixValue}},
       {}},
      {"previews neither make nor advance the counter",
       [](clsBillNumber& e) { Slot1(e, "cDept", 2); },
       {{{{"cDept", "D1"}}, "D10001", kNone, false},
        {{{"cDept", "D1"}}, "D10001", kNone, false},
        {{{"cDept", "D1"}}, "D10001"},
        {{{"cDept", "D1"}}, "D10002", kNone, false},
        {{{"cDept", "D1"}}, "D10002", kNone, false}},
       {"<null>"}},
      {"a serial basis that names no slot counts in the empty key's row",
       [](clsBillNumber& e) {
         Slot1(e, "cDept", 2);
         // cCusCode is used in no slot, so the counter is keyed by the empty string rather than
         // null.
         e.Glide = "cCusCode";
       },
       {{{{"cDept", "D1"}}, "D10001"}, {{{"cDept", "D1"}}, "D10002"}},
       {""}},
      {"a serial basis that names a slot in another letter case",
       [](clsBillNumber& e) {
         Slot1(e, "cDept", 2);
         // CDEPT does not match the cDept slot, so this behaves as a basis naming no slot.
         e.Glide = "CDEPT";
       },
       {{{{"cDept", "D1"}}, "D10001"}, {{{"cDept", "D1"}}, "D10002"}},
       {""}},
      {"a date basis whose rule gives no pattern: one row for every date",
       [](clsBillNumber& e) { DateBasis(e, ""); },
       {{{{"dDate", "2005-08-10"}}, "2005080001", kNone, false},
        {{{"dDate", "2005-08-10"}}, "2005080001"},
        {{{"dDate", "2006-09-11"}}, "2006090002"},
        {{{"dDate", "2006-09-11"}}, "2006090003", kNone, false}},
       {""}},
      {"a basis slot of length 0 whose value has no conversion",
       [](clsBillNumber& e) {
         // A length 0 slot adds nothing to the code; the unconverted values C009 and C008 both key
         // the empty row, so the serial goes 0001, 0002.
         Slot1(e, "cCusCode", 0);
         e.Glide = "cCusCode";
       },
       {{{{"cCusCode", "C009"}}, "0001", billerr::kPrefixNotConverted},
        {{{"cCusCode", "C008"}}, "0002", billerr::kPrefixNotConverted}},
       {""}},
      {"a basis keys by the converted part",
       [](clsBillNumber& e) {
         // The key is the converted part, so 01 and 02 each count from 0001, and C001 asked again
         // continues with 0002.
         Slot1(e, "cCusCode", 2);
         e.Glide = "cCusCode";
       },
       {{{{"cCusCode", "C001"}}, "010001"},
        {{{"cCusCode", "C002"}}, "020001"},
        {{{"cCusCode", "C001"}}, "010002"}},
       {"01", "02"}},
      {"date basis by month",
       [](clsBillNumber& e) { DateBasis(e, "月"); },
       {{{{"dDate", "2005-08-10T09:30:00"}}, "2005080001"},
        {{{"dDate", "2005-08-31"}}, "2005080002"},
        {{{"dDate", "2005-09-01t00:00:01"}}, "2005090001"},
        {{{"dDate", "2006-08-10"}}, "2006080001"}},
       {"200508", "200509", "200608"}},
      {"date basis by year",
       [](clsBillNumber& e) { DateBasis(e, "年"); },
       {{{{"dDate", "2005-08-10"}}, "2005080001"},
        {{{"dDate", "2005-12-31"}}, "2005120002"},
        {{{"dDate", "2006-01-01"}}, "2006010001"}},
       {"2005", "2006"}},
      {"date basis by day",
       [](clsBillNumber& e) { DateBasis(e, "年月日"); },
       {{{{"dDate", noon}}, "2005080001"},
        {{{"dDate", "2005-08-10"}}, "2005080002"},
        {{{"dDate", "2005-08-11T08:00:00"}}, "2005080001"}},
       {"20050810", "20050811"}},
      {"date basis in the platform's tokens: a two-digit year",
       [](clsBillNumber& e) { DateBasis(e, "yy"); },
       {{{{"dDate", "2005-08-10"}}, "2005080001"},
        {{{"dDate", "2005-12-31"}}, "2005120002"},
        {{{"dDate", "2006-01-01"}}, "2006010001"}},
       {"05", "06"}},
      {"a date prefix in the platform's tokens",
       [](clsBillNumber& e) { Slot1(e, "dDate", 6, "yymmdd"); },
       {{{{"dDate", "2005-08-10T09:30:00"}}, "0508100001"}},
       {"<null>"}},
      {"date basis by month of any year",
       [](clsBillNumber& e) { DateBasis(e, "MM"); },
       {{{{"dDate", "2005-08-10"}}, "2005080001"}, {{{"dDate", "2006-08-01"}}, "2006080002"}},
       {"08"}},
      {"date basis by day of any month",
       [](clsBillNumber& e) { DateBasis(e, "DD"); },
       {{{{"dDate", "2005-08-10"}}, "2005080001"}, {{{"dDate", "2005-09-10"}}, "2005090002"}},
       {"10"}},
      {"a date basis value that is no date issues no code",
       [](clsBillNumber& e) { DateBasis(e, "年"); },
       {{{{"dDate", "2025-03-01"}}, "2025030001"},
        {{{"dDate", "2025-02-29"}}, "", billerr::kBasisNotDate},
        {{{"dDate", "2025-02-29"}}, "", billerr::kBasisNotDate, false},
        {{{"dDate", "someday"}}, "", billerr::kBasisNotDate},
        {{{"dDate", "1899-12-30"}}, "1899120001"}},
       {"2025", "1899"}},
      {"a date prefix that is no date, the basis another slot: the value stands in",
       [](clsBillNumber& e) {
         // 2025-02-29 is no date: its raw text cut to six characters, 2025-0, stands in the code
         // with kPrefixNotConverted, while the basis cDept keys D1 and counts on to 0002.
         Slot1(e, "dDate", 6, "年月");
         e.Prefix2 = "cDept";
         e.Prefix2Len = 2;
         e.Glide = "cDept";
       },
       {{{{"dDate", "2025-02-29"}, {"cDept", "D1"}}, "2025-0D10001", billerr::kPrefixNotConverted},
        {{{"dDate", "2025-03-01"}, {"cDept", "D1"}}, "202503D10002"}},
       {"D1"}},
  };
  // Cases run in order, each through Run, which empties the counters first.
  for (const Case& c : cases) Run(c);
}

// Runs the whole test once for each database engine.
PQ_INSTANTIATE_FOR_ENGINES(NumberRequest);

}  // namespace
