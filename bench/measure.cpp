/*
 * Measures one sample: RunClients starts one thread per client. Each thread builds its request
 * through the factory and may warm it up. All threads then wait for a shared start flag and repeat
 * the request until a common deadline. CPU time of this process and of the server's process tree
 * is read after setup and again after the last thread joins, so only the timed phase is charged.
 * The latencies of all clients are merged into percentiles. SpreadOf reduces per-round figures,
 * and the peak-RSS functions read the process's memory high-water mark.
 */
#include "bench/measure.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/machine.h"

namespace pqbench {

namespace {
using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  timespec t{};
  // Covers every thread of the process, so client CPU includes all client threads and the
  // benchmark's own work.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// CPU seconds (user and system) of the server process and its children, those that
// ended included (the server waited for them, so they count in its children's times).
double ServerCpuSeconds(int serverPid) {
  if (serverPid == 0) return 0;
  // Ticks per second, used to turn stat's tick counts into seconds.
  static const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  double ticks = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only all-digit names under /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // From field 3 on: 4 the parent, 14 and 15 user and system time, 16 and 17 those of
    // the children waited for.
    const std::vector<std::string> f = ProcStatFields(name);
    // Index 14 must exist.
    if (f.size() < 15) continue;
    const bool server = std::stoi(name) == serverPid;
    // Counts the server itself and its direct children.
    if (!server && std::stoi(f[1]) != serverPid) continue;
    ticks += std::stod(f[11]) + std::stod(f[12]);
    // Only the server's waited-for children's times are added, so sessions that ended during the
    // sample still count, while live children count through their own fields.
    if (server) ticks += std::stod(f[13]) + std::stod(f[14]);
  }
  return ticks / tick;
}

// A request that throws counts as failed instead of ending the client thread.
bool Call(const Request& request) {
  try {
    return request();
  } catch (...) {
    return false;
  }
}

}  // namespace

Sample RunClients(const ClientFactory& make, int clients, double seconds, bool warmUp,
                  int serverPid) {
  // Each client writes only its own vector, so no lock is needed.
  std::vector<std::vector<double>> latencies(clients);
  std::atomic<long> failures{0}, untimedFailures{0};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  // start is written before go is set, and threads read it only after seeing go, so the atomic
  // store orders the two.
  Clock::time_point start;
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      Request request;
      try {
        // If the factory throws, the request stays empty. The thread still reports ready, so the
        // main thread's wait ends, and then it returns without timed requests.
        request = make(c);
      } catch (...) {
        ++untimedFailures;
      }
      // Warm-up failures are counted but are not among the timed requests.
      if (warmUp && request && !Call(request)) ++untimedFailures;  // connections, first rows
      ++ready;
      while (!go) std::this_thread::yield();
      if (!request) return;
      const auto end = start + std::chrono::duration<double>(seconds);
      auto& mine = latencies[c];
      auto t = Clock::now();
      // do-while guarantees at least one request per client, and the last one may run past `end`.
      // elapsed covers it because it is taken after every join.
      do {
        const bool ok = Call(request);
        const auto t2 = Clock::now();
        if (!ok) ++failures;
        // Failed requests' latencies are recorded too.
        mine.push_back(std::chrono::duration<double, std::milli>(t2 - t).count());
        t = t2;
      } while (t < end);
    });
  }
  while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Read only after every client is ready, so setup and warm-up are not charged.
  const double clientCpu = ProcessCpuSeconds(), serverCpu = ServerCpuSeconds(serverPid);
  start = Clock::now();
  go = true;
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double clientCpuUsed = ProcessCpuSeconds() - clientCpu;
  const double serverCpuUsed = ServerCpuSeconds(serverPid) - serverCpu;

  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  Sample s;
  s.requests = static_cast<long>(all.size());
  s.failures = failures + untimedFailures;
  // A failed request may return at once: counting it would make a broken case look fast.
  s.rps = elapsed > 0 ? static_cast<double>(s.requests - failures) / elapsed : 0;
  // With no successful request, both CPU figures keep their defaults.
  if (s.requests > failures) {
    s.clientCpuUs = clientCpuUsed * 1e6 / static_cast<double>(s.requests - failures);
    s.serverCpuUs = serverCpuUsed * 1e6 / static_cast<double>(s.requests - failures);
  }
  if (!all.empty()) {
    // With 250 latencies, p50 is all[125] and p99 is all[247]. The min keeps a single latency at
    // index 0.
    s.p50 = all[all.size() / 2];
    s.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  }
  return s;
}

Spread SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  // An even count averages the middle two: {1, 2, 3, 4} gives 2.5.
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.min = values.front();
  s.max = values.back();
  return s;
}

bool ResetPeakRss() {
  // "5" resets the peak resident set size of the process (Linux 4.0 and later).
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  // The stream's state after the flush shows whether the kernel accepted the write.
  return static_cast<bool>(clear);
}

double PeakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  // 0 when the line is absent.
  return 0;
}

}  // namespace pqbench
