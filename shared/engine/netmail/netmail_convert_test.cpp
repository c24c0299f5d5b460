/*
 * Tests the attribute-to-flavour mapping, the attach name check and whole conversions into a
 * scratch outbound, checking which files appear there.
 */
#include "shared/engine/netmail/netmail_convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/scratch_dir_for_tests.h"
#include "shared/config/link.h"
#include "shared/config/outbound_names.h"
#include "shared/engine/netmail/netmail_context_for_tests.h"
#include "shared/msgbase/mem_msg.h"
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
  // "..hidden" passes because only an exact ".." part is refused, while "/home/fido/.." fails on
  // its last part.
  for (const Case& c : cases) EXPECT_EQ(IsSendableAttachName(c.name), c.ok) << c.name;
}

// The packet goes into the context's outbound, named after the link or,
// without one, the destination, in the main zone of the own addresses.
TEST(NetmailConvert, ANetmailGoesIntoAPacketOfTheContextsOutbound) {
  platform::ScratchDirForTests dir;
  TNetmailContextForTests net;
  net.settings.OutBound = dir / "out/";
  TLink link;
  link.Rec.Address = {2, 240, 5, 0};
  // With the link, the packet goes to its Address from its UseAka rather than to the message's
  // 2:250/7.
  link.Rec.UseAka = {2, 240, 100, 0};
  struct Case {
    TLink* link;
    TMsgAttr attr;
    std::string packet;  // '' when nothing may be written
  } cases[] = {
      {nullptr, MsgAttr::Local | MsgAttr::Crash, "00FA0007.CUT"},
      {&link, MsgAttr::Local | MsgAttr::Hold, "00F00005.HUT"},
      {&link, MsgAttr::Local | MsgAttr::Sent, ""},
      // A file attach from elsewhere names files of its sender's choosing.
      {&link, MsgAttr::InTransit | MsgAttr::FileAttach, ""},
  };
  // Each case starts from an empty outbound, so the files found afterwards belong to that case
  // alone.
  for (const Case& c : cases) {
    std::filesystem::remove_all(net.settings.OutBound);
    TMemMsg msg;
    msg.Clear(MsgType::Netmail);
    msg.SetOrig({2, 240, 100, 0});
    msg.SetDest({2, 250, 7, 0});
    // The subject names a file in the scratch directory; it matters only for the FileAttach case,
    // which must be refused before any flow entry could name it.
    msg.SetSubject(dir / "secret.txt");
    msg.SetAttr(c.attr, true);
    msg.PutString("Hallo\r");
    // The call should succeed exactly when the case expects a packet name.
    EXPECT_EQ(ConvertNetmail(net.context, msg, c.link), !c.packet.empty()) << c.packet;
    std::vector<std::string> written;
    // The outbound may not exist when nothing was written; regular files are collected by name
    // from every subdirectory.
    if (std::filesystem::exists(net.settings.OutBound))
      for (const auto& entry : std::filesystem::recursive_directory_iterator(net.settings.OutBound))
        if (entry.is_regular_file()) written.push_back(entry.path().filename());
    EXPECT_EQ(written, c.packet.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.packet})
        << c.attr;
    // Sent is looked at only for cases that expect a packet, the only ones in which ConvertNetmail
    // sets it.
    if (c.packet.empty()) continue;
    EXPECT_TRUE(msg.TestAttr(MsgAttr::Sent)) << c.packet;
  }
}

}  // namespace
