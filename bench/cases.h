// The benchmark's cases and what is made of their samples: rounds in alternating order,
// medians with their range, ratios taken within each round, the table and goal lines.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "bench/measure.h"

namespace pqbench {

struct Case {
  std::string setup, what, load;  // the table's first three columns
  int clients = 1;
  ClientFactory make;
  int reference = -1;           // the case whose req/s this one's ratio is taken against
  bool warmUp = true;           // one untimed request per client before each sample
  std::vector<Sample> samples;  // one per round
};

class Cases {
 public:
  // Adds a case; returns its index, which names it in the calls below.
  int Add(std::string setup, std::string what, std::string load, int clients, ClientFactory make,
          int reference = -1, bool warmUp = true);

  // Runs every case once per round, the order reversed in every second round, so that
  // drift of the machine falls on the cases alike and a case and the reference added just
  // before it run side by side.
  void Run(int rounds, double seconds);

  // f(sample of case i, sample of case `other`) for each round.
  std::vector<double> PerRound(int i, int other,
                               const std::function<double(const Sample&, const Sample&)>& f) const;
  // req/s of case i against case `other`, per round.
  Spread Ratio(int i, int other) const;
  Spread Field(int i, double Sample::*field) const;
  long Failures(int i) const;

  // A Markdown table: medians with their range over the rounds.
  void PrintTable() const;

 private:
  std::vector<Case> list_;
};

// A number with thousands separated by commas.
std::string Grouped(double value, int decimals);
// The median and, in brackets, the range; decimals < 0 chooses enough for two digits.
std::string WithRange(const Spread& s, int decimals = -1);

// Prints "goal NAME: MEASURED (target TARGET) met|missed". A goal whose cases had failed
// requests is missed whatever its figure says.
void Goal(const std::string& name, std::string measured, bool met, const std::string& target,
          long failures = 0);

}  // namespace pqbench
