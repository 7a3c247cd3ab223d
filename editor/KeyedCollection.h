// An ordered collection of values with optional keys, compared without regard to (ASCII)
// letter case. Adding under a key already present fails and leaves the first entry.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"

class KeyedCollection {
 public:
  // False, and nothing added, when the key is already present. An empty key adds an
  // entry without key.
  bool Add(pqcom::Variant item, const std::string& key = {});
  // The value under key; nullptr when absent.
  const pqcom::Variant* Find(std::string_view key) const;
  // False when absent.
  bool Remove(std::string_view key);
  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

  struct Entry {
    std::string key;
    pqcom::Variant item;
  };
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};
