#include "bench/measure.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace pqbench {

namespace {
using Clock = std::chrono::steady_clock;

bool Call(const Request& request) {
  try {
    return request();
  } catch (...) {
    return false;
  }
}
}  // namespace

Sample RunClients(const ClientFactory& make, int clients, double seconds, bool warmUp) {
  std::vector<std::vector<double>> latencies(clients);
  std::atomic<long> failures{0}, untimedFailures{0};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  Clock::time_point start;
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      Request request;
      try {
        request = make(c);
      } catch (...) {
        ++untimedFailures;
      }
      if (warmUp && request && !Call(request)) ++untimedFailures;  // connections, first rows
      ++ready;
      while (!go) std::this_thread::yield();
      if (!request) return;
      const auto end = start + std::chrono::duration<double>(seconds);
      auto& mine = latencies[c];
      auto t = Clock::now();
      do {
        const bool ok = Call(request);
        const auto t2 = Clock::now();
        if (!ok) ++failures;
        mine.push_back(std::chrono::duration<double, std::milli>(t2 - t).count());
        t = t2;
      } while (t < end);
    });
  }
  while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  start = Clock::now();
  go = true;
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  Sample s;
  s.requests = static_cast<long>(all.size());
  s.failures = failures + untimedFailures;
  // A failed request may return at once: counting it would make a broken case look fast.
  s.rps = elapsed > 0 ? static_cast<double>(s.requests - failures) / elapsed : 0;
  if (!all.empty()) {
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
  return static_cast<bool>(clear);
}

double PeakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

}  // namespace pqbench
