// pqbench: document codes per second through the component, as a host calls it, against
// the bare counter step through the engines' own client libraries.
//
//   pqbench --sqlite-dir DIR --tmpfs-dir DIR [--pg "host=… port=… user=…"
//           [--pg-async "host=… port=… user=…" [--pg-async-log FILE]]]
//
// --pg is a durable server (fsync, synchronous commit); --pg-async one whose commits do
// not wait for the disk, where the cases that measure a request's own work run (the
// durable server's databases are set to commit without waiting when it is not given);
// --pg-async-log its log with log_connections on, from which the sessions a case opened
// are counted.
//
// Every case runs in several rounds, the order of the cases reversed in every second
// round, so that drift of the machine (other builds, the disk's commit time) falls on all
// cases alike. The table gives medians with their range over the rounds; a ratio is taken
// within each round and then its median is given. The last lines are the goals, one per
// line, met or missed. PQBENCH_QUICK=1 makes every part smaller, for trying the program;
// its figures are not the benchmark's. PQBENCH_ONLY=threads runs the cases of many
// clients in one process alone, for studying them.
#include <sys/statfs.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "bench/accounts.h"
#include "bench/cases.h"
#include "bench/host_clients.h"
#include "bench/machine.h"
#include "bench/measure.h"
#include "bench/native.h"
#include "platform/com/create_object.h"
#include "platform/db/connection.h"

