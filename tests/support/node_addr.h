#pragma once
// A node address from the text a test writes it as ("2:240/5.1").
#include <string>

#include "support/znlib/znstring.h"

namespace testaddr {

inline TNodeAddr A(const std::string& text) {
  TNodeAddr addr{};
  znstring::ADDRSTRTOADDR(text, addr);
  return addr;
}

}  // namespace testaddr
