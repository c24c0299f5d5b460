/*
 * Checks ParseAddressListLine against a table of lines. Each row gives the expected result and,
 * for lines that are not skipped, the address as ADDRTOADDRSTR prints it and the name.
 */
#include "programs/poster/address_list.h"

#include <gtest/gtest.h>

#include "support/znlib/znstring.h"

namespace {

struct LineCase {
  const char* line;
  AddressLine result;
  const char* addr;
  const char* name;
};

TEST(AddressListLine, Table) {
  const LineCase cases[] = {
      {"2:240/5, Hans Muster", AddressLine::Entry, "2:240/5", "Hans Muster"},
      {"2:240/5", AddressLine::Entry, "2:240/5", "Sysop"},
      {"  2:240/6.1 ,  Susi  ; Punkt", AddressLine::Entry, "2:240/6.1", "Susi"},
      {"2:240/7,", AddressLine::Entry, "2:240/7", "Sysop"},
      {"; nur ein Kommentar", AddressLine::Skip, "0:0/0", ""},
      {"", AddressLine::Skip, "0:0/0", ""},
      {"240/5, Ohne Zone", AddressLine::BadZone, "0:240/5", "Ohne Zone"},
  };
  for (const LineCase& c : cases) {
    AddressListEntry e;
    EXPECT_EQ(ParseAddressListLine(c.line, e), c.result) << c.line;
    // A skipped line leaves the entry unfilled, so only the result is compared. A BadZone line is
    // still checked, because the parser fills it too: "240/5, Ohne Zone" gives 0:240/5 and its
    // name.
    if (c.result == AddressLine::Skip) continue;
    EXPECT_EQ(znstring::ADDRTOADDRSTR(e.Addr), c.addr) << c.line;
    EXPECT_EQ(e.Name, c.name) << c.line;
  }
}

}  // namespace
