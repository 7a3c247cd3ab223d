// pqbench: document codes per second through the component, against the bare counter
// transaction on the same database through the same client library.
//
//   pqbench --sqlite-dir DIR --pg CONNECTION
//
// Prints one table (requests per second, p50 and p99 latency, ratio to the baseline of
// the same engine and client count), the peak resident memory after 1,000 and 100,000
// requests, and one line per goal: "goal <name>: <measured> (target <target>) met|missed".
#include <soci/soci.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/PqBillComponent.h"
#include "platform/com/create_object.h"
#include "platform/db/connection.h"
#include "schema/account_database.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 8;
constexpr double kSecondsPerCase = 3.0;

struct Engine {
  std::string name;     // "SQLite" or "PostgreSQL"
  std::string connect;  // the component's connection string
  std::string soci;     // the same database for the bare SOCI baseline
  bool sqlite = false;
};

struct Result {
  double rps = 0, p50 = 0, p99 = 0;  // latencies in milliseconds
  long failures = 0;
};

// ---- set-up --------------------------------------------------------------------------

// Registers a server library as a host's installer does.
void Register(const char* path) {
  if (pqcom::Failed(pqcom::RegisterLibrary(path))) {
    std::fprintf(stderr, "pqbench: cannot register %s\n", path);
    std::exit(1);
  }
}

// Bill types of the benchmark: BA<i> a date prefix and a serial; BB<i> an archive prefix
// (one contrapose lookup) with a date serial basis; BASE<i> the baseline's counter rows.
void AddBenchBillTypes(const std::string& connect) {
  auto db = pqdb::Connection::Open(connect);
  db->BeginTrans(pqdb::TransactionIntent::Write);
  for (int i = 0; i < kClients; ++i) {
    const std::string a = "BA" + std::to_string(i), b = "BB" + std::to_string(i);
    db->Execute(
        "INSERT INTO VoucherNumber (CardNumber, CardName, iSize, bAllowHandWork, bRepeatReDo, "
        "bRdFlag, iStartNumber, iIsRdVoucher, Prefix1, Prefix1Len, Prefix1Rule, Prefix2, "
        "Prefix2Len, Prefix2Rule, Prefix3, Prefix3Len, Prefix3Rule, Glide, GlideLen, GlideRule) "
        "VALUES (?, ?, 14, 0, 0, 0, 1, 0, 'dDate', 6, '年月', '', 0, '', '', 0, '', '', 8, '')",
        {a, "bench " + a});
    db->Execute(
        "INSERT INTO VoucherNumber (CardNumber, CardName, iSize, bAllowHandWork, bRepeatReDo, "
        "bRdFlag, iStartNumber, iIsRdVoucher, Prefix1, Prefix1Len, Prefix1Rule, Prefix2, "
        "Prefix2Len, Prefix2Rule, Prefix3, Prefix3Len, Prefix3Rule, Glide, GlideLen, GlideRule) "
        "VALUES (?, ?, 18, 0, 0, 0, 1, 0, 'cCusCode', 4, '', 'dDate', 6, '年月', '', 0, '', "
        "'dDate', 8, '年月')",
        {b, "bench " + b});
    for (const std::string& card : {a, b}) {
      db->Execute(
          "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose, "
          "CSourceTableName, cFieldName, cArchName, cArchFieldName, cArchclsFieldName, cKeyWord, "
          "cKeyWordNameField, Caption) VALUES (?, 'dDate', 2, 2, 'Main', 'dDate', '', '', '', '', "
          "'', 'date')",
          {card});
    }
    db->Execute(
        "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose, "
        "CSourceTableName, cFieldName, cArchName, cArchFieldName, cArchclsFieldName, cKeyWord, "
        "cKeyWordNameField, Caption) VALUES (?, 'cCusCode', 1, 2, 'Main', 'cCusCode', "
        "'customer', 'cCusCode', 'cCusName', '', '', 'customer')",
        {b});
    db->Execute("INSERT INTO VoucherHistory (CardNumber, cNumber) VALUES (?, '0')",
                {"BASE" + std::to_string(i)});
  }
  db->CommitTrans();
}

std::string DocumentA() {
  return "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n<单据编号>\r\n"
         "<前缀 对象名称='dDate' 对象类型='2' 长度='6' 规则='年月' 种子='2026-12-16T10:30:00'/>\r\n"
         "</单据编号>";
}

std::string DocumentB() {
  return "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n<单据编号>\r\n"
         "<前缀 对象名称='cCusCode' 对象类型='1' 长度='4' 规则='' 种子='C001'/>\r\n"
         "<前缀 对象名称='dDate' 对象类型='2' 长度='0' 规则='年月' 种子='2026-12-16'/>\r\n"
         "</单据编号>";
}

