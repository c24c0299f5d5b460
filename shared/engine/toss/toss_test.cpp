#include "shared/engine/toss/toss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include <utility>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/processor_flags.h"
#include "platform/dir_listing.h"
#include "shared/engine/toss/toss_context_for_tests.h"
#include "shared/msgbase/msgbase_factory.h"
#include "tests/support/packet_maker.h"
#include "support/znlib/datecache.h"

namespace {

TToss MakeToss(const TTossContextForTests& world) {
  return TToss(world.context, [](const std::vector<std::string>&) { return 0; });
}

TEST(TossLimitsTest, TheTimeLimitCountsFromTheRunsStart) {
  struct Case {
    uint16_t maxTime;
    int32_t startedAgo;
    bool reached;
  };
  for (const Case& c : {Case{0, 7200, false}, Case{30, 0, false}, Case{30, 3600, true}, Case{120, 3600, false}}) {
    TTossContextForTests world;
    world.maxTime = c.maxTime;
    world.runStart = zndate::SECOFDAY() - c.startedAgo;
    EXPECT_EQ(MakeToss(world).TimeLimitReached(), c.reached)
        << c.maxTime << " minutes, started " << c.startedAgo << " s ago";
  }
}

TEST(TossLimitsTest, TheLocalSenderMayWriteAndCreateAnyAreaFromTheMainAddress) {
  TTossContextForTests world;
  world.ownAkas = {{2, 240, 1, 0}, {21, 1, 2, 0}};
  const std::unique_ptr<TLink> local = MakeToss(world).MakeLocalSender();
  EXPECT_EQ(local->Rec.Address, (TNodeAddr{2, 240, 1, 0}));
  EXPECT_TRUE(local->TestFlag(LinkFlag::Active));
  EXPECT_TRUE(local->TestFlag(LinkFlag::AutoCreate));
  EXPECT_EQ(local->Rec.Level, 65535);
  EXPECT_EQ(local->Rec.Group, "*");

  world.ownAkas.clear();
  EXPECT_EQ(MakeToss(world).MakeLocalSender()->Rec.Address, NullAddr);
}

TEST(TossImportLogTest, TheImportLogListsTheWrittenAreasOnly) {
  platform::ScratchDirForTests dir;
  TTossContextForTests world;
  for (const auto& [tag, written] : {std::pair{"ONE", true}, std::pair{"TWO", false}, std::pair{"THREE", true}}) {
    auto area = std::make_unique<TArea>();
    area->Rec.Tag = tag;
    area->Written = written;
    world.areas->Insert(std::move(area));
  }
  world.importLog = dir / "import.lst";

  EXPECT_TRUE(MakeToss(world).WriteImportLog());

  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(world.importLog, text), 0);
  EXPECT_EQ(text, "ONE\nTHREE\n");
}

