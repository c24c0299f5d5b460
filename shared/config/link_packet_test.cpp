#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "platform/dir_listing.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/file_reclaim.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/link_outbound.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/fileio/base_globals.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgid_serial.h"
#include "shared/msgbase/pkt_base.h"

namespace {

// The fixture is the run's reclaimer: it frees files from the areas of
// areas_ and the links of links_ as a program base does from its lists.
class LinkPacket : public ScratchHomeTest, public TFileReclaimer {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    std::filesystem::create_directories(root_ / "tmpout");
    dir_ = home_ + "tmpout/";
    packetNames_.SetStateDir(home_);
    link_.Rec.Address = {2, 240, 5, 0};
    link_.Rec.UseAka = {2, 240, 100, 0};
    link_.Rec.PktPwd = "SECRET";
  }
  void TearDown() override {
    link_.ClosePacket(true);
    links_.ClosePackets(nullptr, 0, true);
    areas_.CloseBases(nullptr, 0, {});
    ScratchHomeTest::TearDown();
  }
  void FreeFilesFor(const TLink& opening) override {
    FreeFilesForPacket(opening, {&areas_, {}, &links_, !batched_}, maxFilesOpen_, files_);
  }
  // What the links write their packets with, for one call.
  LinkPacketOut Out() {
    return {dir_, maxPktSize_, maxFilesOpen_, files_, *this, batched_, false, forwardMark_,
            packetNames_, aborted_};
  }

  std::unique_ptr<TMemMsg> Msg(uint8_t kind, size_t bodyBytes = 10) {
    // A packet tells echomail from netmail by the area line.
    auto m = std::make_unique<TMemMsg>();
    m->Clear(kind);
    m->SetFrom("Eva");
    m->SetTo("All");
    m->SetSubject("Test");
    m->SetOrig({2, 240, 7, 0});
    m->SetDest({2, 240, 8, 0});
    if (kind == MsgType::Echomail) m->PutString("AREA:TEST\r");
    m->PutString(std::string(bodyBytes, 'x') + "\r");
    return m;
  }
  std::vector<std::string> Packets() {
    std::vector<std::string> names;
    for (const auto& e : platform::ListDirectory(home_ + "tmpout/*.PKT")) names.push_back(e.name);
    return names;
  }
  // The messages of a packet file, read back through the packet reader.
  std::vector<TMemMsg> ReadBack(const std::string& path, TPktBase* header = nullptr) {
    TPktBase p;
    p.SetPath(path);
    EXPECT_EQ(p.Open(), 0);
    if (header) {
      header->SetPath(path);
      header->Open();
    }
    std::vector<TMemMsg> msgs;
    while (p.Found()) {
      TMemMsg m;
      if (p.ReadMsgInto(m) != 0) break;
      msgs.emplace_back(m);
    }
    return msgs;
  }

  std::string dir_;
  int32_t maxPktSize_ = 1000000;
  uint16_t maxFilesOpen_ = 50;
  TOpenFileBudget files_;  // the packets' files alone
  bool batched_ = false;
  int64_t forwardMark_ = -1;
  TMsgIdSerials packetNames_{"txrpktnr.dat"};
  bool aborted_ = false;
  TLinkCollection links_;
  TAreaCollection areas_;
  TLink link_;
};

TEST_F(LinkPacket, EchomailGetsLinkAddressesAndExtraPath) {
  auto m = Msg(MsgType::Echomail);
  link_.WritePacketMsg(m.get(), {2, 240, 100, 0}, Out());
  EXPECT_EQ(files_.Held(), 1);
  ASSERT_FALSE(link_.PacketName.empty());
  EXPECT_EQ(link_.PacketName.rfind(home_ + "tmpout/", 0), 0u);
  EXPECT_TRUE(link_.ClosePacket(true));
  EXPECT_FALSE(link_.ClosePacket(true));
  EXPECT_EQ(files_.Held(), 0);

  TPktBase header;
  auto msgs = ReadBack(link_.PacketName, &header);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].Header.OrigAddr, (TNodeAddr{2, 240, 100, 0}));
  EXPECT_EQ(msgs[0].Header.DestAddr, (TNodeAddr{2, 240, 5, 0}));
  EXPECT_NE(std::string(msgs[0].TextView()).find("\x01PATH: 240/100\r"), std::string::npos);
  EXPECT_EQ(header.GetPassword(), "SECRET");
  EXPECT_EQ(header.PacketKind(), PktKind::Type2Plus);  // capability unknown
  TNodeAddr orig, dest;
  header.GetOrig(orig);
  header.GetDest(dest);
  EXPECT_EQ(orig, (TNodeAddr{2, 240, 100, 0}));
  EXPECT_EQ(dest, (TNodeAddr{2, 240, 5, 0}));
  EXPECT_EQ(link_.Msgs, 1u);
  EXPECT_EQ(link_.Rec.Flow, 1u);
  EXPECT_EQ(link_.Bytes, m->TextEnd());
}

