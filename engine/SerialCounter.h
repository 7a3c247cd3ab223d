// SerialCounter: the counter step of the numbering engine. One counter row of
// VoucherHistory per counter key holds the last serial issued for that key, as decimal
// text in cNumber. A step either previews the next serial (nothing read under lock,
// nothing written) or issues it (the row created or advanced).
//
// Contract of a saving step:
//  - the number it returns is stored: it is returned only after the write (and, in a
//    transaction of its own, the commit) has succeeded;
//  - no two saving steps for one counter key return the same number, whether they run in
//    a transaction of their own or not. In a transaction the row is read under an update
//    lock and advanced by compare-and-set (key columns and the number that was read);
//    without one, it is advanced by a single UPDATE that computes the next number itself
//    and returns it, so the step does not depend on a lock it cannot hold. A new key's row
//    is inserted under the database's unique key of the counter. A step that loses a race
//    is rolled back and tried again, a bounded number of times, and then fails;
//  - a given number only ever raises a counter: it is written only over a lower number
//    (in a transaction, the number read under the update lock; without one, a condition
//    of the single UPDATE), so a counter that concurrent steps advanced past it is never
//    set back;
//  - a failure leaves nothing behind: a begun transaction is rolled back and a
//    connection whose transaction could not be closed is not given back to the pool.
//
// Every value is a bound parameter: the receive/send type as a 32-bit number, every other
// value as text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The fields of the numbering rule that choose and key a counter.
struct CounterRule {
  std::string CardNumber;
  bool bRDFlag = false;
  std::int32_t iIsRdVoucher = 0;
  std::string Glide;       // kind code of the serial basis; empty for none
  std::string GlideRule;   // recorded on a new row, never read
  std::string StartNumber; // the serial of a new key
};

// The four kinds of counter row:
//  A  receive/send type with serial basis: iRdFlagSeed, cContent, cSeed
//  B  receive/send type without serial basis: iRdFlagSeed, cContent Null
//  C  bill type with serial basis: CardNumber, cContent, cSeed
//  D  bill type without serial basis: CardNumber, cContent Null
enum class CounterVariant { A, B, C, D };

CounterVariant ChooseCounterVariant(const CounterRule& rule);

// A counter number is 1 to kMaxCounterDigits decimal digits, with blanks around them
// allowed (the serial-number dialog stores numbers as typed), nothing else: the same test
// the database applies where it reads numbers from texts (Dialect::IsNumeric of the
// trimmed text).
constexpr std::size_t kMaxCounterDigits = 18;

// The counter number a text holds, without the blanks around it (" 007 " gives "007");
// nothing for a text that is not a counter number (a sign, a fraction, grouping,
// letters, the empty text). Stored numbers, StartNumber and given numbers alike are
// read this way: a step never writes a number it could not go on from.
std::optional<std::string> ReadCounterNumber(std::string_view text);

// The number after a stored one, in decimal without leading zeros (" 007" gives "8");
// nothing for a text that is not a counter number.
std::optional<std::string> NextCounterNumber(std::string_view stored);

class SerialCounter {
 public:
  SerialCounter(std::string connectString, CounterRule rule);

  // One counter step for the key value.
  //  bSave        true issues and writes; false previews (no lock, no write).
  //  givenNumber  when not empty, the number the counter is raised to instead of advanced:
  //               a new key's row is made with it, a row holding a lower number is set
  //               to it, and a row at or above it is left as it is (which is success).
  //  withOutMTS   true: no transaction statements of the step's own; each statement
  //               commits by itself.
  // A given number, and StartNumber where a new key needs it, must be counter numbers
  // (ReadCounterNumber; they are used without their blanks), else the step fails and
  // writes nothing.
  // Returns the serial (decimal, no zero fill), or nothing when no serial could be
  // issued or previewed. With a given number the result only tells success: the given
  // number when it was written, the row's number when that was already at or above it,
  // StartNumber for a new key. Never throws; records no error number.
  //
  // With a serial basis (variants A and C) the empty key value is a key like any other:
  // its row holds the empty text in cSeed.
  std::optional<std::string> Step(const std::string& keyValue, bool bSave,
                                  const std::string& givenNumber, bool withOutMTS) const;

  // How often a saving step that lost a race is tried in all before it fails.
  static constexpr int kMaxAttempts = 40;

 private:
  enum class Outcome { Done, Lost, Failed };
  Outcome Attempt(const std::string& keyValue, bool bSave, const std::string& givenNumber,
                  bool withOutMTS, std::string* serial) const;

  std::string connect_;
  CounterRule rule_;
  CounterVariant variant_;
};

#ifdef PQ_TEST_HOOKS
// Test-only: a saving step calls the hook at the start of each attempt (before its
// connection is opened) and after it has read the counter row, before it writes; a test
// can thus advance a counter at the moment a concurrent request would. nullptr removes
// the hook. Returns the hook before. Set it while no step runs.
enum class CounterHookPoint { BeforeRead, AfterRead };
using CounterStepHook = void (*)(CounterHookPoint);
CounterStepHook SetCounterStepHookForTesting(CounterStepHook hook);
#endif
