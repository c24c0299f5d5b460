#include "shared/engine/toss/toss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/processor_flags.h"
#include "shared/config/uplink.h"
#include "shared/engine/report/engine_status.h"
#include "shared/engine/report/fake_terminal_for_tests.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/engine/report/status_screen.h"
#include "shared/engine/toss/link_packet_outlet_for_tests.h"
#include "shared/engine/toss/links_and_areas_for_tests.h"
#include "shared/engine/toss/toss_context_for_tests.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/jam_base.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "shared/msgbase/squish_base.h"
#include "support/znlib/datecache.h"
#include "support/znlib/strcrc.h"
#include "support/znlib/znstring.h"
#include "tests/support/dupe_file_crcs.h"
#include "tests/support/packet_maker.h"

namespace {

namespace fs = std::filesystem;
using packet_maker::Message;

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
    world.settings.MaxTime = c.maxTime;
    world.runStart = zndate::SECOFDAY() - c.startedAgo;
    EXPECT_EQ(MakeToss(world).TimeLimitReached(), c.reached)
        << c.maxTime << " minutes, started " << c.startedAgo << " s ago";
  }
}

TEST(TossLimitsTest, TheLocalSenderMayWriteAndCreateAnyAreaFromTheMainAddress) {
  TTossContextForTests world;
  world.settings.AkaList = {{2, 240, 1, 0}, {21, 1, 2, 0}};
  const std::unique_ptr<TLink> local = MakeToss(world).MakeLocalSender();
  EXPECT_EQ(local->Rec.Address, (TNodeAddr{2, 240, 1, 0}));
  EXPECT_TRUE(local->TestFlag(LinkFlag::Active));
  EXPECT_TRUE(local->TestFlag(LinkFlag::AutoCreate));
  EXPECT_EQ(local->Rec.Level, 65535);
  EXPECT_EQ(local->Rec.Group, "*");

  world.settings.AkaList.clear();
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
  world.settings.ImportLog = dir / "import.lst";

  EXPECT_TRUE(MakeToss(world).WriteImportLog());

  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(world.settings.ImportLog, text), 0);
  EXPECT_EQ(text, "ONE\nTHREE\n");
}

const TNodeAddr kHere{2, 240, 1, 0};
const TNodeAddr kSender{2, 240, 10, 0};
const TNodeAddr kReceiver{2, 240, 11, 0};
const TNodeAddr kStranger{2, 999, 5, 0};

// The toss of a node in memory: a link with a packet password connected to
// an echo area in *.MSG, a bad and a duplicate area, the inbound
// directories, work path and outbound in a scratch home.
class TossTest : public ::testing::Test {
 protected:
  TossTest() : world_(&outlet_) { outlet_.world = &world_; }

