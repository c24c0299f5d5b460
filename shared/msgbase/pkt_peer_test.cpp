// Packets against an independent tosser: what TPktBase writes is tossed by
// crashmail into *.MSG areas with every message, control line, SEEN-BY and
// PATH intact, and what crashwrite writes is read back by TPktBase.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/fido_msg_base.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"
#include "tests/support/peer_required.h"

namespace {

// SetUp requires both programs on the path: one tosses packets into folder areas, and the other
// writes a packet from a text file.
const char* kCrashmail = "crashmail";
const char* kCrashwrite = "crashwrite";

// Messages a folder base holds, in number order.
std::vector<std::string> Texts(const std::string& folder, std::vector<TMsgHeader>* headers) {
  std::vector<std::string> texts;
  TFidoMsgBase base;
  base.SetPath(folder);
  if (base.Open() != 0) return texts;
  for (base.SeekMsg(base.LowMsgNum()); base.Found(); base.SeekNext()) {
    TMemMsg msg;
    EXPECT_EQ(base.ReadMsg(&msg), 0);
    texts.emplace_back(msg.TextView());
    if (headers) headers->push_back(msg.Header);
  }
  return texts;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each test gets a scratch directory with inbound, outbound, temp, packet and area folders, plus a
// settings file that names our address 2:240/100 as a node and gives the peer the aka 2:240/1.
class PktPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TAVRIX_REQUIRE_PEER(peer_required::OnPath(kCrashmail) && peer_required::OnPath(kCrashwrite), "crashmail");
    for (const char* d : {"in", "out", "tmp", "pkt", "netmail", "bad", "echo"}) {
      ASSERT_EQ(platform::MakeDirectories(dir / d), 0);
    }
    // IMPORTSEENBY keeps SEEN-BY lines in tossed messages. Without it, the SEEN-BY checks in
    // CrashmailTossesOurPacket would find nothing.
    const std::string prefs =
        "SYSOP \"Test Sysop\"\n"
        "LOGFILE \"" + (dir / "crashmail.log") + "\"\n"
        "LOGLEVEL 6\n"
        "DUPEFILE \"" + (dir / "dupes") + "\" 200\n"
        "DUPEMODE BAD\n"
        "INBOUND \"" + (dir / "in") + "\"\n"
        "OUTBOUND \"" + (dir / "out") + "\"\n"
        "TEMPDIR \"" + (dir / "tmp") + "\"\n"
        "CREATEPKTDIR \"" + (dir / "tmp") + "\"\n"
        "PACKETDIR \"" + (dir / "pkt") + "\"\n"
        "STATSFILE \"" + (dir / "stats") + "\"\n"
        "IMPORTSEENBY\n"
        "AKA 2:240/1\n"
        "NODE 2:240/100 \"\" \"\"\n"
        "NETMAIL \"NETMAIL\" 2:240/1 MSG \"" + (dir / "netmail") + "\"\n"
        "AREA \"BAD\" 2:240/1 MSG \"" + (dir / "bad") + "\"\n"
        "AREA \"TEST.ECHO\" 2:240/1 MSG \"" + (dir / "echo") + "\"\n"
        "EXPORT 2:240/100\n";
    ASSERT_EQ(platform::WriteWholeFile(dir / "prefs", prefs), 0);
  }

  int Run(const std::string& command) {
    // Output of every run is appended to peer.out in the scratch directory. The return value is
    // std::system's raw status, and the tests require 0.
    return std::system((command + " >>" + (dir / "peer.out") + " 2>&1").c_str());
  }

  platform::ScratchDirForTests dir;
};

