#pragma once
#include <cstdint>
#include <string>

namespace znstring {

// Case-insensitive checksum of a text, used as a compact key: the CRC-32
// register started at 0xFFFFFFFF over the text with a..z upper-cased, and
// returned without the final inversion. Only ASCII letters fold.
int32_t STRCRC(const std::string& S);

}  // namespace znstring