  void SetUp() override {
    ExitLevel = 0;
    for (const char* d : {"in", "unsec", "local", "work", "net", "areas", "out"})
      platform::MakeDirectories(dir / d);
    world_.settings.InBound = dir / "in/";
    world_.settings.UnSecInBound = dir / "unsec/";
    world_.settings.LocalInbound = dir / "local/";
    world_.settings.WorkPath = dir / "work/";
    world_.homeDir = dir.Path() + "/";
    world_.settings.OutBound = dir / "out/";
    world_.settings.MaxFilesOpen = 20;
    world_.netmailFolder = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, dir / "net", 0);
    ASSERT_TRUE(world_.netmailFolder);
    world_.notices.onStatus = [this](uint8_t code, const TStatusData& data) {
      if (beforeWrite && code == StatusRow::Area)
        if (const auto* area = std::get_if<const TArea*>(&data)) beforeWrite(const_cast<TArea*>(*area));
      if (status_) status_->Update(code, data, {world_.imported, world_.exported, world_.tossStart});
    };
    areas = world_.areas.get();
    links = world_.links.get();
    link = AddLink(kSender, "SECRET");
    AddArea("BAD", AreaKind::Bad);
    AddArea("DUPES", AreaKind::Dupes);
    echo = AddArea("TEST.ECHO", AreaKind::Echomail);
    echo->Connect(link, links);
    toss_ = std::make_unique<TToss>(world_.context, [](const std::vector<std::string>&) { return 0; });
  }
  void TearDown() override {
    // What the run does at its end.
    if (toss_) {
      toss_->SettleCommittedBatch();
      toss_->Buffer().Close();
      toss_->Commit().CloseDupeStore();
    }
    status_.reset();
    areas->CloseBases(nullptr, 0, {});
    CloseMsgBase(world_.netmailFolder);
  }

  // The TOSS task; true when a TOSSII is to follow.
  bool Toss() { return toss_->TossInbound(); }

  TLink* AddLink(const TNodeAddr& addr, const std::string& pwd) {
    return AddLinkForTests(*links, addr, LinkFlag::CheckPktPwd, pwd);
  }
  TArea* AddArea(const std::string& tag, char kind) {
    return AddAreaForTests(*areas, tag, kind, MsgBaseType::FidoMsg, dir / ("areas/" + tag));
  }

  Message Echo(const std::string& body, const std::string& area = "TEST.ECHO") {
    Message m;
    m.area = area;
    m.orig = kSender;
    m.dest = kHere;
    m.body = body;
    return m;
  }

  Message Netmail(const std::string& body) {
    Message m;
    m.orig = kStranger;
    m.dest = kHere;
    m.to = "Sysop";
    m.body = body;
    return m;
  }

  std::string Put(const std::string& sub, const std::string& name, const TNodeAddr& orig,
                  const std::string& pwd, const std::vector<Message>& msgs,
                  const TNodeAddr& dest = kHere) {
    const std::string path = dir / (sub + "/" + name);
    EXPECT_TRUE(packet_maker::WritePacket(path, packet_maker::MakePacket(orig, dest, pwd, msgs)));
    return path;
  }

  int32_t Count(const std::string& path, char type = 'N') {
    auto base = OpenMsgBase(StoredBaseType::FromLetter(type), path, 0);
    if (!base) return 0;
    const int32_t n = base->MsgCount();
    CloseMsgBase(base);
    return n;
  }
  int32_t CountArea(const std::string& tag) { return Count(dir / ("areas/" + tag)); }
  // The netmails the toss handed to the netmail wing.
  int32_t CountNetmail() const { return static_cast<int32_t>(outlet_.netmails.size()); }
  // The first text lines of the messages of a base.
  std::vector<std::string> FirstLines(MsgBaseType type, const std::string& path) {
    std::vector<std::string> lines;
    auto base = OpenMsgBase(type, path, 0);
    if (!base) return lines;
    TMemMsg msg;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      EXPECT_EQ(base->ReadMsg(&msg), 0) << path;
      msg.GotoBody();
      std::string line;
      msg.ReadBodyLine(line, 80);
      lines.push_back(line);
    }
    CloseMsgBase(base);
    return lines;
  }

  std::vector<std::string> Files(const std::string& sub) {
    std::vector<std::string> names;
    for (const auto& info : platform::ListDirectory(dir / (sub + "/*"))) names.push_back(info.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // The run's status screen, drawn on the terminal: the toss's status
  // updates go to it from now on.
  void ShowStatusScreen(std::unique_ptr<TFakeTerminal> terminal) {
    status_ = std::make_unique<TEngineStatus>(
        std::move(terminal), [](uint16_t, const std::string&) {}, [] {},
        [this](const TNodeAddr& addr) -> const TLink* { return links->FindLink(addr); }, logLevel_, world_.aborted);
    status_->Show("txr2 test");
  }

  platform::ScratchDirForTests dir;
  TLinkPacketOutlet outlet_;
  TTossContextForTests world_;
  std::unique_ptr<TToss> toss_;
  // Called with the area before each message is stored: the area writer
  // shows the area on the status screen first.
  std::function<void(TArea*)> beforeWrite;
  uint16_t logLevel_ = 0;
  std::unique_ptr<TEngineStatus> status_;
  TAreaCollection* areas = nullptr;
  TLinkCollection* links = nullptr;
  TLink* link = nullptr;
  TArea* echo = nullptr;
};

// A whole toss: packets from a link into an area connected to a second
// link, a looped echomail, one of an unknown area, a netmail, and a toss
// whose sync fails.
TEST_F(TossTest, PacketsAreStoredForwardedFiledAndErasedOrKeptWhenTheirSyncFails) {
  world_.settings.ProcessorFlags = ProcessorFlag::PathDupeCheck;
  TLink* receiver = AddLink(kReceiver, "");
  echo->Connect(receiver, links);
  int syncs = 0;
  bool failSync = false;
  toss_->Commit().SetFileSync([&](const std::vector<std::string>&) {
    ++syncs;
    return failSync ? 5 : 0;
  });
  Message looped = Echo("looped");
  looped.path = {"240/10 1"};
  Message netmail = Netmail("");
  netmail.orig = kSender;
  netmail.subject = "fuer dich";
  std::vector<std::string> list = {Put("in", "00000001.PKT", kSender, "SECRET", {Echo("one"), Echo("two")}),
                                   Put("in", "00000002.PKT", kSender, "SECRET", {looped, Echo("lost", "NO.SUCH.AREA")}),
                                   Put("in", "00000003.PKT", kSender, "SECRET", {netmail, Echo("three")})};
  toss_->TossPacketList(list, PktClass::Secure);

  EXPECT_EQ(FirstLines(MsgBaseType::FidoMsg, echo->Rec.Path), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(FirstLines(MsgBaseType::FidoMsg, dir / "areas/DUPES"), std::vector<std::string>{"looped"});
  EXPECT_EQ(FirstLines(MsgBaseType::FidoMsg, dir / "areas/BAD"), std::vector<std::string>{"lost"});
  EXPECT_EQ(outlet_.netmails, std::vector<std::string>{"fuer dich"});
  ASSERT_EQ(outlet_.forwards.size(), 3u) << "each stored echomail goes to the other link only";
  for (const TRecordedOutlet::Forward& f : outlet_.forwards) EXPECT_EQ(f.to, kReceiver);
  EXPECT_NE(outlet_.forwards[2].text.find("three"), std::string::npos);
  EXPECT_EQ(world_.imported, 6u);
  EXPECT_EQ(world_.exported, 3u);
  EXPECT_EQ(world_.netmails, 1u);
  EXPECT_EQ(world_.dupes, 1u);
  EXPECT_EQ(world_.bad, 1u);
  EXPECT_GE(syncs, 1);
  EXPECT_TRUE(Files("in").empty()) << "every packet is on the disk and erased";

  failSync = true;
  list = {Put("in", "00000004.PKT", kSender, "SECRET", {Echo("four")})};
  toss_->TossPacketList(list, PktClass::Secure);
  EXPECT_EQ(FirstLines(MsgBaseType::FidoMsg, echo->Rec.Path).back(), "four");
  EXPECT_EQ(Files("in"), std::vector<std::string>{"00000004.BAD"}) << "a packet whose sync failed stays";
}

TEST_F(TossTest, SecureEchomailAndNetmailAreStoredAndThePacketErased) {
  Put("in", "00000001.PKT", kSender, "SECRET", {Echo("one"), Echo("two"), Netmail("hi")});
  Toss();
  EXPECT_EQ(CountArea("TEST.ECHO"), 2);
  EXPECT_EQ(CountNetmail(), 1);
  EXPECT_TRUE(Files("in").empty());
  EXPECT_EQ(world_.imported, 3u);
  EXPECT_EQ(world_.netmails, 1u);
  // The netmail bit is the netmail wing's, which the outlet stands for.
  EXPECT_EQ(ExitLevel, ExitBit::Echomail);
  EXPECT_TRUE(echo->Written);
  EXPECT_EQ(echo->Rec.Flow, 2u);
}

// The next packet finds the area's base still open, with what the packet
// before gave it gathered, not in its files yet: the base writes the batch
// of both packets before its sync. The toss closes it at the end.
TEST_F(TossTest, AnAreaBaseStaysOpenFromPacketToPacket) {
  echo->Rec.BaseTyp = MsgBaseType::Squish;
  echo->Rec.Path = dir / "areas/squish";
  Put("in", "00000001.PKT", kSender, "SECRET", {Echo("one"), Echo("two")});
  Put("in", "00000002.PKT", kSender, "SECRET", {Echo("three")});
  std::vector<std::pair<bool, int32_t>> seen;  // base open, messages in the files
  beforeWrite = [&](TArea* area) {
    TSquishBase files;
    files.SetPath(echo->Rec.Path);
    if (area == echo) seen.emplace_back(echo->Base != nullptr, files.MsgCount());
  };
  std::vector<int32_t> atSync;
  toss_->Commit().SetFileSync([&](const std::vector<std::string>&) {
    TSquishBase files;
    files.SetPath(echo->Rec.Path);
    atSync.push_back(files.MsgCount());
    return 0;
  });
  Toss();
  EXPECT_EQ(seen, (std::vector<std::pair<bool, int32_t>>{{false, 0}, {true, 0}, {true, 0}}));
  EXPECT_EQ(atSync, std::vector<int32_t>{3});
  EXPECT_FALSE(echo->Base);
  EXPECT_TRUE(Files("in").empty());
  auto base = OpenMsgBase(MsgBaseType::Squish, echo->Rec.Path, 0);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->MsgCount(), 3);
  CloseMsgBase(base);
}

// A JAM base that counts the batches it writes.
class CountingJamBase : public TJamBase {
 public:
  explicit CountingJamBase(int& batches) : batches_(batches) {}
  uint16_t Flush() override {
    if (GatheredMsgs() > 0) ++batches_;
    return TJamBase::Flush();
  }

 private:
  int& batches_;
};

// The packets of a commit batch give their area one append, not one each.
TEST_F(TossTest, ThePacketsOfABatchGiveTheirAreaOneAppend) {
  echo->Rec.BaseTyp = MsgBaseType::Jam;
  echo->Rec.Path = dir / "areas/jam";
  std::unique_ptr<TMsgBase> made = CreateMsgBase(MsgBaseType::Jam, echo->Rec.Path, 0);
  ASSERT_TRUE(made);
  CloseMsgBase(made);
  int batches = 0;
  auto counting = std::make_unique<CountingJamBase>(batches);
  counting->SetPath(echo->Rec.Path);
  ASSERT_EQ(counting->Open(), MsgBaseStatus::Ok);
  echo->Base = std::move(counting);
  for (int p = 0; p < 3; ++p)
    Put("in", "0000002" + std::to_string(p) + ".PKT", kSender, "SECRET",
        {Echo("a" + std::to_string(p)), Echo("b" + std::to_string(p))});
  std::vector<int32_t> atSync;
  toss_->Commit().SetFileSync([&](const std::vector<std::string>&) {
    atSync.push_back(Count(echo->Rec.Path, 'J'));
    return 0;
  });
  Toss();
  EXPECT_EQ(batches, 1);
  EXPECT_EQ(atSync, std::vector<int32_t>{6});
  EXPECT_TRUE(Files("in").empty());
}

// A batch an area cannot write, late in the commit batch, with no buffer
// packet to take its messages: the packet whose message it held is set
// aside keeping just that message; the packets before and after it in the
// batch are stored and erased.
TEST_F(TossTest, ALostBatchKeepsExactlyThePacketsOfItsMessages) {
  TArea* lost = AddArea("LOST.ECHO", AreaKind::Echomail);
  lost->Connect(link, links);
  lost->Rec.BaseTyp = MsgBaseType::Jam;
  lost->Rec.Path = dir / "areas/lost";
  std::unique_ptr<TMsgBase> made = CreateMsgBase(MsgBaseType::Jam, lost->Rec.Path, 0);
  ASSERT_TRUE(made);
  CloseMsgBase(made);
  // The lock and the header are fine; the text refuses every write.
  fs::remove(lost->Rec.Path + ".jdt");
  fs::create_symlink("/dev/full", lost->Rec.Path + ".jdt");
  platform::WriteWholeFile(dir / "blocker", "");
  world_.settings.WorkPath = dir / "blocker/";
  auto named = [&](const std::string& subject, const std::string& area = "TEST.ECHO") {
    Message m = Echo(subject, area);
    m.subject = subject;
    return m;
  };
  Put("in", "00000031.PKT", kSender, "SECRET", {named("first")});
  Put("in", "00000032.PKT", kSender, "SECRET", {named("stored"), named("lost", "LOST.ECHO")});
  Put("in", "00000033.PKT", kSender, "SECRET", {named("last")});
  Toss();
  EXPECT_EQ(Files("in"), std::vector<std::string>{"00000032.BAD"});
  EXPECT_EQ(CountArea("TEST.ECHO"), 3);
  TPktBase kept;
  kept.SetPath(dir / "in/00000032.BAD");
  ASSERT_EQ(kept.Open(), MsgBaseStatus::Ok);
  std::vector<std::string> subjects;
  TMemMsg msg;
  while (kept.Found() && kept.ReadMsgInto(msg) == 0) subjects.push_back(msg.GetSubject());
  EXPECT_EQ(subjects, std::vector<std::string>{"lost"});
}

// A forwarded echomail whose batch is lost goes to the links and waits in
// the buffer packet; TOSSII stores it as the toss would have: without the
// lines only the links need.
TEST_F(TossTest, AForwardedEchomailOfALostBatchIsStoredByTossIIAsTheTossStoresIt) {
  echo->Connect(AddLink(kReceiver, ""), links);
  echo->SetFlag(AreaFlag::ImportSeenBy, false);
  echo->SetFlag(AreaFlag::ImportPath, false);
  echo->Rec.BaseTyp = MsgBaseType::Jam;
  echo->Rec.Path = dir / "areas/jam";
  std::unique_ptr<TMsgBase> made = CreateMsgBase(MsgBaseType::Jam, echo->Rec.Path, 0);
  ASSERT_TRUE(made);
  CloseMsgBase(made);
  const std::string text = echo->Rec.Path + ".jdt";
  fs::remove(text);
  fs::create_symlink("/dev/full", text);
  Message m = Echo("eins");
  m.seenby = {"240/10"};
  m.path = {"240/10"};
  Put("in", "00000041.PKT", kSender, "SECRET", {m});
  Toss();
  const std::vector<std::string> work = Files("work");
  EXPECT_NE(std::find(work.begin(), work.end(), "localpkt.000"), work.end()) << "no buffer packet";
  EXPECT_EQ(Files("out").size(), 1u) << "forwarded";
  fs::remove(text);
  ASSERT_EQ(platform::WriteWholeFile(text, ""), 0);
  toss_->TossBufferPackets();
  Put("in", "00000042.PKT", kSender, "SECRET", {m});
  Toss();

  auto base = OpenMsgBase(MsgBaseType::Jam, echo->Rec.Path, 0);
  ASSERT_TRUE(base);
  std::vector<std::pair<std::string, std::string>> stored;  // subject, text
  TMemMsg msg;
  for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
    EXPECT_EQ(base->ReadMsg(&msg), 0);
    stored.emplace_back(msg.GetSubject(), msg.TextView());
  }
  CloseMsgBase(base);
  ASSERT_EQ(stored.size(), 2u) << "one through the buffer packet, one tossed";
  EXPECT_EQ(stored[0], stored[1]);
  EXPECT_NE(stored[0].second.find("eins"), std::string::npos) << stored[0].second;
  EXPECT_EQ(stored[0].second.find("SEEN-BY:"), std::string::npos) << stored[0].second;
}

