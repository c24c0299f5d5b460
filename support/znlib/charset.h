#pragma once
// A set of characters (all 256 byte values), used as the delimiters of words.
#include <bitset>
#include <string_view>

namespace znstring {

class CharSet {
 public:
  CharSet() = default;
  explicit CharSet(std::string_view chars) {
    for (char c : chars) insert(c);
  }
  void insert(char c) { bits_.set(static_cast<unsigned char>(c)); }
  void erase(char c) { bits_.reset(static_cast<unsigned char>(c)); }
  bool contains(char c) const { return bits_.test(static_cast<unsigned char>(c)); }

 private:
  std::bitset<256> bits_;
};

}  // namespace znstring