namespace pqbench {
namespace {

constexpr int kClients = 8;

struct Options {
  std::string sqliteDir, tmpfsDir, pgServer, pgAsyncServer, pgAsyncLog;
  bool quick = false;
  bool threadsOnly = false;
  // Short samples in many rounds: the reference and the case of a ratio run within a second
  // of each other, before the disk's commit time drifts.
  int rounds = 10;
  double seconds = 0.5;  // per case and round
  // The scale cases run until the middle half of their ratios is this narrow, in no more
  // rounds than scaleRoundsMax.
  double scaleSpread = 0.1;
  int scaleRoundsMax = 40;
  int flushesPerRound = 20;
  long memoryFirst = 1000, memoryTotal = 100000;
  long scaleRows = 100000, smallRows = 10;
  long syncCodes = 1000000;
  int previews = 20;
};

// ---- output --------------------------------------------------------------------------

std::string ReadFirstLine(const char* path, const char* prefix = "") {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return line.substr(std::strlen(prefix));
  return "?";
}

std::string FileSystemOf(const std::string& dir) {
  struct statfs fs {};
  if (statfs(dir.c_str(), &fs) != 0) return "?";
  return fs.f_type == 0x01021994 ? "tmpfs" : "not tmpfs";
}

// ---- parts of the run ----------------------------------------------------------------

void Register(const char* path) {
  if (pqcom::Failed(pqcom::RegisterLibrary(path))) {
    std::fprintf(stderr, "pqbench: cannot register %s\n", path);
    std::exit(1);
  }
}

// One saving request of each rule: makes the counter rows the lock holder needs and shows
// that the documents the host fills in give codes.
void Probe(const Account& a) {
  HostBill ba(a.connect, "BA0"), bb(a.connect, "BB0");
  const std::string codeA = ba.Number(true), codeB = bb.Number(true);
  std::printf("%s, %s: first codes (a) %s, (b) %s\n", a.setup.c_str(), a.name.c_str(),
              codeA.c_str(), codeB.c_str());
  if (codeA.empty() || codeB.empty()) {
    std::fprintf(stderr, "pqbench: a request of the probe failed on %s\n", a.setup.c_str());
    std::exit(1);
  }
}

struct Memory {
  double first = 0, total = 0;  // peak resident MB after the first and after all requests
  long failures = 0;
  bool reset = false;  // the peak was reset before; otherwise it counts from the start
};

// Saving requests of rule (a) on this thread alone (no client threads exist yet).
Memory MeasureMemory(const Account& a, const Options& o) {
  Memory m;
  m.reset = ResetPeakRss();
  HostBill bill(a.connect, "BA0");
  for (long i = 0; i < o.memoryTotal; ++i) {
    if (bill.Number(true).empty()) ++m.failures;
    if (i + 1 == o.memoryFirst) m.first = PeakRssMb();
  }
  m.total = PeakRssMb();
  return m;
}

struct PreviewCheck {
  double worstMs = 0;
  int previews = 0, codes = 0;
};

// Previews of rules (a) and (b) while another connection holds the lock a saving request
// takes on their counter rows. A preview that waited for it would take the lock time-out
// (10 s) and fail, since the holder lets go only after the last preview.
PreviewCheck PreviewsBesideHeldLock(const Account& a, int count) {
  HostBill ba(a.connect, "BA0"), bb(a.connect, "BB0");
  const std::vector<std::string> cards{"BA0", "BB0"};
  auto holder = a.sqlite ? CounterLockHolder::Sqlite(a.native, cards)
                         : CounterLockHolder::Pg(a.native, cards);
  PreviewCheck check;
  for (int i = 0; i < count; ++i) {
    for (HostBill* bill : {&ba, &bb}) {
      const auto t = std::chrono::steady_clock::now();
      const bool code = !bill->Number(false).empty();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
      check.worstMs = std::max(check.worstMs, ms);
      ++check.previews;
      check.codes += code;
    }
  }
  return check;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--sqlite-dir")) o.sqliteDir = argv[i + 1];
    if (!std::strcmp(argv[i], "--tmpfs-dir")) o.tmpfsDir = argv[i + 1];
    if (!std::strcmp(argv[i], "--pg")) o.pgServer = argv[i + 1];
    if (!std::strcmp(argv[i], "--pg-async")) o.pgAsyncServer = argv[i + 1];
    if (!std::strcmp(argv[i], "--pg-async-log")) o.pgAsyncLog = argv[i + 1];
  }
  if (o.sqliteDir.empty() || o.tmpfsDir.empty()) {
    std::fprintf(stderr,
                 "usage: pqbench --sqlite-dir DIR --tmpfs-dir DIR [--pg SERVER [--pg-async "
                 "SERVER [--pg-async-log FILE]]]\n");
    std::exit(2);
  }
  const char* quick = std::getenv("PQBENCH_QUICK");
  if (quick && *quick && std::strcmp(quick, "0") != 0) {
    o.quick = true;
    o.rounds = 5;
    o.seconds = 0.2;
    o.memoryTotal = 10000;
    o.syncCodes = 100000;
    o.scaleRoundsMax = 10;
  }
  const char* only = std::getenv("PQBENCH_ONLY");
  o.threadsOnly = only && !std::strcmp(only, "threads");
  if (o.pgAsyncServer.empty()) o.pgAsyncServer = o.pgServer;
  return o;
}

// The accounts of the run. The main ones commit durably; the lookup cases and those of
// many clients in one process run where a commit costs next to nothing (tmpfs, the server
// that does not wait for the flush), so that a request's own work is what their time shows.
struct Accounts {
  explicit Accounts(const Options& o)
      : sqliteDisk(SqliteAccount("SQLite disk", o.sqliteDir, "PQDATA_001_2026")),
        sqliteTmpfs(SqliteAccount("SQLite tmpfs", o.tmpfsDir, "PQDATA_001_2026")),
        sqliteSmall(SqliteAccount("SQLite tmpfs", o.tmpfsDir, "PQDATA_002_2026")),
        sqliteLarge(SqliteAccount("SQLite tmpfs", o.tmpfsDir, "PQDATA_003_2026")),
        sqliteSync(SqliteAccount("SQLite disk", o.sqliteDir, "PQDATA_004_2026")),
        pgMain(PgAccount("PostgreSQL", o.pgServer, "PQDATA_001_2026")),
        pgSmall(PgAccount("PostgreSQL async", o.pgAsyncServer, "PQDATA_002_2026")),
        pgLarge(PgAccount("PostgreSQL async", o.pgAsyncServer, "PQDATA_003_2026")),
        pgSync(PgAccount("PostgreSQL", o.pgServer, "PQDATA_004_2026")),
        pgThreads(PgAccount("PostgreSQL async", o.pgAsyncServer, "PQDATA_005_2026")),
        pg(!o.pgServer.empty()) {
    threads = {&sqliteTmpfs};
    if (pg) threads.push_back(&pgThreads);
    if (o.threadsOnly) return;
    mains = {&sqliteDisk, &sqliteTmpfs};
    smalls = {&sqliteSmall};
    larges = {&sqliteLarge};
    syncs = {&sqliteSync};
    if (pg) {
      mains.push_back(&pgMain);
      smalls.push_back(&pgSmall);
      larges.push_back(&pgLarge);
      syncs.push_back(&pgSync);
    }
  }
  Accounts(const Accounts&) = delete;
  Accounts& operator=(const Accounts&) = delete;

