#include "shared/engine/netmail/netmail_convert.h"

#include <gtest/gtest.h>

#include "shared/config/outbound_names.h"
#include "shared/msgbase/msg_header.h"

namespace {

TEST(NetmailConvert, FlavourOfPacketAndOfAttachedFiles) {
  using namespace MsgAttr;
  struct Case {
    uint32_t attr;
    std::string extension;
    uint8_t flavour;
  } cases[] = {
      {0, ".OUT", 0},
      {Local | KillSent, ".OUT", 0},
      {Hold, ".HUT", Flavour::Hold},
      {Direct, ".DUT", Flavour::Direct},
      {Crash, ".CUT", Flavour::Crash},
      // The packet: crash wins over direct over hold; the files the other way.
      {Crash | Hold, ".CUT", Flavour::Hold},
      {Crash | Direct, ".CUT", Flavour::Direct},
      {Direct | Hold, ".DUT", Flavour::Hold},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NetmailPacketExtension(c.attr), c.extension) << c.attr;
    EXPECT_EQ(AttachFlavour(c.attr), c.flavour) << c.attr;
  }
}

TEST(NetmailConvert, SendableAttachNames) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"/home/fido/files/nodelist.zip", true},
      {"report.txt", true},
      {"/home/fido/..hidden", true},
      {"", false},
      {"../etc/passwd", false},
      {"/home/fido/../../etc/passwd", false},
      {"files\\..\\secret", false},
      {"/home/fido/..", false},
      {"a\tb", false},
      {"a\x1b[2Jb", false},
      {"a\x7f", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSendableAttachName(c.name), c.ok) << c.name;
}

}  // namespace
