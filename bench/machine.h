// What the machine under the benchmark does besides the cases: its processes, how long a
// commit's flush to the disk takes, and how many sessions a database server opened.
#pragma once
#include <string>
#include <vector>

namespace pqbench {

// The fields of /proc/PID/stat after the command's name in brackets (the name may hold
// blanks and brackets): [0] the state, [1] the parent, [11] and [12] user and system
// ticks, [13] and [14] those of the children waited for. Empty when it cannot be read.
std::vector<std::string> ProcStatFields(const std::string& pid);

// Writes 8 KB to a file in dir and waits for fdatasync, `times` times; the milliseconds
// of each. This is what a durable commit waits for on that disk.
std::vector<double> TimeCommitFlushes(const std::string& dir, int times);

// Counts the sessions a PostgreSQL server logged as authorized for one database (the
// server logs them with log_connections on). Reads the log from where it was read last.
class SessionLog {
 public:
  SessionLog(std::string path, std::string database);
  // The sessions opened for the database since the log began.
  long Count();

 private:
  std::string path_, needle_;
  long long offset_ = 0;
  long count_ = 0;
  std::string partial_;  // a line not yet complete
};

}  // namespace pqbench
