#include "platform/db/pool.h"

#include <pthread.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/db/writer_turn.h"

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

// The writers of one connection string and reach (SQLite): their turn, and the session
// they take turns on while none of them holds it.
struct Lane {
  WriterTurn turn;
  Session idle;
};

using Key = std::pair<std::string, bool>;  // connection string, reaches the account alone

struct Pool {
  std::mutex mutex;
  PoolLimits limits = kPoolLimits;
  std::map<Key, Slot> slots;
  std::map<Key, Lane> lanes;  // never erased: a writer holds its lane without the mutex
  // Counts the forks this process came from: a session opened before the last one is
  // the parent's (AfterForkInChild).
  unsigned generation = 0;
};

Pool& ThePool();

// A child of fork() shares its parent's sessions (a server session's socket, a database
// file's locks and caches) and inherits its turns as they stood, held by threads the
// child does not have. Closing them would end the parent's sessions, using them would mix
// two processes' statements on one session, and a held turn would never be given back:
// the child starts with an empty pool and no turn, and leaves the parent's to it (they
// are never freed in the child). The pool's mutex is held across the fork, so that the
// child's copy of it is not left locked by a thread it does not have.
void BeforeFork() { ThePool().mutex.lock(); }
void AfterForkInParent() { ThePool().mutex.unlock(); }
void AfterForkInChild() {
  Pool& pool = ThePool();
  new std::map<Key, Slot>(std::move(pool.slots));
  new std::map<Key, Lane>(std::move(pool.lanes));
  pool.slots.clear();
  pool.lanes.clear();
  ++pool.generation;
  pool.mutex.unlock();
}

Pool& ThePool() {
  // Never destroyed: sessions still pooled at exit are simply left to the process end,
  // which avoids closing them after the database libraries were torn down.
  static Pool* pool = [] {
    auto* p = new Pool;
    pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
    return p;
  }();
  return *pool;
}

// Whether the session was opened by this process rather than by the one it was forked
// from; a parent's session is let go of without being closed.
bool OwnSession(Session& session) {
  if (session->generation == ThePool().generation) return true;
  (void)session.release();
  return false;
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

// Whether a session given back can serve the next user: not broken and, once an open
// transaction is rolled back, not even then (its state is not worth trusting).
bool CleanForReuse(Connection::Impl& session) {
  if (session.broken) return false;
  bool inTransaction = true;
  try {
    inTransaction = session.InTransaction();
    if (inTransaction) session.Rollback();
  } catch (...) {
  }
  return !inTransaction && !session.broken;
}

// The most recently given back of the slot's idle sessions; nullptr when it has none.
Session PopIdle(Slot& slot) {
  if (slot.idle.empty()) return nullptr;
  Session session = std::move(slot.idle.back().session);
  slot.idle.pop_back();
  return session;
}

// A new session from open(), marked with what the pool keeps it by.
Session OpenNew(const Pool& pool, SessionOpener open, const std::string& connectString,
                bool accountOnly) {
  Session opened = open(connectString, accountOnly);
  opened->poolKey = connectString;
  opened->accountOnly = accountOnly;
  opened->generation = pool.generation;
  return opened;
}

// Ends a use: the slot counts one session fewer in use.
void EndUse(Pool& pool, const Key& key) {
  std::lock_guard<std::mutex> lock(pool.mutex);
  Slot& slot = pool.slots[key];
  if (slot.inUse > 0) --slot.inUse;
}

}  // namespace

std::unique_ptr<Connection::Impl> TakeOrOpen(const std::string& connectString, bool accountOnly,
                                             SessionOpener open) {
  Pool& pool = ThePool();
  const Key key{connectString, accountOnly};
  std::vector<Session> closing;
  Session session;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    Slot& slot = pool.slots[key];
    slot.peak = std::max(slot.peak, ++slot.inUse);
    TakeExpired(slot, pool.limits, &closing);
    session = PopIdle(slot);
  }
  closing.clear();
  // Checked outside the lock: for a server this may touch the network.
  while (session && !session->Usable()) {
    session.reset();
    std::lock_guard<std::mutex> lock(pool.mutex);
    session = PopIdle(pool.slots[key]);
  }
  if (session) return session;
  try {
    return OpenNew(pool, open, connectString, accountOnly);
  } catch (...) {
    EndUse(pool, key);
    throw;
  }
}

void ReturnToPool(std::unique_ptr<Connection::Impl> session) {
  if (!session || !OwnSession(session)) return;
  Pool& pool = ThePool();
  const Key key{session->poolKey, session->accountOnly};
  const bool keep = CleanForReuse(*session);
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

std::unique_ptr<Connection::Impl> TakeWriter(const std::string& connectString, bool accountOnly,
                                             std::chrono::steady_clock::time_point deadline,
                                             SessionOpener open) {
  Pool& pool = ThePool();
  Lane* lane = nullptr;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    lane = &pool.lanes[{connectString, accountOnly}];
  }
  // What SQLite says when its own lock is not had in time.
  if (!lane->turn.Take(deadline)) throw DbError(DbError::Kind::LockTimeout, "database is locked");
  Session session;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    session = std::move(lane->idle);
  }
  if (session && !session->Usable()) session.reset();
  if (!session) {
    try {
      session = OpenNew(pool, open, connectString, accountOnly);
    } catch (...) {
      lane->turn.Give();
      throw;
    }
  }
  session->lane = lane;
  return session;
}

void ReturnWriter(std::unique_ptr<Connection::Impl> session) {
  // A parent's lane and turn stay the parent's.
  if (!OwnSession(session)) return;
  Pool& pool = ThePool();
  // The lane the session came from, not looked up again: nothing here may fail between
  // the use and Give(), or the turn would be lost to the process.
  Lane* lane = static_cast<Lane*>(session->lane);
  if (CleanForReuse(*session)) {
    std::lock_guard<std::mutex> lock(pool.mutex);
    lane->idle = std::move(session);  // the lane is empty: only the holder fills it
  }
  lane->turn.Give();
  // A session not kept is closed here, after the turn has passed on.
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
    for (auto& [key, lane] : pool.lanes)
      if (connectString.empty() || key.first == connectString)
        closing.push_back(std::move(lane.idle));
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
