// pqbench: document codes per second through the component, as a host calls it, against
// the bare counter step through the engines' own client libraries.
//
//   pqbench --sqlite-dir DIR --tmpfs-dir DIR [--pg "host=… port=… user=…"]
//
// Every case runs in several rounds, the order of the cases reversed in every second
// round, so that drift of the machine (other builds, the disk's commit time) falls on all
// cases alike. The table gives medians with their range over the rounds; a ratio is taken
// within each round and then its median is given. The last lines are the goals, one per
// line, met or missed. PQBENCH_QUICK=1 makes every part smaller, for trying the program;
// its figures are not the benchmark's.
#include <sys/statfs.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/accounts.h"
#include "bench/cases.h"
#include "bench/host_clients.h"
#include "bench/measure.h"
#include "bench/native.h"
#include "platform/com/create_object.h"
#include "platform/db/connection.h"

namespace pqbench {
namespace {

constexpr int kClients = 8;

struct Options {
  std::string sqliteDir, tmpfsDir, pgServer;
  bool quick = false;
  // Short samples in many rounds: the reference and the case of a ratio run within a second
  // of each other, before the disk's commit time drifts.
  int rounds = 10;
  double seconds = 0.5;  // per case and round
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
  }
  if (o.sqliteDir.empty() || o.tmpfsDir.empty()) {
    std::fprintf(stderr, "usage: pqbench --sqlite-dir DIR --tmpfs-dir DIR [--pg SERVER]\n");
    std::exit(2);
  }
  const char* quick = std::getenv("PQBENCH_QUICK");
  if (quick && *quick && std::strcmp(quick, "0") != 0) {
    o.quick = true;
    o.rounds = 5;
    o.seconds = 0.2;
    o.memoryTotal = 10000;
    o.syncCodes = 100000;
  }
  return o;
}

// The accounts of the run. The main ones commit durably; the lookup cases run where a
// commit costs next to nothing (tmpfs, PostgreSQL without waiting for the flush), so that
// the lookup is what their time shows.
struct Accounts {
  explicit Accounts(const Options& o)
      : sqliteDisk(SqliteAccount("SQLite disk", o.sqliteDir, "PQDATA_001_2026")),
        sqliteTmpfs(SqliteAccount("SQLite tmpfs", o.tmpfsDir, "PQDATA_001_2026")),
        sqliteSmall(SqliteAccount("SQLite tmpfs", o.tmpfsDir, "PQDATA_002_2026")),
        sqliteLarge(SqliteAccount("SQLite tmpfs", o.tmpfsDir, "PQDATA_003_2026")),
        sqliteSync(SqliteAccount("SQLite disk", o.sqliteDir, "PQDATA_004_2026")),
        pgMain(PgAccount("PostgreSQL", o.pgServer, "PQDATA_001_2026")),
        pgSmall(PgAccount("PostgreSQL async", o.pgServer, "PQDATA_002_2026")),
        pgLarge(PgAccount("PostgreSQL async", o.pgServer, "PQDATA_003_2026")),
        pgSync(PgAccount("PostgreSQL", o.pgServer, "PQDATA_004_2026")),
        pg(!o.pgServer.empty()) {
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

  const Account sqliteDisk, sqliteTmpfs, sqliteSmall, sqliteLarge, sqliteSync;
  const Account pgMain, pgSmall, pgLarge, pgSync;
  const bool pg;
  // Each engine's accounts of a kind; smalls[i] and larges[i] are of one engine.
  std::vector<const Account*> mains, smalls, larges, syncs;
};

void SetUp(const Accounts& a, const Options& o) {
  std::fprintf(stderr, "creating the accounts\n");
  for (const Account* m : a.mains) CreateBenchAccount(*m, kClients);
  for (const auto* list : {&a.smalls, &a.larges, &a.syncs})
    for (const Account* m : *list) CreateBenchAccount(*m, 1);
  if (a.pg) {
    CommitWithoutFlush(a.pgSmall);
    CommitWithoutFlush(a.pgLarge);
  }
  for (const Account* m : a.mains) Probe(*m);
  for (size_t i = 0; i < a.smalls.size(); ++i) {
    Probe(*a.smalls[i]);
    Probe(*a.larges[i]);
    FillCounterRows(*a.smalls[i], o.smallRows);
    FillCounterRows(*a.larges[i], o.scaleRows);
  }
  std::fprintf(stderr, "writing %ld codes\n", o.syncCodes);
  for (const Account* m : a.syncs) AddBusinessCodes(*m, o.syncCodes);
  pqdb::Connection::ClosePooled();

  std::printf("SQLite: synchronous=%d on a new connection; --sqlite-dir on %s, --tmpfs-dir on %s\n",
              SqliteSynchronous(a.sqliteDisk.native), FileSystemOf(o.sqliteDir).c_str(),
              FileSystemOf(o.tmpfsDir).c_str());
  if (a.pg)
    std::printf("PostgreSQL %s: fsync=%s, synchronous_commit=%s; async: synchronous_commit=%s\n",
                PgSetting(a.pgMain, "server_version").c_str(), PgSetting(a.pgMain, "fsync").c_str(),
                PgSetting(a.pgMain, "synchronous_commit").c_str(),
                PgSetting(a.pgSmall, "synchronous_commit").c_str());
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
  Cases cases;
  int sqliteDiskRef = -1, sqliteDiskA = -1, sqliteTmpfsRef = -1, sqliteTmpfsA = -1;
  int pgRef = -1, pgSingle = -1, pgA = -1;
  struct Scale {
    std::string engine;
    int small[2], large[2];  // (a) and (b)
  };
  std::vector<Scale> scales;
  std::vector<std::pair<std::string, int>> syncs;  // engine, case
  std::string smallLabel, largeLabel, codesLabel;
};

void AddMainCases(const Accounts& accounts, Plan* plan) {
  struct Load {
    int clients;
    bool distinct;
    const char* label;
  };
  const Load loads[] = {
      {1, true, "1"}, {kClients, true, "8 distinct"}, {kClients, false, "8 shared"}};
  Cases& cases = plan->cases;
  for (const Account* a : accounts.mains) {
    for (const Load& load : loads) {
      if (a == &accounts.sqliteTmpfs && load.clients > 1) continue;
      const bool d = load.distinct;
      const int ref = a->sqlite
                          ? cases.Add(a->setup, "native transaction", load.label, load.clients,
                                      SqliteTransactionClients(a->native, "BASE", d))
                          : cases.Add(a->setup, "native transaction, 4 statements", load.label,
                                      load.clients, PgTransactionClients(a->native, "BASE", d));
      const int single =
          a->sqlite ? -1
                    : cases.Add(a->setup, "native single statement", load.label, load.clients,
                                PgSingleStatementClients(a->native, "BASE", d), ref);
      const int saving = cases.Add(a->setup, "(a) saving request", load.label, load.clients,
                                   RequestClients(a->connect, "BA", d, true), ref);
      cases.Add(a->setup, "(b) saving request", load.label, load.clients,
                RequestClients(a->connect, "BB", d, true), ref);
      cases.Add(a->setup, "(c) preview of (a)", load.label, load.clients,
                RequestClients(a->connect, "BA", d, false), ref);
      if (load.clients > 1) continue;
      if (a == &accounts.sqliteDisk) plan->sqliteDiskRef = ref, plan->sqliteDiskA = saving;
      if (a == &accounts.sqliteTmpfs) plan->sqliteTmpfsRef = ref, plan->sqliteTmpfsA = saving;
      if (a == &accounts.pgMain) plan->pgRef = ref, plan->pgA = saving, plan->pgSingle = single;
    }
  }
}

void AddScaleAndSyncCases(const Accounts& accounts, const Options& o, Plan* plan) {
  Cases& cases = plan->cases;
  plan->smallLabel = Grouped(static_cast<double>(o.smallRows), 0) + " counter rows";
  plan->largeLabel = Grouped(static_cast<double>(o.scaleRows), 0) + " counter rows";
  plan->codesLabel = Grouped(static_cast<double>(o.syncCodes), 0) + " codes";
  for (size_t i = 0; i < accounts.smalls.size(); ++i) {
    const Account& small = *accounts.smalls[i];
    const Account& large = *accounts.larges[i];
    Plan::Scale s{EngineOf(small), {}, {}};
    const char* rules[] = {"(a)", "(b)"};
    const char* cards[] = {"BA", "BB"};
    for (int r = 0; r < 2; ++r) {
      s.small[r] = cases.Add(small.setup, std::string(rules[r]) + " saving, " + plan->smallLabel,
                             "1", 1, RequestClients(small.connect, cards[r], true, true));
      s.large[r] =
          cases.Add(large.setup, std::string(rules[r]) + " saving, " + plan->largeLabel, "1", 1,
                    RequestClients(large.connect, cards[r], true, true), s.small[r]);
    }
    plan->scales.push_back(s);
  }
  for (const Account* a : accounts.syncs)
    plan->syncs.emplace_back(
        EngineOf(*a), cases.Add(a->setup, "synchronisation over " + plan->codesLabel, "1", 1,
                                SyncClients(a->connect, "BA0", kBusinessTable, kBusinessField,
                                            "20261200000001", "2026-12-16"),
                                -1, false));  // a second scan to warm up would double its time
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

void PrintFigures(const Plan& plan, const Options& o, const MemoryFigures& memory) {
  const Cases& cases = plan.cases;
  std::printf(
      "\n%d rounds of %.1f s per case; medians with the range over the rounds; ratio: "
      "req/s against the first row of its setup and clients (scale: against %s), "
      "taken per round\n\n",
      o.rounds, o.seconds, plan.smallLabel.c_str());
  cases.PrintTable();
  std::printf("\n");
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
  // On tmpfs a commit costs next to nothing, so the difference is the request's own work.
  const Spread overhead = SpreadOf(cases.PerRound(
      plan.sqliteTmpfsA, plan.sqliteTmpfsRef, [](const Sample& s, const Sample& ref) {
        return s.rps > 0 && ref.rps > 0 ? 1e6 / s.rps - 1e6 / ref.rps : 0;
      }));
  std::printf(
      "SQLite tmpfs, 1 client: a saving request of (a) takes %s µs more than the native "
      "transaction\n",
      WithRange(overhead, 1).c_str());
  std::printf("load average at the end: %s\n\n", ReadFirstLine("/proc/loadavg").c_str());
}

void PrintGoals(const Plan& plan, const Options& o, const MemoryFigures& memory,
                const PreviewFigures& previews) {
  const Cases& cases = plan.cases;
  for (const Plan::Scale& s : plan.scales) {
    Spread worst;
    long failures = 0;
    for (int r = 0; r < 2; ++r) {
      failures += cases.Failures(s.small[r]) + cases.Failures(s.large[r]);
      const Spread cost = SpreadOf(
          cases.PerRound(s.large[r], s.small[r], [](const Sample& large, const Sample& small) {
            return large.rps > 0 ? small.rps / large.rps : 1e9;
          }));
      if (r == 0 || cost.median > worst.median) worst = cost;
    }
    Goal(s.engine + " lookup at " + plan.largeLabel,
         WithRange(worst, 2) + "× the cost at " + plan.smallLabel + ", worse of (a) and (b)",
         worst.median <= 1.5, "≤ 1.5×", failures);
  }
  if (plan.pgA >= 0) {
    // The native single statement shows how far one round trip can take it on this storage.
    const Spread r = cases.Ratio(plan.pgA, plan.pgRef);
    Goal("PostgreSQL saving request, 1 client",
         WithRange(r, 2) + "× the 4-statement transaction (the native single statement: " +
             WithRange(cases.Ratio(plan.pgSingle, plan.pgRef), 2) + "×)",
         r.median >= 1.3, "≥ 1.3×", cases.Failures(plan.pgA) + cases.Failures(plan.pgRef));
  }
  const Spread disk = cases.Ratio(plan.sqliteDiskA, plan.sqliteDiskRef);
  Goal("SQLite saving request on disk, 1 client", WithRange(disk, 2) + "× the native transaction",
       disk.median >= 0.8, "≥ 0.8×",
       cases.Failures(plan.sqliteDiskA) + cases.Failures(plan.sqliteDiskRef));
  const Spread tmpfs = cases.Ratio(plan.sqliteTmpfsA, plan.sqliteTmpfsRef);
  Goal("SQLite saving request on tmpfs, 1 client", WithRange(tmpfs, 2) + "× the native transaction",
       tmpfs.median >= 0.7, "≥ 0.7×",
       cases.Failures(plan.sqliteTmpfsA) + cases.Failures(plan.sqliteTmpfsRef));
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
  AddScaleAndSyncCases(accounts, o, &plan);
  plan.cases.Run(o.rounds, o.seconds);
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
