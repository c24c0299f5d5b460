#include "shared/engine/task_driver.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <variant>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "platform/sync_fs.h"
#include "shared/config/program_base_test_home.h"
#include "shared/config/processor_flags.h"
#include "shared/config/group_record.h"
#include "shared/config/uplink.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/engine/report/fake_terminal_for_tests.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/engine/report/status_screen.h"
#include "shared/engine/task_bits.h"
#include "shared/msgbase/jam_base.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "shared/msgbase/squish_base.h"
#include "support/znlib/strcrc.h"
#include "support/znlib/znstring.h"
#include "tests/support/dupe_file_crcs.h"
#include "tests/support/packet_maker.h"

namespace {

namespace fs = std::filesystem;
using packet_maker::Message;

const TNodeAddr kOwn{2, 240, 1, 0};
const TNodeAddr kLinkAddr{2, 240, 10, 0};
const TNodeAddr kOtherLink{2, 240, 11, 0};
const TNodeAddr kStranger{2, 999, 5, 0};

// An engine that keeps what it would tell links.
class RecordingEngine : public TTaskDriver {
 public:
  RecordingEngine() : TTaskDriver(InstallerMode) {}
  std::vector<std::pair<int, std::string>> Notices;
  void SayErr(const TNodeAddr&, int16_t code, const std::string& text) override {
    Notices.emplace_back(code, text);
  }
  // Called with the area before each message is stored: the area writer
  // shows the area on the status screen first.
  std::function<void(TArea*)> BeforeWrite;
  void UpdateStatus(uint8_t code, const TStatusData& data) override {
    if (BeforeWrite && code == StatusRow::Area)
      if (const auto* area = std::get_if<const TArea*>(&data)) BeforeWrite(const_cast<TArea*>(*area));
    TMailEngine::UpdateStatus(code, data);
  }
};

class TossTest : public ProgramBaseTestHome {
 protected:
  void SetUp() override {
    ProgramBaseTestHome::SetUp();
    ExitLevel = 0;
    for (const char* d : {"in", "unsec", "local", "work", "net", "areas", "out"})
      platform::MakeDirectories(dir / d);
    engine = std::make_unique<RecordingEngine>();
    engine->InBound = dir / "in/";
    engine->UnSecInBound = dir / "unsec/";
    engine->LocalInbound = dir / "local/";
    engine->WorkPath = dir / "work/";
    engine->HomeDir = dir.Path() + "/";
    engine->AkaList = {kOwn};
    engine->TmpInbound.clear();
    // Link packets land in the test home, never in the directory the test runs in.
    engine->OutBound = dir / "out/";
    engine->TmpOutBound.clear();
    engine->ImportLog.clear();
    engine->ProcessorFlags = 0;
    engine->MaxFilesOpen = 20;
    engine->AreaList = std::make_unique<TAreaCollection>();
    engine->LinkList = std::make_unique<TLinkCollection>();
    areas = engine->AreaList.get();
    links = engine->LinkList.get();
    engine->NetmailBase = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, dir / "net", 0);
    netmail = engine->NetmailBase.get();
    ASSERT_TRUE(netmail);
    link = AddLink(kLinkAddr, "SECRET");
    AddArea("BAD", AreaKind::Bad);
    AddArea("DUPES", AreaKind::Dupes);
    echo = AddArea("TEST.ECHO", AreaKind::Echomail);
    echo->Connect(link, links);
  }

  TLink* AddLink(const TNodeAddr& addr, const std::string& pwd) {
    auto l = std::make_unique<TLink>();
    l->Rec.Address = addr;
    l->Rec.PktPwd = pwd;
    l->Rec.Level = 10;
    l->Rec.Group = "A";
    l->Rec.LinkFlags = LinkFlag::Active | LinkFlag::CheckPktPwd;
    TLink* raw = l.get();
    links->Insert(std::move(l));
    return raw;
  }

  TArea* AddArea(const std::string& tag, char kind) {
    auto a = std::make_unique<TArea>();
    a->Rec.Tag = tag;
    a->Rec.Typ = kind;
    a->Rec.BaseTyp = MsgBaseType::FidoMsg;
    a->Rec.Group = 'A';
    a->Rec.Path = dir / ("areas/" + tag);
    TArea* raw = a.get();
    areas->Insert(std::move(a));
    return raw;
  }

