#pragma once
#include <cstddef>
#include <string>

namespace znstring {

// Every text of the system fits a length byte: a result that would grow
// beyond this is cut, so stored fields and callers never see more.
inline constexpr size_t kMaxStringLength = 255;

inline std::string LimitLength(std::string s) {
  if (s.size() > kMaxStringLength) s.resize(kMaxStringLength);
  return s;
}

}  // namespace znstring