// A duplicate waits in the DUPES base's batch like a tossed echomail: it is
// in the base's files before the batch's sync, not at once.
TEST_F(TossTest, DuplicatesAreWrittenWithTheirBatchBeforeItsSync) {
  world_.settings.ProcessorFlags = ProcessorFlag::CRCDupeCheck;
  TArea* dupes = areas->Find("DUPES");
  ASSERT_TRUE(dupes);
  dupes->Rec.BaseTyp = MsgBaseType::Jam;
  dupes->Rec.Path = dir / "areas/dupes";
  Message once = Echo("once");
  once.msgid = "2:240/10 abcdef02";
  Put("in", "00000001.PKT", kSender, "SECRET", {once, once, Echo("after")});
  std::vector<int32_t> dupesBeforeWrite, dupesAtSync;
  beforeWrite = [&](TArea* area) {
    if (area == echo) dupesBeforeWrite.push_back(Count(dupes->Rec.Path, 'J'));
  };
  toss_->Commit().SetFileSync([&](const std::vector<std::string>&) {
    dupesAtSync.push_back(Count(dupes->Rec.Path, 'J'));
    return 0;
  });
  Toss();
  EXPECT_EQ(dupesBeforeWrite, (std::vector<int32_t>{0, 0})) << "the duplicate was written at once";
  EXPECT_EQ(dupesAtSync, std::vector<int32_t>{1});
  EXPECT_EQ(CountArea("TEST.ECHO"), 2);
  EXPECT_TRUE(Files("in").empty());
}

