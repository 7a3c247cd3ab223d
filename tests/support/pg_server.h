// A PostgreSQL 15 server of the test process's own: created with initdb in a temporary
// folder (as the OS user postgres when the tests run as root), trusting connections on
// the loopback address only, on a free port outside the kernel's ephemeral range, so that
// no client connection can hold it while the server is down for a restart. It is started
// at the first Instance() and stopped, its folder removed, when the process exits; a
// watchdog process does the same should the test process die without exiting.
//
// Environment: PQ_PG_BINDIR names the server's programs (default
// /usr/lib/postgresql/15/bin). PQ_SKIP_POSTGRES=1 skips every PostgreSQL test instead of
// failing it when the server cannot be had.
#pragma once
#include <string>
#include <vector>

namespace pqtest {

class PostgresServer {
 public:
  // The process's server, started on first use. Throws std::runtime_error, with the
  // reason, when it cannot be started (and again on every later call).
  static PostgresServer& Instance();
  // True when PQ_SKIP_POSTGRES=1 asks to skip the PostgreSQL tests.
  static bool SkipRequested();

  // A connection string for one of the server's databases, as user postgres.
  std::string ConnectString(const std::string& database) const;
  int port() const { return port_; }

  // Stops the server (fast shutdown: sessions are ended) and starts it again on the same
  // port with the same data, for tests of lost connections.
  void Stop();
  void Start();

  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

 private:
  PostgresServer() = default;
  void Create();
  void Shutdown();
  std::vector<std::string> AsServerUser(std::vector<std::string> argv) const;
  static void StopAtExit();

  std::string bindir_;
  std::string root_;  // the temporary folder: data/, the socket and the logs
  int port_ = 0;
  bool running_ = false;
};

}  // namespace pqtest
