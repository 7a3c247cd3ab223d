#include "platform/db/writer_turn.h"

#include <algorithm>

namespace pqdb::detail {

namespace {

// One step of waiting awake: tells the core that this is a wait, so that a second thread
// on it runs meanwhile.
inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

bool WriterTurn::Take(Clock::time_point deadline) {
  const std::thread::id me = std::this_thread::get_id();
  if (holder_.load(std::memory_order_relaxed) == me) return false;
  bool got = turn_.try_lock();
  if (!got) {
    if (awake_.fetch_add(1, std::memory_order_relaxed) < kMostAwake)
      got = WaitAwake(std::min(deadline, Clock::now() + kAwakeFor));
    awake_.fetch_sub(1, std::memory_order_relaxed);
  }
  if (!got && !turn_.try_lock_until(deadline)) return false;
  holder_.store(me, std::memory_order_relaxed);
  return true;
}

void WriterTurn::Give() {
  holder_.store(std::thread::id(), std::memory_order_relaxed);
  turn_.unlock();
}

bool WriterTurn::WaitAwake(Clock::time_point until) {
  for (int i = 1;; ++i) {
    // Look, don't grab, while the turn is held.
    if (holder_.load(std::memory_order_relaxed) == std::thread::id() && turn_.try_lock())
      return true;
    Relax();
    if (i % 64 == 0 && Clock::now() >= until) return false;
  }
}

}  // namespace pqdb::detail
