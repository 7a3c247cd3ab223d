// The keyed collection of prefix definitions: clsSingle records in the order they were
// added, each under the key "K" followed by its cContent. Keys are compared without
// regard to (ASCII) letter case, so two codes that differ only in case cannot both be held.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/clsSingle.h"

class SingleCollection {
 public:
  static std::string KeyOf(std::string_view cContent) { return "K" + std::string(cContent); }

  // Adds the record under key; raises ComError 457 when the key is already present.
  void Add(pqcom::ComPtr<clsSingle> item, const std::string& key);
  // The record under key (any letter case), or nullptr.
  clsSingle* Item(std::string_view key) const;
  void Clear() { items_.clear(); }
  std::size_t Count() const { return items_.size(); }

  struct Entry {
    std::string key;
    pqcom::ComPtr<clsSingle> item;
  };
  std::vector<Entry>::const_iterator begin() const { return items_.begin(); }
  std::vector<Entry>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<Entry> items_;
};
