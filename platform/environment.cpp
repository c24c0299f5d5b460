/*
 * Wraps the C library's environment calls with string results, and finds where program names are
 * looked up and where the running executable lives.
 */
#include "platform/environment.h"

#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace platform {

std::string GetEnvironmentVariable(const std::string& name) {
  const char* value = getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

bool SetEnvironmentVariable(const std::string& name, const std::string& value) {
  return setenv(name.c_str(), value.c_str(), 1) == 0;
}

bool UnsetEnvironmentVariable(const std::string& name) { return unsetenv(name.c_str()) == 0; }

std::string ProgramSearchPath() {
  if (const char* path = getenv("PATH")) return path;
  // The size confstr gives counts the terminating null, so zero means there is no default path,
  // and the resize below drops the null.
  const size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/bin:/usr/bin";
  std::string path(size, '\0');
  confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // A result that fills the whole buffer may have been cut short, so it gives empty.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<size_t>(n));
}

}  // namespace platform