  // The accounts with a bill type per client.
  std::vector<const Account*> WithClients() const {
    std::vector<const Account*> all = mains;
    for (const Account* a : threads)
      if (std::find(all.begin(), all.end(), a) == all.end()) all.push_back(a);
    return all;
  }

  const Account sqliteDisk, sqliteTmpfs, sqliteSmall, sqliteLarge, sqliteSync;
  const Account pgMain, pgSmall, pgLarge, pgSync, pgThreads;
  const bool pg;
  // Each engine's accounts of a kind; smalls[i] and larges[i] are of one engine.
  std::vector<const Account*> mains, smalls, larges, syncs, threads;
};

void SetUp(const Accounts& a, const Options& o) {
  std::fprintf(stderr, "creating the accounts\n");
  for (const Account* m : a.WithClients()) CreateBenchAccount(*m, kClients);
  for (const auto* list : {&a.smalls, &a.larges, &a.syncs})
    for (const Account* m : *list) CreateBenchAccount(*m, 1);
  for (const auto* list : {&a.smalls, &a.larges, &a.threads})
    for (const Account* m : *list)
      if (!m->sqlite) CommitWithoutFlush(*m);
  for (const Account* m : a.WithClients()) Probe(*m);
  for (size_t i = 0; i < a.smalls.size(); ++i) {
    Probe(*a.smalls[i]);
    Probe(*a.larges[i]);
    FillCounterRows(*a.smalls[i], o.smallRows);
    FillCounterRows(*a.larges[i], o.scaleRows);
  }
  if (!a.syncs.empty()) std::fprintf(stderr, "writing %ld codes\n", o.syncCodes);
  for (const Account* m : a.syncs) AddBusinessCodes(*m, o.syncCodes);
  pqdb::Connection::ClosePooled();

  std::printf("SQLite: synchronous=%d on a new connection; --sqlite-dir on %s, --tmpfs-dir on %s\n",
              SqliteSynchronous(a.sqliteTmpfs.native), FileSystemOf(o.sqliteDir).c_str(),
              FileSystemOf(o.tmpfsDir).c_str());
  if (a.pg && !a.mains.empty())
    std::printf("PostgreSQL %s: fsync=%s, synchronous_commit=%s\n",
                PgSetting(a.pgMain, "server_version").c_str(), PgSetting(a.pgMain, "fsync").c_str(),
                PgSetting(a.pgMain, "synchronous_commit").c_str());
  if (a.pg)
    std::printf("PostgreSQL async (%s server): synchronous_commit=%s, max_connections=%s\n",
                o.pgAsyncServer == o.pgServer ? "the same" : "its own",
                PgSetting(a.pgThreads, "synchronous_commit").c_str(),
                PgSetting(a.pgThreads, "max_connections").c_str());
  for (size_t i = 0; i < a.smalls.size(); ++i)
    std::printf("%s: %s counter rows in %s, %s in %s\n", a.smalls[i]->setup.c_str(),
                Grouped(static_cast<double>(CountCounterRows(*a.smalls[i])), 0).c_str(),
                a.smalls[i]->name.c_str(),
                Grouped(static_cast<double>(CountCounterRows(*a.larges[i])), 0).c_str(),
                a.larges[i]->name.c_str());
  pqdb::Connection::ClosePooled();
}

const char* EngineOf(const Account& a) { return a.sqlite ? "SQLite" : "PostgreSQL"; }

// The cases, in the order of the table, and the indexes the goals read.
struct Plan {
  Cases cases;  // the main cases, those of many clients and the synchronisations
  Cases scale;  // the lookups at scale, in rounds of their own until their ratios settle
  int scaleRounds = 0;
  int sqliteDiskRef = -1, sqliteDiskA = -1, sqliteTmpfsRef = -1, sqliteTmpfsA = -1;
  int pgRef = -1, pgSingle = -1, pgA = -1, pgRefMany = -1, pgAMany = -1;
  struct Scale {
    std::string engine;
    int small[2], large[2];  // (a) and (b)
  };
  std::vector<Scale> scales;
  // Saving requests of (a) and their references at 1, 4 and 8 clients, per engine.
  struct Threads {
    const Account* account;
    std::vector<int> clients, refs, savings;
  };
  std::vector<Threads> threads;
  std::vector<std::pair<std::string, int>> syncs;  // engine, case
  std::vector<double> flushMs;                     // each round's median commit flush
  std::string smallLabel, largeLabel, codesLabel;
};

std::string LoadLabel(int clients, bool distinct) {
  if (clients == 1) return "1";
  return std::to_string(clients) + (distinct ? " distinct" : " shared");
}

void AddMainCases(const Accounts& accounts, Plan* plan) {
  struct Load {
    int clients;
    bool distinct;
  };
  const Load loads[] = {{1, true}, {kClients, true}, {kClients, false}};
  Cases& cases = plan->cases;
  for (const Account* a : accounts.mains) {
    cases.CountServerCpuOf(ServerPid(*a));
    for (const Load& load : loads) {
      if (a == &accounts.sqliteTmpfs && load.clients > 1) continue;  // in the thread cases
      const bool d = load.distinct;
      const std::string label = LoadLabel(load.clients, d);
      const int ref = a->sqlite
                          ? cases.Add(a->setup, "native transaction", label, load.clients,
                                      SqliteTransactionClients(a->native, "BASE", d))
                          : cases.Add(a->setup, "native transaction, 4 statements", label,
                                      load.clients, PgTransactionClients(a->native, "BASE", d));
      const int single =
          a->sqlite ? -1
                    : cases.Add(a->setup, "native single statement", label, load.clients,
                                PgSingleStatementClients(a->native, "BASE", d), ref);
      const int saving = cases.Add(a->setup, "(a) saving request", label, load.clients,
                                   RequestClients(a->connect, "BA", d, true), ref);
      cases.Add(a->setup, "(b) saving request", label, load.clients,
                RequestClients(a->connect, "BB", d, true), ref);
      cases.Add(a->setup, "(c) preview of (a)", label, load.clients,
                RequestClients(a->connect, "BA", d, false), ref);
      if (a == &accounts.pgMain && load.clients > 1 && d)
        plan->pgRefMany = ref, plan->pgAMany = saving;
      if (load.clients > 1) continue;
      if (a == &accounts.sqliteDisk) plan->sqliteDiskRef = ref, plan->sqliteDiskA = saving;
      if (a == &accounts.sqliteTmpfs) plan->sqliteTmpfsRef = ref, plan->sqliteTmpfsA = saving;
      if (a == &accounts.pgMain) plan->pgRef = ref, plan->pgA = saving, plan->pgSingle = single;
    }
  }
}

// Saving requests of many clients in one process, each on a key of its own, against the
// native step at the same number of clients; on PostgreSQL the sessions each case opened
// are counted when the server's log is known.
void AddThreadCases(const Accounts& accounts, const Options& o, Plan* plan) {
  Cases& cases = plan->cases;
  for (const Account* a : accounts.threads) {
    cases.CountServerCpuOf(ServerPid(*a));
    Plan::Threads t{a, {}, {}, {}};
    std::shared_ptr<SessionLog> log;
    if (!a->sqlite && !o.pgAsyncLog.empty())
      log = std::make_shared<SessionLog>(o.pgAsyncLog, a->name);
    for (int clients : {1, 4, kClients}) {
      const std::string label = LoadLabel(clients, true);
      // The one-client (a) on tmpfs is a main case already.
      const bool main = a == &accounts.sqliteTmpfs && clients == 1 && plan->sqliteTmpfsA >= 0;
      const int ref =
          main ? plan->sqliteTmpfsRef
          : a->sqlite
              ? cases.Add(a->setup, "native transaction", label, clients,
                          SqliteTransactionClients(a->native, "BASE", true))
              : cases.Add(a->setup, "native single statement", label, clients,
                          PgSingleStatementClients(a->native, "BASE", true));
      const int saving = main ? plan->sqliteTmpfsA
                              : cases.Add(a->setup, "(a) saving request", label, clients,
                                          RequestClients(a->connect, "BA", true, true), ref);
      if (log) {
        cases.CountSessions(ref, [log] { return log->Count(); });
        cases.CountSessions(saving, [log] { return log->Count(); });
      }
      t.clients.push_back(clients);
      t.refs.push_back(ref);
      t.savings.push_back(saving);
    }
    plan->threads.push_back(std::move(t));
  }
}

void AddScaleAndSyncCases(const Accounts& accounts, const Options& o, Plan* plan) {
  plan->smallLabel = Grouped(static_cast<double>(o.smallRows), 0) + " counter rows";
  plan->largeLabel = Grouped(static_cast<double>(o.scaleRows), 0) + " counter rows";
  plan->codesLabel = Grouped(static_cast<double>(o.syncCodes), 0) + " codes";
  for (size_t i = 0; i < accounts.smalls.size(); ++i) {
    const Account& small = *accounts.smalls[i];
    const Account& large = *accounts.larges[i];
    plan->scale.CountServerCpuOf(ServerPid(small));
    Plan::Scale s{EngineOf(small), {}, {}};
    const char* rules[] = {"(a)", "(b)"};
    const char* cards[] = {"BA", "BB"};
    for (int r = 0; r < 2; ++r) {
      s.small[r] =
          plan->scale.Add(small.setup, std::string(rules[r]) + " saving, " + plan->smallLabel,
                          "1", 1, RequestClients(small.connect, cards[r], true, true));
      s.large[r] =
          plan->scale.Add(large.setup, std::string(rules[r]) + " saving, " + plan->largeLabel,
                          "1", 1, RequestClients(large.connect, cards[r], true, true), s.small[r]);
    }
    plan->scales.push_back(s);
  }
  for (const Account* a : accounts.syncs) {
    plan->cases.CountServerCpuOf(ServerPid(*a));
    plan->syncs.emplace_back(
        EngineOf(*a),
        plan->cases.Add(a->setup, "synchronisation over " + plan->codesLabel, "1", 1,
                        SyncClients(a->connect, "BA0", kBusinessTable, kBusinessField,
                                    "20261200000001", "2026-12-16"),
                        -1, false));  // a second scan to warm up would double its time
  }
}

// The cost of a request at scale against the small account, per round: small req/s over
// large req/s.
std::vector<double> ScaleCosts(const Plan& plan, const Plan::Scale& s, int rule) {
  return plan.scale.PerRound(s.large[rule], s.small[rule],
                             [](const Sample& large, const Sample& small) {
                               return large.rps > 0 ? small.rps / large.rps : 1e9;
                             });
}

// Whether the middle half of every scale ratio is narrow enough to stop.
bool ScaleSettled(const Plan& plan, const Options& o) {
  for (const Plan::Scale& s : plan.scales)
    for (int r = 0; r < 2; ++r)
      if (MiddleHalfWidth(ScaleCosts(plan, s, r)) > o.scaleSpread) return false;
  return true;
}

// The synchronisation must have raised the counter past the largest code of the
// document's prefix (202612): code i of the table has the prefix of month i % 12 + 1 and
// the serial (i - 1) / 12 + 1.
void CheckSynchronisation(const Accounts& accounts, const Options& o) {
  const long lastOfPrefix = o.syncCodes - (o.syncCodes - 11) % 12;
  char largest[32];
  std::snprintf(largest, sizeof largest, "202612%08ld", (lastOfPrefix - 1) / 12 + 1);
  for (const Account* a : accounts.syncs) {
    const std::string next = HostBill(a->connect, "BA0").Number(false);
    std::printf(
        "%s: after the synchronisation the next code of (a) is %s, the table's largest "
        "code of that prefix %s: %s\n",
        a->setup.c_str(), next.c_str(), largest,
        next > std::string(largest) ? "raised" : "NOT RAISED");
  }
}

using MemoryFigures = std::vector<std::pair<const Account*, Memory>>;
using PreviewFigures = std::vector<std::pair<const Account*, PreviewCheck>>;

// Sessions case i opened after its first round, all rounds together.
long OpenedAfterFirstRound(const Cases& cases, int i) {
  const std::vector<long>& opened = cases.Opened(i);
  return opened.empty() ? 0 : std::accumulate(opened.begin() + 1, opened.end(), 0L);
}
// Sessions case i opened: in its first round, and in the rounds after it.
std::string SessionsText(const Cases& cases, int i) {
  const std::vector<long>& opened = cases.Opened(i);
  if (opened.empty()) return "?";
  return std::to_string(opened.front()) + " in the first round, " +
         std::to_string(OpenedAfterFirstRound(cases, i)) + " in the " +
         std::to_string(opened.size() - 1) + " after it";
}

void PrintFigures(const Plan& plan, const Options& o, const MemoryFigures& memory) {
  const Cases& cases = plan.cases;
  std::printf(
      "\n%d rounds of %.1f s per case (the scale cases: %d rounds); medians with the range over "
      "the rounds; ratio: req/s against the first row of its setup and clients (scale: "
      "against %s), taken per round\n\n",
      o.rounds, o.seconds, plan.scaleRounds, plan.smallLabel.c_str());
  cases.PrintTable();
  plan.scale.PrintRows();
  std::printf("\n");
  if (!plan.flushMs.empty())
    std::printf(
        "commit flush on the disk of --sqlite-dir and the durable server (8 KB written, then "
        "fdatasync): %s ms, the median of %d in each round (the range over the rounds)\n",
        WithRange(SpreadOf(plan.flushMs), 3).c_str(), o.flushesPerRound);
  for (const Plan::Threads& t : plan.threads)
    for (size_t k = 0; k < t.clients.size(); ++k)
      for (int i : {t.refs[k], t.savings[k]})
        if (!cases.Opened(i).empty())
          std::printf("sessions opened on the server, %s, %s, %s: %s\n",
                      cases[i].setup.c_str(), cases[i].what.c_str(), cases[i].load.c_str(),
                      SessionsText(cases, i).c_str());
  for (const auto& [engine, i] : plan.syncs)
    std::printf("synchronisation over %s, %s: %s s\n", plan.codesLabel.c_str(), engine.c_str(),
                WithRange(SpreadOf(cases.PerRound(i, i, [](const Sample& s, const Sample&) {
                  return s.p50 / 1000;
                }))).c_str());
  for (const auto& [a, m] : memory)
    std::printf(
        "peak resident memory, %s: %.1f MB after %s saving requests, %.1f MB after %s "
        "(%ld failed%s)\n",
        EngineOf(*a), m.first, Grouped(static_cast<double>(o.memoryFirst), 0).c_str(), m.total,
        Grouped(static_cast<double>(o.memoryTotal), 0).c_str(), m.failures,
        m.reset ? "" : "; the peak could not be reset and counts from the start");
  if (plan.sqliteTmpfsA >= 0) {
    // On tmpfs a commit costs next to nothing, so the difference is the request's own work.
    const Spread overhead = SpreadOf(cases.PerRound(
        plan.sqliteTmpfsA, plan.sqliteTmpfsRef, [](const Sample& s, const Sample& ref) {
          return s.rps > 0 && ref.rps > 0 ? 1e6 / s.rps - 1e6 / ref.rps : 0;
        }));
    std::printf(
        "SQLite tmpfs, 1 client: a saving request of (a) takes %s µs more than the native "
        "transaction\n",
        WithRange(overhead, 1).c_str());
  }
  std::printf("load average at the end: %s\n\n", ReadFirstLine("/proc/loadavg").c_str());
}

void PrintThreadGoals(const Plan& plan) {
  const Cases& cases = plan.cases;
  for (const Plan::Threads& t : plan.threads) {
    const size_t last = t.clients.size() - 1;
    const int one = t.savings.front(), many = t.savings[last], ref = t.refs[last];
    const long failures = cases.Failures(one) + cases.Failures(many) + cases.Failures(ref);
    const std::string engine = EngineOf(*t.account);
    const std::string n = std::to_string(t.clients[last]);
    if (t.account->sqlite) {
      // The write lock lets one writer in at a time; the rest of a request runs beside it.
      const Spread r = cases.Ratio(many, one);
      Goal(engine + " saving requests of " + n + " clients in one process (" +
               t.account->setup + ")",
           WithRange(r, 2) + "× the requests per second of 1 client", r.median >= 1.0, "≥ 1.0×",
           failures);
      continue;
    }
    const Spread r = cases.Ratio(many, ref);
    Goal(engine + " saving requests of " + n + " clients in one process, distinct keys (" +
             t.account->setup + ")",
         WithRange(r, 2) + "× the native single statement with " + n + " clients",
         r.median >= 0.8, "≥ 0.8×", failures);
    if (cases.Opened(many).empty()) continue;
    // Every round starts new client threads: the pool must serve them all from the
    // sessions the first round opened.
    const long after = OpenedAfterFirstRound(cases, many);
    Goal(engine + " sessions of " + n + " clients in one process", SessionsText(cases, many),
         after == 0, "none opened after the first round", failures);
  }
}

void PrintGoals(const Plan& plan, const Options& o, const MemoryFigures& memory,
                const PreviewFigures& previews) {
  const Cases& cases = plan.cases;
  for (const Plan::Scale& s : plan.scales) {
    std::vector<double> worst;
    double worstMedian = 0;
    long failures = 0;
    for (int r = 0; r < 2; ++r) {
      failures += plan.scale.Failures(s.small[r]) + plan.scale.Failures(s.large[r]);
      const std::vector<double> cost = ScaleCosts(plan, s, r);
      if (r == 0 || SpreadOf(cost).median > worstMedian) {
        worst = cost;
        worstMedian = SpreadOf(cost).median;
      }
    }
    Goal(s.engine + " lookup at " + plan.largeLabel,
         WithQuartiles(worst, 2) + "× the cost at " + plan.smallLabel + ", worse of (a) and (b)",
         worstMedian <= 1.5, "≤ 1.5×", failures);
  }
  if (plan.pgA >= 0) {
    // Both pay one round trip and one commit flush; the 4-statement transaction is shown
    // for comparison.
    const Spread r = cases.Ratio(plan.pgA, plan.pgSingle);
    Goal("PostgreSQL saving request, 1 client",
         WithRange(r, 2) + "× the native single statement (the 4-statement transaction: " +
             WithRange(cases.Ratio(plan.pgA, plan.pgRef), 2) + "×)",
         r.median >= 0.9, "≥ 0.9×", cases.Failures(plan.pgA) + cases.Failures(plan.pgSingle));
  }
  if (plan.pgAMany >= 0) {
    const Spread r = cases.Ratio(plan.pgAMany, plan.pgRefMany);
    Goal("PostgreSQL saving requests of " + cases[plan.pgAMany].load + " clients",
         WithRange(r, 2) + "× the 4-statement transaction with as many clients", r.median >= 1.0,
         "≥ 1.0×", cases.Failures(plan.pgAMany) + cases.Failures(plan.pgRefMany));
  }
  PrintThreadGoals(plan);
  if (plan.sqliteDiskA >= 0) {
    const Spread disk = cases.Ratio(plan.sqliteDiskA, plan.sqliteDiskRef);
    Goal("SQLite saving request on disk, 1 client", WithRange(disk, 2) + "× the native transaction",
         disk.median >= 0.8, "≥ 0.8×",
         cases.Failures(plan.sqliteDiskA) + cases.Failures(plan.sqliteDiskRef));
  }
  if (plan.sqliteTmpfsA >= 0) {
    const Spread tmpfs = cases.Ratio(plan.sqliteTmpfsA, plan.sqliteTmpfsRef);
    Goal("SQLite saving request on tmpfs, 1 client",
         WithRange(tmpfs, 2) + "× the native transaction", tmpfs.median >= 0.7, "≥ 0.7×",
         cases.Failures(plan.sqliteTmpfsA) + cases.Failures(plan.sqliteTmpfsRef));
  }
  for (const auto& [a, m] : memory) {
    const double growth = std::round((m.total - m.first) * 10) / 10 + 0.0;  // never "-0.0"
    char text[96];
    std::snprintf(text, sizeof text, "%.1f MB from %s to %s saving requests", growth,
                  Grouped(static_cast<double>(o.memoryFirst), 0).c_str(),
                  Grouped(static_cast<double>(o.memoryTotal), 0).c_str());
    Goal(std::string(EngineOf(*a)) + " memory growth", text, growth <= 5.0, "≤ 5 MB", m.failures);
  }
  for (const auto& [a, p] : previews) {
    char text[128];
    std::snprintf(text, sizeof text, "%d of %d previews gave a code, the slowest in %.2f ms",
                  p.codes, p.previews, p.worstMs);
    Goal(std::string(EngineOf(*a)) + " previews never wait", text,
         p.codes == p.previews && p.worstMs < 1000,
         "every preview beside a held counter lock gives its code in < 1 s; waiting would "
         "take the 10 s lock time-out");
  }
}

int Main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  Register(PQBENCH_COMPONENT_LIBRARY);
  Register(PQBENCH_HOSTSERVICES_LIBRARY);
  std::printf("machine: %s, %u cores; load average at start %s\n",
              ReadFirstLine("/proc/cpuinfo", "model name\t: ").c_str(),
              std::thread::hardware_concurrency(), ReadFirstLine("/proc/loadavg").c_str());
  if (o.quick)
    std::printf("QUICK MODE: shorter samples, smaller runs; not the benchmark's figures\n");