// Writes a type 2+ packet with two echo messages and one private netmail into the inbound folder,
// tosses it with the peer, and checks each message in the echo and netmail areas.
TEST_F(PktPeerTest, CrashmailTossesOurPacket) {
  const TNodeAddr us{2, 240, 100, 0}, them{2, 240, 1, 0};
  // The texts cover control lines, a blank line, an indented line, a non-ASCII character,
  // tearline, origin, SEEN-BY and PATH, so that any byte our writer alters shows up.
  const std::string echoTexts[] = {
      "AREA:TEST.ECHO\r\x01" "MSGID: 2:240/100 0000AB01\r\x01" "PID: Tavrix 2\r"
      "First echo line\r\r   indented line with ümlaut\r--- \r * Origin: Our place (2:240/100)\r"
      "SEEN-BY: 240/100 250/3\r\x01" "PATH: 250/3 240/100\r",
      "AREA:TEST.ECHO\r\x01" "MSGID: 2:240/100 0000AB02\r\x01" "REPLY: 2:240/100 0000AB01\r"
      "Second echo\r--- \r * Origin: Our place (2:240/100)\rSEEN-BY: 240/100\r"
      "\x01" "PATH: 240/100\r",
  };
  const std::string netText =
      "\x01" "INTL 2:240/1 2:240/100\r\x01" "MSGID: 2:240/100 0000AB03\r"
      "Hello sysop,\rthis is netmail.\r";

  TPktBase pkt;
  std::string name;
  // The packet goes straight into the folder the settings name as INBOUND. name receives the
  // file's path, which is checked for removal after the toss.
  pkt.CreateNewPacket(name, PktKind::Type2Plus, dir / "in/", us, them, "");
  ASSERT_FALSE(name.empty());
  for (int i = 0; i < 2; ++i) {
    TMemMsg msg;
    msg.Clear(MsgType::Echomail);
    msg.SetFrom("Joe Sender");
    msg.SetTo("All");
    msg.SetSubject("Echo " + std::to_string(i + 1));
    msg.SetOrig(us);
    msg.SetDest(them);
    msg.SetDate({2026, 12, 14, 10, 11, 12});
    msg.PutString(echoTexts[i]);
    ASSERT_EQ(pkt.WriteMsg(&msg), 0);
  }
  TMemMsg net;
  net.Clear(MsgType::Netmail);
  net.SetFrom("Joe Sender");
  net.SetTo("Test Sysop");
  net.SetSubject("A netmail");
  net.SetOrig(us);
  net.SetDest(them);
  net.SetDate({2026, 12, 14, 10, 11, 13});
  net.SetAttr(MsgAttr::Private, true);
  net.PutString(netText);
  ASSERT_EQ(pkt.WriteMsg(&net), 0);
  ASSERT_EQ(pkt.Close(), 0);

  ASSERT_EQ(Run(std::string(kCrashmail) + " SETTINGS " + (dir / "prefs") + " TOSS"), 0);
  // The tosser removes a packet it has tossed, so a file still there means the toss did not take
  // it.
  EXPECT_FALSE(platform::PathExists(name)) << "crashmail left the packet untossed";
  // An empty bad area means neither message was rejected.
  EXPECT_TRUE(platform::ListDirectory(dir / "bad/*.msg").empty());

  std::vector<TMsgHeader> headers;
  const std::vector<std::string> echo = Texts(dir / "echo", &headers);
  ASSERT_EQ(echo.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(headers[i].FromName, "Joe Sender");
    EXPECT_EQ(headers[i].ToName, "All");
    EXPECT_EQ(headers[i].Subject, "Echo " + std::to_string(i + 1));
    EXPECT_EQ(headers[i].DateWritten, (zndate::TDateTime16{2026, 12, 14, 10, 11, 12}));
    // Everything up to the SEEN-BY line arrives byte for byte (the AREA line
    // is the tosser's to take).
    const std::string& sent = echoTexts[i];
    // Skips the AREA line, since the tosser keeps the area in the folder and not in the text. For
    // the first text, areaEnd is 15, the length of "AREA:TEST.ECHO\r".
    const size_t areaEnd = sent.find('\r') + 1;
    const std::string body = sent.substr(areaEnd, sent.find("SEEN-BY:") - areaEnd);
    EXPECT_EQ(echo[i].substr(0, body.size()), body) << i;
  }
  // The tosser adds itself to SEEN-BY and PATH and keeps what was there.
  EXPECT_TRUE(Contains(echo[0], "SEEN-BY: 240/1 100 250/3\r")) << echo[0];
  // PATH gets the tosser's node appended as "1", because its net 240 is the same as the entry
  // before.
  EXPECT_TRUE(Contains(echo[0], "\x01" "PATH: 250/3 240/100 1\r")) << echo[0];
  EXPECT_TRUE(Contains(echo[1], "SEEN-BY: 240/1 100\r")) << echo[1];
  EXPECT_TRUE(Contains(echo[1], "\x01" "PATH: 240/100 1\r")) << echo[1];

  headers.clear();
  const std::vector<std::string> netmail = Texts(dir / "netmail", &headers);
  ASSERT_EQ(netmail.size(), 1u);
  EXPECT_EQ(headers[0].ToName, "Test Sysop");
  EXPECT_EQ(headers[0].Subject, "A netmail");
  EXPECT_TRUE(headers[0].Attr & MsgAttr::Private);
  EXPECT_EQ(headers[0].OrigAddr, us);
  EXPECT_EQ(headers[0].DestAddr, them);
  // Only the start is compared, so anything the tosser puts after our text does not matter.
  EXPECT_EQ(netmail[0].substr(0, netText.size()), netText);
}

