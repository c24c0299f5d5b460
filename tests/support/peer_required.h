#pragma once
// A peer test skips when its peer program is missing on a developer's
// machine; in CI (the environment variable CI set) a missing peer fails it.
#include <gtest/gtest.h>

#include <cstdlib>

#define TAVRIX_REQUIRE_PEER(available, what)                              \
  do {                                                                    \
    if (!(available)) {                                                   \
      if (std::getenv("CI")) FAIL() << what << " is missing in CI";       \
      GTEST_SKIP() << what << " is missing";                              \
    }                                                                     \
  } while (0)