  Message Echo(const std::string& body, const std::string& area = "TEST.ECHO") {
    Message m;
    m.area = area;
    m.orig = kLinkAddr;
    m.dest = kOwn;
    m.body = body;
    return m;
  }

  Message Netmail(const std::string& body) {
    Message m;
    m.orig = kStranger;
    m.dest = kOwn;
    m.to = "Sysop";
    m.body = body;
    return m;
  }

  std::string Put(const std::string& sub, const std::string& name, const TNodeAddr& orig,
                  const std::string& pwd, const std::vector<Message>& msgs,
                  const TNodeAddr& dest = kOwn) {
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
  int32_t CountNetmail() {
    netmail->Close();
    const int32_t n = Count(dir / "net");
    netmail->Open();
    return n;
  }

  std::vector<std::string> Files(const std::string& sub) {
    std::vector<std::string> names;
    for (const auto& info : platform::ListDirectory(dir / (sub + "/*"))) names.push_back(info.name);
    return names;
  }

  void TearDown() override {
    engine.reset();
    ProgramBaseTestHome::TearDown();
  }

  platform::ScratchDirForTests dir;
  std::unique_ptr<RecordingEngine> engine;
  TAreaCollection* areas = nullptr;
  TLinkCollection* links = nullptr;
  TMsgBase* netmail = nullptr;
  TLink* link = nullptr;
  TArea* echo = nullptr;
};

TEST_F(TossTest, SecureEchomailAndNetmailAreStoredAndThePacketErased) {
  Put("in", "00000001.PKT", kLinkAddr, "SECRET", {Echo("one"), Echo("two"), Netmail("hi")});
  engine->Toss();
  EXPECT_EQ(CountArea("TEST.ECHO"), 2);
  EXPECT_EQ(CountNetmail(), 1);
  EXPECT_TRUE(Files("in").empty());
  EXPECT_EQ(engine->Imported, 3u);
  EXPECT_EQ(engine->Netmails, 1u);
  EXPECT_EQ(ExitLevel, ExitBit::Netmail | ExitBit::Echomail);
  EXPECT_TRUE(echo->Written);
  EXPECT_EQ(echo->Rec.Flow, 2u);
}

// The next packet finds the area's base still open, with what the packet
// before gave it gathered, not in its files yet: the base writes the batch
// of both packets before its sync. The toss closes it at the end.
TEST_F(TossTest, AnAreaBaseStaysOpenFromPacketToPacket) {
  echo->Rec.BaseTyp = MsgBaseType::Squish;
  echo->Rec.Path = dir / "areas/squish";
  Put("in", "00000001.PKT", kLinkAddr, "SECRET", {Echo("one"), Echo("two")});
  Put("in", "00000002.PKT", kLinkAddr, "SECRET", {Echo("three")});
  std::vector<std::pair<bool, int32_t>> seen;  // base open, messages in the files
  engine->BeforeWrite = [&](TArea* area) {
    TSquishBase files;
    files.SetPath(echo->Rec.Path);
    if (area == echo) seen.emplace_back(echo->Base != nullptr, files.MsgCount());
  };
  std::vector<int32_t> atSync;
  engine->SetFileSync([&](const std::vector<std::string>&) {
    TSquishBase files;
    files.SetPath(echo->Rec.Path);
    atSync.push_back(files.MsgCount());
    return 0;
  });
  engine->Toss();
  engine->SetFileSync(platform::SyncFileSystems);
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
    Put("in", "0000002" + std::to_string(p) + ".PKT", kLinkAddr, "SECRET",
        {Echo("a" + std::to_string(p)), Echo("b" + std::to_string(p))});
  std::vector<int32_t> atSync;
  engine->SetFileSync([&](const std::vector<std::string>&) {
    atSync.push_back(Count(echo->Rec.Path, 'J'));
    return 0;
  });
  engine->Toss();
  engine->SetFileSync(platform::SyncFileSystems);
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
  engine->WorkPath = dir / "blocker/";
  auto named = [&](const std::string& subject, const std::string& area = "TEST.ECHO") {
    Message m = Echo(subject, area);
    m.subject = subject;
    return m;
  };
  Put("in", "00000031.PKT", kLinkAddr, "SECRET", {named("first")});
  Put("in", "00000032.PKT", kLinkAddr, "SECRET", {named("stored"), named("lost", "LOST.ECHO")});
  Put("in", "00000033.PKT", kLinkAddr, "SECRET", {named("last")});
  engine->Toss();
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

// A duplicate waits in the DUPES base's batch like a tossed echomail: it is
// in the base's files before the batch's sync, not at once.
TEST_F(TossTest, DuplicatesAreWrittenWithTheirBatchBeforeItsSync) {
  engine->ProcessorFlags = ProcessorFlag::CRCDupeCheck;
  TArea* dupes = engine->FindArea("DUPES");
  ASSERT_TRUE(dupes);
  dupes->Rec.BaseTyp = MsgBaseType::Jam;
  dupes->Rec.Path = dir / "areas/dupes";
  Message once = Echo("once");
  once.msgid = "2:240/10 abcdef02";
  Put("in", "00000001.PKT", kLinkAddr, "SECRET", {once, once, Echo("after")});
  std::vector<int32_t> dupesBeforeWrite, dupesAtSync;
  engine->BeforeWrite = [&](TArea* area) {
    if (area == echo) dupesBeforeWrite.push_back(Count(dupes->Rec.Path, 'J'));
  };
  engine->SetFileSync([&](const std::vector<std::string>&) {
    dupesAtSync.push_back(Count(dupes->Rec.Path, 'J'));
    return 0;
  });
  engine->Toss();
  engine->SetFileSync(platform::SyncFileSystems);
  EXPECT_EQ(dupesBeforeWrite, (std::vector<int32_t>{0, 0})) << "the duplicate was written at once";
  EXPECT_EQ(dupesAtSync, std::vector<int32_t>{1});
  EXPECT_EQ(CountArea("TEST.ECHO"), 2);
  EXPECT_TRUE(Files("in").empty());
}

// The forwards of a batch's packets wait for their messages' store and go
// out together: a link's packet opens once for them, and the commit closes
// it with its terminator before the sync.
TEST_F(TossTest, ALinkPacketTakesTheForwardsOfTheBatchUntilTheCommit) {
  TLink* down = AddLink(kOtherLink, "");
  echo->Connect(down, links);
  Put("in", "00000001.PKT", kLinkAddr, "SECRET", {Echo("one"), Echo("two")});
  Put("in", "00000002.PKT", kLinkAddr, "SECRET", {Echo("three")});
  std::vector<std::pair<bool, int64_t>> seen;  // packet open, bytes in its file
  engine->BeforeWrite = [&](TArea*) {
    seen.emplace_back(down->Packet != nullptr,
                      down->PacketName.empty() ? 0 : platform::FileSize(down->PacketName));
  };
  std::vector<bool> openAtSync;
  engine->SetFileSync([&](const std::vector<std::string>&) {
    openAtSync.push_back(down->Packet != nullptr);
    return 0;
  });
  engine->Toss();
  engine->SetFileSync(platform::SyncFileSystems);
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
  engine->MaxFilesOpen = 10;
  Put("in", "00000001.PKT", kLinkAddr, "SECRET",
      {Echo("a1"), Echo("b1", "OTHER.ECHO"), Echo("a2"), Echo("b2", "OTHER.ECHO")});
  Put("in", "00000002.PKT", kLinkAddr, "SECRET", {Echo("b3", "OTHER.ECHO"), Echo("a3")});
  engine->Toss();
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
  engine->MinDiskSpace = 200000000;
  ASSERT_GT(platform::FreeDiskSpace(dir.Path()), int64_t{engine->MinDiskSpace})
      << "the test needs 200 MB free in " << dir.Path();
  Put("in", "00000030.PKT", kLinkAddr, "SECRET", {Echo("Platz genug")});
  engine->Toss();
  EXPECT_EQ(CountArea("TEST.ECHO"), 1);
  EXPECT_TRUE(Files("in").empty());
}

// The fields of the status screen show what the toss of a real packet
// passed them: packet, sender, addressee, area and counters.
TEST_F(TossTest, TheStatusScreenShowsTheToss) {
  auto terminal = std::make_unique<TFakeTerminal>();
  const TFakeTerminal& screen = *terminal;
  engine->SetScreenOutput(std::move(terminal));
  engine->ShowStatusScreen();
  engine->ProcessorFlags = ProcessorFlag::PathDupeCheck;
  link->Rec.Sysop = "Hans Link";
  Message viaUs = Echo("schon hier");
  viaUs.path = {"240/10 1"};
  Put("in", "00000031.PKT", kLinkAddr, "SECRET",
      {Echo("eins"), viaUs, Netmail("hallo"), Echo("wohin", "UNBEKANNT"), Echo("zwei")});
  engine->Toss();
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
  engine->SetScreenOutput(std::move(terminal));
  engine->ShowStatusScreen();
  echo->Connect(AddLink(kOtherLink, ""), links);
  Put("in", "00000032.PKT", kLinkAddr, "SECRET", {Echo("eins"), Echo("zwei"), Echo("drei")});
  engine->Toss();
  ASSERT_EQ(CountArea("TEST.ECHO"), 3);
  ASSERT_GT(engine->Exported, 0u);
  EXPECT_EQ(screen.At(55, 11, 12), znstring::LEFTPAD(std::to_string(engine->Exported), 12));
}

// To, From and Subject of a message without their NUL: the damaged message
// ends before the next message's header, so that one is stored and
// forwarded, and only the damaged one goes to the bad area.
TEST_F(TossTest, AMessageWithoutAnyFieldEndLeavesTheNextOneWhole) {
  TLink* down = AddLink(kOtherLink, "");
  echo->Connect(down, links);
  Message broken = Echo("kaputt");
  broken.to = std::string(35, 'T');
  broken.from = std::string(35, 'F');
  broken.subject = std::string(71, 'S');
  Message good = Echo("gut");
  good.subject = "Gut";
  std::vector<uint8_t> bytes = packet_maker::MakePacket(kLinkAddr, kOwn, "SECRET", {broken, good});
  // Behind the packet header (58 bytes) and the message header (34): the
  // fields, each with its NUL; the NULs go, the last first.
  const size_t to = 58 + 34, from = to + 36, subject = from + 36;
  for (const size_t nul : {subject + 71, from + 35, to + 35}) {
    ASSERT_EQ(bytes[nul], 0u);
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(nul));
  }
  ASSERT_TRUE(packet_maker::WritePacket(dir / "in/00000033.PKT", bytes));
  engine->Toss();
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
      {"WRONG", kOwn, "PWD", SayErrCode::PktPwdErr},
      {"SECRET", TNodeAddr{2, 240, 77, 0}, "DST", SayErrCode::PktDestAka},
  };
  for (const Case& c : cases) {
    engine->Notices.clear();
    Put("in", "0000000A.PKT", kLinkAddr, c.password, {Echo("x")}, c.dest);
    engine->Toss();
    EXPECT_EQ(Files("in"), std::vector<std::string>{"0000000A." + c.extension}) << c.extension;
    EXPECT_EQ(CountArea("TEST.ECHO"), 0);
    ASSERT_EQ(engine->Notices.size(), 1u);
    EXPECT_EQ(engine->Notices[0].first, c.notice);
    platform::RemoveFile(dir / ("in/0000000A." + c.extension));
  }
}