// The forwards of a batch's packets wait for their messages' store and go
// out together: a link's packet opens once for them, and the commit closes
// it with its terminator before the sync.
TEST_F(TossTest, ALinkPacketTakesTheForwardsOfTheBatchUntilTheCommit) {
  TLink* down = AddLink(kReceiver, "");
  echo->Connect(down, links);
  Put("in", "00000001.PKT", kSender, "SECRET", {Echo("one"), Echo("two")});
  Put("in", "00000002.PKT", kSender, "SECRET", {Echo("three")});
  std::vector<std::pair<bool, int64_t>> seen;  // packet open, bytes in its file
  beforeWrite = [&](TArea*) {
    seen.emplace_back(down->Packet != nullptr,
                      down->PacketName.empty() ? 0 : platform::FileSize(down->PacketName));
  };
  std::vector<bool> openAtSync;
  toss_->Commit().SetFileSync([&](const std::vector<std::string>&) {
    openAtSync.push_back(down->Packet != nullptr);
    return 0;
  });
  Toss();
  EXPECT_EQ(seen, (std::vector<std::pair<bool, int64_t>>(3, {false, 0}))) << "forwarded before the store";
  EXPECT_EQ(openAtSync, std::vector<bool>{false});
  EXPECT_FALSE(down->Packet);
  const std::vector<std::string> out = Files("out");
  ASSERT_EQ(out.size(), 1u);
  TPktBase pkt;
  pkt.SetPath(dir / ("out/" + out[0]));
  ASSERT_EQ(pkt.Open(), MsgBaseStatus::Ok);
  int read = 0;
  TMemMsg msg;
  while (pkt.ReadMsgInto(msg) == 0) ++read;
  EXPECT_EQ(read, 3);
  EXPECT_FALSE(pkt.IsCutShort()) << "the packet ends with its terminator";
  EXPECT_EQ(Files("work/held"), std::vector<std::string>{}) << "the room kept for the forwards is given back";
}

// With room for one open base only, each area closes the other's on the way
// and opens its own again: nothing is lost, nothing stored twice.
TEST_F(TossTest, AreasClosedByTheOpenFileBudgetAreOpenedAgain) {
  TArea* other = AddArea("OTHER.ECHO", AreaKind::Echomail);
  other->Connect(link, links);
  for (TArea* area : {echo, other}) {
    area->Rec.BaseTyp = MsgBaseType::Squish;
    area->Rec.Path = dir / ("areas/" + area->Rec.Tag);
  }
  world_.settings.MaxFilesOpen = 10;
  Put("in", "00000001.PKT", kSender, "SECRET",
      {Echo("a1"), Echo("b1", "OTHER.ECHO"), Echo("a2"), Echo("b2", "OTHER.ECHO")});
  Put("in", "00000002.PKT", kSender, "SECRET", {Echo("b3", "OTHER.ECHO"), Echo("a3")});
  Toss();
  EXPECT_TRUE(Files("in").empty());
  for (const auto& [area, texts] : {std::pair{echo, std::vector<std::string>{"a1", "a2", "a3"}},
                                    std::pair{other, std::vector<std::string>{"b1", "b2", "b3"}}}) {
    auto base = OpenMsgBase(MsgBaseType::Squish, area->Rec.Path, 0);
    ASSERT_TRUE(base);
    std::vector<std::string> stored;
    TMemMsg msg;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      ASSERT_EQ(base->ReadMsg(&msg), 0);
      std::string line;
      msg.GotoBody();
      msg.ReadBodyLine(line, 80);
      stored.push_back(line);
    }
    EXPECT_EQ(stored, texts) << area->Rec.Tag;
    CloseMsgBase(base);
  }
}

// MinDiskSpace counts bytes: the largest value it takes (200,000,000) is
// met by any disk with that many bytes free, not only by one with that many
// kilobytes.
TEST_F(TossTest, MinDiskSpaceIsReadInBytes) {
  world_.settings.MinDiskSpace = 200000000;
  ASSERT_GT(platform::FreeDiskSpace(dir.Path()), int64_t{world_.settings.MinDiskSpace})
      << "the test needs 200 MB free in " << dir.Path();
  Put("in", "00000030.PKT", kSender, "SECRET", {Echo("Platz genug")});
  Toss();
  EXPECT_EQ(CountArea("TEST.ECHO"), 1);
  EXPECT_TRUE(Files("in").empty());
}