TEST_F(LinkPacket, NoExtraPathWithoutZoneAndTypeTwoWhenAsked) {
  link_.Rec.Capability = LinkCapability::Type2;
  auto m = Msg(MsgType::Echomail);
  link_.WritePacketMsg(m.get(), {}, Out());
  link_.WritePacketMsg(nullptr, {}, Out());  // closes
  EXPECT_EQ(files_.Held(), 0);
  TPktBase header;
  auto msgs = ReadBack(link_.PacketName, &header);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(std::string(msgs[0].TextView()).find("PATH"), std::string::npos);
  EXPECT_EQ(header.PacketKind(), PktKind::Type2);
}

TEST_F(LinkPacket, PassiveLinkTakesNetmailOnly) {
  link_.SetFlag(LinkFlag::Active, false);
  auto echo = Msg(MsgType::Echomail);
  link_.WritePacketMsg(echo.get(), {}, Out());
  EXPECT_TRUE(Packets().empty());
  EXPECT_EQ(link_.Msgs, 0u);
  auto net = Msg(MsgType::Netmail);
  link_.WritePacketMsg(net.get(), {}, Out());
  link_.ClosePacket(true);
  ASSERT_EQ(Packets().size(), 1u);
  auto msgs = ReadBack(link_.PacketName);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].Header.MsgType, MsgType::Netmail);
}

TEST_F(LinkPacket, ClosedPacketIsExtendedByTheNextMessage) {
  auto m = Msg(MsgType::Echomail);
  link_.WritePacketMsg(m.get(), {}, Out());
  link_.ClosePacket(true);
  std::string first = link_.PacketName;
  link_.WritePacketMsg(m.get(), {}, Out());
  EXPECT_EQ(link_.PacketName, first);
  link_.ClosePacket(true);
  EXPECT_EQ(Packets().size(), 1u);
  EXPECT_EQ(ReadBack(first).size(), 2u);
}

TEST_F(LinkPacket, PacketThatReachesTheLimitIsClosedAndTheNextStartsANewOne) {
  struct Case {
    uint32_t linkLimit;
    int32_t baseLimit;
  } cases[] = {{1000, 50000}, {0, 1000}};
  for (const auto& c : cases) {
    link_.Rec.MaxPktSize = c.linkLimit;
    maxPktSize_ = c.baseLimit;
    link_.PacketName.clear();
    for (const auto& e : Packets()) std::filesystem::remove(root_ / "tmpout" / e);
    auto m = Msg(MsgType::Echomail, 300);
    link_.WritePacketMsg(m.get(), {}, Out());
    link_.WritePacketMsg(m.get(), {}, Out());
    EXPECT_NE(link_.Packet, nullptr);
    link_.WritePacketMsg(m.get(), {}, Out());  // now at 1000 bytes or more
    EXPECT_EQ(link_.Packet, nullptr);
    EXPECT_TRUE(link_.PacketName.empty());
    EXPECT_EQ(files_.Held(), 0);
    link_.WritePacketMsg(m.get(), {}, Out());
    link_.ClosePacket(true);
    auto names = Packets();
    ASSERT_EQ(names.size(), 2u) << c.linkLimit;
    size_t total = ReadBack(home_ + "tmpout/" + names[0]).size() +
                   ReadBack(home_ + "tmpout/" + names[1]).size();
    EXPECT_EQ(total, 4u);
  }
}

