/*
 * Unit tests for the node-address helpers: formatting, equality, the two text parsers, the stored
 * binary form and the strict full-address parser. Most tests are table-driven and stream the input
 * text with each failure, so a failing row names itself. They pin down the rules callers rely on.
 * Parts the text leaves out come from a default or the previous value. The lenient parsers wrap
 * numbers to 16 bits, while the strict parser refuses them.
 */
#include "support/znlib/nodeaddr.h"

#include <gtest/gtest.h>

namespace {

TEST(NodeAddr, ToText) {
  // A point of 0 is left out of the text; any other point follows after a dot.
  EXPECT_EQ(znstring::ADDRTOADDRSTR({2, 240, 100, 0}), "2:240/100");
  EXPECT_EQ(znstring::ADDRTOADDRSTR({2, 240, 100, 7}), "2:240/100.7");
  EXPECT_EQ(znstring::ADDRTOADDRSTR(NullAddr), "0:0/0");
  EXPECT_EQ(znstring::ADDRTOADDRSTR({65535, 65535, 65535, 65535}), "65535:65535/65535.65535");
}

// All four parts must match, and the point counts as much as zone, net and node.
TEST(NodeAddr, SameAddrCountsThePoint) {
  EXPECT_TRUE(znstring::SAMEADDR({2, 240, 100, 0}, {2, 240, 100, 0}));
  EXPECT_FALSE(znstring::SAMEADDR({2, 240, 100, 0}, {2, 240, 100, 1}));
  EXPECT_FALSE(znstring::SAMEADDR({1, 240, 100, 0}, {2, 240, 100, 0}));
  EXPECT_FALSE(znstring::SAMEADDR({2, 241, 100, 0}, {2, 240, 100, 0}));
  EXPECT_FALSE(znstring::SAMEADDR({2, 240, 101, 0}, {2, 240, 100, 0}));
}

TEST(NodeAddr, ParseAddr) {
  const TNodeAddr def{2, 240, 0, 0};
  const TNodeAddr full{3, 4, 5, 6};
  // The default supplies the zone and net when the text leaves them out. In these rows the point
  // is never taken from it, as "240/100" with all-9 defaults shows. The wanted address is checked
  // even when parsing fails, because parts read before the failing one are still stored.
  struct Case { std::string text; TNodeAddr dflt; bool ok; TNodeAddr want; };
  const Case cases[] = {
      {"2:240/100.7@net", NullAddr, true, {2, 240, 100, 7}},
      {"100", def, true, {2, 240, 100, 0}},
      {"240/100", {9, 9, 9, 9}, true, {9, 240, 100, 0}},
      {".5", full, true, {3, 4, 5, 5}},
      {"2:240/100.x", NullAddr, true, {2, 240, 100, 0}},          // bad point: no point
      {"  2:240/100, 2:240/200", NullAddr, true, {2, 240, 100, 0}},
      {"2:240/100 2:240/200", NullAddr, true, {2, 240, 100, 0}},
      {"2:240/100;x", NullAddr, true, {2, 240, 100, 0}},
      {"", full, true, {3, 4, 5, 0}},
      {"2 : 240 / 100", NullAddr, true, {0, 0, 2, 0}},            // only the first word counts
      {"2:24x/100", NullAddr, false, {2, 0, 100, 0}},
      {":240/100", NullAddr, false, {0, 240, 100, 0}},
      {"2:/100", NullAddr, false, {2, 0, 100, 0}},
      {"2:240/1x0", NullAddr, false, {2, 240, 0, 0}},
      {"2:240/$10", NullAddr, true, {2, 240, 16, 0}},
      {"70000:1/1", NullAddr, true, {4464, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    TNodeAddr a;  // all zero, so a part that failed to convert reads as 0
    EXPECT_EQ(znstring::PARSEADDR(c.text, c.dflt, a), c.ok) << c.text;
    EXPECT_EQ(znstring::ADDRTOADDRSTR(a), znstring::ADDRTOADDRSTR(c.want)) << c.text;
    EXPECT_EQ(a.Point, c.want.Point) << c.text;
  }
}

// Every row returns true, even text without digits. Parts the text does not give keep the start
// values 7:7/7.9, and a lone run of digits is the node; "99999" wraps to 99999 - 65536 = 34463.
TEST(NodeAddr, AddrStrToAddrOverwritesOnlyGivenParts) {
  const TNodeAddr start{7, 7, 7, 9};
  struct Case { std::string text; TNodeAddr want; };
  const Case cases[] = {
      {"2:240/100", {2, 240, 100, 9}},            // the point is not reset
      {"2:240/100.5@fidonet", {2, 240, 100, 5}},
      {"240/100", {7, 240, 100, 9}},
      {"2:240", {2, 7, 240, 9}},                  // the last run is the node
      {"5", {7, 7, 5, 9}},
      {"123456", {7, 7, 12345, 9}},               // runs are cut to five digits
      {"99999", {7, 7, 34463, 9}},                // low 16 bits
      {"abc", {7, 7, 7, 9}},
      {"", {7, 7, 7, 9}},
      {"  2:240/100 junk", {2, 240, 100, 9}},
      {"2:240/100.", {2, 240, 100, 9}},
      {".3", {7, 7, 7, 3}},
      {"2:240/100x5", {2, 240, 5, 9}},            // one stray character is stepped over
      {"2:240/100xy", {2, 240, 7, 9}},            // two end the scan before the node is taken
  };
  for (const Case& c : cases) {
    TNodeAddr a = start;
    EXPECT_TRUE(znstring::ADDRSTRTOADDR(c.text, a)) << c.text;
    EXPECT_TRUE(znstring::SAMEADDR(a, c.want))
        << c.text << " gave " << znstring::ADDRTOADDRSTR(a) << "." << a.Point;
  }
}

// Zone, net, node and point are each one 16-bit little-endian word, so 0x1234 is stored as 0x34
// then 0x12 and the address fills the eight bytes listed.
TEST(NodeAddr, StoredAsFourLittleEndianWords) {
  bytes::Writer w;
  WriteNodeAddr(w, {2, 0x1234, 100, 7});
  const std::vector<uint8_t> want = {2, 0, 0x34, 0x12, 100, 0, 7, 0};
  EXPECT_EQ(w.data(), want);
  ASSERT_EQ(w.size(), kNodeAddrSize);
  bytes::Reader r(w.data());
  EXPECT_TRUE(znstring::SAMEADDR(ReadNodeAddr(r), {2, 0x1234, 100, 7}));
  // The reader must still report success after taking exactly the written bytes.
  EXPECT_TRUE(r.ok());
}

// Unlike PARSEADDR, only zone:net/node with an optional .point and @domain is taken, blanks around
// it aside. Missing parts, zone 0, a letter O for a zero, an empty or non-numeric point, a part
// above 65535 and swapped separators are refused.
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
    // Starting from all 9s shows that a refused text leaves every part untouched.
    TNodeAddr addr{9, 9, 9, 9};
    const bool ok = ParseFullAddress(c.text, addr);
    EXPECT_EQ(ok, c.parsed != nullptr) << c.text;
    if (c.parsed)
      EXPECT_EQ(znstring::ADDRTOADDRSTR(addr), c.parsed) << c.text;
    else
      EXPECT_EQ(addr, (TNodeAddr{9, 9, 9, 9})) << c.text;
  }
}

}  // namespace