TEST_F(TossTest, AShortFileIsSetAsideOnceAndKept) {
  const std::string path = dir / "in/0000000B.PKT";
  platform::WriteWholeFile(path, std::string(57, 'x'));
  engine->Toss();
  EXPECT_EQ(Files("in"), std::vector<std::string>{"0000000B.BAD"});
  EXPECT_EQ(platform::FileSize(dir / "in/0000000B.BAD"), 57);
}

TEST_F(TossTest, AnInsecurePacketGivesNetmailOnlyAndAtMost26) {
  std::vector<Message> msgs;
  for (int i = 0; i < 30; ++i) msgs.push_back(Netmail("n" + std::to_string(i)));
  Put("unsec", "0000000C.PKT", kStranger, "", msgs);
  Put("unsec", "0000000D.PKT", kStranger, "", {Netmail("a"), Netmail("b"), Echo("e")});
  engine->Toss();
  EXPECT_EQ(CountNetmail(), 28);
  EXPECT_EQ(CountArea("TEST.ECHO"), 0);
  EXPECT_EQ(Files("unsec"), (std::vector<std::string>{"0000000C.XXX", "0000000D.XXX"}));
}

TEST_F(TossTest, ASecurePacketOfAnUnknownSenderIsTossedAsInsecure) {
  Put("in", "0000000E.PKT", kStranger, "", {Netmail("n"), Echo("e")});
  engine->Toss();
  EXPECT_EQ(CountNetmail(), 1);
  EXPECT_EQ(CountArea("TEST.ECHO"), 0);
  EXPECT_EQ(Files("in"), std::vector<std::string>{"0000000E.XXX"});
}

