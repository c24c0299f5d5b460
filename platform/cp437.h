#pragma once
// Text leaves the system for a person on the console and in the log. Inside it
// is code page 437; outside it is UTF-8, and bytes that would steer a terminal
// (control characters from a packet's names) are shown as '?'.
#include <string>
#include <string_view>

namespace platform {

// CP437 bytes to UTF-8; bytes below 0x20 other than TAB, and 0x7F, become '?'.
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace platform
