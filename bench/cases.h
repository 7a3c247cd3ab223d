// The benchmark's cases and what is made of their samples: rounds in alternating order,
// medians with their range, ratios taken within each round, the table and goal lines.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "bench/measure.h"

namespace pqbench {

// How many server sessions have been opened so far (see SessionLog).
using SessionCount = std::function<long()>;

struct Case {
  std::string setup, what, load;  // the table's first three columns
  int clients = 1;
  ClientFactory make;
  int reference = -1;           // the case whose req/s this one's ratio is taken against
  bool warmUp = true;           // one untimed request per client before each sample
  std::vector<Sample> samples;  // one per round
  int serverPid = 0;            // the database server whose CPU time the samples count
  SessionCount sessions;        // when set: counted around each sample, warm-up included
  std::vector<long> opened;     // sessions opened in each round
};

class Cases {
 public:
  // Adds a case; returns its index, which names it in the calls below.
  int Add(std::string setup, std::string what, std::string load, int clients, ClientFactory make,
          int reference = -1, bool warmUp = true);

  // The cases added from now on count the CPU time of this database server (its process
  // and children on this machine; 0 for none).
  void CountServerCpuOf(int pid) { serverPid_ = pid; }
  // Counts the server sessions case i opens in each round.
  void CountSessions(int i, SessionCount count);

  // Runs every case once per round, the order reversed in every second round, so that
  // drift of the machine falls on the cases alike and a case and the reference added just
  // before it run side by side. afterRound, when set, runs after each round.
  void Run(int rounds, double seconds, const std::function<void()>& afterRound = {});
  // Runs at least minRounds rounds, and more, up to maxRounds, until done() says the
  // figures are settled; returns the number of rounds run.
  int RunUntil(int minRounds, int maxRounds, double seconds, const std::function<bool()>& done);

  // f(sample of case i, sample of case `other`) for each round.
  std::vector<double> PerRound(int i, int other,
                               const std::function<double(const Sample&, const Sample&)>& f) const;
  // req/s of case i against case `other`, per round.
  Spread Ratio(int i, int other) const;
  Spread Field(int i, double Sample::*field) const;
  long Failures(int i) const;

  const std::vector<long>& Opened(int i) const { return list_[i].opened; }
  const Case& operator[](int i) const { return list_[i]; }

  // A Markdown table: medians with their range over the rounds.
  void PrintTable() const;
  // The table's rows alone.
  void PrintRows() const;

 private:
  void RunRound(int round, double seconds);
  std::vector<Case> list_;
  int serverPid_ = 0;
};

// A number with thousands separated by commas.
std::string Grouped(double value, int decimals);
// The median and, in brackets, the range; decimals < 0 chooses enough for two digits.
std::string WithRange(const Spread& s, int decimals = -1);
// The median, the middle half of the values and their whole range.
std::string WithQuartiles(const std::vector<double>& values, int decimals);
// The width of the middle half of the values (the interquartile range).
double MiddleHalfWidth(std::vector<double> values);

// Prints "goal NAME: MEASURED (target TARGET) met|missed". A goal whose cases had failed
// requests is missed whatever its figure says.
void Goal(const std::string& name, std::string measured, bool met, const std::string& target,
          long failures = 0);

}  // namespace pqbench
