#pragma once
// A peer test skips when its peer program is missing on a developer's
// machine; in CI (the environment variable CI set) a missing peer fails it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace peer_required {

// True when `program` is an executable in one of the directories of PATH,
// where the tests' shells look for it too.
inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace peer_required

#define TAVRIX_REQUIRE_PEER(available, what)                              \
  do {                                                                    \
    if (!(available)) {                                                   \
      if (std::getenv("CI")) FAIL() << what << " is missing in CI";       \
      GTEST_SKIP() << what << " is missing";                              \
    }                                                                     \
  } while (0)