// The fields of the status screen show what the toss of a real packet
// passed them: packet, sender, addressee, area and counters.
TEST_F(TossTest, TheStatusScreenShowsTheToss) {
  auto terminal = std::make_unique<TFakeTerminal>();
  const TFakeTerminal& screen = *terminal;
  ShowStatusScreen(std::move(terminal));
  world_.settings.ProcessorFlags = ProcessorFlag::PathDupeCheck;
  link->Rec.Sysop = "Hans Link";
  Message viaUs = Echo("schon hier");
  viaUs.path = {"240/10 1"};
  Put("in", "00000031.PKT", kSender, "SECRET",
      {Echo("eins"), viaUs, Netmail("hallo"), Echo("wohin", "UNBEKANNT"), Echo("zwei")});
  Toss();
  ASSERT_EQ(CountArea("TEST.ECHO"), 2);
  EXPECT_EQ(screen.At(20, 4, 11), "    1 von 1");
  EXPECT_EQ(screen.At(20, 5, 12), "00000031.PKT");
  EXPECT_EQ(screen.At(20, 6, 20), "2:240/10 (Hans Link)");
  EXPECT_EQ(screen.At(20, 7, 7), "2:240/1");
  EXPECT_EQ(screen.Row(9).substr(19), " *.MSG  TEST.ECHO");
  // Every message read from the packet counts as imported.
  EXPECT_EQ(screen.At(20, 11, 12), "           5");
  EXPECT_EQ(screen.At(20, 12, 12), "           1");
  EXPECT_EQ(screen.At(20, 13, 12), "           1");
  EXPECT_EQ(screen.At(55, 13, 12), "           1");
}

// The forwards of a batch go out after its last area was shown: at the end
// of the toss the screen's export counter is the run's, as the log has it.
TEST_F(TossTest, TheScreenEndsWithTheExportsOfTheLastBatch) {
  auto terminal = std::make_unique<TFakeTerminal>();
  const TFakeTerminal& screen = *terminal;
  ShowStatusScreen(std::move(terminal));
  echo->Connect(AddLink(kReceiver, ""), links);
  Put("in", "00000032.PKT", kSender, "SECRET", {Echo("eins"), Echo("zwei"), Echo("drei")});
  Toss();
  ASSERT_EQ(CountArea("TEST.ECHO"), 3);
  ASSERT_GT(world_.exported, 0u);
  EXPECT_EQ(screen.At(55, 11, 12), znstring::LEFTPAD(std::to_string(world_.exported), 12));
}

// To, From and Subject of a message without their NUL: the damaged message
// ends before the next message's header, so that one is stored and
// forwarded, and only the damaged one goes to the bad area.
TEST_F(TossTest, AMessageWithoutAnyFieldEndLeavesTheNextOneWhole) {
  TLink* down = AddLink(kReceiver, "");
  echo->Connect(down, links);
  Message broken = Echo("kaputt");
  broken.to = std::string(35, 'T');
  broken.from = std::string(35, 'F');
  broken.subject = std::string(71, 'S');
  Message good = Echo("gut");
  good.subject = "Gut";
  std::vector<uint8_t> bytes = packet_maker::MakePacket(kSender, kHere, "SECRET", {broken, good});
  // Behind the packet header (58 bytes) and the message header (34): the
  // fields, each with its NUL; the NULs go, the last first.
  const size_t to = 58 + 34, from = to + 36, subject = from + 36;
  for (const size_t nul : {subject + 71, from + 35, to + 35}) {
    ASSERT_EQ(bytes[nul], 0u);
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(nul));
  }
  ASSERT_TRUE(packet_maker::WritePacket(dir / "in/00000033.PKT", bytes));
  Toss();
  EXPECT_EQ(CountArea("TEST.ECHO"), 1);
  EXPECT_EQ(CountArea("BAD"), 1);
  const std::vector<std::string> out = Files("out");
  ASSERT_EQ(out.size(), 1u);
  TPktBase pkt;
  pkt.SetPath(dir / ("out/" + out[0]));
  ASSERT_EQ(pkt.Open(), MsgBaseStatus::Ok);
  std::vector<std::string> forwarded;
  TMemMsg msg;
  while (pkt.ReadMsgInto(msg) == 0) forwarded.push_back(msg.GetSubject());
  EXPECT_EQ(forwarded, std::vector<std::string>{"Gut"});
}

TEST_F(TossTest, RefusedHeadersAreSetAsideByReason) {
  struct Case {
    std::string password;
    TNodeAddr dest;
    std::string extension;
    int notice;
  } cases[] = {
      {"WRONG", kHere, "PWD", SayErrCode::PktPwdErr},
      {"SECRET", TNodeAddr{2, 240, 77, 0}, "DST", SayErrCode::PktDestAka},
  };
  for (const Case& c : cases) {
    world_.notices.errs.clear();
    Put("in", "0000000A.PKT", kSender, c.password, {Echo("x")}, c.dest);
    Toss();
    EXPECT_EQ(Files("in"), std::vector<std::string>{"0000000A." + c.extension}) << c.extension;
    EXPECT_EQ(CountArea("TEST.ECHO"), 0);
    ASSERT_EQ(world_.notices.errs.size(), 1u);
    EXPECT_EQ(world_.notices.errs[0].code, c.notice);
    platform::RemoveFile(dir / ("in/0000000A." + c.extension));
  }
}

TEST_F(TossTest, AShortFileIsSetAsideOnceAndKept) {
  const std::string path = dir / "in/0000000B.PKT";
  platform::WriteWholeFile(path, std::string(57, 'x'));
  Toss();
  EXPECT_EQ(Files("in"), std::vector<std::string>{"0000000B.BAD"});
  EXPECT_EQ(platform::FileSize(dir / "in/0000000B.BAD"), 57);
}

TEST_F(TossTest, AnInsecurePacketGivesNetmailOnlyAndAtMost26) {
  std::vector<Message> msgs;
  for (int i = 0; i < 30; ++i) msgs.push_back(Netmail("n" + std::to_string(i)));
  Put("unsec", "0000000C.PKT", kStranger, "", msgs);
  Put("unsec", "0000000D.PKT", kStranger, "", {Netmail("a"), Netmail("b"), Echo("e")});
  Toss();
  EXPECT_EQ(CountNetmail(), 28);
  EXPECT_EQ(CountArea("TEST.ECHO"), 0);
  EXPECT_EQ(Files("unsec"), (std::vector<std::string>{"0000000C.XXX", "0000000D.XXX"}));
}

