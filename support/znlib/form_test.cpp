#include "support/znlib/form.h"

#include <gtest/gtest.h>

namespace {

TEST(Form, Masks) {
  struct Case { std::string mask; double value; std::string want; };
  const Case cases[] = {
      {"", 5, ""},
      {"no field", 5, "no field"},
      {"###", 12, " 12"},
      {"###", 0, "  0"},
      {"###", 1234, "***"},                                      // too wide
      {"Total: ###,###.## DM", 1234.5, "Total:   1,234.50 DM"},
      {"Total: ###,###.## DM", 12.5, "Total:      12.50 DM"},  // separator in the leading fill
      {"#.###,##", 1234.5, "1.234,50"},                           // the last ',' or '.' is the point
      {"#.#", 2.76, "2.8"},
      {"####", -12, " -12"},                                      // floating minus
      {"###", -123, "***"},                                       // no room for it
      {"$####", 12, "  $12"},
      {"$####", -12, " -$12"},
      {"$###", 1234, "****"},                                     // no room for the currency sign
      {"@@@@", 12, "0012"},
      {"@@@@", -12, "0012"},                                      // zero fill has no floating sign
      {"$@@@", 5, "0005"},                                        // zero fill cancels the currency
      {"@,@@@.@@", 12, "00012.00"},
      {"***.**", 3.14159, "**3.14"},
      {"+###", -12, "- 12"},
      {"+###", 12, "+ 12"},
      {"###-", -5, "  5-"},
      {"###-", 5, "  5 "},
      {"+##", -123, "-**"},
      {"##-", 999, "** "},
      {"## / ##", 5, " 5 / ##"},                                  // only the first field
      {"@@@ kg", 7, "  7 kg"},                                    // the space behind sets blank fill
      {std::string(254, '#') + ".", 1e300, std::string(254, '*') + "."},
  };
  for (const Case& c : cases) EXPECT_EQ(znstring::FORM(c.mask, c.value), c.want) << c.mask << " " << c.value;
}

}  // namespace
