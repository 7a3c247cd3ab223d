// SerialCounter: the counter step of the numbering engine. One counter row of
// VoucherHistory per counter key holds the last serial issued for that key, as decimal
// text in cNumber. A step either previews the next serial (nothing read under lock,
// nothing written) or issues it (the row created or advanced). Stored, start and given
// numbers are read by engine/CounterNumber.h alone.
//
// The counter row: the filter of a variant (below) can match more than one row. A
// bill-type counter matches the receive/send rows made for its card, basis kind and key
// too, and both can exist (the two unique keys are partial, so a rule switched from one
// kind to the other and back leaves both); an account without the unique keys may hold
// two rows of one key. The counter is then the bill type's own row (iRdFlagSeed Null)
// before a receive/send row, and of those the oldest (lowest AutoId); for a receive/send
// counter, the oldest. Every statement of a step names that one row, in both forms below
// and on both engines, so a step advances exactly one row and a preview shows its next
// number: by its AutoId together with its key, since a table without a primary key may
// give another key's row the same AutoId; a row without AutoId (such a table's column
// may have no default) by its key alone. Two rows of one key that the order cannot tell
// apart (both the bill type's own or neither, with the same AutoId or none) leave no
// counter: the step fails rather than take either.
//
// Contract of a saving step:
//  - the number it returns is stored: it is returned only after the write (and, in a
//    transaction of its own, the commit) has succeeded;
//  - no two saving steps for one counter key return the same number. Two forms:
//    * SQLite with a transaction of the step's own (the no-transaction setting off): the
//      database's write lock is taken at the start (one writer at a time, so this costs
//      nothing more; the threads of one process take their turn on one session first,
//      Connection::OpenForWriting), the row read and advanced by compare-and-set (its
//      AutoId, key columns and the number that was read), then committed;
//    * otherwise (PostgreSQL always; SQLite with the setting on): a single UPDATE that
//      chooses the row, computes the next number itself and returns it. It is a
//      transaction of its own, as atomic as a locked read and its write, in one round
//      trip. Only when it changes no row does the step read the row (no row: a new key;
//      a number only the engine reads, such as "41.0") and write by compare-and-set.
//      On PostgreSQL, outside a transaction of the step's own, a key of one row (nearly
//      every key) is first given a statement that advances every row of the key in one
//      scan and fails, writing nothing, when the key holds several rows or a number it
//      must not advance; the step then takes the UPDATE that chooses, at once for that
//      key from then on in the process (a hint only: both statements advance the same
//      row of a key of one row).
//    A new key's first row is inserted only where a check under a lock that needs no
//    index finds no row of the key, so that an account without the counter's unique keys
//    gets one row per key as well: on SQLite the database's write lock (the insert is
//    one statement, and the step with a transaction of its own holds the lock from its
//    start); on PostgreSQL an advisory lock on the key, ending with a transaction the
//    step begins for the insert, or, under the no-transaction setting, a session lock
//    released right after the insert (a session whose release fails is closed, not
//    pooled). The unique key, where the account has it, is a second guard (a write it
//    refuses is a lost race). A first row that the step's read then does not find (a column that
//    keeps the key in another form, such as a numeric cSeed in an account made
//    elsewhere) fails the step, so that no step issues the start number again: in a
//    transaction of the step's own the row goes with its rollback; under the
//    no-transaction setting it stays, and every later step of the key makes one more
//    and fails alike. A step that loses a race is rolled back and tried again, a bounded
//    number of times, and then fails;
//  - a given number only ever raises a counter: it is written only over a lower number
//    (the number read under the write lock, a condition of the single UPDATE, or the
//    number a compare-and-set names), so a counter that concurrent steps advanced past
//    it is never set back;
//  - a preview is one plain read, without a transaction or a lock;
//  - a failure leaves nothing behind: a begun transaction is rolled back and a
//    connection whose transaction could not be closed is not given back to the pool.
//
// Every value is a bound parameter: the receive/send type as a 32-bit number, a row's
// AutoId as it was read, every other value as text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/CounterNumber.h"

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
  // (ReadCounterNumber; they are used as their digits alone), else the step fails and
  // writes nothing. A new key's row made with a given number does not need StartNumber.
  // Returns the serial (decimal, no zero fill), or nothing when no serial could be
  // issued or previewed. With a given number the result only tells success: the given
  // number when it was written, the row's number when that was already at or above it,
  // StartNumber for a new key (the given number when StartNumber is none). Never throws;
  // records no error number.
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
