#pragma once
// A peer test skips when its peer program is missing on a developer's
// machine; in CI (the environment variable CI set) a missing peer fails it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace peer_required {

// The executable `program` in the first directory of PATH that has it,
// where the tests' shells find it too; "" when none has.
inline std::string FullPathOf(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
  return "";
}

// True when `program` is an executable in one of the directories of PATH.
inline bool OnPath(const std::string& program) { return !FullPathOf(program).empty(); }

}  // namespace peer_required

#define TAVRIX_REQUIRE_PEER(available, what)                              \
  do {                                                                    \
    if (!(available)) {                                                   \
      if (std::getenv("CI")) FAIL() << what << " is missing in CI";       \
      GTEST_SKIP() << what << " is missing";                              \
    }                                                                     \
  } while (0)