TEST_F(TossTest, DuplicatesByPathAndByChecksum) {
  engine->ProcessorFlags = ProcessorFlag::PathDupeCheck | ProcessorFlag::CRCDupeCheck;
  Message viaUs = Echo("looped");
  viaUs.path = {"240/10 1"};
  Message first = Echo("same text");
  first.msgid = "2:240/10 12345678";
  Put("in", "00000010.PKT", kLinkAddr, "SECRET", {viaUs, first});
  engine->Toss();
  Put("in", "00000011.PKT", kLinkAddr, "SECRET", {first});
  engine->Toss();
  EXPECT_EQ(CountArea("TEST.ECHO"), 1);
  EXPECT_EQ(CountArea("DUPES"), 2);
  EXPECT_EQ(link->Dupes, 2u);
  EXPECT_TRUE(platform::PathExists(dir / "txrdupe.txr"));
}

// A duplicate-check file cut to nothing is reported like a damaged one,
// with what the toss then does: it checks without the lost checksums and
// writes the file anew.
TEST_F(TossTest, AnEmptiedDupeStoreIsReportedAndWrittenAnew) {
  engine->ProcessorFlags = ProcessorFlag::CRCDupeCheck;
  ASSERT_EQ(platform::WriteWholeFile(dir / "txrdupe.txr", ""), 0);
  std::vector<std::string> errors;
  const TMessageProc saved = MessageProc;
  MessageProc = [&](int code, const std::string& text, int) {
    if (code < 0) errors.push_back(text);
  };
  Message m = Echo("once");
  m.msgid = "2:240/10 abcdef01";
  Put("in", "00000014.PKT", kLinkAddr, "SECRET", {m});
  engine->Toss();
  MessageProc = saved;
  ASSERT_EQ(errors.size(), 2u) << (errors.empty() ? "no error line" : errors[0]);
  EXPECT_EQ(errors[0], "Fileformat Error " + (dir / "txrdupe.txr"));
  EXPECT_EQ(errors[1], "Dupecheck läuft ohne gespeicherte CRCs weiter; Dupes davor werden nicht "
                       "erkannt, die Datei wird beim nächsten Speichern neu geschrieben");
  EXPECT_EQ(CountArea("TEST.ECHO"), 1);
  EXPECT_EQ(testfiles::StoredCrcs(dir / "txrdupe.txr").size(), 1u);
}