TEST_F(TossTest, ASecurePacketOfAnUnknownSenderIsTossedAsInsecure) {
  Put("in", "0000000E.PKT", kStranger, "", {Netmail("n"), Echo("e")});
  Toss();
  EXPECT_EQ(CountNetmail(), 1);
  EXPECT_EQ(CountArea("TEST.ECHO"), 0);
  EXPECT_EQ(Files("in"), std::vector<std::string>{"0000000E.XXX"});
}

TEST_F(TossTest, DuplicatesByPathAndByChecksum) {
  world_.settings.ProcessorFlags = ProcessorFlag::PathDupeCheck | ProcessorFlag::CRCDupeCheck;
  Message viaUs = Echo("looped");
  viaUs.path = {"240/10 1"};
  Message first = Echo("same text");
  first.msgid = "2:240/10 12345678";
  Put("in", "00000010.PKT", kSender, "SECRET", {viaUs, first});
  Toss();
  Put("in", "00000011.PKT", kSender, "SECRET", {first});
  Toss();
  EXPECT_EQ(CountArea("TEST.ECHO"), 1);
  EXPECT_EQ(CountArea("DUPES"), 2);
  EXPECT_EQ(link->Dupes, 2u);
  EXPECT_TRUE(platform::PathExists(dir / "txrdupe.txr"));
}

// A duplicate-check file cut to nothing is reported like a damaged one,
// with what the toss then does: it checks without the lost checksums and
// writes the file anew.
TEST_F(TossTest, AnEmptiedDupeStoreIsReportedAndWrittenAnew) {
  world_.settings.ProcessorFlags = ProcessorFlag::CRCDupeCheck;
  ASSERT_EQ(platform::WriteWholeFile(dir / "txrdupe.txr", ""), 0);
  std::vector<std::string> errors;
  const TMessageProc saved = MessageProc;
  MessageProc = [&](int code, const std::string& text, int) {
    if (code < 0) errors.push_back(text);
  };
  Message m = Echo("once");
  m.msgid = "2:240/10 abcdef01";
  Put("in", "00000014.PKT", kSender, "SECRET", {m});
  Toss();
  MessageProc = saved;
  ASSERT_EQ(errors.size(), 2u) << (errors.empty() ? "no error line" : errors[0]);
  EXPECT_EQ(errors[0], "Fileformat Error " + (dir / "txrdupe.txr"));
  EXPECT_EQ(errors[1], "Dupecheck läuft ohne gespeicherte CRCs weiter; Dupes davor werden nicht "
                       "erkannt, die Datei wird beim nächsten Speichern neu geschrieben");
  EXPECT_EQ(CountArea("TEST.ECHO"), 1);
  EXPECT_EQ(testfiles::StoredCrcs(dir / "txrdupe.txr", "TEST.ECHO").size(), 1u);
}

TEST_F(TossTest, UnknownAreasAreCreatedOnlyForLinksThatMay) {
  Put("in", "00000012.PKT", kSender, "SECRET", {Echo("x", "NEW.AREA")});
  Toss();
  EXPECT_EQ(areas->Find("NEW.AREA"), nullptr);
  EXPECT_EQ(CountArea("BAD"), 1);
  ASSERT_EQ(world_.notices.errs.size(), 1u);
  EXPECT_EQ(world_.notices.errs[0].code, SayErrCode::AreaCreate);

  link->SetFlag(LinkFlag::AutoCreate, true);
  Put("in", "00000013.PKT", kSender, "SECRET",
      {Echo("y", "NEW.AREA"), Echo("z", "BAD/../TAG")});
  Toss();
  TArea* created = areas->Find("NEW.AREA");
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->IsConnected(link));
  EXPECT_EQ(areas->Find("BAD/../TAG"), nullptr);
  EXPECT_EQ(CountArea("BAD"), 2);
}

// An area created for its uplink's echomail takes the uplink from the
// uplink record; the group's base settings change it only where the group
// names an uplink of its own.
TEST_F(TossTest, AnAutoCreatedAreaKeepsItsUplinkUnlessItsGroupNamesOne) {
  const TNodeAddr groupUplink{2, 240, 99, 0};
  struct Case {
    TNodeAddr inGroup;
    TNodeAddr expected;
  } cases[] = {{{}, kSender}, {groupUplink, groupUplink}};
  link->SetFlag(LinkFlag::AutoCreate, true);
  int n = 0;
  for (const Case& c : cases) {
    const std::string tag = "NEW.AREA" + std::to_string(++n);
    SCOPED_TRACE(tag);
    world_.groups = std::make_unique<TGroupList>();
    GroupRecord group;
    group.Letter = 'A';
    group.AreaBaseTyp = MsgBaseType::FidoMsg;
    group.AreaPath = dir / "areas/";
    group.UpLink = c.inGroup;
    ASSERT_TRUE(world_.groups->Insert(group));
    world_.uplinks = std::make_unique<TUplinkList>();
    auto uplink = std::make_unique<TUplink>();
    uplink->Rec.Zone = 2;
    uplink->Rec.Aka = kSender;
    uplink->Rec.Group = 'A';
    world_.uplinks->push_back(std::move(uplink));
    Put("in", "0000002" + std::to_string(n) + ".PKT", kSender, "SECRET", {Echo("neu", tag)});
    Toss();
    const TArea* created = areas->Find(tag);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Rec.BaseTyp.Letter(), 'N');
    EXPECT_EQ(znstring::ADDRTOADDRSTR(created->Rec.Uplink), znstring::ADDRTOADDRSTR(c.expected));
  }
}

TEST_F(TossTest, AnAreaCreatedForALocalPacketKeepsNoLinkOfIt) {
  Message m = Echo("lokal", "LOCAL.NEW");
  m.orig = kHere;
  Put("local", "00000014.PKT", kHere, "", {m});
  Toss();
  TArea* created = areas->Find("LOCAL.NEW");
  ASSERT_NE(created, nullptr);
  // The local sender lived only as long as the toss of the local packets.
  EXPECT_TRUE(created->Links.empty());
  EXPECT_TRUE(Files("local").empty());
}

