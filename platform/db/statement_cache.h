// Prepared statements a session keeps by key, so that the few texts the engine runs on
// every request are prepared once per session. Bounded, since callers' table names make
// texts of their own: when full, one kept statement makes room for the next. The cache
// owns its statements; Deleter releases one (finalize, deallocate).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pqdb::detail {

template <typename T, typename Deleter = std::default_delete<T>>
class StatementCache {
 public:
  using Owned = std::unique_ptr<T, Deleter>;
  static constexpr std::size_t kMaxStatements = 64;

  // The statement kept under the key, or nullptr. Looks up without copying the key.
  T* Find(std::string_view key) const {
    const auto it = kept_.find(key);
    return it == kept_.end() ? nullptr : it->second.get();
  }
  // Keeps a statement under a key that holds none; returns it.
  T* Keep(std::string_view key, Owned statement) {
    if (kept_.size() >= kMaxStatements) kept_.erase(kept_.begin());
    return kept_.emplace(std::string(key), std::move(statement)).first->second.get();
  }
  // Hands the statement kept under the key (if any) back to the caller.
  Owned Take(std::string_view key) {
    const auto it = kept_.find(key);
    if (it == kept_.end()) return nullptr;
    Owned statement = std::move(it->second);
    kept_.erase(it);
    return statement;
  }
  void Clear() { kept_.clear(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Owned, Hash, std::equal_to<>> kept_;
};

}  // namespace pqdb::detail
