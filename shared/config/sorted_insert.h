#pragma once
// Where a new item goes into a list kept in the order of a text key (the
// area and link lists). Keys compare as byte strings. A new item goes in
// front of the first item with an equal key, so items with equal keys stand
// in the reverse of their insertion order, as the lists have always shown
// them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/znlib/znstring.h"

// Sort keys are cut to this many characters.
constexpr size_t kSortKeyLength = 40;

template <class Item, class KeyOf>
size_t SortedInsertPosition(const std::vector<Item>& items, const std::string& key, KeyOf keyOf) {
  const auto at = std::lower_bound(
      items.begin(), items.end(), key,
      [&](const Item& item, const std::string& k) { return keyOf(item) < k; });
  return static_cast<size_t>(at - items.begin());
}

// A word as a key of five digits, so that keys sort numerically.
inline std::string NumberSortKey(uint16_t value) {
  return znstring::LEFTPADCH(znstring::LONG2STR(value), '0', 5);
}