TEST_F(TossTest, UnknownAreasAreCreatedOnlyForLinksThatMay) {
  Put("in", "00000012.PKT", kLinkAddr, "SECRET", {Echo("x", "NEW.AREA")});
  engine->Toss();
  EXPECT_EQ(engine->FindArea("NEW.AREA"), nullptr);
  EXPECT_EQ(CountArea("BAD"), 1);
  ASSERT_EQ(engine->Notices.size(), 1u);
  EXPECT_EQ(engine->Notices[0].first, SayErrCode::AreaCreate);

  link->SetFlag(LinkFlag::AutoCreate, true);
  Put("in", "00000013.PKT", kLinkAddr, "SECRET",
      {Echo("y", "NEW.AREA"), Echo("z", "BAD/../TAG")});
  engine->Toss();
  TArea* created = engine->FindArea("NEW.AREA");
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->IsConnected(link));
  EXPECT_EQ(engine->FindArea("BAD/../TAG"), nullptr);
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
  } cases[] = {{{}, kLinkAddr}, {groupUplink, groupUplink}};
  link->SetFlag(LinkFlag::AutoCreate, true);
  int n = 0;
  for (const Case& c : cases) {
    const std::string tag = "NEW.AREA" + std::to_string(++n);
    SCOPED_TRACE(tag);
    engine->GroupList = std::make_unique<TGroupList>();
    GroupRecord group;
    group.Letter = 'A';
    group.AreaBaseTyp = MsgBaseType::FidoMsg;
    group.AreaPath = dir / "areas/";
    group.UpLink = c.inGroup;
    ASSERT_TRUE(engine->GroupList->Insert(group));
    engine->UplinkList = std::make_unique<TUplinkList>();
    auto uplink = std::make_unique<TUplink>();
    uplink->Rec.Zone = 2;
    uplink->Rec.Aka = kLinkAddr;
    uplink->Rec.Group = 'A';
    engine->UplinkList->push_back(std::move(uplink));
    Put("in", "0000002" + std::to_string(n) + ".PKT", kLinkAddr, "SECRET", {Echo("neu", tag)});
    engine->Toss();
    const TArea* created = engine->FindArea(tag);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Rec.BaseTyp.Letter(), 'N');
    EXPECT_EQ(znstring::ADDRTOADDRSTR(created->Rec.Uplink), znstring::ADDRTOADDRSTR(c.expected));
  }
}