// Every packet the run closed, the full ones too, is known by the end it was
// closed at, so packing checks it without reading it through.
TEST_F(LinkPacket, TheEndOfEveryPacketClosedInTheRunIsKept) {
  auto owned = std::make_unique<TLink>();
  TLink& link = *owned;
  link.Rec = link_.Rec;
  link.Rec.MaxPktSize = 1000;
  links_.Items.push_back(std::move(owned));
  auto m = Msg(MsgType::Echomail, 300);
  for (int i = 0; i < 4; ++i) link.WritePacketMsg(m.get(), {}, Out());
  link.ClosePacket(true);
  const auto names = Packets();
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& name : names) {
    const std::string path = home_ + "tmpout/" + name;
    const TLink::TClosedPacket* closed = links_.FindClosedPacket(path);
    ASSERT_NE(closed, nullptr) << name;
    const int64_t size = std::filesystem::file_size(path);
    EXPECT_EQ(closed->size, size) << name;
    EXPECT_EQ(closed->end, size - 2) << name;
  }
  EXPECT_EQ(links_.FindClosedPacket(home_ + "tmpout/00000000.PKT"), nullptr);
}

TEST_F(LinkPacket, PacketGoneMeanwhileIsStartedAnew) {
  auto m = Msg(MsgType::Echomail);
  link_.WritePacketMsg(m.get(), {}, Out());
  link_.ClosePacket(true);
  std::filesystem::remove(link_.PacketName);
  link_.WritePacketMsg(m.get(), {}, Out());
  link_.ClosePacket(true);
  ASSERT_EQ(Packets().size(), 1u);
  EXPECT_EQ(ReadBack(link_.PacketName).size(), 1u);
}

// A packet whose last message is damaged (a name field without its NUL)
// is left for the link as it stands: a message appended behind the damage
// would be taken into the damaged one by every reader. The next message goes
// into a new packet.
TEST_F(LinkPacket, APacketEndingInADamagedMessageIsLeftAndANewOneBegun) {
  auto m = Msg(MsgType::Echomail);
  link_.WritePacketMsg(m.get(), {}, Out());
  link_.ClosePacket(true);
  const std::string first = link_.PacketName;
  std::string bytes;
  ASSERT_EQ(platform::ReadWholeFile(first, bytes), 0);
  // Over the terminator: a message header, a To field of 36 bytes without
  // its NUL, then a NUL and a short run that a header appended behind it
  // would complete.
  bytes.resize(bytes.size() - 2);
  bytes += std::string("\x02\x00", 2) + std::string(12, '\x01') + "05 Mar 99  14:07:33" + '\0' +
           std::string(36, 'T') + '\0' + std::string("\x02\x00" "bbbb" "\x00\x00\x00", 9);
  ASSERT_EQ(platform::WriteWholeFile(first, bytes), 0);

  auto behind = Msg(MsgType::Echomail);
  behind->SetSubject("Behind");
  EXPECT_TRUE(link_.WritePacketMsg(behind.get(), {}, Out()));
  link_.ClosePacket(true);
  std::string after;
  ASSERT_EQ(platform::ReadWholeFile(first, after), 0);
  EXPECT_EQ(after, bytes) << "the damaged packet was changed";
  std::vector<std::string> subjects;
  for (const std::string& name : Packets())
    for (TMemMsg& msg : ReadBack(home_ + "tmpout/" + name)) subjects.push_back(msg.GetSubject());
  EXPECT_NE(std::find(subjects.begin(), subjects.end(), "Behind"), subjects.end()) << "the message behind the damage is lost";
}

TEST_F(LinkPacket, BudgetClosesOtherLinksPackets) {
  for (uint16_t node : {1, 2, 3}) {
    auto l = std::make_unique<TLink>();
    l->Rec.Address = {2, 240, node, 0};
    links_.Items.push_back(std::move(l));
  }
  maxFilesOpen_ = 3;
  auto m = Msg(MsgType::Echomail);
  for (auto& l : links_.Items) l->WritePacketMsg(m.get(), {}, Out());
  EXPECT_EQ(files_.Held(), 3);
  link_.WritePacketMsg(m.get(), {}, Out());
  EXPECT_NE(link_.Packet, nullptr);
  EXPECT_LE(files_.Held(), 3);
  int open = 0;
  for (auto& l : links_.Items) open += l->Packet != nullptr;
  EXPECT_LT(open, 3);
  EXPECT_EQ(links_.ClosePackets(nullptr, 0, !batched_), open);
  EXPECT_EQ(files_.Held(), 1);
}

