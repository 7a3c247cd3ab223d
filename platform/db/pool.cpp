#include "platform/db/pool.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace pqdb::detail {

namespace {

using Clock = std::chrono::steady_clock;
using Session = std::unique_ptr<Connection::Impl>;

struct Idle {
  Session session;
  Clock::time_point since;
};

// The sessions of one connection string and reach.
struct Slot {
  // Oldest first: sessions are taken from the back, so the ones at the front are those a
  // smaller load no longer needs, and they are the ones that run out their idle time.
  std::vector<Idle> idle;
  std::size_t inUse = 0;  // handed out and not given back yet
  std::size_t peak = 0;   // the most in use at once
};

struct Pool {
  std::mutex mutex;
  PoolLimits limits = kPoolLimits;
  // By connection string and whether the sessions reach the account alone.
  std::map<std::pair<std::string, bool>, Slot> slots;
};

Pool& ThePool() {
  // Never destroyed: sessions still pooled at exit are simply left to the process end,
  // which avoids closing them after the database libraries were torn down.
  static Pool* pool = new Pool;
  return *pool;
}

// Moves the sessions beyond the always kept ones that idled too long into *closing, to be
// closed outside the lock (closing a server session waits for the network).
void TakeExpired(Slot& slot, const PoolLimits& limits, std::vector<Session>* closing) {
  const Clock::time_point now = Clock::now();
  std::size_t n = 0;
  while (slot.idle.size() - n > limits.alwaysKept && now - slot.idle[n].since >= limits.idleTime)
    ++n;
  for (std::size_t i = 0; i < n; ++i) closing->push_back(std::move(slot.idle[i].session));
  slot.idle.erase(slot.idle.begin(), slot.idle.begin() + static_cast<std::ptrdiff_t>(n));
}

// Ends a use: the slot counts one session fewer in use.
void EndUse(Pool& pool, const std::pair<std::string, bool>& key) {
  std::lock_guard<std::mutex> lock(pool.mutex);
  Slot& slot = pool.slots[key];
  if (slot.inUse > 0) --slot.inUse;
}

}  // namespace

std::unique_ptr<Connection::Impl> TakeOrOpen(const std::string& connectString, bool accountOnly,
                                             const std::function<Session()>& open) {
  Pool& pool = ThePool();
  const std::pair<std::string, bool> key{connectString, accountOnly};
  std::vector<Session> closing;
  Session session;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    Slot& slot = pool.slots[key];
    slot.peak = std::max(slot.peak, ++slot.inUse);
    TakeExpired(slot, pool.limits, &closing);
    if (!slot.idle.empty()) {
      session = std::move(slot.idle.back().session);
      slot.idle.pop_back();
    }
  }
  closing.clear();
  // Checked outside the lock: for a server this may touch the network.
  while (session && !session->Usable()) {
    session.reset();
    std::lock_guard<std::mutex> lock(pool.mutex);
    Slot& slot = pool.slots[key];
    if (!slot.idle.empty()) {
      session = std::move(slot.idle.back().session);
      slot.idle.pop_back();
    }
  }
  if (session) return session;
  try {
    return open();
  } catch (...) {
    EndUse(pool, key);
    throw;
  }
}

void ReturnToPool(std::unique_ptr<Connection::Impl> session) {
  if (!session) return;
  Pool& pool = ThePool();
  const std::pair<std::string, bool> key{session->poolKey, session->accountOnly};
  bool keep = !session->broken;
  if (keep) {
    bool inTransaction = true;
    try {
      inTransaction = session->InTransaction();
      if (inTransaction) session->Rollback();
    } catch (...) {
    }
    // A session given back inside a transaction is closed even after a successful roll
    // back: its state is not worth trusting for the next user.
    keep = !inTransaction && !session->broken;
  }
  std::vector<Session> closing;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    Slot& slot = pool.slots[key];
    if (slot.inUse > 0) --slot.inUse;
    TakeExpired(slot, pool.limits, &closing);
    const std::size_t most = std::min({pool.limits.mostIdle, session->mostIdle,
                                       std::max(slot.peak, pool.limits.alwaysKept)});
    if (keep && slot.idle.size() < most) slot.idle.push_back({std::move(session), Clock::now()});
  }
  // closing and a session not kept are closed here, outside the lock.
}

void CloseIdle(const std::string& connectString) {
  std::vector<Session> closing;
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (auto it = pool.slots.begin(); it != pool.slots.end();) {
      Slot& slot = it->second;
      if (!connectString.empty() && it->first.first != connectString) {
        ++it;
        continue;
      }
      for (Idle& i : slot.idle) closing.push_back(std::move(i.session));
      slot.idle.clear();
      // What the string needed before says nothing about its next users (a database
      // dropped and made again).
      slot.peak = slot.inUse;
      it = slot.inUse == 0 ? pool.slots.erase(it) : std::next(it);
    }
  }
  // closing goes out of scope here, outside the lock.
}

#ifdef PQ_TEST_HOOKS
PoolLimits SetPoolLimitsForTesting(PoolLimits limits) {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  std::swap(pool.limits, limits);
  return limits;
}
#endif

}  // namespace pqdb::detail