TEST_F(TossTest, AnAreaCreatedForALocalPacketKeepsNoLinkOfIt) {
  Message m = Echo("lokal", "LOCAL.NEW");
  m.orig = kOwn;
  Put("local", "00000014.PKT", kOwn, "", {m});
  engine->Toss();
  TArea* created = engine->FindArea("LOCAL.NEW");
  ASSERT_NE(created, nullptr);
  // The local sender lived only as long as the toss of the local packets.
  EXPECT_TRUE(created->Links.empty());
  EXPECT_TRUE(Files("local").empty());
}

TEST_F(TossTest, OnlyANotConnectedLinkIsConnectedAutomatically) {
  TLink* other = AddLink(kOtherLink, "");
  other->SetFlag(LinkFlag::CheckPktPwd, false);
  TArea* readOnly = AddArea("RO.ECHO", AreaKind::Echomail);
  readOnly->SetFlag(AreaFlag::ReadOnly, true);
  Message toEcho = Echo("a");
  toEcho.orig = kOtherLink;
  Message toReadOnly = Echo("b", "RO.ECHO");
  toReadOnly.orig = kOtherLink;
  Put("in", "00000014.PKT", kOtherLink, "", {toEcho, toReadOnly});
  engine->Toss();
  EXPECT_TRUE(echo->IsConnected(other));
  EXPECT_EQ(CountArea("TEST.ECHO"), 1);
  EXPECT_FALSE(readOnly->IsConnected(other));
  EXPECT_EQ(CountArea("RO.ECHO"), 0);
  EXPECT_EQ(CountArea("BAD"), 1);
}

TEST_F(TossTest, TwoPassTossBuffersAndTossIIStores) {
  engine->ProcessorFlags = ProcessorFlag::TwoPassToss;
  Put("in", "00000015.PKT", kLinkAddr, "SECRET", {Echo("1"), Echo("2"), Echo("3")});
  engine->Toss();
  EXPECT_EQ(CountArea("TEST.ECHO"), 0);
  EXPECT_EQ(Files("work"), std::vector<std::string>{"localpkt.000"});
  engine->TossII();
  EXPECT_EQ(CountArea("TEST.ECHO"), 3);
  EXPECT_TRUE(Files("work").empty());
  EXPECT_TRUE(engine->TestFlag(ProcessorFlag::TwoPassToss));
}

// A buffer packet TOSSII cannot read to its end is set aside with what it
// stored; a later TOSSII does not read it again.
TEST_F(TossTest, ASetAsideBufferPacketIsNotStoredAgain) {
  std::vector<uint8_t> bytes =
      packet_maker::MakePacket(kOwn, kOwn, "", {Echo("eins"), Echo("zwei ist abgeschnitten")});
  bytes.resize(bytes.size() - 12);
  ASSERT_TRUE(packet_maker::WritePacket(dir / "work/localpkt.000", bytes));
  engine->TossII();
  EXPECT_EQ(CountArea("TEST.ECHO"), 1);
  EXPECT_EQ(Files("work"), std::vector<std::string>{"localpkt.BAD"});
  for (int run = 0; run < 2; ++run) {
    engine->TossII();
    EXPECT_EQ(CountArea("TEST.ECHO"), 1) << "TOSSII " << run + 2;
  }
  EXPECT_EQ(Files("work"), std::vector<std::string>{"localpkt.BAD"});
}

