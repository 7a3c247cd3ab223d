/*
 * Collects the benchmark's cases, runs them in rounds and formats their results. Add stores each
 * case together with the server pid current at that moment, so CountServerCpuOf must precede the
 * Add calls it should apply to. Each round runs every case once through RunClients and appends one
 * Sample, so sample r of any case comes from the same round r as sample r of any other. That
 * alignment is what PerRound and Ratio rely on. Field, Failures and Ratio reduce the samples, and
 * PrintTable and PrintRows format them with Grouped and WithRange.
 */
#include "bench/cases.h"

#include <algorithm>
#include <cstdio>

namespace pqbench {

namespace {

// Chooses decimals that keep about three significant digits: 250 gives 0, 42.5 gives 1, 3.14 gives
// 2 and 0.123 gives 3. The sign is ignored.
int DecimalsFor(double value) {
  const double v = value < 0 ? -value : value;
  return v >= 100 ? 0 : v >= 10 ? 1 : v >= 1 ? 2 : 3;
}

std::string Median(const Spread& s) { return Grouped(s.median, DecimalsFor(s.median)); }

}  // namespace

int Cases::Add(std::string setup, std::string what, std::string load, int clients,
               ClientFactory make, int reference, bool warmUp) {
  Case c;
  c.setup = std::move(setup);
  c.what = std::move(what);
  c.load = std::move(load);
  c.clients = clients;
  c.make = std::move(make);
  c.reference = reference;
  c.warmUp = warmUp;
  // Captured now, so a later CountServerCpuOf does not affect this case.
  c.serverPid = serverPid_;
  list_.push_back(std::move(c));
  // Cases are never removed, so an index stays valid for the object's lifetime.
  return static_cast<int>(list_.size()) - 1;
}

void Cases::CountSessions(int i, SessionCount count) { list_[i].sessions = std::move(count); }

void Cases::RunRound(int round, double seconds) {
  for (size_t k = 0; k < list_.size(); ++k) {
    // Odd rounds walk the list backwards: with three cases, round 0 runs 0, 1, 2 and round 1 runs
    // 2, 1, 0.
    Case& c = list_[round % 2 ? list_.size() - 1 - k : k];
    // The count is taken around the whole RunClients call, so sessions opened by client setup and
    // warm-up are included.
    const long before = c.sessions ? c.sessions() : 0;
    c.samples.push_back(RunClients(c.make, c.clients, seconds, c.warmUp, c.serverPid));
    if (c.sessions) c.opened.push_back(c.sessions() - before);
  }
}

void Cases::Run(int rounds, double seconds, const std::function<void()>& afterRound) {
  for (int round = 0; round < rounds; ++round) {
    std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
    RunRound(round, seconds);
    if (afterRound) afterRound();
  }
}

int Cases::RunUntil(int minRounds, int maxRounds, double seconds,
                    const std::function<bool()>& done) {
  int round = 0;
  // done() is evaluated only once minRounds have run, and never once maxRounds is reached.
  while (round < maxRounds && (round < minRounds || !done())) {
    std::fprintf(stderr, "round %d (%d to %d)\n", round + 1, minRounds, maxRounds);
    RunRound(round++, seconds);
  }
  return round;
}

std::vector<double> Cases::PerRound(
    int i, int other, const std::function<double(const Sample&, const Sample&)>& f) const {
  std::vector<double> out;
  const Case& c = list_[i];
  // Indexing `other` by r requires that both cases ran the same rounds, which holds for cases
  // added before any run.
  for (size_t r = 0; r < c.samples.size(); ++r)
    out.push_back(f(c.samples[r], list_[other].samples[r]));
  return out;
}

Spread Cases::Ratio(int i, int other) const {
  return SpreadOf(PerRound(i, other, [](const Sample& s, const Sample& ref) {
    // A reference with no successful requests yields 0 instead of dividing by zero.
    return ref.rps > 0 ? s.rps / ref.rps : 0;
  }));
}

Spread Cases::Field(int i, double Sample::*field) const {
  std::vector<double> v;
  // The member pointer picks the figure, for example &Sample::p99, from each round's sample.
  for (const Sample& s : list_[i].samples) v.push_back(s.*field);
  return SpreadOf(v);
}

long Cases::Failures(int i) const {
  long n = 0;
  // These include untimed failures from setup and warm-up, which are not among the counted
  // requests.
  for (const Sample& s : list_[i].samples) n += s.failures;
  return n;
}

void Cases::PrintTable() const {
  std::printf(
      "| setup | request | clients | req/s | p50 ms | p99 ms | CPU µs per request, client + "
      "server | ratio | failed |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  PrintRows();
}

void Cases::PrintRows() const {
  for (int i = 0; i < static_cast<int>(list_.size()); ++i) {
    const Case& c = list_[i];
    long requests = 0;
    for (const Sample& s : c.samples) requests += s.requests;
    // Cases without a reference leave the ratio column empty.
    const std::string ratio = c.reference >= 0 ? WithRange(Ratio(i, c.reference), 2) : "";
    const std::string cpu = Grouped(Field(i, &Sample::clientCpuUs).median, 0) + " + " +
                            Grouped(Field(i, &Sample::serverCpuUs).median, 0);
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %ld of %ld |\n", c.setup.c_str(),
                c.what.c_str(), c.load.c_str(), WithRange(Field(i, &Sample::rps)).c_str(),
                Median(Field(i, &Sample::p50)).c_str(), Median(Field(i, &Sample::p99)).c_str(),
                cpu.c_str(), ratio.c_str(), Failures(i), requests);
  }
}

// For example, 1234567.891 with 2 decimals prints as "1234567.89", which becomes "1,234,567.89".
// -1234 with 0 becomes "-1,234".
std::string Grouped(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  const std::string plain = text;
  const size_t sign = plain[0] == '-' ? 1 : 0;
  // Taking the min with size() handles text without a decimal point, where find returns npos.
  const size_t digits = std::min(plain.find('.'), plain.size()) - sign;
  std::string out = plain.substr(0, sign);
  for (size_t i = 0; i < digits; ++i) {
    // A comma goes before each digit whose remaining count is a multiple of three.
    if (i > 0 && (digits - i) % 3 == 0) out += ',';
    out += plain[sign + i];
  }
  return out + plain.substr(sign + digits);
}

std::string WithRange(const Spread& s, int decimals) {
  // For example, median 12.34, min 11 and max 13.5 give d = 1 and "12.3 (11.0–13.5)".
  const int d = decimals >= 0 ? decimals : DecimalsFor(s.median);
  return Grouped(s.median, d) + " (" + Grouped(s.min, d) + "–" + Grouped(s.max, d) + ")";
}

namespace {
// The value at fraction q of the sorted values, between neighbours.
double Quantile(const std::vector<double>& sorted, double q) {
  // Interpolates linearly. With 4 values and q = 0.25, at = 0.75, giving sorted[0] + 0.75 *
  // (sorted[1] - sorted[0]). The input must not be empty, since size() - 1 would wrap.
  const double at = q * static_cast<double>(sorted.size() - 1);
  const size_t low = static_cast<size_t>(at);
  const size_t high = std::min(low + 1, sorted.size() - 1);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}
}  // namespace

double MiddleHalfWidth(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return Quantile(values, 0.75) - Quantile(values, 0.25);
}

std::string WithQuartiles(const std::vector<double>& values, int decimals) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  // The emptiness check must come before any Quantile call.
  if (sorted.empty()) return "?";
  const Spread s = SpreadOf(sorted);
  return Grouped(s.median, decimals) + " (middle half " + Grouped(Quantile(sorted, 0.25), decimals) +
         "–" + Grouped(Quantile(sorted, 0.75), decimals) + ", all " + Grouped(s.min, decimals) +
         "–" + Grouped(s.max, decimals) + ", " + std::to_string(sorted.size()) + " rounds)";
}

void Goal(const std::string& name, std::string measured, bool met, const std::string& target,
          long failures) {
  // A goal prints "met" only when it is met and no requests failed.
  if (failures > 0) measured += "; " + std::to_string(failures) + " requests failed";
  std::printf("goal %s: %s (target %s) %s\n", name.c_str(), measured.c_str(), target.c_str(),
              met && failures == 0 ? "met" : "missed");
}

}  // namespace pqbench