// ---- clients ---------------------------------------------------------------------------

// One request of a client; false when it failed.
using Request = std::function<bool()>;
// Makes client i's request function on the client's own thread.
using ClientFactory = std::function<Request(int client)>;

// A host's client: its own component on its own thread, called by name.
ClientFactory ComponentClients(const Engine& e, const std::string& cardPrefix, bool distinct,
                               std::string document, bool save) {
  return [=](int client) -> Request {
    auto bill = pqcom::CreateObject(kProgId_clsBillComponent);
    pqcom::Variant card(cardPrefix + std::to_string(distinct ? client : 0));
    pqcom::CallMethod(bill.get(), "InitBill", {e.connect, pqcom::Variant::ByRef(&card)});
    return [bill, document, save]() {
      std::vector<pqcom::Variant> args{document, save};
      return !pqcom::CallMethod(bill.get(), "GetNumber", std::span<pqcom::Variant>(args))
                  .ToText()
                  .empty();
    };
  };
}

// The bare counter transaction through SOCI: begin; read the row with the update lock;
// update it; commit.
ClientFactory BaselineClients(const Engine& e, bool distinct) {
  return [=](int client) -> Request {
    auto sql = std::make_shared<soci::session>(e.soci);
    const std::string card = "BASE" + std::to_string(distinct ? client : 0);
    const std::string lock = e.sqlite ? "" : " FOR UPDATE";
    return [sql, card, lock, sqlite = e.sqlite]() {
      try {
        *sql << (sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
        std::string number;
        *sql << "SELECT cNumber FROM VoucherHistory WHERE CardNumber = :c AND cContent IS NULL" + lock,
            soci::use(card), soci::into(number);
        const std::string next = std::to_string(std::stoll(number) + 1);
        *sql << "UPDATE VoucherHistory SET cNumber = :n WHERE CardNumber = :c AND cContent IS NULL "
                "AND cNumber = :o",
            soci::use(next), soci::use(card), soci::use(number);
        *sql << "COMMIT";
        return true;
      } catch (const std::exception&) {
        try {
          *sql << "ROLLBACK";
        } catch (...) {
        }
        return false;
      }
    };
  };
}

Result Run(const ClientFactory& make, int clients) {
  std::vector<std::vector<double>> latencies(clients);
  std::atomic<long> failures{0};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  Clock::time_point start, stop;
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      Request request = make(c);
      request();  // warm-up: connections, first rows
      ++ready;
      while (!go) std::this_thread::yield();
      const auto end = start + std::chrono::duration<double>(kSecondsPerCase);
      auto& mine = latencies[c];
      for (auto t = Clock::now(); t < end;) {
        const bool ok = request();
        const auto t2 = Clock::now();
        if (!ok) ++failures;
        mine.push_back(std::chrono::duration<double, std::milli>(t2 - t).count());
        t = t2;
      }
    });
  }
  while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  start = Clock::now();
  go = true;
  for (auto& t : threads) t.join();
  stop = Clock::now();

  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  Result r;
  const double seconds = std::chrono::duration<double>(stop - start).count();
  r.rps = all.size() / seconds;
  if (!all.empty()) {
    r.p50 = all[all.size() / 2];
    r.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  }
  r.failures = failures;
  return r;
}

// ---- memory ----------------------------------------------------------------------------

double PeakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// ---- previews beside a held lock --------------------------------------------------------

