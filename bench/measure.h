// Timing of benchmark cases: each client runs on a thread of its own and calls its request
// in a loop for a fixed time; the figures of several rounds are summed up as medians with
// their range, so that one noisy round on a shared machine cannot decide a result.
#pragma once
#include <functional>
#include <vector>

namespace pqbench {

// One request of a client; false when it failed. It may also throw, which counts as a
// failure.
using Request = std::function<bool()>;
// Makes client i's request; called on the client's own thread, before timing starts.
using ClientFactory = std::function<Request(int client)>;

struct Sample {
  double rps = 0;           // requests per second, all clients together
  double p50 = 0, p99 = 0;  // latency of one request, milliseconds
  long requests = 0, failures = 0;
  // CPU time spent during the sample, in microseconds per successful request: by this
  // process (the clients) and by the database server (see RunClients).
  double clientCpuUs = 0, serverCpuUs = 0;
};

// Runs `clients` clients for `seconds`, after one untimed warm-up request each unless
// warmUp is false. Every client makes at least one timed request, so a request longer than
// the time still counts. A client whose factory throws counts one failure and makes no
// requests.
// serverPid names the database server whose CPU time the sample counts: its process (a
// PostgreSQL postmaster) and the process's children on this machine; 0 for none.
Sample RunClients(const ClientFactory& make, int clients, double seconds, bool warmUp = true,
                  int serverPid = 0);

struct Spread {
  double median = 0, min = 0, max = 0;
};
// Median (the mean of the middle two for an even count), smallest and largest value.
Spread SpreadOf(std::vector<double> values);

// Peak resident memory of this process, in MB. ResetPeakRss starts a new peak where the
// kernel allows it (false when it does not: the peak then counts from the start).
bool ResetPeakRss();
double PeakRssMb();

}  // namespace pqbench