TEST_F(TossTest, OnlyANotConnectedLinkIsConnectedAutomatically) {
  TLink* other = AddLink(kReceiver, "");
  other->SetFlag(LinkFlag::CheckPktPwd, false);
  TArea* readOnly = AddArea("RO.ECHO", AreaKind::Echomail);
  readOnly->SetFlag(AreaFlag::ReadOnly, true);
  Message toEcho = Echo("a");
  toEcho.orig = kReceiver;
  Message toReadOnly = Echo("b", "RO.ECHO");
  toReadOnly.orig = kReceiver;
  Put("in", "00000014.PKT", kReceiver, "", {toEcho, toReadOnly});
  Toss();
  EXPECT_TRUE(echo->IsConnected(other));
  EXPECT_EQ(CountArea("TEST.ECHO"), 1);
  EXPECT_FALSE(readOnly->IsConnected(other));
  EXPECT_EQ(CountArea("RO.ECHO"), 0);
  EXPECT_EQ(CountArea("BAD"), 1);
}

TEST_F(TossTest, TwoPassTossBuffersAndTossIIStores) {
  world_.settings.ProcessorFlags = ProcessorFlag::TwoPassToss;
  Put("in", "00000015.PKT", kSender, "SECRET", {Echo("1"), Echo("2"), Echo("3")});
  EXPECT_FALSE(Toss()) << "a two-pass toss leaves its buffer to the TOSSII the sysop runs";
  EXPECT_EQ(CountArea("TEST.ECHO"), 0);
  EXPECT_EQ(Files("work"), std::vector<std::string>{"localpkt.000"});
  toss_->TossBufferPackets();
  EXPECT_EQ(CountArea("TEST.ECHO"), 3);
  EXPECT_TRUE(Files("work").empty());
  EXPECT_TRUE((world_.settings.ProcessorFlags & ProcessorFlag::TwoPassToss) != 0) << "the run's flag stays as it was set";
}

// A buffer packet TOSSII cannot read to its end is set aside with what it
// stored; a later TOSSII does not read it again.
TEST_F(TossTest, ASetAsideBufferPacketIsNotStoredAgain) {
  std::vector<uint8_t> bytes =
      packet_maker::MakePacket(kHere, kHere, "", {Echo("eins"), Echo("zwei ist abgeschnitten")});
  bytes.resize(bytes.size() - 12);
  ASSERT_TRUE(packet_maker::WritePacket(dir / "work/localpkt.000", bytes));
  toss_->TossBufferPackets();
  EXPECT_EQ(CountArea("TEST.ECHO"), 1);
  EXPECT_EQ(Files("work"), std::vector<std::string>{"localpkt.BAD"});
  for (int run = 0; run < 2; ++run) {
    toss_->TossBufferPackets();
    EXPECT_EQ(CountArea("TEST.ECHO"), 1) << "TOSSII " << run + 2;
  }
  EXPECT_EQ(Files("work"), std::vector<std::string>{"localpkt.BAD"});
}

// A message of a buffer packet that no base takes and no new buffer packet
// can keep (the area cannot be written, every buffer name is taken) stays
// with the packet, as do the messages behind it: the packet remains a
// buffer packet, and the next run's TOSSII stores those once the area can
// be written, none of the others again.
TEST_F(TossTest, ABufferPacketKeepsTheMessagesNoBaseTookForTheNextTossII) {
  TArea* other = AddArea("OTHER.ECHO", AreaKind::Echomail);
  const std::string otherPath = other->Rec.Path;
  platform::WriteWholeFile(dir / "blocker", "");
  other->Rec.Path = dir / "blocker/OTHER";
  Put("work", "localpkt.000", kHere, "", {Echo("eins"), Echo("zwei", "OTHER.ECHO"), Echo("drei")});
  for (int n = 1; n < 0x1000; ++n) {
    if (n == 0xBAD) continue;  // "localpkt.BAD" is no buffer name
    char name[16];
    std::snprintf(name, sizeof name, "localpkt.%03X", n);
    ASSERT_EQ(platform::WriteWholeFile(dir / (std::string("work/") + name), ""), 0);
  }
  toss_->TossBufferPackets();
  EXPECT_EQ(FirstLines(MsgBaseType::FidoMsg, dir / "areas/TEST.ECHO"), std::vector<std::string>{"eins"});
  EXPECT_EQ(Files("work"), std::vector<std::string>{"localpkt.000"}) << "the names taken were free again";

  // The sysop mends the area; the next run's TOSSII.
  other->Rec.Path = otherPath;
  toss_->SettleCommittedBatch();
  toss_->Buffer().Close();
  toss_ = std::make_unique<TToss>(world_.context, [](const std::vector<std::string>&) { return 0; });
  toss_->TossBufferPackets();
  EXPECT_EQ(FirstLines(MsgBaseType::FidoMsg, dir / "areas/TEST.ECHO"), (std::vector<std::string>{"eins", "drei"}));
  EXPECT_EQ(FirstLines(MsgBaseType::FidoMsg, otherPath), std::vector<std::string>{"zwei"});
  EXPECT_TRUE(Files("work").empty());
}

TEST_F(TossTest, APacketWhoseMessagesCannotBeStoredIsKept) {
  // Neither the area nor the buffer packet can be written.
  platform::WriteWholeFile(dir / "blocker", "");
  echo->Rec.Path = dir / "blocker/TEST";
  world_.settings.WorkPath = dir / "blocker/";
  Put("in", "00000016.PKT", kSender, "SECRET", {Echo("kept")});
  Toss();
  EXPECT_EQ(Files("in"), std::vector<std::string>{"00000016.BAD"});
}

// The bad message goes back as a packet of the link that sent it, into the
// secure inbound, with that link's password.
TEST_F(TossTest, TheBadTaskTossesBadMessagesAgain) {
  Put("in", "00000018.PKT", kSender, "SECRET", {Echo("later", "LATE.ECHO")});
  Toss();
  ASSERT_EQ(CountArea("BAD"), 1);
  AddArea("LATE.ECHO", AreaKind::Echomail)->Connect(link, links);
  EXPECT_TRUE(toss_->RetossBadArea()) << "a packet for the TOSS";
  EXPECT_EQ(world_.bad, 1u);
  EXPECT_TRUE(Files("local").empty());
  const auto packets = Files("in");
  ASSERT_EQ(packets.size(), 1u);
  TPktBase packet;
  packet.SetPath(dir / ("in/" + packets[0]));
  ASSERT_EQ(packet.Open(), MsgBaseStatus::Ok);
  TNodeAddr orig{};
  packet.GetOrig(orig);
  EXPECT_EQ(orig, kSender);
  EXPECT_EQ(packet.GetPassword(), "SECRET");
  packet.Close();
  EXPECT_EQ(CountArea("BAD"), 0);
  Toss();
  EXPECT_EQ(CountArea("LATE.ECHO"), 1);
}

