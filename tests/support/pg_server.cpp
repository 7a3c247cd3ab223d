#include "tests/support/pg_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <utility>

#include "tests/support/process.h"

namespace pqtest {

namespace fs = std::filesystem;

namespace {

std::mutex gMutex;
PostgresServer* gServer = nullptr;
std::string gFailure;

// The kernel's range of ephemeral ports, from which client connections take their local
// port; a server port inside it could be held by a client while the server is down.
std::pair<int, int> EphemeralPorts() {
  int low = 32768, high = 60999;
  if (std::FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(f, "%d %d", &low, &high) != 2) low = 32768, high = 60999;
    std::fclose(f);
  }
  return {low, high};
}

bool PortIsFree(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool free = bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(s);
  return free;
}

// A free port outside the ephemeral range (and above the well-known ports), drawn at
// random so that test runs beside each other seldom draw the same one; 0 when none found.
int FreePort() {
  const auto [low, high] = EphemeralPorts();
  std::vector<std::pair<int, int>> ranges;
  if (low > 10000) ranges.emplace_back(10000, low - 1);
  if (high < 65535) ranges.emplace_back(high + 1, 65535);
  if (ranges.empty()) return 0;
  thread_local std::minstd_rand rng{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto [first, last] = ranges[rng() % ranges.size()];
    const int port = std::uniform_int_distribution<int>(first, last)(rng);
    if (PortIsFree(port)) return port;
  }
  return 0;
}

bool RunningAsRoot() { return geteuid() == 0; }

std::string ReadTail(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return {};
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

}  // namespace

bool PostgresServer::SkipRequested() {
  const char* v = std::getenv("PQ_SKIP_POSTGRES");
  return v && std::string(v) == "1";
}

PostgresServer& PostgresServer::Instance() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gServer) return *gServer;
  if (!gFailure.empty()) throw std::runtime_error(gFailure);
  auto server = std::unique_ptr<PostgresServer>(new PostgresServer);
  try {
    server->Create();
  } catch (const std::exception& e) {
    gFailure = e.what();
    server->Shutdown();
    throw;
  }
  gServer = server.release();
  std::atexit(&PostgresServer::StopAtExit);
  return *gServer;
}

std::vector<std::string> PostgresServer::AsServerUser(std::vector<std::string> argv) const {
  // The server refuses to run as root.
  if (RunningAsRoot()) argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
  return argv;
}

void PostgresServer::Create() {
  const char* dir = std::getenv("PQ_PG_BINDIR");
  bindir_ = dir && *dir ? dir : "/usr/lib/postgresql/15/bin";
  for (const char* program : {"initdb", "pg_ctl", "postgres"})
    if (!fs::exists(fs::path(bindir_) / program))
      throw std::runtime_error("PostgreSQL server program " + (fs::path(bindir_) / program).string() +
                               " not found: install postgresql-15, set PQ_PG_BINDIR, or set "
                               "PQ_SKIP_POSTGRES=1 to skip the PostgreSQL tests");
  root_ = MakeTempDir("pqtest-pg-");
  if (root_.empty()) throw std::runtime_error("cannot create a temporary folder for PostgreSQL");
  if (RunningAsRoot()) {
    const passwd* pw = getpwnam("postgres");
    if (!pw) throw std::runtime_error("the OS user postgres is missing");
    if (chown(root_.c_str(), pw->pw_uid, pw->pw_gid) != 0)
      throw std::runtime_error("cannot hand the temporary folder to the user postgres");
  }
  const std::string data = root_ + "/data";
  const std::string log = root_ + "/initdb.log";
  if (RunProgram(AsServerUser({bindir_ + "/initdb", "-D", data, "-U", "postgres", "--auth=trust",
                               "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"}),
                 log) != 0)
    throw std::runtime_error("initdb failed:\n" + ReadTail(log));

  // The watchdog: it waits for the end of a pipe that only this process holds open,
  // then stops the server and removes the folder. Its end of the pipe is stdin.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) == 0) {
    const std::string script =
        "cat >/dev/null; if [ -d \"$2\" ]; then "
        "if [ \"$4\" = 1 ]; then runuser -u postgres -- \"$3\" -D \"$2\" -m immediate -w stop; "
        "else \"$3\" -D \"$2\" -m immediate -w stop; fi; fi; rm -rf \"$1\"";
    StartProgram({"/bin/sh", "-c", script, "watchdog", root_, data, bindir_ + "/pg_ctl",
                  RunningAsRoot() ? "1" : "0"},
                 fds[0]);
    close(fds[0]);  // fds[1] stays open, close-on-exec, until the process ends
  }
  Start();
}

void PostgresServer::Start() {
  const std::string log = root_ + "/server.log";
  // A new port for each attempt but the first of a restart, which keeps the server's port.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (port_ == 0 || attempt > 0) port_ = FreePort();
    const std::string options = "-p " + std::to_string(port_) + " -k " + root_ +
                                " -c listen_addresses=127.0.0.1 -c fsync=off"
                                " -c synchronous_commit=off -c full_page_writes=off"
                                " -c max_connections=50";
    if (RunProgram(AsServerUser({bindir_ + "/pg_ctl", "-D", root_ + "/data", "-l", log, "-o",
                                 options, "-w", "-t", "60", "start"}),
                   root_ + "/pg_ctl.log") == 0) {
      running_ = true;
      return;
    }
  }
  throw std::runtime_error("the PostgreSQL server did not start:\n" + ReadTail(log));
}

void PostgresServer::Stop() {
  if (!running_) return;
  // Pooled sessions are left alone: they die with the server, as they would in use.
  RunProgram(AsServerUser({bindir_ + "/pg_ctl", "-D", root_ + "/data", "-m", "fast", "-w", "stop"}),
             root_ + "/pg_ctl.log");
  running_ = false;
}

void PostgresServer::Shutdown() {
  if (root_.empty()) return;
  if (running_)
    RunProgram(AsServerUser({bindir_ + "/pg_ctl", "-D", root_ + "/data", "-m", "immediate", "-w",
                             "stop"}));
  running_ = false;
  RemoveTree(root_);
  root_.clear();
}

void PostgresServer::StopAtExit() {
  if (gServer) gServer->Shutdown();
}

std::string PostgresServer::ConnectString(const std::string& database) const {
  return "postgresql://dbname=" + database + " host=127.0.0.1 port=" + std::to_string(port_) +
         " user=postgres connect_timeout=10";
}

}  // namespace pqtest
