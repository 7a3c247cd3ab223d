// A control array: controls of one kind under one name, told apart by their Index.
// Indexes need not be contiguous (an array may hold elements 1 and 2 only).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "platform/com/error.h"

namespace pqui {

template <class T>
class ControlArray {
 public:
  // Makes element index; the arguments are those of T's constructor.
  template <class... A>
  T& Load(std::int16_t index, A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    c->JoinArray(index);
    T& ref = *c;
    items_[index] = std::move(c);
    return ref;
  }

  // The element of that index; error 340 when it does not exist.
  T& operator[](std::int16_t index) const {
    auto it = items_.find(index);
    if (it == items_.end()) throw pqcom::ComError(340, "Control array element doesn't exist");
    return *it->second;
  }
  bool Has(std::int16_t index) const { return items_.count(index) != 0; }
  std::size_t Count() const { return items_.size(); }

  // Elements in index order.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::map<std::int16_t, std::unique_ptr<T>> items_;
};

}  // namespace pqui
