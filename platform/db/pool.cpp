#include "platform/db/pool.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace pqdb::detail {

namespace {

// Enough for the engine's pattern (a connection per call, rarely two at once) without
// keeping many server sessions open.
constexpr std::size_t kMaxIdlePerString = 4;

struct Pool {
  std::mutex mutex;
  // By connection string and whether the sessions reach the account alone.
  std::map<std::pair<std::string, bool>, std::vector<std::unique_ptr<Connection::Impl>>> idle;
};

Pool& ThePool() {
  // Never destroyed: sessions still pooled at exit are simply left to the process end,
  // which avoids closing them after the database libraries were torn down.
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

std::unique_ptr<Connection::Impl> TakePooled(const std::string& connectString, bool accountOnly) {
  Pool& pool = ThePool();
  for (;;) {
    std::unique_ptr<Connection::Impl> session;
    {
      std::lock_guard<std::mutex> lock(pool.mutex);
      auto it = pool.idle.find({connectString, accountOnly});
      if (it == pool.idle.end() || it->second.empty()) return nullptr;
      session = std::move(it->second.back());
      it->second.pop_back();
    }
    // Checked outside the lock: for a server this may touch the network.
    if (session->Usable()) return session;
  }
}

void ReturnToPool(std::unique_ptr<Connection::Impl> session) {
  if (!session) return;
  if (session->broken) return;
  bool inTransaction = true;
  try {
    inTransaction = session->InTransaction();
    if (inTransaction) session->Rollback();
  } catch (...) {
  }
  // A session given back inside a transaction is closed even after a successful roll
  // back: its state is not worth trusting for the next user.
  if (inTransaction || session->broken) return;
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  auto& list = pool.idle[{session->poolKey, session->accountOnly}];
  if (list.size() < kMaxIdlePerString) list.push_back(std::move(session));
}

void CloseIdle(const std::string& connectString) {
  std::vector<std::unique_ptr<Connection::Impl>> closing;
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (auto it = pool.idle.begin(); it != pool.idle.end();) {
      if (connectString.empty() || it->first.first == connectString) {
        for (auto& s : it->second) closing.push_back(std::move(s));
        it = pool.idle.erase(it);
      } else {
        ++it;
      }
    }
  }
  // closing goes out of scope here, outside the lock.
}

}  // namespace pqdb::detail