TEST_F(LinkPacket, ClosingThePacketsSparesTheLinkExcepted) {
  for (uint16_t node : {1, 2, 3}) {
    auto l = std::make_unique<TLink>();
    l->Rec.Address = {2, 240, node, 0};
    links_.Items.push_back(std::move(l));
  }
  auto m = Msg(MsgType::Echomail);
  for (auto& l : links_.Items) ASSERT_TRUE(l->WritePacketMsg(m.get(), {}, Out()));
  const TLink* spared = links_.At(1);
  EXPECT_EQ(links_.ClosePackets(spared, 0, true), 2);
  EXPECT_NE(spared->Packet, nullptr);
  EXPECT_EQ(files_.Held(), 1);
}

// The area bases go first: a packet stays open when closing them freed
// enough.
TEST_F(LinkPacket, BudgetClosesTheAreaBasesBeforeAnyPacket) {
  auto other = std::make_unique<TLink>();
  other->Rec.Address = {2, 240, 1, 0};
  TLink& otherLink = *other;
  links_.Items.push_back(std::move(other));
  auto area = std::make_unique<TArea>();
  area->Rec.Tag = "ECHO";
  area->Rec.BaseTyp = MsgBaseType::FidoMsg;
  area->Rec.Path = home_ + "echo/";
  TArea& echo = *area;
  areas_.Items.push_back(std::move(area));
  auto m = Msg(MsgType::Echomail);
  ASSERT_TRUE(otherLink.WritePacketMsg(m.get(), {}, Out()));
  ASSERT_TRUE(echo.WriteMsg(*m, {}, files_));
  ASSERT_EQ(files_.Held(), 6);  // a base counts 5
  maxFilesOpen_ = 6;
  ASSERT_TRUE(link_.WritePacketMsg(m.get(), {}, Out()));
  EXPECT_EQ(echo.Base, nullptr);
  EXPECT_NE(otherLink.Packet, nullptr);
  EXPECT_EQ(files_.Held(), 2);
}

}  // namespace

TEST_F(LinkPacket, ForwardedEchomailKeepsItsOwnAddresses) {
  auto m = Msg(MsgType::Echomail);
  EXPECT_TRUE(link_.WritePacketMsg(m.get(), {}, Out()));
  EXPECT_EQ(m->Header.OrigAddr, (TNodeAddr{2, 240, 7, 0}));
  EXPECT_EQ(m->Header.DestAddr, (TNodeAddr{2, 240, 8, 0}));
  link_.ClosePacket(true);
  auto msgs = ReadBack(link_.PacketName);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].Header.DestAddr, (TNodeAddr{2, 240, 5, 0}));
}

// A file-size limit stands in for a full outbound: the write fails with the
// packet open, as it does when the disk fills.
TEST_F(LinkPacket, FailedWriteIsReportedAndNotCounted) {
  auto m = Msg(MsgType::Echomail, 300);
  ASSERT_TRUE(link_.WritePacketMsg(m.get(), {}, Out()));
  const std::string name = link_.PacketName;
  const auto sizeBefore = std::filesystem::file_size(name);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = sizeBefore + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = link_.WritePacketMsg(m.get(), {}, Out());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(link_.Msgs, 1u);
  EXPECT_EQ(link_.Rec.Flow, 1u);
  EXPECT_EQ(link_.Bytes, m->TextEnd());
  bool named = false;
  for (const Report& r : reports_)
    named |= r.code < 0 && r.text.find(name) != std::string::npos &&
             r.text.find("2:240/5") != std::string::npos;
  EXPECT_TRUE(named);
  // The half-written message is gone: the packet holds the first one only.
  link_.ClosePacket(true);
  EXPECT_EQ(ReadBack(name).size(), 1u);
}

// A packet the file system refuses is reported with the OS error, as what
// it is (here: a file stands where the directory should be), not as a
// shortage of memory.
TEST_F(LinkPacket, APacketTheFileSystemRefusesIsReportedWithItsError) {
  Write("missing", "no directory");
  dir_ = home_ + "missing/";
  auto m = Msg(MsgType::Echomail);
  EXPECT_FALSE(link_.WritePacketMsg(m.get(), {}, Out()));
  EXPECT_TRUE(link_.PacketName.empty());
  EXPECT_TRUE(Reported("Outbound Packet in " + home_ + "missing/ nicht erstellt, Dos-Error 3: Path not found"))
      << (reports_.empty() ? std::string() : reports_.back().text);
}

