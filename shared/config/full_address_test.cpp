/*
 * Table test: complete addresses parse and print back unchanged, while short, zero-zone,
 * non-numeric, oversized or reordered ones are refused.
 */
#include "shared/config/full_address.h"

#include <gtest/gtest.h>

#include "support/znlib/znstring.h"

TEST(FullAddress, TakesOnlyCompleteAddresses) {
  struct Case {
    const char* text;
    const char* parsed;  // nullptr: refused
  };
  const Case cases[] = {
      {"2:240/100", "2:240/100"},
      {" 2:240/100.7 ", "2:240/100.7"},
      {"2:240/100@fidonet", "2:240/100"},
      {"2:5020", nullptr},
      {"240/100", nullptr},
      {"2:240", nullptr},
      {"0:240/100", nullptr},
      {"2:24O/100", nullptr},
      {"2:240/", nullptr},
      {"2:240/100.", nullptr},
      {"2:240/100.x", nullptr},
      {"2:70000/1", nullptr},
      {"2/240:100", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // Filled with 9s so the test can show that a refusal leaves the address as it was.
    TNodeAddr addr{9, 9, 9, 9};
    const bool ok = ParseFullAddress(c.text, addr);
    EXPECT_EQ(ok, c.parsed != nullptr) << c.text;
    if (c.parsed)
      EXPECT_EQ(znstring::ADDRTOADDRSTR(addr), c.parsed) << c.text;
    else
      EXPECT_EQ(addr, (TNodeAddr{9, 9, 9, 9})) << c.text;
  }
}
