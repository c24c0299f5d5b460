/*
 * Checks the format parser for case, extra blanks, the word limit and the length cut. Also checks
 * the lines produced for the four links from Links: one with both passwords, one with only the
 * manager's, one with only the packet one, and one with none.
 */
#include "programs/configurator/password_list.h"

#include <gtest/gtest.h>

#include "shared/fileio/base_globals.h"
#include "support/znlib/znstring.h"

namespace {

std::unique_ptr<TLinkCollection> Links() {
  auto links = std::make_unique<TLinkCollection>();
  // Each call appends a link with the given address, packet password and manager password, in list
  // order.
  auto add = [&](const std::string& addr, const std::string& pkt, const std::string& mgr) {
    auto link = std::make_unique<TLink>();
    znstring::ADDRSTRTOADDR(addr, link->Rec.Address);
    link->Rec.PktPwd = pkt;
    link->Rec.MgrPwd = mgr;
    links->Items.push_back(std::move(link));
  };
  add("2:240/1", "PKT1", "MGR1");
  add("2:240/2", "", "MGR2");
  add("2:240/3", "PKT3", "");
  add("2:240/4", "", "");
  return links;
}

TEST(PasswordList, FormatWordsFindTheirColumnsInAnyCase) {
  struct Case {
    std::string format;
    int pwd, aka;
    bool pkt;
    size_t words;
  };
  // Repeated blanks give no empty words, and seven plain words are cut to five with no placeholder
  // column.
  const Case cases[] = {
      {"PASSWORD %PWD %AKA", 1, 2, false, 3},
      {"password %pwd %aka", 1, 2, false, 3},
      {"%aka   %PktPwd", 1, 0, true, 2},
      {"a b c d e f g", -1, -1, false, 5},
  };
  for (const Case& c : cases) {
    const TPasswordFormat f = ParsePasswordFormat(c.format);
    EXPECT_EQ(f.PasswordColumn, c.pwd) << c.format;
    EXPECT_EQ(f.AddressColumn, c.aka) << c.format;
    EXPECT_EQ(f.PacketPassword, c.pkt) << c.format;
    EXPECT_EQ(f.Words.size(), c.words) << c.format;
  }
  // A single 50-character word keeps its first 40 characters.
  EXPECT_EQ(ParsePasswordFormat(std::string(50, 'x')).Words[0].size(), 40u);
}

TEST(PasswordList, ManagerPasswords) {
  const TListLines lines = PasswordLines(*Links(), ParsePasswordFormat("PASSWORD %PWD %AKA"));
  // Links 3 and 4 have no manager password, so in manager mode both give empty lines, even though
  // link 3 has a packet password.
  const TListLines expected = {"; Passwordfile      created by " + ProgName + " " + ProgVersion,
                               ";",
                               "PASSWORD MGR1 2:240/1 ",
                               "PASSWORD MGR2 2:240/2 ",
                               "",
                               ""};
  EXPECT_EQ(lines, expected);
}

TEST(PasswordList, PacketPasswordsInLowerCaseFormat) {
  const TListLines lines = PasswordLines(*Links(), ParsePasswordFormat("%aka %pktpwd"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], "2:240/1 PKT1 ");
  // The manager password alone still qualifies the link; its packet password is empty.
  EXPECT_EQ(lines[3], "2:240/2  ");
  EXPECT_EQ(lines[4], "2:240/3 PKT3 ");
  // The link with neither password gives an empty line.
  EXPECT_EQ(lines[5], "");
}

}  // namespace
