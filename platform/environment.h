#pragma once
// The process environment and where the running program lives.
#include <string>

namespace platform {

// The value of an environment variable, empty when it is unset.
std::string GetEnvironmentVariable(const std::string& name);
// Sets (replacing) an environment variable; false on an invalid name.
bool SetEnvironmentVariable(const std::string& name, const std::string& value);
bool UnsetEnvironmentVariable(const std::string& name);
// The directories a program name is looked up in: PATH, or when PATH is
// unset (cron's `env -i`) the system's default path, as the C library's
// exec functions search it.
std::string ProgramSearchPath();
// Full path of the running executable (/proc/self/exe), empty when unknown.
std::string ExecutablePath();

}  // namespace platform
