/*
 * Keeps records in insertion order and finds them by a linear scan that ignores letter case in
 * keys.
 */
#include "engine/SingleCollection.h"

void SingleCollection::Add(pqcom::ComPtr<clsSingle> item, const std::string& key) {
  // Item ignores case, so "Kab" is refused when "KAB" is held.
  if (Item(key)) throw pqcom::ComError(pqcom::err::kKeyExists);
  items_.push_back({key, std::move(item)});
}

clsSingle* SingleCollection::Item(std::string_view key) const {
  for (const auto& e : items_)
    if (pqcom::EqualsNoCase(e.key, key)) return e.item.get();
  return nullptr;
}