// A whole toss on a context in memory: packets from a link into a *.MSG
// area connected to a second link, a looped echomail, one of an unknown
// area, a netmail, and a toss whose sync fails.
class WholeTossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"in", "areas", "work"}) platform::MakeDirectories(dir_ / sub);
    world_.homeDir = dir_.Path() + "/";
    world_.workPath = dir_ / "work/";
    world_.processorFlags = ProcessorFlag::PathDupeCheck;
    sender_ = AddLink({2, 240, 10, 0});
    receiver_ = AddLink({2, 240, 11, 0});
    AddArea("BAD", AreaKind::Bad);
    AddArea("DUPES", AreaKind::Dupes);
    echo_ = AddArea("TEST.ECHO", AreaKind::Echomail);
    echo_->Connect(sender_, world_.links.get());
    echo_->Connect(receiver_, world_.links.get());
  }
  void TearDown() override { world_.areas->CloseBases(nullptr, 0, {}); }

  TLink* AddLink(const TNodeAddr& addr) {
    auto link = std::make_unique<TLink>();
    link->Rec.Address = addr;
    link->Rec.Level = 10;
    link->Rec.Group = "A";
    link->Rec.LinkFlags = LinkFlag::Active;
    TLink* raw = link.get();
    world_.links->Insert(std::move(link));
    return raw;
  }
  TArea* AddArea(const std::string& tag, char kind) {
    auto area = std::make_unique<TArea>();
    area->Rec.Tag = tag;
    area->Rec.Typ = kind;
    area->Rec.BaseTyp = MsgBaseType::FidoMsg;
    area->Rec.Group = 'A';
    area->Rec.Path = dir_ / ("areas/" + tag);
    TArea* raw = area.get();
    world_.areas->Insert(std::move(area));
    return raw;
  }
  packet_maker::Message Echo(const std::string& body, const std::string& tag = "TEST.ECHO") {
    packet_maker::Message m;
    m.area = tag;
    m.orig = sender_->Rec.Address;
    m.dest = world_.ownAkas.front();
    m.body = body;
    return m;
  }
  std::string Put(const std::string& name, const std::vector<packet_maker::Message>& msgs) {
    const std::string path = dir_ / ("in/" + name);
    EXPECT_TRUE(packet_maker::WritePacket(
        path, packet_maker::MakePacket(sender_->Rec.Address, world_.ownAkas.front(), "", msgs)));
    return path;
  }
  // The first text lines of the messages of an area.
  std::vector<std::string> Stored(const std::string& tag) {
    std::vector<std::string> lines;
    auto base = OpenMsgBase(MsgBaseType::FidoMsg, dir_ / ("areas/" + tag), 0);
    if (!base) return lines;
    TMemMsg msg;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      base->ReadMsg(&msg);
      msg.GotoBody();
      std::string line;
      msg.ReadBodyLine(line, 80);
      lines.push_back(line);
    }
    CloseMsgBase(base);
    return lines;
  }
  std::vector<std::string> Inbound() {
    std::vector<std::string> names;
    for (const auto& info : platform::ListDirectory(dir_ / "in/*")) names.push_back(info.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  platform::ScratchDirForTests dir_;
  TTossContextForTests world_;
  TLink* sender_ = nullptr;
  TLink* receiver_ = nullptr;
  TArea* echo_ = nullptr;
};

TEST_F(WholeTossTest, PacketsAreStoredForwardedFiledAndErasedOrKeptWhenTheirSyncFails) {
  int syncs = 0;
  bool failSync = false;
  TToss toss(world_.context, [&](const std::vector<std::string>&) {
    ++syncs;
    return failSync ? 5 : 0;
  });
  packet_maker::Message looped = Echo("looped");
  looped.path = {"240/10 1"};
  packet_maker::Message netmail;
  netmail.orig = sender_->Rec.Address;
  netmail.dest = world_.ownAkas.front();
  netmail.to = "Sysop";
  netmail.subject = "fuer dich";
  std::vector<std::string> list = {Put("00000001.PKT", {Echo("one"), Echo("two")}),
                                   Put("00000002.PKT", {looped, Echo("lost", "NO.SUCH.AREA")}),
                                   Put("00000003.PKT", {netmail, Echo("three")})};
  toss.TossPacketList(list, PktClass::Secure);

  EXPECT_EQ(Stored("TEST.ECHO"), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(Stored("DUPES"), std::vector<std::string>{"looped"});
  EXPECT_EQ(Stored("BAD"), std::vector<std::string>{"lost"});
  EXPECT_EQ(world_.outlet.netmails, std::vector<std::string>{"fuer dich"});
  ASSERT_EQ(world_.outlet.forwards.size(), 3u) << "each stored echomail goes to the other link only";
  for (const TRecordedOutlet::Forward& f : world_.outlet.forwards) EXPECT_EQ(f.to, receiver_->Rec.Address);
  EXPECT_NE(world_.outlet.forwards[2].text.find("three"), std::string::npos);
  EXPECT_EQ(world_.imported, 6u);
  EXPECT_EQ(world_.exported, 3u);
  EXPECT_EQ(world_.netmails, 1u);
  EXPECT_EQ(world_.dupes, 1u);
  EXPECT_EQ(world_.bad, 1u);
  EXPECT_GE(syncs, 1);
  EXPECT_TRUE(Inbound().empty()) << "every packet is on the disk and erased";

  failSync = true;
  list = {Put("00000004.PKT", {Echo("four")})};
  toss.TossPacketList(list, PktClass::Secure);
  EXPECT_EQ(Stored("TEST.ECHO").back(), "four");
  EXPECT_EQ(Inbound(), std::vector<std::string>{"00000004.BAD"}) << "a packet whose sync failed stays";
}

}  // namespace
