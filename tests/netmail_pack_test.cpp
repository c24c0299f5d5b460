// The PACK task of txr2 on a home directory of its own: netmail of the
// folder goes into a Binkley-style outbound (packets by flavour, flow
// entries for local file attaches), into a link's packet, or stays; a
// netmail running in a loop is bounced to its sender and filed as bad.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;

uint16_t Word(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

TNodeAddr A(const std::string& text) {
  TNodeAddr addr{};
  znstring::ADDRSTRTOADDR(text, addr);
  return addr;
}

struct Netmail {
  std::string dest;
  uint32_t attr = MsgAttr::Local;
  std::string subject = "Hallo";
  std::string orig = "2:240/100";
  int vias = 0;  // Via lines of our link's address to use it arrives with
};

class NetmailPack : public ProgramHome {
 protected:
  NetmailPack() : ProgramHome("txrpack") {}

  void SetUp() override {
    ProgramHome::SetUp();
    out_ = root_ / "outbound";
    fs::create_directories(out_);
  }

  void Home(const std::string& flags = "", const std::string& link5 = "") {
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    fs::create_directories(home_ / "work");
    fs::create_directories(home_ / "netmail");
    fs::create_directories(root_ / "tmpout");
    WriteText(home_ / "txrlink.ini",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npktpwd=GEHEIM\n" + link5 +
                  "[2:240/6]\nsysop=Stille Post\nuseaka=2:240/100\n");
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + (home_ / "work").string() +
                  "\nOutBound=" + out_.string() + "/\nTmpOutBound=" + (root_ / "tmpout").string() +
                  "/\n[MAILER]\nMAILER=BINKLEY\n[TXRFLAGS]\n" + flags +
                  "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + (home_ / "netmail").string() + "/\n");
  }

  void Put(const Netmail& n) {
    auto folder = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, (home_ / "netmail").string() + "/", 0);
    ASSERT_NE(folder, nullptr);
    TMemMsg msg;
    msg.Clear(MsgType::Netmail);
    msg.SetFrom("Otto Sender");
    msg.SetTo("Hans Muster");
    msg.SetSubject(n.subject);
    msg.SetOrig(A(n.orig));
    msg.SetDest(A(n.dest));
    msg.SetIntl();
    msg.AppendLine("Ein Gruss.");
    for (int i = 0; i < n.vias; ++i) msg.AppendLine("\x01Via 2:240/100 @20260101.00000" + std::to_string(i) + " X");
    msg.SetAttr(n.attr, true);
    ASSERT_EQ(folder->WriteMsg(&msg), 0);
    CloseMsgBase(folder);
  }

  // The attributes of the folder's message n; 0 when it is gone.
  uint32_t FolderAttr(int n) {
    auto folder = OpenMsgBase(MsgBaseType::FidoMsg, (home_ / "netmail").string() + "/", 0);
    if (!folder) return 0;
    folder->SeekMsg(n);
    if (!folder->Found() || folder->CurrentMsgNum() != n) return 0;
    TMemMsg msg;
    folder->ReadMsg(&msg);
    return msg.Header.Attr;
  }

  std::vector<std::string> Outbound() {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(out_))
      names.push_back(fs::relative(e.path(), out_).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The messages of a packet as "from>to dest subject".
  std::vector<std::string> PacketMessages(const fs::path& p) {
    std::vector<std::string> msgs;
    TPktBase pkt;
    pkt.SetPath(p.string());
    if (pkt.Open() != 0) return msgs;
    TMemMsg msg;
    while (pkt.Found() && pkt.ReadMsgInto(msg) == 0) {
      msg.ParseKludges();
      msgs.push_back(msg.GetFrom() + ">" + msg.GetTo() + " " +
                     znstring::ADDRTOADDRSTR(msg.Header.DestAddr) + " " + msg.GetSubject());
    }
    return msgs;
  }

  fs::path out_;
};

TEST_F(NetmailPack, NetmailToALinkBecomesAnOutboundPacket) {
  Home();
  Put({"2:240/5"});
  Txr2("PACK");
  ASSERT_EQ(Outbound(), (std::vector<std::string>{"00F00005.OUT"})) << ReadText(root_ / "out.txt");
  const std::string bytes = ReadText(out_ / "00F00005.OUT");
  ASSERT_GE(bytes.size(), 58u);
  EXPECT_EQ(Word(bytes, 0), 100);   // origin node: the link's address to use
  EXPECT_EQ(Word(bytes, 2), 5);     // destination node
  EXPECT_EQ(Word(bytes, 18), 2);    // packet type
  EXPECT_EQ(Word(bytes, 20), 240);  // origin net
  EXPECT_EQ(Word(bytes, 22), 240);  // destination net
  EXPECT_EQ(bytes.substr(26, 8), std::string("GEHEIM\0\0", 8));
  EXPECT_EQ(Word(bytes, 34), 2);
  EXPECT_EQ(Word(bytes, 36), 2);
  EXPECT_EQ(Word(bytes, 40), 0x0100);  // type 2+
  EXPECT_EQ(Word(bytes, 44), 0x0001);
  EXPECT_EQ(Word(bytes, 46), 2);
  EXPECT_EQ(Word(bytes, 48), 2);
  EXPECT_EQ(Word(bytes, 50), 0);
  EXPECT_EQ(Word(bytes, 52), 0);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\0\0", 2));
  EXPECT_EQ(PacketMessages(out_ / "00F00005.OUT"),
            (std::vector<std::string>{"Otto Sender>Hans Muster 2:240/5 Hallo"}));
  // Sent, kept (KillSentNM off); the busy file is gone again.
  EXPECT_TRUE(FolderAttr(1) & MsgAttr::Sent);
  // A second run sends nothing again.
  Txr2("PACK");
  EXPECT_EQ(PacketMessages(out_ / "00F00005.OUT").size(), 1u);
}

TEST_F(NetmailPack, FlavoursChooseThePacketExtension) {
  struct Case {
    uint32_t attr;
    std::string name;
  } cases[] = {
      {MsgAttr::Crash, "00F00005.CUT"},
      {MsgAttr::Hold, "00F00005.HUT"},
      // The *.MSG folder stores crash and hold together as direct.
      {MsgAttr::Crash | MsgAttr::Hold, "00F00005.DUT"},
  };
  for (const Case& c : cases) {
    fs::remove_all(home_);
    fs::remove_all(out_);
    fs::create_directories(out_);
    Home();
    Put({"2:240/5", MsgAttr::Local | c.attr});
    Txr2("PACK");
    EXPECT_EQ(Outbound(), (std::vector<std::string>{c.name})) << c.attr;
    EXPECT_EQ(PacketMessages(out_ / c.name).size(), 1u) << c.attr;
    EXPECT_TRUE(FolderAttr(1) & MsgAttr::Sent) << c.attr;
  }
}

TEST_F(NetmailPack, RoutedNetmailGoesIntoTheLinksPacket) {
  Home();
  WriteText(home_ / "txrroute.cfg", "2:240/5 2:250/*  ; all of net 250\n");
  Put({"2:250/7"});
  Txr2("PACK");
  ASSERT_EQ(Outbound(), (std::vector<std::string>{"00F00005.OUT"}));
  const std::string bytes = ReadText(out_ / "00F00005.OUT");
  EXPECT_EQ(Word(bytes, 2), 5);
  EXPECT_EQ(Word(bytes, 22), 240);
  // The message keeps its own destination and got our Via line.
  EXPECT_EQ(PacketMessages(out_ / "00F00005.OUT"),
            (std::vector<std::string>{"Otto Sender>Hans Muster 2:250/7 Hallo"}));
  EXPECT_NE(bytes.find("\x01Via 2:240/100 "), std::string::npos);
}

TEST_F(NetmailPack, LocalFileAttachIsListedInTheFlowFile) {
  Home("HandleFAttachNM=1\n");
  const fs::path file = root_ / "files" / "report.zip";
  WriteText(file, "data");
  Put({"2:240/5", MsgAttr::Local | MsgAttr::FileAttach | MsgAttr::Hold, file.string()});
  Txr2("PACK");
  EXPECT_EQ(Outbound(), (std::vector<std::string>{"00F00005.HLO", "00F00005.HUT"}));
  EXPECT_EQ(ReadText(out_ / "00F00005.HLO"), file.string() + "\n");
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(FolderAttr(1) & MsgAttr::Sent);
}

TEST_F(NetmailPack, FileAttachOfARemoteNetmailIsNeverSent) {
  Home("HandleFAttachNM=1\n");
  const fs::path secret = root_ / "secret" / "passwd";
  WriteText(secret, "geheim");
  Put({"2:240/5", MsgAttr::InTransit | MsgAttr::FileAttach | MsgAttr::KillSent, secret.string(),
       "2:240/6"});
  // Names with ".." parts are refused even when written here.
  Put({"2:240/5", MsgAttr::Local | MsgAttr::FileAttach,
       (root_ / "files" / ".." / "secret" / "passwd").string()});
  Txr2("PACK");
  const std::string err = ReadText(root_ / "err.txt");
  EXPECT_NE(err.find("Dateianhang einer fremden Netmail nicht versandt: " + secret.string()),
            std::string::npos) << err;
  EXPECT_NE(err.find("Dateiname im Dateianhang: "), std::string::npos) << err;
  EXPECT_TRUE(Outbound().empty());
  EXPECT_TRUE(fs::exists(secret));
  EXPECT_FALSE(FolderAttr(1) & MsgAttr::Sent);
  EXPECT_FALSE(FolderAttr(2) & MsgAttr::Sent);
}

TEST_F(NetmailPack, BusyNodeIsLeftForALaterRun) {
  Home();
  Put({"2:240/5"});
  WriteText(out_ / "00f00005.bsy", "");
  Txr2("PACK");
  EXPECT_EQ(Outbound(), (std::vector<std::string>{"00f00005.bsy"}));
  EXPECT_FALSE(FolderAttr(1) & MsgAttr::Sent);
  fs::remove(out_ / "00f00005.bsy");
  Txr2("PACK");
  EXPECT_EQ(Outbound(), (std::vector<std::string>{"00F00005.OUT"}));
}

TEST_F(NetmailPack, LinkThatTakesNetmailGetsItInItsPacket) {
  Home("KillSentNM=1\n", "PackNetmail=1\n");
  Put({"2:240/5"});
  Put({"2:240/100"});  // to ourselves: never packed
  Txr2("PACK");
  EXPECT_TRUE(Outbound().empty());
  std::vector<fs::path> packets;
  for (const auto& e : fs::directory_iterator(root_ / "tmpout")) packets.push_back(e.path());
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(PacketMessages(packets[0]),
            (std::vector<std::string>{"Otto Sender>Hans Muster 2:240/5 Hallo"}));
  EXPECT_EQ(FolderAttr(1), 0u);  // sent and deleted
  EXPECT_NE(FolderAttr(2), 0u);
}

// A netmail that passed us four times already is in a routing loop: it goes
// back to its sender, through the link of the sender's route, and is kept in
// the bad area with the reason on top, whether or not sent netmail is killed.
TEST_F(NetmailPack, ALoopingNetmailIsBouncedAndFiledAsBad) {
  for (const char* flags : {"", "KillSentNM=1\n"}) {
    fs::remove_all(home_);
    fs::remove_all(root_ / "tmpout");
    Home(flags, "PackNetmail=1\nSendErrMsg=1\n");
    WriteText(home_ / "txrroute.cfg", "2:240/5 2:250/*\n");
    WriteText(home_ / "txrarea.ini", "[BAD]\nNr=0\nPath=" + (home_ / "bad").string() +
                                         "/\nBasetyp=N\nGroup=A\nTyp=B\n");
    Put({"2:250/9", MsgAttr::InTransit, "Im Kreis", "2:250/7", 4});
    EXPECT_EQ(Txr2("PACK -NoZip"), 0) << flags << ReadText(root_ / "err.txt");

    auto bad = OpenMsgBase(MsgBaseType::FidoMsg, (home_ / "bad").string() + "/", 0);
    ASSERT_NE(bad, nullptr) << flags;
    ASSERT_EQ(bad->MsgCount(), 1) << flags;
    bad->SeekMsg(1);
    TMemMsg filed;
    bad->ReadMsg(&filed);
    filed.GotoBody();
    std::string first;
    filed.ReadBodyLine(first, 200);
    EXPECT_EQ(first, "Diese Netmail lief im Kreis und wurde deshalb nicht weitergeleitet.") << flags;
    EXPECT_EQ(filed.GetSubject(), "Im Kreis");
    CloseMsgBase(bad);

    // The looping netmail counts as sent (and goes with KillSentNM); the
    // bounce went out to its sender.
    std::vector<uint32_t> looping;
    auto folder = OpenMsgBase(MsgBaseType::FidoMsg, (home_ / "netmail").string() + "/", 0);
    ASSERT_NE(folder, nullptr);
    TMemMsg msg;
    for (folder->SeekMsg(1); folder->Found(); folder->SeekNext()) {
      folder->ReadMsg(&msg);
      if (msg.GetFrom() == "Otto Sender") looping.push_back(msg.Header.Attr);
    }
    CloseMsgBase(folder);
    if (*flags == 0) {
      ASSERT_EQ(looping.size(), 1u);
      EXPECT_TRUE(looping[0] & MsgAttr::Sent);
    } else {
      EXPECT_TRUE(looping.empty());
    }
    std::vector<std::string> sent;
    for (const auto& e : fs::directory_iterator(root_ / "tmpout"))
      for (const std::string& m : PacketMessages(e.path())) sent.push_back(m);
    ASSERT_EQ(sent.size(), 1u) << flags;
    EXPECT_EQ(sent[0].substr(sent[0].find('>')), ">Otto Sender 2:250/7 Im Kreis") << flags;
    EXPECT_NE(ReadText(home_ / "znsayerr.txr").find("2:240/5"), std::string::npos) << flags;
  }
}

// With BounceBadDestNM a netmail in transit to a node no route reaches goes
// back to its sender, when a link carries mail for the sender; it counts as
// read and sent. That holds for netmail that only passes through here as
// for netmail written here.
TEST_F(NetmailPack, BounceBadDestNMReturnsNetmailForAnUnreachableNode) {
  for (const uint32_t attr : {MsgAttr::Local | MsgAttr::InTransit, MsgAttr::InTransit}) {
    SCOPED_TRACE(attr);
    fs::remove_all(home_);
    fs::remove_all(root_ / "tmpout");
    Home("BounceBadDestNM=1\n", "PackNetmail=1\n");
    Put({"2:999/1", attr, "Nirgendwohin", "2:240/5"});
    EXPECT_EQ(Txr2("PACK -NoZip"), 0) << ReadText(root_ / "err.txt");
    EXPECT_EQ(FolderAttr(1) & (MsgAttr::Read | MsgAttr::Sent), MsgAttr::Read | MsgAttr::Sent);
    std::vector<std::string> sent;
    for (const auto& e : fs::directory_iterator(root_ / "tmpout"))
      for (const std::string& m : PacketMessages(e.path())) sent.push_back(m);
    ASSERT_EQ(sent.size(), 1u) << ReadText(root_ / "out.txt");
    EXPECT_EQ(sent[0].substr(sent[0].find('>')), ">Otto Sender 2:240/5 Nirgendwohin");
    EXPECT_TRUE(Outbound().empty());
  }
}

// Netmail in transit without a route and without a way back stays where it
// is, bounced to nobody and handed to no mailer.
TEST_F(NetmailPack, TransitNetmailWithoutRouteOrWayBackStays) {
  Home("BounceBadDestNM=1\n", "PackNetmail=1\n");
  Put({"2:999/1", MsgAttr::InTransit, "Nirgendwohin", "2:777/7"});
  EXPECT_EQ(Txr2("PACK"), 0) << ReadText(root_ / "err.txt");
  EXPECT_EQ(FolderAttr(1) & (MsgAttr::Read | MsgAttr::Sent), 0u);
  EXPECT_TRUE(Outbound().empty());
  EXPECT_TRUE(Files(root_ / "tmpout").empty());
}

// With CopySentNetmail a sent local netmail is kept in the sent area before
// KillSentNM takes it from the folder; the sent area's base is made when it
// is not there yet. When the copy cannot be written, the netmail stays.
TEST_F(NetmailPack, SentNetmailIsCopiedIntoTheSentAreaBeforeItGoes) {
  struct Case {
    std::string type, path;
    bool copied;
  };
  const Case cases[] = {
      {"J", (root_ / "sent" / "sent").string(), true},
      {"N", (root_ / "sent" / "msgs").string() + "/", true},
      {"J", (root_ / "blocker" / "sent").string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    fs::remove_all(home_);
    fs::remove_all(root_ / "tmpout");
    fs::remove_all(root_ / "sent");
    fs::create_directories(root_ / "sent");
    WriteText(root_ / "blocker", "a file, no directory");
    Home("KillSentNM=1\nCopySentNetmail=1\n", "PackNetmail=1\n");
    WriteText(home_ / "tavrix.ini", ReadText(home_ / "tavrix.ini") + "SentArea=GESENDET\n");
    WriteText(home_ / "txrarea.ini", "[GESENDET]\nPath=" + c.path + "\nBasetyp=" + c.type + "\nGroup=A\nTyp=L\n");
    Put({"2:240/5"});
    EXPECT_EQ(Txr2("PACK -NoZip"), 0) << ReadText(root_ / "err.txt");
    ASSERT_EQ(Files(root_ / "tmpout").size(), 1u);
    auto sent = OpenMsgBase(StoredBaseType::FromLetter(c.type[0]), c.path, 0);
    EXPECT_EQ(sent ? sent->MsgCount() : 0, c.copied ? 1 : 0);
    if (sent) CloseMsgBase(sent);
    // The folder may hold the sysop's report besides; the sent netmail is
    // the one from its writer.
    std::vector<uint32_t> left;
    if (auto folder = OpenMsgBase(MsgBaseType::FidoMsg, (home_ / "netmail").string() + "/", 0)) {
      TMemMsg msg;
      for (folder->SeekMsg(1); folder->Found(); folder->SeekNext()) {
        folder->ReadMsg(&msg);
        if (msg.GetFrom() == "Otto Sender") left.push_back(msg.Header.Attr);
      }
      CloseMsgBase(folder);
    }
    if (c.copied) {
      EXPECT_TRUE(left.empty());
    } else {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_TRUE(left[0] & MsgAttr::Sent);
      EXPECT_NE(ReadText(root_ / "err.txt").find("bleibt im Ordner"), std::string::npos)
          << ReadText(root_ / "err.txt");
      // Sent once: the next run only tries the copy again.
      EXPECT_EQ(Txr2("PACK -NoZip"), 0);
      EXPECT_EQ(Files(root_ / "tmpout").size(), 1u);
    }
  }
}

}  // namespace
