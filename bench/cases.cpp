#include "bench/cases.h"

#include <algorithm>
#include <cstdio>

namespace pqbench {

namespace {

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
  list_.push_back(std::move(c));
  return static_cast<int>(list_.size()) - 1;
}

void Cases::Run(int rounds, double seconds) {
  for (int round = 0; round < rounds; ++round) {
    std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
    for (size_t k = 0; k < list_.size(); ++k) {
      Case& c = list_[round % 2 ? list_.size() - 1 - k : k];
      c.samples.push_back(RunClients(c.make, c.clients, seconds, c.warmUp));
    }
  }
}

std::vector<double> Cases::PerRound(
    int i, int other, const std::function<double(const Sample&, const Sample&)>& f) const {
  std::vector<double> out;
  const Case& c = list_[i];
  for (size_t r = 0; r < c.samples.size(); ++r)
    out.push_back(f(c.samples[r], list_[other].samples[r]));
  return out;
}

Spread Cases::Ratio(int i, int other) const {
  return SpreadOf(PerRound(i, other, [](const Sample& s, const Sample& ref) {
    return ref.rps > 0 ? s.rps / ref.rps : 0;
  }));
}

Spread Cases::Field(int i, double Sample::*field) const {
  std::vector<double> v;
  for (const Sample& s : list_[i].samples) v.push_back(s.*field);
  return SpreadOf(v);
}

long Cases::Failures(int i) const {
  long n = 0;
  for (const Sample& s : list_[i].samples) n += s.failures;
  return n;
}

void Cases::PrintTable() const {
  std::printf("| setup | request | clients | req/s | p50 ms | p99 ms | ratio | failed |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (int i = 0; i < static_cast<int>(list_.size()); ++i) {
    const Case& c = list_[i];
    long requests = 0;
    for (const Sample& s : c.samples) requests += s.requests;
    const std::string ratio = c.reference >= 0 ? WithRange(Ratio(i, c.reference), 2) : "";
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %ld of %ld |\n", c.setup.c_str(),
                c.what.c_str(), c.load.c_str(), WithRange(Field(i, &Sample::rps)).c_str(),
                Median(Field(i, &Sample::p50)).c_str(), Median(Field(i, &Sample::p99)).c_str(),
                ratio.c_str(), Failures(i), requests);
  }
}

std::string Grouped(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  const std::string plain = text;
  const size_t sign = plain[0] == '-' ? 1 : 0;
  const size_t digits = std::min(plain.find('.'), plain.size()) - sign;
  std::string out = plain.substr(0, sign);
  for (size_t i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) out += ',';
    out += plain[sign + i];
  }
  return out + plain.substr(sign + digits);
}

std::string WithRange(const Spread& s, int decimals) {
  const int d = decimals >= 0 ? decimals : DecimalsFor(s.median);
  return Grouped(s.median, d) + " (" + Grouped(s.min, d) + "–" + Grouped(s.max, d) + ")";
}

void Goal(const std::string& name, std::string measured, bool met, const std::string& target,
          long failures) {
  if (failures > 0) measured += "; " + std::to_string(failures) + " requests failed";
  std::printf("goal %s: %s (target %s) %s\n", name.c_str(), measured.c_str(), target.c_str(),
              met && failures == 0 ? "met" : "missed");
}

}  // namespace pqbench