// The longest of 20 previews of rule (a) while another connection holds the counter
// row's lock inside an open saving transaction, in milliseconds.
double PreviewWhileLocked(const Engine& e) {
  soci::session holder(e.soci);
  holder << (e.sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
  std::string number;
  holder << "SELECT cNumber FROM VoucherHistory WHERE CardNumber = 'BA0' AND cContent IS NULL" +
                std::string(e.sqlite ? "" : " FOR UPDATE"),
      soci::into(number);
  holder << "UPDATE VoucherHistory SET cNumber = cNumber WHERE CardNumber = 'BA0' AND cContent IS NULL";
  Request preview = ComponentClients(e, "BA", false, DocumentA(), false)(0);
  double worst = 0;
  for (int i = 0; i < 20; ++i) {
    const auto t = Clock::now();
    preview();
    worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
  }
  holder << "ROLLBACK";
  return worst;
}

void Goal(const std::string& name, double measured, const char* unit, const char* cmp,
          double target) {
  const bool met = std::strcmp(cmp, ">=") == 0 ? measured >= target : measured <= target;
  std::printf("goal %s: %.2f%s (target %s %.2f%s) %s\n", name.c_str(), measured, unit, cmp, target,
              unit, met ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  std::string sqliteDir, pg;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--sqlite-dir")) sqliteDir = argv[i + 1];
    if (!std::strcmp(argv[i], "--pg")) pg = argv[i + 1];
  }
  if (sqliteDir.empty()) {
    std::fprintf(stderr, "usage: pqbench --sqlite-dir DIR [--pg CONNECTION]\n");
    return 2;
  }

  std::vector<Engine> engines;
  const std::string file = (std::filesystem::path(sqliteDir) / "PQDATA_001_2026.db").string();
  engines.push_back({"SQLite", "sqlite3://db=" + file, "sqlite3://db=" + file + " timeout=10", true});
  if (!pg.empty())
    engines.push_back({"PostgreSQL", "postgresql://" + pg, "postgresql://" + pg, false});

  Register(PQBENCH_COMPONENT_LIBRARY);
  Register(PQBENCH_HOSTSERVICES_LIBRARY);
  for (const Engine& e : engines) {
    pqschema::CreateAccountDatabase(e.connect, true);
    AddBenchBillTypes(e.connect);
  }

  // Memory first, before the client threads raise the peak with their stacks.
  double rss1k = 0, rss100k = 0;
  {
    Request request = ComponentClients(engines[0], "BA", false, DocumentA(), false)(0);
    for (int i = 0; i < 1000; ++i) request();
    rss1k = PeakRssMb();
    for (int i = 1000; i < 100000; ++i) request();
    rss100k = PeakRssMb();
  }

  struct Row {
    std::string engine, what;
    int clients;
    bool distinct;
    Result r;
    double ratio;
  };
  std::vector<Row> rows;
  std::map<std::string, double> baseline;  // engine|clients|distinct -> rps
  std::printf("%-11s %-34s %-14s %10s %9s %9s %7s %6s\n", "engine", "request", "clients",
              "req/s", "p50 ms", "p99 ms", "ratio", "fail");
  for (const Engine& e : engines) {
    const struct {
      const char* what;
      std::function<ClientFactory(bool distinct)> make;
    } cases[] = {
        {"baseline: bare counter transaction", [&](bool d) { return BaselineClients(e, d); }},
        {"(a) date prefix + serial", [&](bool d) { return ComponentClients(e, "BA", d, DocumentA(), true); }},
        {"(b) archive prefix + date basis", [&](bool d) { return ComponentClients(e, "BB", d, DocumentB(), true); }},
        {"(c) preview of (a)", [&](bool d) { return ComponentClients(e, "BA", d, DocumentA(), false); }},
    };
    const struct {
      int clients;
      bool distinct;
      const char* label;
    } loads[] = {{1, true, "1"}, {kClients, true, "8 distinct"}, {kClients, false, "8 shared"}};
    for (const auto& load : loads) {
      for (const auto& c : cases) {
        Result r = Run(c.make(load.distinct), load.clients);
        const std::string key = e.name + "|" + load.label;
        if (std::strncmp(c.what, "baseline", 8) == 0) baseline[key] = r.rps;
        const double ratio = baseline[key] > 0 ? r.rps / baseline[key] : 0;
        std::printf("%-11s %-34s %-14s %10.0f %9.2f %9.2f %7.2f %6ld\n", e.name.c_str(), c.what,
                    load.label, r.rps, r.p50, r.p99, ratio, r.failures);
        std::fflush(stdout);
        rows.push_back({e.name, c.what, load.clients, load.distinct, r, ratio});
      }
    }
  }
  std::printf("\npeak resident memory: %.1f MB after 1,000 requests, %.1f MB after 100,000\n\n",
              rss1k, rss100k);

  auto find = [&](const std::string& engine, const char* prefix, int clients) -> const Row* {
    for (const Row& r : rows)
      if (r.engine == engine && r.what.rfind(prefix, 0) == 0 && r.clients == clients && r.distinct)
        return &r;
    return nullptr;
  };
  for (const Engine& e : engines) {
    Goal(e.name + "-a-ratio-1-client", find(e.name, "(a)", 1)->ratio, "", ">=", 0.8);
    Goal(e.name + "-b-ratio-1-client", find(e.name, "(b)", 1)->ratio, "", ">=", 0.6);
  }
  if (engines.size() > 1) {
    const double scale = find("PostgreSQL", "(a)", kClients)->r.rps / find("PostgreSQL", "(a)", 1)->r.rps;
    Goal("PostgreSQL-8-distinct-scaling", scale, "x", ">=", 3.0);
  }
  Goal("memory-growth", rss100k - rss1k, " MB", "<=", 5.0);
  for (const Engine& e : engines)
    Goal(e.name + "-preview-beside-held-lock", PreviewWhileLocked(e), " ms", "<=", 100.0);
  return 0;
}