// While the toss writes in batches, messages wait in the link's buffer until
// it is flushed (or enough waits); a flush that fails on a full outbound
// keeps the messages that reached the file whole and gives back the rest,
// by the mark of the first lost one, out of the link's counters.
TEST_F(LinkPacket, BatchedMessagesWaitAndALostFlushGivesBackTheRestByMark) {
  batched_ = true;
  auto small = Msg(MsgType::Echomail, 300);
  for (int64_t mark = 0; mark < 3; ++mark) {
    forwardMark_ = mark;
    ASSERT_TRUE(link_.WritePacketMsg(small.get(), {}, Out()));
  }
  const std::string name = link_.PacketName;
  EXPECT_EQ(std::filesystem::file_size(name), 58u);  // the header only
  TLink::Loss lost = link_.FlushPacket();
  EXPECT_EQ(lost.msgs, 0u);
  const auto afterThree = std::filesystem::file_size(name);
  EXPECT_GT(afterThree, 3 * 300u);

  // Enough waiting goes to the file without a flush.
  auto big = Msg(MsgType::Echomail, 12000);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(link_.WritePacketMsg(big.get(), {}, Out()));
  EXPECT_GT(std::filesystem::file_size(name), afterThree + 3 * 12000);
  EXPECT_EQ(link_.FlushPacket().msgs, 0u);
  const auto sizeBefore = std::filesystem::file_size(name);

  for (int64_t mark = 10; mark < 13; ++mark) {
    forwardMark_ = mark;
    ASSERT_TRUE(link_.WritePacketMsg(small.get(), {}, Out()));
  }
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = sizeBefore + small->TextEnd() + 200;  // one and a half messages
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  lost = link_.FlushPacket();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(lost.fromMark, 11);
  EXPECT_EQ(lost.msgs, 2u);
  EXPECT_EQ(lost.marks, (std::vector<int64_t>{11, 12}));
  EXPECT_EQ(link_.Msgs, 7u);
  EXPECT_EQ(link_.Rec.Flow, 7u);
  EXPECT_EQ(link_.Bytes, 4 * small->TextEnd() + 3 * big->TextEnd());
  bool named = false;
  for (const Report& r : reports_)
    named |= r.code < 0 && r.text.find(name) != std::string::npos && r.text.find("2:240/5") != std::string::npos;
  EXPECT_TRUE(named);
  EXPECT_EQ(link_.FlushPacket().msgs, 0u);  // given back once
  link_.ClosePacket(false);
  // Seven whole messages and the terminator: the packet ends properly.
  TPktBase check;
  check.SetPath(name);
  ASSERT_EQ(check.Open(), 0);
  TMemMsg m;
  int read = 0;
  while (check.Found() && check.ReadMsgInto(m) == 0) ++read;
  EXPECT_EQ(read, 7);
  EXPECT_FALSE(check.IsCutShort());
  EXPECT_EQ(check.StreamPos() + 2, static_cast<int32_t>(std::filesystem::file_size(name)));
}

// The message that makes enough wait sends the buffer to the file; when
// that fails, it is taken all the same and given back by its mark with what
// did not reach the file whole.
TEST_F(LinkPacket, BatchedMessageThatFillsTheBufferIsGivenBackWhenItsFlushFails) {
  batched_ = true;
  auto small = Msg(MsgType::Echomail, 300);
  forwardMark_ = 0;
  ASSERT_TRUE(link_.WritePacketMsg(small.get(), {}, Out()));
  EXPECT_EQ(link_.FlushPacket().msgs, 0u);
  const std::string name = link_.PacketName;
  const auto sizeBefore = std::filesystem::file_size(name);

  forwardMark_ = 1;
  ASSERT_TRUE(link_.WritePacketMsg(small.get(), {}, Out()));
  auto big = Msg(MsgType::Echomail, 40000);
  forwardMark_ = 2;
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = sizeBefore + small->TextEnd() + 20000;  // the small one and half the big one
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool taken = link_.WritePacketMsg(big.get(), {}, Out());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(taken);
  const TLink::Loss lost = link_.FlushPacket();
  EXPECT_EQ(lost.fromMark, 2);
  EXPECT_EQ(lost.msgs, 1u);
  EXPECT_EQ(link_.Msgs, 2u);
  EXPECT_EQ(link_.Bytes, 2 * small->TextEnd());
  link_.ClosePacket(false);
  EXPECT_EQ(ReadBack(name).size(), 2u);
  // Header, two messages of the same size and the terminator (2 bytes):
  // no part of the big one.
  const auto oneMessage = sizeBefore - 58;  // open: no terminator yet
  EXPECT_EQ(std::filesystem::file_size(name), 58 + 2 * oneMessage + 2);
}