// The peer writer puts a netmail from 2:240/1.3 into the outbound folder. TPktBase must then read
// the packet header, the message and the end of the packet.
TEST_F(PktPeerTest, WeReadWhatCrashwriteWrites) {
  ASSERT_EQ(platform::WriteWholeFile(dir / "text.txt", "Line one\nLine two\n"), 0);
  ASSERT_EQ(Run(std::string(kCrashwrite) + " DIR " + (dir / "out") +
                " FROMNAME 'Their Sysop' FROMADDR 2:240/1.3 TONAME 'Joe Sender' TOADDR 2:240/100"
                " SUBJECT 'From the peer' TEXT " + (dir / "text.txt") + " PASSWORD secret"),
            0);
  const std::vector<platform::FileInfo> files = platform::ListDirectory(dir / "out/*.pkt");
  ASSERT_EQ(files.size(), 1u);

  TPktBase pkt;
  pkt.SetPath(dir / ("out/" + files[0].name));
  ASSERT_EQ(pkt.Open(), 0);
  EXPECT_EQ(pkt.PacketKind(), PktKind::Type2Plus);
  TNodeAddr orig, dest;
  pkt.GetOrig(orig);
  pkt.GetDest(dest);
  EXPECT_EQ(orig, (TNodeAddr{2, 240, 1, 3}));
  EXPECT_EQ(dest, (TNodeAddr{2, 240, 100, 0}));
  // Given "secret", the peer stores the password in upper case.
  EXPECT_EQ(pkt.GetPassword(), "SECRET");

  TMemMsg msg;
  ASSERT_TRUE(pkt.Found());
  ASSERT_EQ(pkt.ReadMsgInto(msg), 0);
  EXPECT_EQ(pkt.Status, 0);
  EXPECT_EQ(msg.Header.MsgType, MsgType::Netmail);
  EXPECT_EQ(msg.GetFrom(), "Their Sysop");
  EXPECT_EQ(msg.GetTo(), "Joe Sender");
  EXPECT_EQ(msg.GetSubject(), "From the peer");
  EXPECT_EQ(msg.Header.OrigAddr, (TNodeAddr{2, 240, 1, 3}));
  EXPECT_EQ(msg.Header.DestAddr, (TNodeAddr{2, 240, 100, 0}));
  EXPECT_TRUE(Contains(std::string(msg.TextView()), "Line one\rLine two\r"));
  // After the only message, Found is false, ReadMsgInto returns 1 with Status 0, and the packet is
  // not cut short, so the terminator was reached cleanly.
  EXPECT_FALSE(pkt.Found());
  EXPECT_EQ(pkt.ReadMsgInto(msg), 1);
  EXPECT_EQ(pkt.Status, 0);
  EXPECT_FALSE(pkt.IsCutShort());
}

}  // namespace
