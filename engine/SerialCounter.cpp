#include "engine/SerialCounter.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"  // a Variant may hold an IDispatch: needs the full class
#include "platform/db/connection.h"
#include "platform/text/blanks.h"

#ifdef PQ_TEST_HOOKS
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#endif

namespace {

using pqcom::Variant;
using pqdb::Connection;

// The rows are matched in the terms of the counter's unique keys (schema/): a Null basis
// kind or key value is the same key as the empty text, so a row holding a Null cSeed is
// the empty key's row rather than a row the step cannot see but the key refuses to
// duplicate. Written as the indexes are, so that a lookup costs one index probe:
// receive/send rows by VoucherHistory_RdKey, bill-type rows by VoucherHistory_Card.
std::string WhereFor(CounterVariant variant, const pqdb::Dialect& d) {
  const std::string content = d.CaseInsensitive("coalesce(cContent, '')");
  const std::string seed = d.CaseInsensitive("coalesce(cSeed, '')");
  switch (variant) {
    case CounterVariant::A:
      return "iRdFlagSeed = ? AND " + content + " = ? AND " + seed + " = ?";
    case CounterVariant::B:
      return "iRdFlagSeed = ? AND " + content + " = ''";
    case CounterVariant::C:
      return "CardNumber = ? AND " + content + " = ? AND " + seed + " = ?";
    case CounterVariant::D:
      break;
  }
  return "CardNumber = ? AND " + content + " = ''";
}

// The values of WhereFor's parameters, in order.
std::vector<Variant> KeyParams(CounterVariant variant, const CounterRule& rule,
                               const std::string& key) {
  switch (variant) {
    case CounterVariant::A:
      return {Variant(rule.iIsRdVoucher), Variant(rule.Glide), Variant(key)};
    case CounterVariant::B:
      return {Variant(rule.iIsRdVoucher)};
    case CounterVariant::C:
      return {Variant(rule.CardNumber), Variant(rule.Glide), Variant(key)};
    case CounterVariant::D:
      break;
  }
  return {Variant(rule.CardNumber)};
}

// The columns of a new key's row; columns not named stay Null.
std::string NewRowColumns(CounterVariant variant) {
  switch (variant) {
    case CounterVariant::A:
      return "CardNumber, iRdFlagSeed, cContent, cContentRule, cSeed, cNumber";
    case CounterVariant::B:
      return "iRdFlagSeed, cNumber";
    case CounterVariant::C:
      return "CardNumber, cContent, cContentRule, cSeed, cNumber";
    case CounterVariant::D:
      break;
  }
  return "CardNumber, cNumber";
}

// The values of NewRowColumns, in order.
std::vector<Variant> NewRowValues(CounterVariant variant, const CounterRule& rule,
                                  const std::string& key, const std::string& number) {
  switch (variant) {
    case CounterVariant::A:
      return {Variant(rule.CardNumber), Variant(rule.iIsRdVoucher), Variant(rule.Glide),
              Variant(rule.GlideRule), Variant(key), Variant(number)};
    case CounterVariant::B:
      return {Variant(rule.iIsRdVoucher), Variant(number)};
    case CounterVariant::C:
      return {Variant(rule.CardNumber), Variant(rule.Glide), Variant(rule.GlideRule),
              Variant(key), Variant(number)};
    case CounterVariant::D:
      break;
  }
  return {Variant(rule.CardNumber), Variant(number)};
}

// The texts of a step's statements, which depend on the variant and the engine alone:
// built once per process rather than at every step. Their parameters are listed in order;
// "the key" stands for WhereFor's.
struct CounterStatements {
  // The counter row among the rows of the key (SerialCounter.h): the bill type's own row
  // (iRdFlagSeed Null) before a receive/send row, then the oldest. The sort is over the
  // few rows of one key, which the index probe has found. Reads AutoId and cNumber; the
  // key. Two rows are read (QueryFirst), the second for Undecided: on PostgreSQL with
  // LIMIT 2, on SQLite without LIMIT, whose sort would cost a temporary table made and
  // dropped at every step (a quarter of a saving request's instructions, all of them
  // while the writers' turn is held).
  std::string read;
  // On PostgreSQL, the statement for a key of one row (AdvanceInOneStatement): every row
  // of the key advanced in one scan of its index, the number written returned, and the
  // statement failed, so that nothing is written, when the key holds more than one row or
  // a number the step must not advance. The key once. Empty on SQLite, which has no
  // statement that changes rows inside a query.
  std::string advanceAlone;
  // AdvanceInOneStatement without a given number: the key twice. With one: the number,
  // the key twice, the number again.
  std::string advance;
  std::string raise;
  // Advance's compare-and-set: the number, the AutoId, the key, the number read; for a
  // row without AutoId, the same less the AutoId.
  std::string compareAndSet;
  std::string compareAndSetWithoutId;
  // NewKey: NewRowValues, then the key.
  std::string insert;
};

CounterStatements BuildStatements(CounterVariant variant, const pqdb::Dialect& d) {
  const std::string where = WhereFor(variant, d);
  const auto chosen = [&](const char* columns, std::string_view limit) {
    return std::string("SELECT ") + columns + " FROM VoucherHistory WHERE " + where +
           " ORDER BY iRdFlagSeed IS NOT NULL, AutoId" + std::string(limit);
  };
  const std::string trimmed = "TRIM(cNumber)";
  const std::string numeric = d.IsNumeric(trimmed);
  // The key again beside the AutoId: in a table without a primary key another key's row
  // may hold the same AutoId, and must not be advanced with this one.
  const std::string ofChosenRow =
      " WHERE AutoId = (" + chosen("AutoId", d.Limit1()) + ") AND " + where + " AND ";
  const std::string columns = NewRowColumns(variant);
  std::string marks = "?";
  for (const char c : columns)
    if (c == ',') marks += ", ?";
  CounterStatements s;
  if (d.engine() == pqdb::Engine::PostgreSQL) {
    // A number only the engine's reading takes (or none) is not advanced here: its text
    // made into one no number can be fails the statement, with a message that says so.
    s.advanceAlone = "WITH advanced AS (UPDATE VoucherHistory SET cNumber = CASE WHEN " +
                     numeric + " THEN CAST(" + d.ToNumber(trimmed) +
                     " + 1 AS TEXT) ELSE CAST(CAST(coalesce(CAST(cNumber AS TEXT), 'Null') || "
                     "' is no counter number' AS BIGINT) AS TEXT) END WHERE " +
                     where + " RETURNING cNumber) SELECT (SELECT cNumber FROM advanced)";
  }
  s.read = chosen("AutoId, cNumber, iRdFlagSeed",
                  d.engine() == pqdb::Engine::SQLite ? "" : " LIMIT 2");
  s.advance = "UPDATE VoucherHistory SET cNumber = CAST(" + d.ToNumber(trimmed) +
              " + 1 AS TEXT)" + ofChosenRow + numeric + " RETURNING cNumber";
  s.raise = "UPDATE VoucherHistory SET cNumber = ?" + ofChosenRow + "CASE WHEN " + numeric +
            " THEN " + d.ToNumber(trimmed) + " < " + d.ToNumber("?") +
            " ELSE 1 = 0 END RETURNING cNumber";
  s.compareAndSet =
      "UPDATE VoucherHistory SET cNumber = ? WHERE AutoId = ? AND " + where + " AND cNumber = ?";
  s.compareAndSetWithoutId =
      "UPDATE VoucherHistory SET cNumber = ? WHERE AutoId IS NULL AND " + where + " AND cNumber = ?";
  s.insert = "INSERT INTO VoucherHistory (" + columns + ") SELECT " + marks +
             " WHERE NOT EXISTS (SELECT 1 FROM VoucherHistory WHERE " + where +
             ")";
  return s;
}

const CounterStatements& StatementsFor(CounterVariant variant, pqdb::Engine engine) {
  const auto index = [](CounterVariant v, pqdb::Engine e) {
    return (e == pqdb::Engine::PostgreSQL ? 4 : 0) + static_cast<std::size_t>(v);
  };
  static const std::array<CounterStatements, 8> built = [&] {
    std::array<CounterStatements, 8> all;
    for (const pqdb::Engine e : {pqdb::Engine::SQLite, pqdb::Engine::PostgreSQL})
      for (const CounterVariant v : {CounterVariant::A, CounterVariant::B, CounterVariant::C,
                                     CounterVariant::D})
        all[index(v, e)] = BuildStatements(v, pqdb::Dialect(e));
    return all;
  }();
  return built[index(variant, engine)];
}

// A variant's statements on the session's engine, with the values of the key.
struct KeyFilter {
  const CounterStatements& sql;
  std::vector<Variant> params;
};

// The text that names the lock of a variant's new key (NewKeyLock), built only when a
// first row is to be made. The parts are split by a character no rule field holds in
// practice; two keys that still ran together would share a lock, which costs a wait,
// nothing more.
std::string NewKeyLockName(CounterVariant variant, const CounterRule& rule,
                           const std::string& key) {
  const auto name = [](std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (const std::string_view part : parts) (joined += part) += '\x1f';
    return joined;
  };
  const std::string rdType = std::to_string(rule.iIsRdVoucher);
  switch (variant) {
    case CounterVariant::A:
      return name({"A", rdType, rule.Glide, key});
    case CounterVariant::B:
      return name({"B", rdType});
    case CounterVariant::C:
      return name({"C", rule.CardNumber, rule.Glide, key});
    case CounterVariant::D:
      break;
  }
  return name({"D", rule.CardNumber});
}

// A begun transaction is closed whatever happened; a rollback that fails leaves the
// transaction open, so the connection is closed instead of going back to the pool.
void RollbackQuietly(Connection* cn) {
  if (cn == nullptr) return;
  try {
    if (cn->InTransaction()) cn->RollbackTrans();
  } catch (...) {
  }
}

// A short randomized pause after a lost race, growing with the attempts, so that steps
// that collided do not collide again in lock step.
void BackOff(int attempt) {
  thread_local std::minstd_rand rng{std::random_device{}()};
  const int cap = std::min(50 << std::min(attempt, 8), 20000);  // microseconds
  std::uniform_int_distribution<int> pause(0, cap);
  std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
}

#ifdef PQ_TEST_HOOKS
CounterStepHook stepHook = nullptr;

void CallStepHook(CounterHookPoint point) {
  if (stepHook != nullptr) stepHook(point);
}

// Test-only: with PQ_TEST_COUNTER_PAUSE naming a file, a saving step creates that file
// after its write and waits before the commit while the file exists (at most a minute),
// so that a test can kill a process that holds a counter's lock, or let it go on by
// removing the file. Read once; off when the variable is not set.
const std::string& PauseMarker() {
  static const std::string marker = [] {
    const char* v = std::getenv("PQ_TEST_COUNTER_PAUSE");
    return std::string(v != nullptr ? v : "");
  }();
  return marker;
}

bool PauseRequested() { return !PauseMarker().empty(); }

void PauseBeforeCommit() {
  const std::string& marker = PauseMarker();
  if (marker.empty()) return;
  if (std::FILE* f = std::fopen(marker.c_str(), "w")) {
    std::fprintf(f, "%ld\n", static_cast<long>(::getpid()));
    std::fclose(f);
  }
  for (int i = 0; i < 6000 && ::access(marker.c_str(), F_OK) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
#else
constexpr bool PauseRequested() { return false; }
#endif

// How a part of an attempt ended.
enum class Result { Done, Lost, Failed };

// A step's key among every account's: its connection string and NewKeyLockName.
struct StepKey {
  const std::string& connect;
  CounterVariant variant;
  const CounterRule& rule;
  const std::string& value;
  std::string Name() const { return connect + '\x1e' + NewKeyLockName(variant, rule, value); }
};

// Keys whose steps the statement for a key of one row did not serve: the key held several
// rows, its row a number that statement does not advance, or the account's table refused
// it. Their steps take the statement that chooses among the key's rows straight away, so
// that such a key costs one failed statement per process rather than one per step. A hint
// alone: either statement issues the right number. Bounded; when full it starts again.
class KeysOfChoice {
 public:
  bool Has(const StepKey& key) const {
    if (!any_.load(std::memory_order_acquire)) return false;
    const std::string name = key.Name();
    const std::lock_guard<std::mutex> hold(mutex_);
    return names_.count(name) != 0;
  }
  void Add(const StepKey& key) {
    std::string name = key.Name();
    const std::lock_guard<std::mutex> hold(mutex_);
    if (names_.size() >= kMostKeys) names_.clear();
    names_.insert(std::move(name));
    any_.store(true, std::memory_order_release);
  }

 private:
  static constexpr std::size_t kMostKeys = 4096;
  mutable std::mutex mutex_;
  std::unordered_set<std::string> names_;
  std::atomic<bool> any_{false};
};

KeysOfChoice& keysOfChoice() {
  static KeysOfChoice keys;
  return keys;
}

// The number a statement wrote, as it handed it back. A column of fixed width (char(n) in
// an account made elsewhere) gives it padded with blanks, which must not go into the code.
std::string WrittenNumber(const Variant& returned) {
  return std::string(pqtext::TrimBlanks(returned.ToTextOr()));
}

// The statement for a key of one row (CounterStatements::advanceAlone). True when it
// served the step: *written is then the number written, or nothing for a key without a
// row (a new key, which the read that follows finds). A key it did not serve is kept in
// KeysOfChoice, and the step goes on with the statement that chooses the row.
bool AdvanceKeyOfOneRow(Connection& cn, const KeyFilter& key, const StepKey& stepKey,
                        std::optional<std::string>* written) {
  try {
    pqdb::Recordset rs = cn.Query(key.sql.advanceAlone, key.params);
    const Variant number = rs.IsEOF() ? Variant() : rs.Field(0);
    if (number.IsNull())
      written->reset();
    else
      *written = WrittenNumber(number);
    return true;
  } catch (const pqdb::DbError& e) {
    // A lost session would fail the other statement alike.
    if (e.kind() == pqdb::DbError::Kind::Connection) throw;
    // So would a lock not had in time (or a deadlock) on a key of one row. On a key of
    // several rows the lock may be another row's, which this statement takes too and the
    // statement that chooses leaves alone.
    if (e.kind() == pqdb::DbError::Kind::LockTimeout &&
        cn.QueryFirst(key.sql.read, key.params, 2).RecordCount() < 2)
      throw;
    keysOfChoice().Add(stepKey);
    return false;
  }
}

// The saving step's one statement for an existing row: advances the chosen row's number,
// or raises it to the given number when it is below, and returns the number written;
// nothing when no row changed (no row, a number only the engine's reading takes, such as
// "41.0", or a row at or above the given number). The row is locked only for the
// statement; a concurrent one waits and then works on the number this one wrote.
// inTransaction tells whether the step runs in a transaction of its own, which a failed
// statement would end.
std::optional<std::string> AdvanceInOneStatement(Connection& cn, const KeyFilter& key,
                                                 const std::string& givenNumber,
                                                 const StepKey& stepKey, bool inTransaction) {
  const bool given = !givenNumber.empty();
  // Nearly every key holds one row: then it is the counter, and one scan of the key's
  // index finds and advances it, where choosing among the rows costs a second lookup.
  if (!given && !inTransaction && !key.sql.advanceAlone.empty() &&
      !keysOfChoice().Has(stepKey)) {
    std::optional<std::string> written;
    if (AdvanceKeyOfOneRow(cn, key, stepKey, &written)) return written;
  }
  std::vector<Variant> params;
  params.reserve(2 * key.params.size() + (given ? 2 : 0));
  if (given) params.emplace_back(givenNumber);
  for (int i = 0; i < 2; ++i) params.insert(params.end(), key.params.begin(), key.params.end());
  if (given) params.emplace_back(givenNumber);
  pqdb::Recordset written = cn.Query(given ? key.sql.raise : key.sql.advance, params);
  // More than one row: rows of the key that share the AutoId (Undecided), advanced
  // together; the read that follows finds them and fails the step.
  if (written.RecordCount() != 1) return std::nullopt;
  return WrittenNumber(written.Field(0));
}

// Advisory locks of first rows on PostgreSQL: a class number of this step's own (other
// users of the server's advisory locks have other numbers), and the key's name hashed by
// the server in lower case, as citext compares, so that two spellings of one key that
// the table takes for one share a lock.
constexpr char kNewKeyLockArgs[] = "(1346912587, hashtext(lower(CAST(? AS TEXT))))";

// While it lives, no other step inserts the first row of the key, so a first row is
// inserted only where a check under the lock found none, whether or not the account
// holds the counter's unique keys (an account made elsewhere, or one whose index is being
// rebuilt, may lack them). SQLite needs nothing here: the insert is one statement, which
// holds the database's write lock from its check to its write (and a step with a
// transaction of its own holds that lock from its start). On PostgreSQL an advisory lock
// on the key: in a transaction of the step's own, one that ends with it; under the
// no-transaction setting, which forbids that transaction, a session lock released as
// soon as the insert has committed by itself. A session whose release did not succeed is
// closed rather than handed to a later user with the lock still held.
class NewKeyLock {
 public:
  NewKeyLock(Connection& cn, CounterVariant variant, const CounterRule& rule,
             const std::string& keyValue, bool inTransaction)
      : cn_(cn) {
    if (cn.dialect().engine() != pqdb::Engine::PostgreSQL) return;
    name_ = NewKeyLockName(variant, rule, keyValue);
    if (inTransaction) {
      cn.Execute(std::string("SELECT pg_advisory_xact_lock") + kNewKeyLockArgs, {Variant(name_)});
      return;
    }
    cn.Execute(std::string("SELECT pg_advisory_lock") + kNewKeyLockArgs, {Variant(name_)});
    session_ = true;
  }
  ~NewKeyLock() {
    if (!session_) return;
    try {
      pqdb::Recordset rs =
          cn_.Query(std::string("SELECT CAST(pg_advisory_unlock") + kNewKeyLockArgs +
                        " AS INTEGER) AS released",
                    {Variant(name_)});
      if (!rs.IsEOF() && rs.Field(0).ToLong() == 1) return;
    } catch (...) {
    }
    cn_.CloseAfterUse();
  }
  NewKeyLock(const NewKeyLock&) = delete;
  NewKeyLock& operator=(const NewKeyLock&) = delete;

 private:
  Connection& cn_;
  std::string name_;
  bool session_ = false;
};

// No row for the key: a saving step makes it, with the given number or StartNumber.
// inTransaction tells whether the step runs in a transaction of its own.
Result NewKey(Connection& cn, CounterVariant variant, const CounterRule& rule,
              const KeyFilter& key, const std::string& keyValue, bool bSave,
              const std::string& givenNumber, bool inTransaction, std::string* serial) {
  // A row made with a number the next step could not read would fail that key for good;
  // a start number that is none fails this step instead, before anything is written,
  // unless a given number stands in for it.
  const std::optional<std::string> start = ReadCounterNumber(rule.StartNumber);
  if (!start && (!bSave || givenNumber.empty())) return Result::Failed;
  if (bSave) {
    std::vector<Variant> params =
        NewRowValues(variant, rule, keyValue, givenNumber.empty() ? *start : givenNumber);
    params.insert(params.end(), key.params.begin(), key.params.end());
    const NewKeyLock lock(cn, variant, rule, keyValue, inTransaction);
    // The unique key, where the account has it, stays a second guard against a writer
    // that takes no such lock: a row that it made meanwhile is read again and advanced.
    // (Not by ON CONFLICT DO NOTHING, which PostgreSQL refuses on a table with rules or
    // a deferrable unique key, as an account made elsewhere may have.)
    try {
      if (cn.Execute(key.sql.insert, params) == 0) return Result::Lost;
    } catch (const pqdb::DbError& e) {
      if (e.DuplicateKey()) return Result::Lost;
      throw;
    }
    // The row made must be one the next step finds. A column that keeps the key in
    // another form (digits kept as a number by a numeric column of an account made
    // elsewhere) would have every later request make another first row and issue the
    // same number again.
    if (cn.QueryFirst(key.sql.read, key.params).IsEOF()) return Result::Failed;
  }
  *serial = start ? *start : givenNumber;
  return Result::Done;
}

// Whether the first two rows of the read (if there are two) are alike in all the order
// looks at: both the bill type's own or neither, and the same AutoId or none (a table
// without a primary key, filled elsewhere). No row is then the counter, and the server
// may hand out either first from one step to the next, each with a number of its own,
// so that a step taking one could issue a number the other already gave.
bool Undecided(pqdb::Recordset& rs) {
  if (rs.IsEOF()) return false;
  const pqcom::Variant flag = rs.Field("iRdFlagSeed");
  const pqcom::Variant id = rs.Field("AutoId");
  rs.MoveNext();
  const bool alike = !rs.IsEOF() && rs.Field("iRdFlagSeed").IsNull() == flag.IsNull() &&
                     rs.Field("AutoId").IsNull() == id.IsNull() &&
                     rs.Field("AutoId").ToTextOr() == id.ToTextOr();
  rs.MoveFirst();
  return alike;
}

// The chosen row's stored number, read by the engine: a preview shows the next one, a
// saving step writes it by compare-and-set (the row named by its AutoId, its key and the
// text that was read).
Result Advance(Connection& cn, const KeyFilter& key, const Variant& autoId,
               const Variant& stored, bool bSave, const std::string& givenNumber,
               std::string* serial) {
  // A Null number is no number: the step fails rather than make a second row.
  if (stored.IsNull()) return Result::Failed;
  const std::string read = stored.ToTextOr();
  const std::optional<std::string> current = ReadCounterNumber(read);
  if (!current) return Result::Failed;
  const bool given = !givenNumber.empty();
  const std::string number = given ? givenNumber : *NextCounterNumber(*current);
  if (!bSave) {
    *serial = number;
    return Result::Done;
  }
  if (given && CompareCounterNumbers(*current, givenNumber) >= 0) {
    // The counter is already at or past the given number: nothing to raise.
    *serial = *current;
    return Result::Done;
  }
  // A row without AutoId (a table whose AutoId has no default) is named by its key alone.
  const bool withoutId = autoId.IsNull();
  std::vector<Variant> params;
  params.reserve(key.params.size() + 3);
  params.emplace_back(number);
  if (!withoutId) params.push_back(autoId);
  params.insert(params.end(), key.params.begin(), key.params.end());
  params.emplace_back(read);
  // No row changed: another step advanced the counter after our read.
  if (cn.Execute(withoutId ? key.sql.compareAndSetWithoutId : key.sql.compareAndSet, params) == 0)
    return Result::Lost;
  *serial = number;
  return Result::Done;
}

}  // namespace

#ifdef PQ_TEST_HOOKS
CounterStepHook SetCounterStepHookForTesting(CounterStepHook hook) {
  CounterStepHook before = stepHook;
  stepHook = hook;
  return before;
}
#endif

CounterVariant ChooseCounterVariant(const CounterRule& rule) {
  const bool perRdType = rule.bRDFlag && rule.iIsRdVoucher != 0;
  if (perRdType) return rule.Glide.empty() ? CounterVariant::B : CounterVariant::A;
  return rule.Glide.empty() ? CounterVariant::D : CounterVariant::C;
}

SerialCounter::SerialCounter(std::string connectString, CounterRule rule)
    : connect_(std::move(connectString)),
      rule_(std::move(rule)),
      variant_(ChooseCounterVariant(rule_)) {}

std::optional<std::string> SerialCounter::Step(const std::string& keyValue, bool bSave,
                                               const std::string& givenNumber,
                                               bool withOutMTS) const {
  std::string given;
  if (!givenNumber.empty()) {
    const std::optional<std::string> number = ReadCounterNumber(givenNumber);
    if (!number) return std::nullopt;
    given = *number;
  }
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string serial;
    switch (Attempt(keyValue, bSave, given, withOutMTS, &serial)) {
      case Outcome::Done:
        return serial;
      case Outcome::Failed:
        return std::nullopt;
      case Outcome::Lost:
        BackOff(attempt);
        break;
    }
  }
  return std::nullopt;
}

SerialCounter::Outcome SerialCounter::Attempt(const std::string& keyValue, bool bSave,
                                              const std::string& givenNumber, bool withOutMTS,
                                              std::string* serial) const {
  std::unique_ptr<Connection> cn;
  try {
#ifdef PQ_TEST_HOOKS
    if (bSave) CallStepHook(CounterHookPoint::BeforeRead);
#endif
    // The account alone: on SQLite the system database, shared by the folder's accounts,
    // is then neither locked by this step nor waited for. A saving step in a transaction
    // of its own writes on SQLite in the writers' turn of this process (OpenForWriting).
    const bool writes = bSave && !withOutMTS;
    cn = writes ? Connection::OpenForWriting(connect_, pqdb::Reach::AccountOnly)
                : Connection::Open(connect_, pqdb::Reach::AccountOnly);
    const pqdb::Dialect& d = cn->dialect();
    // SQLite lets one writer in at a time, so a transaction of the step's own costs no
    // round trips and keeps the row locked from the read to the write. A server is asked
    // once: the single statement is a transaction of its own, as atomic as a locked read
    // and its write, and holds the lock for less time. Previews read without locks, in
    // one statement, on both engines.
    const bool lockedRead = writes && d.engine() == pqdb::Engine::SQLite;
    // A test that pauses a step before its commit needs a commit to pause before.
    bool begun = lockedRead || (writes && PauseRequested());
    if (begun) cn->BeginTrans(pqdb::TransactionIntent::Write);

    // An empty key value is a key like any other: a new row holds '' in cSeed.
    const KeyFilter key{StatementsFor(variant_, d.engine()),
                        KeyParams(variant_, rule_, keyValue)};
    std::optional<std::string> written;
    if (bSave && !lockedRead)
      written = AdvanceInOneStatement(*cn, key, givenNumber,
                                      StepKey{connect_, variant_, rule_, keyValue}, begun);
    if (written) {
      *serial = *written;
    } else {
      pqdb::Recordset rs = cn->QueryFirst(key.sql.read, key.params, 2);
#ifdef PQ_TEST_HOOKS
      if (bSave) CallStepHook(CounterHookPoint::AfterRead);
#endif
      Result result = Result::Failed;
      if (Undecided(rs)) {
        result = Result::Failed;
      } else if (!rs.IsEOF()) {
        result = Advance(*cn, key, rs.Field("AutoId"), rs.Field("cNumber"), bSave, givenNumber,
                         serial);
      } else {
        // A first row is made in a transaction of the step's own unless the setting
        // forbids one: the lock that keeps a second first row out then ends with it.
        if (writes && !begun) {
          cn->BeginTrans(pqdb::TransactionIntent::Write);
          begun = true;
        }
        result = NewKey(*cn, variant_, rule_, key, keyValue, bSave, givenNumber, begun, serial);
      }
      if (result != Result::Done) {
        RollbackQuietly(cn.get());
        return result == Result::Lost ? Outcome::Lost : Outcome::Failed;
      }
    }

#ifdef PQ_TEST_HOOKS
    if (bSave) PauseBeforeCommit();
#endif
    if (begun) cn->CommitTrans();
    return Outcome::Done;
  } catch (...) {
    RollbackQuietly(cn.get());
    return Outcome::Failed;
  }
}
