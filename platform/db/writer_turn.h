// WriterTurn: the threads of one process that write one SQLite database take turns.
//
// The database lets one writer in at a time whatever the process does, so a turn costs no
// concurrency; what it saves is the hand-over. Without it a writer that finds the
// database locked sleeps in SQLite's busy wait (1 ms and more), and one blocked on a
// mutex wakes only after the writer before it has gone: either way the database stands
// idle in between. Here up to kMostAwake threads wait awake, each for at most kAwakeFor,
// and take the turn the moment it is given; the others, and those that waited awake long
// enough, sleep until it is given. As with SQLite's own wait there is no order among the
// waiting threads: a deadline bounds every wait.
//
// Contract:
//  - at most one thread holds the turn; Take() returns true to the thread that now holds it;
//  - a thread that asks while it holds the turn gets false at once: waiting for itself
//    would never end;
//  - a thread whose deadline passes first gets false and holds nothing;
//  - Give() is called by the holder, once per Take() that returned true.
#pragma once
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace pqdb::detail {

class WriterTurn {
 public:
  using Clock = std::chrono::steady_clock;
  // About a few write transactions on a fast disk: a thread waiting longer than that
  // sleeps, and pays the wake-up.
  static constexpr std::chrono::microseconds kAwakeFor{500};
  // Threads beyond these sleep at once, so that waiting threads leave the cores to the
  // holder and to the requests' other work.
  static constexpr int kMostAwake = 4;

  WriterTurn() = default;
  WriterTurn(const WriterTurn&) = delete;
  WriterTurn& operator=(const WriterTurn&) = delete;

  bool Take(Clock::time_point deadline);
  void Give();

 private:
  bool WaitAwake(Clock::time_point until);

  std::timed_mutex turn_;
  // The thread holding the turn; none while it is free. Threads waiting awake read it as
  // a hint (it is set just after the turn is taken and cleared just before it is given).
  std::atomic<std::thread::id> holder_{};
  static_assert(std::atomic<std::thread::id>::is_always_lock_free);
  std::atomic<int> awake_{0};
};

}  // namespace pqdb::detail