TEST_F(TossTest, APacketWhoseMessagesCannotBeStoredIsKept) {
  // Neither the area nor the buffer packet can be written.
  platform::WriteWholeFile(dir / "blocker", "");
  echo->Rec.Path = dir / "blocker/TEST";
  engine->WorkPath = dir / "blocker/";
  Put("in", "00000016.PKT", kLinkAddr, "SECRET", {Echo("kept")});
  engine->Toss();
  EXPECT_EQ(Files("in"), std::vector<std::string>{"00000016.BAD"});
}

TEST_F(TossTest, FileAttachNamesPointIntoTheInboundOnly) {
  link->SetFlag(LinkFlag::FAttachOk, true);
  Message attach = Netmail("");
  attach.orig = kLinkAddr;
  attach.attr = 0x10;  // file attach
  attach.subject = "/etc/passwd ..\\..\\x C:\\FILES\\A.ZIP";
  Put("in", "00000017.PKT", kLinkAddr, "SECRET", {attach});
  engine->Toss();
  netmail->SeekMsg(1);
  ASSERT_TRUE(netmail->Found());
  TMemMsg stored;
  netmail->ReadMsg(&stored);
  EXPECT_EQ(stored.GetSubject(), engine->InBound + "A.ZIP " + engine->InBound + "passwd");
  EXPECT_TRUE(stored.TestAttr(MsgAttr::FileAttach));
}

TEST_F(TossTest, TheBadTaskTossesBadMessagesAgain) {
  Put("in", "00000018.PKT", kLinkAddr, "SECRET", {Echo("later", "LATE.ECHO")});
  engine->Toss();
  ASSERT_EQ(CountArea("BAD"), 1);
  AddArea("LATE.ECHO", AreaKind::Echomail)->Connect(link, links);
  engine->Bad();
  EXPECT_EQ(engine->TProgramBase::Bad, 1u);  // the counter, beside the BAD task
  EXPECT_EQ(engine->TaskMask & TaskBit::Toss, TaskBit::Toss);
  EXPECT_EQ(Files("local").size(), 1u);
  EXPECT_EQ(CountArea("BAD"), 0);
  engine->Toss();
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
      // No store: neither its file nor the journal a toss leaves beside it.
      platform::RemoveFile(dir / "txrdupe.txr");
      platform::RemoveFile(dir / "txrdupe.txj");
      echo->Rec.BaseTyp = MsgBaseType::Jam;
      echo->Rec.Path = dir / ("areas/jam" + std::to_string(++round));
      engine->ProcessorFlags = ProcessorFlag::CRCDupeCheck;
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
        const std::string path = Put("in", name, kLinkAddr, "SECRET", msgs);
        for (const Message& m : msgs) crcsOf[path].push_back(znstring::STRCRC(m.msgid + m.from));
        tossOrder.insert(tossOrder.end(), crcsOf[path].begin(), crcsOf[path].end());
      }
      const auto storeOnDisk = [this] {
        const std::vector<int32_t> crcs = testfiles::StoredCrcs(dir / "txrdupe.txr");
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
      engine->SetFileSync([&](const std::vector<std::string>& paths) {
        Sync sync{{}, storeOnDisk(), static_cast<size_t>(std::max<int64_t>(platform::FileSize(index), 0) / 8)};
        for (const std::string& path : paths)
          if (path.ends_with(".PKT")) sync.packets.push_back(path);
        syncs.push_back(sync);
        return static_cast<int>(syncs.size()) == failing ? 5 : 0;
      });
      engine->Toss();
      engine->SetFileSync(platform::SyncFileSystems);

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
  engine->ImportLog = dir / "import.log";
  Put("in", "00000019.PKT", kLinkAddr, "SECRET", {Echo("1"), Echo("2")});
  engine->Toss();
  std::string text;
  platform::ReadWholeFile(engine->ImportLog, text);
  EXPECT_EQ(text, "TEST.ECHO\n");
}

}  // namespace
