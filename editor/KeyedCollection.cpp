/*
 * Stores entries in insertion order in a vector and finds keys by a linear scan with case-blind
 * comparison, so Find and Remove take longer as the count grows.
 */
#include "editor/KeyedCollection.h"

#include <algorithm>

#include "platform/com/dispatch_object.h"

bool KeyedCollection::Add(pqcom::Variant item, const std::string& key) {
  // An empty key skips the duplicate check, so keyless entries may repeat.
  if (!key.empty() && Find(key)) return false;
  entries_.push_back({key, std::move(item)});
  return true;
}

const pqcom::Variant* KeyedCollection::Find(std::string_view key) const {
  if (key.empty()) return nullptr;
  for (const Entry& e : entries_) {
    if (!e.key.empty() && pqcom::EqualsNoCase(e.key, key)) return &e.item;
  }
  return nullptr;
}

bool KeyedCollection::Remove(std::string_view key) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return !key.empty() && !e.key.empty() && pqcom::EqualsNoCase(e.key, key);
  });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}