// Batches of a toss are synced beside the toss of the next. A batch ends
// after so many messages, in the middle of a packet too, and grows while the
// one before is still being synced, so where it ends depends on how fast
// the disk is; what holds at every sync whatever the timing: the store's
// file holds the checksums of every packet erased so far, and only
// checksums of messages that were in the base (their index entries
// written) when a sync that succeeded began, so no power cut makes a
// message not on the disk a duplicate. A sync that fails keeps the packets
// of its batch (renamed .BAD), the one in hand too; its checksums reach the
// file with the next sync that succeeds, so those packets tossed again give
// duplicates, not second copies. Packets of 300 end batches within packets
// however fast the syncs are.
TEST_F(TossTest, EachSyncFindsTheStoreOfTheBatchesBeforeAndAFailedOneKeepsItsPackets) {
  // Enough messages for three syncs and more even when every batch after
  // the first grows to its limit, as on a fast machine.
  constexpr int kPackets = 16;
  int round = 0;
  for (const int each : {500, 300})
    for (const int failing : {0, 2}) {
      SCOPED_TRACE(std::to_string(each) + " a packet, " + (failing ? "sync 2 fails" : "every sync succeeds"));
      for (const std::string& name : Files("in")) platform::RemoveFile(dir / ("in/" + name));
      // No store: neither its file nor the journal and index a toss leaves beside it.
      platform::RemoveFile(dir / "txrdupe.txr");
      platform::RemoveFile(dir / "txrdupe.txj");
      platform::RemoveFile(dir / "txrdupe.txi");
      echo->Rec.BaseTyp = MsgBaseType::Jam;
      echo->Rec.Path = dir / ("areas/jam" + std::to_string(++round));
      world_.settings.ProcessorFlags = ProcessorFlag::CRCDupeCheck;
      std::map<std::string, std::vector<int32_t>> crcsOf;  // packet path -> its checksums
      std::vector<int32_t> tossOrder;                      // every checksum, in the order of the toss
      for (int p = 0; p < kPackets; ++p) {
        std::vector<Message> msgs;
        for (int i = 0; i < each; ++i) {
          msgs.push_back(Echo("text"));
          msgs.back().msgid = "2:240/10 " + std::to_string(1000000 + p * each + i);
        }
        char name[16];
        std::snprintf(name, sizeof name, "%08X.PKT", 0x100 + p);
        const std::string path = Put("in", name, kSender, "SECRET", msgs);
        for (const Message& m : msgs) crcsOf[path].push_back(znstring::STRCRC(m.msgid + m.from));
        tossOrder.insert(tossOrder.end(), crcsOf[path].begin(), crcsOf[path].end());
      }
      const auto storeOnDisk = [this] {
        const std::vector<int32_t> crcs = testfiles::StoredCrcs(dir / "txrdupe.txr", echo->Rec.Tag);
        return std::set<int32_t>(crcs.begin(), crcs.end());
      };
      // The base writes its index entries behind texts and headers: the
      // messages they count are there whole.
      const std::string index = echo->Rec.Path + ".jdx";
      struct Sync {
        std::vector<std::string> packets;
        std::set<int32_t> store;  // on the disk when the sync began
        size_t inBase = 0;        // messages in the base then
      };
      std::vector<Sync> syncs;
      toss_->Commit().SetFileSync([&](const std::vector<std::string>& paths) {
        Sync sync{{}, storeOnDisk(), static_cast<size_t>(std::max<int64_t>(platform::FileSize(index), 0) / 8)};
        for (const std::string& path : paths)
          if (path.ends_with(".PKT")) sync.packets.push_back(path);
        syncs.push_back(sync);
        return static_cast<int>(syncs.size()) == failing ? 5 : 0;
      });
      Toss();
    
      ASSERT_GE(syncs.size(), 3u);
      ASSERT_FALSE(syncs[2].packets.empty()) << "a batch after the failing one";
      std::set<int32_t> erased;   // of the packets erased after their batch's sync
      std::set<int32_t> onDisk;   // of the messages in the base when the last good sync began
      std::vector<std::string> kept, listed;
      for (size_t k = 0; k < syncs.size(); ++k) {
        const std::set<int32_t>& store = syncs[k].store;
        EXPECT_TRUE(std::includes(store.begin(), store.end(), erased.begin(), erased.end()))
            << "at sync " << k + 1 << " the store lacks checksums of erased packets";
        EXPECT_TRUE(std::includes(onDisk.begin(), onDisk.end(), store.begin(), store.end()))
            << "at sync " << k + 1 << " the store holds checksums of messages not synced";
        const bool fails = static_cast<int>(k + 1) == failing;
        for (const std::string& pkt : syncs[k].packets) {
          if (fails) kept.push_back(fs::path(pkt).stem().string() + ".BAD");
          listed.push_back(pkt);
        }
        if (fails) continue;
        for (const std::string& pkt : listed) erased.insert(crcsOf[pkt].begin(), crcsOf[pkt].end());
        onDisk = std::set<int32_t>(tossOrder.begin(),
                                   tossOrder.begin() + static_cast<std::ptrdiff_t>(std::min(syncs[k].inBase, tossOrder.size())));
      }
      // A batch that failed in the middle of a packet keeps that packet whole
      // as well: no sync lists it.
      std::vector<std::string> unlisted;
      for (const auto& [pkt, crcs] : crcsOf)
        if (std::find(listed.begin(), listed.end(), pkt) == listed.end())
          unlisted.push_back(fs::path(pkt).stem().string() + ".BAD");
      EXPECT_LE(unlisted.size(), failing ? 1u : 0u);
      kept.insert(kept.end(), unlisted.begin(), unlisted.end());
      std::sort(kept.begin(), kept.end());
      EXPECT_EQ(Files("in"), kept);
      EXPECT_EQ(storeOnDisk(), std::set<int32_t>(tossOrder.begin(), tossOrder.end())) << "after the toss";
      EXPECT_EQ(Count(echo->Rec.Path, 'J'), kPackets * each) << "every message stored once";
    }
}

TEST_F(TossTest, ImportLogListsEachWrittenAreaOnce) {
  world_.settings.ImportLog = dir / "import.log";
  Put("in", "00000019.PKT", kSender, "SECRET", {Echo("1"), Echo("2")});
  Toss();
  std::string text;
  platform::ReadWholeFile(world_.settings.ImportLog, text);
  EXPECT_EQ(text, "TEST.ECHO\n");
}

}  // namespace
