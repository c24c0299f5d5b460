#pragma once
// Environment variables of the process.
#include <string>

namespace platform {

// The value of an environment variable, '' when it is not set.
std::string GetEnvironmentVariable(const std::string& name);

}  // namespace platform