  const Accounts accounts(o);
  SetUp(accounts, o);

  // Memory first, before client threads raise the peak with their stacks.
  std::fprintf(stderr, "memory\n");
  MemoryFigures memory;
  for (const Account* a : accounts.smalls) memory.emplace_back(a, MeasureMemory(*a, o));
  std::fprintf(stderr, "previews beside a held lock\n");
  PreviewFigures previews;
  for (const Account* a : accounts.mains)
    if (a != &accounts.sqliteTmpfs)
      previews.emplace_back(a, PreviewsBesideHeldLock(*a, o.previews));

  Plan plan;
  AddMainCases(accounts, &plan);
  AddThreadCases(accounts, o, &plan);
  AddScaleAndSyncCases(accounts, o, &plan);
  plan.cases.Run(o.rounds, o.seconds, [&] {
    const std::vector<double> ms = TimeCommitFlushes(o.sqliteDir, o.flushesPerRound);
    if (!ms.empty()) plan.flushMs.push_back(SpreadOf(ms).median);
  });
  if (!plan.scales.empty())
    plan.scaleRounds = plan.scale.RunUntil(o.rounds, o.scaleRoundsMax, o.seconds,
                                           [&] { return ScaleSettled(plan, o); });
  pqdb::Connection::ClosePooled();

  CheckSynchronisation(accounts, o);
  PrintFigures(plan, o, memory);
  PrintGoals(plan, o, memory, previews);
  return 0;
}

}  // namespace
}  // namespace pqbench

int main(int argc, char** argv) {
  try {
    return pqbench::Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pqbench: %s\n", e.what());
    return 1;
  }
}
