// Scanning areas on a scratch system: which messages go out, what they carry,
// and that only what is safely out is marked.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "shared/config/processor_flags.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/engine/scan/fake_scan_outlet_for_tests.h"
#include "shared/engine/scan/local_export.h"
#include "shared/engine/scan/scan_area.h"
#include "shared/engine/scan/scan_marks.h"
#include "shared/engine/scan/scan_test_system.h"
#include "shared/engine/toss/held_forwards.h"
#include "shared/fileio/exit_level.h"
#include "shared/msgbase/fido_msg_base.h"
#include "shared/msgbase/msgid_serial.h"

namespace fs = std::filesystem;

namespace {

class ScanArea : public ScanTestSystem {
 protected:
  // echo_ becomes the area of a base of that type in the folder named,
  // holding "eins", "zwei" and "drei"; its base, opened.
  std::unique_ptr<TMsgBase> ThreeMessagesIn(StoredBaseType type, const std::string& name) {
    echo_.Rec.BaseTyp = type;
    echo_.Rec.Path = home_ + "echo/" + name;
    for (const char* body : {"eins", "zwei", "drei"}) Put(echo_, body);
    return OpenMsgBase(type, echo_.Rec.Path, 0);
  }
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Message n of base goes out from area, as the scan sends it, and waits in
// marks for its mark.
void ExportInto(TMailEngine& engine, TArea& area, TMsgBase& base, TScanMarks& marks, int32_t n) {
  TMemMsg m;
  base.SeekMsg(n);
  base.ReadMsg(&m);
  const TMsgHeader stored = m.Header;
  ASSERT_TRUE(engine.ExportLocalMsg(&area, &m, false));
  marks.Add(base, n, stored);
}

TEST_F(ScanArea, NewLocalEchomailGoesToEveryLinkOnceAndIsMarked) {
  Put(echo_, "neu");
  Put(echo_, "schon gesendet", MsgAttr::Local | MsgAttr::Sent);
  Put(echo_, "auch neu");
  EXPECT_TRUE(engine_->ScanArea(&echo_, 1, 65535));

  for (TLink* link : {a_, b_}) {
    const auto texts = Received(link);
    ASSERT_EQ(texts.size(), 2u);
    const std::string& t = texts[0];
    EXPECT_TRUE(t.starts_with("AREA:TEST.ECHO\r")) << t;
    EXPECT_TRUE(Has(t, "\x01MSGID: 2:240/100 ")) << t;
    EXPECT_TRUE(Has(t, "\x01TID: Tavrix " + ProgVersion + "\r")) << t;
    EXPECT_TRUE(Has(t, "neu\r--- \r * Origin: Testsystem (2:240/100)\r") ||
                Has(t, "neu\r---\r * Origin: Testsystem (2:240/100)\r")) << t;
    EXPECT_TRUE(Has(t, "SEEN-BY: 240/1 2 100\r")) << t;
    EXPECT_TRUE(Has(t, "\x01PATH: 240/100\r")) << t;
    EXPECT_TRUE(Has(texts[1], "auch neu\r"));
  }
  const auto attrs = Attrs(echo_);
  ASSERT_EQ(attrs.size(), 3u);
  for (TMsgAttr a : attrs) EXPECT_TRUE(a & MsgAttr::Scanned) << std::hex << a;
  for (TMsgAttr a : attrs) EXPECT_TRUE(a & MsgAttr::Sent) << std::hex << a;

  EXPECT_TRUE(ScanSendsNothingMore(echo_));
}

TEST_F(ScanArea, TheMsgIdSerialsOfTheMessagesScannedAreReservedInOneStep) {
  constexpr int kMessages = 100;
  for (int i = 0; i < kMessages; ++i) Put(echo_, "ohne MSGID " + std::to_string(i));
  engine_->MsgIdSerials.SetStateDir(home_);
  EXPECT_TRUE(engine_->ScanArea(&echo_, 1, 65535));
  std::vector<int64_t> serials;
  const std::string msgId = "\x01MSGID: 2:240/100 ";
  for (const std::string& text : Received(a_)) {
    const std::size_t at = text.find(msgId);
    ASSERT_NE(at, std::string::npos) << text;
    serials.push_back(std::stoll(text.substr(at + msgId.size(), 8), nullptr, 16));
  }
  ASSERT_EQ(serials.size(), static_cast<std::size_t>(kMessages));
  // The state file names the serial after the last one issued: it was
  // written once, for all of them, and not in growing blocks that reserve
  // more than was sent.
  std::string state;
  ASSERT_EQ(platform::ReadWholeFile(home_ + TMsgIdSerials::StateFileName, state), 0);
  EXPECT_EQ(state, std::to_string(serials.front() + kMessages) + "\n");
  EXPECT_EQ(serials.back(), serials.front() + kMessages - 1);
}

TEST_F(ScanArea, AMsgFolderAreaGoesOutOnceAndOnlyItsSentFlagChanges) {
  echo_.Rec.BaseTyp = MsgBaseType::FidoMsg;
  echo_.Rec.Path = home_ + "echo/folder/";
  Put(echo_, "neu");
  Put(echo_, "schon gesendet", MsgAttr::Local | MsgAttr::Sent);
  Put(echo_, "auch neu");
  const fs::path folder = root_ / "echo/folder";
  std::vector<std::string> before;
  for (const char* name : {"1.msg", "2.msg", "3.msg"}) before.push_back(testfiles::ReadText(folder / name));
  EXPECT_TRUE(engine_->ScanArea(&echo_, 1, 65535));

  for (TLink* link : {a_, b_}) {
    const auto texts = Received(link);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(Has(texts[0], "neu\r"));
    EXPECT_TRUE(Has(texts[1], "auch neu\r"));
  }
  // Byte 186 is the low byte of the attribute word; Sent is 0x08.
  for (int i : {0, 2}) {
    std::string marked = before[i];
    marked[186] = static_cast<char>(marked[186] | 0x08);
    EXPECT_EQ(testfiles::ReadText(folder / (std::to_string(i + 1) + ".msg")), marked) << i;
  }
  EXPECT_EQ(testfiles::ReadText(folder / "2.msg"), before[1]);

  EXPECT_TRUE(ScanSendsNothingMore(echo_));
}

// *.MSG marks are made on the sync's threads, a batch split among several;
// their failures are counted over all of them and reported by the scan
// itself, and the messages go out again with the next scan.
TEST_F(ScanArea, MarksThatCannotBeWrittenAreReportedByTheScanAndTheirMessagesGoOutAgain) {
  echo_.Rec.BaseTyp = MsgBaseType::FidoMsg;
  echo_.Rec.Path = home_ + "echo/folder/";
  constexpr int32_t kMessages = 300;
  // In the first, second and last of the parts the marks are split into.
  const std::vector<int32_t> failing{1, 150, kMessages};
  for (int32_t n = 1; n <= kMessages; ++n) Put(echo_, "neu " + std::to_string(n));
  const std::thread::id scanThread = std::this_thread::get_id();
  bool reportedElsewhere = false;
  const TMessageProc collect = MessageProc;
  MessageProc = [&](int code, const std::string& text, int level) {
    reportedElsewhere = reportedElsewhere || std::this_thread::get_id() != scanThread;
    collect(code, text, level);
  };
  auto file = [&](int32_t n) { return root_ / "echo/folder" / (std::to_string(n) + ".msg"); };
  auto away = [&](int32_t n) { return root_ / "echo" / (std::to_string(n) + ".away"); };
  auto base = OpenMsgBase(MsgBaseType::FidoMsg, echo_.Rec.Path, 0);
  ASSERT_TRUE(base);
  {
    std::unique_ptr<TScanMarks> marksOwned = engine_->NewScanMarks(0, [&](const TScanMarks::TExports& exports) {
      // The files are gone while their marks are due, and something that
      // takes no write stands in their place.
      for (int32_t n : failing) {
        fs::rename(file(n), away(n));
        fs::create_directory(file(n));
      }
      return TScanMarks::SyncExports(exports);
    });
    TScanMarks& marks = *marksOwned;
    for (int32_t n = 1; n <= kMessages; ++n) ExportInto(*engine_, echo_, *base, marks, n);
    EXPECT_FALSE(marks.Finish(*base));
    EXPECT_TRUE(marks.Empty());
  }
  CloseMsgBase(base);
  EXPECT_TRUE(AnyReportContains("Fehler: 3 Msgs in " + echo_.Rec.Path +
                                " nicht als gescannt markiert, sie werden erneut exportiert"));
  EXPECT_FALSE(reportedElsewhere);
  for (int32_t n : failing) {
    fs::remove(file(n));
    fs::rename(away(n), file(n));
  }
  auto attrs = Attrs(echo_);
  ASSERT_EQ(attrs.size(), static_cast<std::size_t>(kMessages));
  for (int32_t n = 1; n <= kMessages; ++n)
    EXPECT_EQ((attrs[n - 1] & MsgAttr::Scanned) != 0, std::count(failing.begin(), failing.end(), n) == 0) << n;
  EXPECT_TRUE(engine_->ScanArea(&echo_, 1, 65535));
  EXPECT_EQ(Received(a_).size(), kMessages + failing.size());
  attrs = Attrs(echo_);
  for (int32_t n = 1; n <= kMessages; ++n) EXPECT_TRUE(attrs[n - 1] & MsgAttr::Scanned) << n;
  MessageProc = collect;
}

// A link whose packet does not take a message gets its copy held in the
// work path: the message is marked, and once the held packet is in the
// outbound that link has it once, the other link too. Where it cannot be
// held either, it stays unmarked and goes out again, to the other link a
// second time, rather than never to that link.
TEST_F(ScanArea, AMessageALinkDidNotGetIsHeldForThatLinkOrElseGoesOutAgain) {
  for (const bool heldFolderUsable : {true, false}) {
    SCOPED_TRACE(heldFolderUsable ? "held folder usable" : "held folder not usable");
    const std::string tag = heldFolderUsable ? "usable" : "blocked";
    echo_.Rec.Path = home_ + "echo/" + tag;
    engine_->WorkPath = home_ + tag + "/";
    engine_->HomeDir = engine_->WorkPath;
    // A file where the held folder would be: no packet can be made there.
    if (!heldFolderUsable) testfiles::WriteText(root_ / tag / "held", "");
    fs::remove_all(root_ / "out");
    fs::create_directories(root_ / "out");
    Put(echo_, "neu");
    // The first link's current packet is no packet: appending to it fails.
    const fs::path broken = root_ / "out/broken.pkt";
    testfiles::WriteText(broken, std::string(60, '\0'));
    a_->PacketName = broken.string();
    b_->PacketName.clear();
    EXPECT_EQ(engine_->ScanArea(&echo_, 1, 65535), heldFolderUsable);
    EXPECT_TRUE(Received(a_).empty());
    EXPECT_EQ(Received(b_).size(), 1u);
    EXPECT_TRUE(AnyReportContains("fuer Link 2:240/1 fehlgeschlagen"));
    EXPECT_EQ((Attrs(echo_)[0] & MsgAttr::Scanned) != 0, heldFolderUsable);

    fs::remove(broken);
    a_->PacketName.clear();
    const int moved =
        THeldForwards::OfRun(engine_->WorkPath, engine_->HomeDir, engine_->MsgBufSize).MoveTo(engine_->OutBound);
    EXPECT_EQ(moved, heldFolderUsable ? 1 : 0);
    EXPECT_TRUE(engine_->ScanArea(&echo_, 1, 65535));
    const auto texts = Received(a_);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(Has(texts[0], "neu\r")) << texts[0];
    EXPECT_TRUE(Has(texts[0], "SEEN-BY: 240/1 2 100\r")) << texts[0];
    EXPECT_EQ(Received(b_).size(), heldFolderUsable ? 1u : 2u);
    EXPECT_TRUE(Attrs(echo_)[0] & MsgAttr::Scanned);
  }
}

// A batch is synced while the scan goes on: its messages are marked only
// once that sync has succeeded, for *.MSG on the sync's thread, for JAM by
// a later commit (or the finish); a batch whose sync failed stays unmarked.
TEST_F(ScanArea, ABatchIsMarkedOnlyOnceItsSyncHasSucceeded) {
  struct Case {
    char baseType;
    bool firstSyncFails;
  };
  for (const Case c : {Case{'N', false}, Case{'J', false}, Case{'N', true}, Case{'J', true}}) {
    SCOPED_TRACE(std::string(1, c.baseType) + (c.firstSyncFails ? ", first sync fails" : ""));
    auto base = ThreeMessagesIn(StoredBaseType::FromLetter(c.baseType), std::string(c.firstSyncFails ? "f" : "s") +
                                                                            c.baseType + (c.baseType == 'N' ? "/" : ""));
    ASSERT_TRUE(base);
    auto scanned = [&] {
      std::vector<bool> flags;
      for (TMsgAttr a : Attrs(echo_)) flags.push_back((a & MsgAttr::Scanned) != 0);
      return flags;
    };
    std::vector<std::vector<bool>> atSync;
    int syncs = 0;
    {
      std::unique_ptr<TScanMarks> marksOwned = engine_->NewScanMarks(0, [&](const TScanMarks::TExports& exports) {
        // A JAM base is marked by the scan while this runs: only a folder is
        // looked at from here.
        if (c.baseType == 'N') atSync.push_back(scanned());
        return !(c.firstSyncFails && ++syncs == 1) && TScanMarks::SyncExports(exports);
      });
      TScanMarks& marks = *marksOwned;
      ExportInto(*engine_, echo_, *base, marks, 1);
      ExportInto(*engine_, echo_, *base, marks, 2);
      EXPECT_TRUE(marks.Commit(*base));
      ExportInto(*engine_, echo_, *base, marks, 3);
      EXPECT_EQ(marks.Commit(*base), !c.firstSyncFails);
      EXPECT_EQ(scanned()[0], !c.firstSyncFails);
      EXPECT_EQ(scanned()[1], !c.firstSyncFails);
      // A walk over the base goes on behind the message it was at.
      EXPECT_EQ(base->CurrentMsgNum(), 3);
      EXPECT_TRUE(marks.Finish(*base));
      EXPECT_TRUE(marks.Empty());
    }
    CloseMsgBase(base);
    const bool marked = !c.firstSyncFails;
    // Each batch is unmarked while it syncs; a folder's batch is marked
    // before the next sync begins.
    if (c.baseType == 'N') {
      EXPECT_EQ(atSync, (std::vector<std::vector<bool>>{{false, false, false}, {marked, marked, false}}));
    }
    EXPECT_EQ(scanned(), (std::vector<bool>{marked, marked, true}));
    EXPECT_EQ(Reported("Export nicht gesichert, 2 Msgs bleiben ungescannt"), c.firstSyncFails);
    reports_.clear();
  }
}

// While a batch syncs, the scan does not wait for it: the next one gathers
// and is due once it is whole.
TEST_F(ScanArea, WhileABatchSyncsTheNextGathersUntilItIsWhole) {
  Put(echo_, "eins");
  auto base = OpenMsgBase(MsgBaseType::Jam, echo_.Rec.Path, 0);
  ASSERT_TRUE(base);
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> syncs = 0;
  {
    std::unique_ptr<TScanMarks> marksOwned = engine_->NewScanMarks(0, [&](const TScanMarks::TExports&) {
      ++syncs;
      released.wait();
      // Nothing marked: the numbers stand for messages that are not there.
      return false;
    });
    TScanMarks& marks = *marksOwned;
    TMsgHeader header;
    int32_t n = 0;
    auto add = [&](std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) marks.Add(*base, ++n, header);
    };
    add(TScanMarks::Batch - 1);
    EXPECT_FALSE(marks.Due());
    add(1);
    EXPECT_TRUE(marks.Due());
    EXPECT_TRUE(marks.Commit(*base));
    add(TScanMarks::Batch - 1);
    EXPECT_FALSE(marks.Due());
    add(1);
    EXPECT_TRUE(marks.Due()) << "a batch is due while the one before syncs";
    release.set_value();
    EXPECT_FALSE(marks.Finish(*base));
    EXPECT_EQ(syncs, 2);
  }
  CloseMsgBase(base);
}

// A walk ends (EndWalk) once the exports of its last batch are on the disk
// and the batch's marks are in its record, which has the next run make them
// should this one be killed; the run's settings are its own again then, for
// the tasks that go on while the marks are made, until Finish. Also when
// that batch was committed already, with the walk's last message.
TEST_F(ScanArea, AWalkEndsWithItsLastBatchOnTheDiskAndRecordedAndFinishMarksIt) {
  for (const bool committedWithTheLast : {false, true}) {
    SCOPED_TRACE(committedWithTheLast ? "committed with the last message" : "last batch in hand");
    auto base = ThreeMessagesIn(MsgBaseType::FidoMsg, committedWithTheLast ? "committed/" : "inhand/");
    ASSERT_TRUE(base);
    const bool wasBuffered = engine_->BufferedLinkPackets;
    const int64_t wasMark = engine_->ForwardMark;
    TExportWatcher* const wasWatcher = engine_->ExportWatcher;
    std::atomic<bool> synced = false;
    {
      std::unique_ptr<TScanMarks> marks = engine_->NewScanMarks(0, [&](const TScanMarks::TExports& exports) {
        // Slower than the walk's end.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        synced = TScanMarks::SyncExports(exports);
        return synced.load();
      });
      for (int32_t n = 1; n <= 3; ++n) ExportInto(*engine_, echo_, *base, *marks, n);
      if (committedWithTheLast) {
        EXPECT_TRUE(marks->Commit(*base));
      }
      EXPECT_TRUE(marks->EndWalk());
      EXPECT_TRUE(synced);
      std::string record;
      for (const char* part : {".0", ".1"})
        if (fs::exists(home_ + TBatchRecord::kScanStem + part))
          record += testfiles::ReadText(home_ + TBatchRecord::kScanStem + part);
      EXPECT_TRUE(Has(record, "\nE\n")) << "the marks are recorded whole:\n" << record;
      EXPECT_EQ(engine_->BufferedLinkPackets, wasBuffered);
      EXPECT_EQ(engine_->ForwardMark, wasMark);
      EXPECT_EQ(engine_->ExportWatcher, wasWatcher);
      EXPECT_TRUE(marks->Finish());
    }
    CloseMsgBase(base);
    for (TMsgAttr a : Attrs(echo_)) EXPECT_TRUE(a & MsgAttr::Scanned) << std::hex << a;
    for (const char* part : {".0", ".1"})
      EXPECT_FALSE(fs::exists(home_ + TBatchRecord::kScanStem + part)) << "a batch's record goes once it is marked";
  }
}

// However a scan ends, the thread of the sync ends with it; marks written
// by then belong to a batch whose sync succeeded.
TEST_F(ScanArea, MarksLeftWithoutAFinishLeaveNoThreadAndOnlySyncedMessagesMarked) {
  auto threads = [] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
  };
  for (const bool syncFails : {false, true}) {
    SCOPED_TRACE(syncFails ? "sync fails" : "sync succeeds");
    auto base = ThreeMessagesIn(MsgBaseType::FidoMsg, syncFails ? "fails/" : "works/");
    ASSERT_TRUE(base);
    const std::size_t before = threads();
    std::vector<bool> atSync;
    {
      std::unique_ptr<TScanMarks> marksOwned = engine_->NewScanMarks(0, [&](const TScanMarks::TExports& exports) {
        for (TMsgAttr a : Attrs(echo_)) atSync.push_back((a & MsgAttr::Scanned) != 0);
        // Still under way when the scan stops.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !syncFails && TScanMarks::SyncExports(exports);
      });
      TScanMarks& marks = *marksOwned;
      for (int32_t n = 1; n <= 2; ++n) ExportInto(*engine_, echo_, *base, marks, n);
      EXPECT_TRUE(marks.Commit(*base));
    }
    EXPECT_EQ(threads(), before);
    CloseMsgBase(base);
    EXPECT_EQ(atSync, (std::vector<bool>{false, false, false}));
    std::vector<bool> scanned;
    for (TMsgAttr a : Attrs(echo_)) scanned.push_back((a & MsgAttr::Scanned) != 0);
    EXPECT_EQ(scanned, (std::vector<bool>{!syncFails, !syncFails, false}));
  }
}

// A file-size limit stands in for a full outbound: the links' buffered
// packets cannot take what waits when the commit flushes them.
TEST_F(ScanArea, MessagesFromTheFirstOneALinkLostStayUnmarkedAndGoOutAgain) {
  echo_.Rec.BaseTyp = MsgBaseType::FidoMsg;
  echo_.Rec.Path = home_ + "echo/folder/";
  Put(echo_, "kurz");
  Put(echo_, std::string(5000, 'x'));
  Put(echo_, std::string(5000, 'y'));
  auto base = OpenMsgBase(MsgBaseType::FidoMsg, echo_.Rec.Path, 0);
  ASSERT_TRUE(base);
  {
    std::unique_ptr<TScanMarks> marksOwned = engine_->NewScanMarks(0);
    TScanMarks& marks = *marksOwned;
    for (int32_t n = 1; n <= 3; ++n) ExportInto(*engine_, echo_, *base, marks, n);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 2000;  // the header and the short message
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool committed = marks.Finish(*base);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(committed);
  }
  CloseMsgBase(base);
  EXPECT_FALSE(engine_->BufferedLinkPackets);
  EXPECT_TRUE(Reported("Export nicht gesichert, 2 Msgs bleiben ungescannt"));
  const auto attrs = Attrs(echo_);
  ASSERT_EQ(attrs.size(), 3u);
  EXPECT_TRUE(attrs[0] & MsgAttr::Scanned);
  EXPECT_FALSE(attrs[1] & MsgAttr::Scanned);
  EXPECT_FALSE(attrs[2] & MsgAttr::Scanned);
  for (TLink* link : {a_, b_}) {
    const auto texts = Received(link);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(Has(texts[0], "kurz\r"));
  }

  EXPECT_TRUE(engine_->ScanArea(&echo_, 1, 65535));
  for (TLink* link : {a_, b_}) {
    const auto texts = Received(link);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(Has(texts[1], std::string(5000, 'x')));
    EXPECT_TRUE(Has(texts[2], std::string(5000, 'y')));
  }
  for (TMsgAttr a : Attrs(echo_)) EXPECT_TRUE(a & MsgAttr::Scanned);
}

TEST_F(ScanArea, RangeLimitsTheMessagesLookedAt) {
  for (int i = 1; i <= 5; ++i) Put(echo_, "Nr " + std::to_string(i));
  engine_->ScanArea(&echo_, 2, 4);
  const auto texts = Received(a_);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_TRUE(Has(texts[0], "Nr 2\r"));
  EXPECT_TRUE(Has(texts[2], "Nr 4\r"));
  const auto attrs = Attrs(echo_);
  EXPECT_FALSE(attrs[0] & MsgAttr::Scanned);
  EXPECT_TRUE(attrs[1] & MsgAttr::Scanned);
  EXPECT_FALSE(attrs[4] & MsgAttr::Scanned);
}

TEST_F(ScanArea, AreasThatSendNothingStayUntouched) {
  struct Case {
    char kind;
    bool linked;
  } cases[] = {{'L', true}, {'B', false}, {'D', false}, {'E', false}};
  for (const Case& c : cases) {
    echo_.Rec.Typ = c.kind;
    echo_.Links.clear();
    if (c.linked) echo_.Links = {a_, b_};
    echo_.Rec.Path = home_ + "echo/" + c.kind + (c.linked ? "l" : "");
    Put(echo_, "lokal");
    engine_->ScanArea(&echo_, 1, 65535);
    EXPECT_TRUE(Received(a_).empty()) << c.kind;
    const auto attrs = Attrs(echo_);
    ASSERT_EQ(attrs.size(), 1u);
    EXPECT_FALSE(attrs[0] & MsgAttr::Scanned) << c.kind;
  }
}

TEST_F(ScanArea, LocalNetmailGoesIntoTheNetmailFolder) {
  TArea net;
  net.Rec.Tag = "LOKAL.NETMAIL";
  net.Rec.BaseTyp = MsgBaseType::FidoMsg;
  net.Rec.Typ = 'N';
  net.Rec.Path = home_ + "local/";
  net.Rec.MainAka = {2, 240, 100, 0};
  engine_->SetFlag(ProcessorFlag::KillSentNM, true);
  Put(net, "Hallo Hans", MsgAttr::Local | MsgAttr::Read, {2, 240, 5, 0});
  EXPECT_TRUE(engine_->ScanArea(&net, 1, 65535));

  auto folder = OpenMsgBase(MsgBaseType::FidoMsg, home_ + "netmail/", 0);
  ASSERT_TRUE(folder);
  folder->SeekMsg(1);
  ASSERT_TRUE(folder->Found());
  TMemMsg m;
  folder->ReadMsg(&m);
  const std::string t(m.TextView());
  EXPECT_TRUE(Has(t, "\x01INTL 2:240/5 2:240/100\r")) << t;
  EXPECT_TRUE(Has(t, "\x01MSGID: 2:240/100 ")) << t;
  EXPECT_TRUE(Has(t, "\x01PID: Tavrix v" + ProgVersion + "\r")) << t;
  EXPECT_TRUE(Has(t, "\x01TID: Tavrix " + ProgVersion + "\r")) << t;
  EXPECT_TRUE(Has(t, "Hallo Hans\r"));
  EXPECT_EQ(m.Header.DestAddr, (TNodeAddr{2, 240, 5, 0}));
  EXPECT_TRUE(m.TestAttr(MsgAttr::Local));
  EXPECT_TRUE(m.TestAttr(MsgAttr::Private));
  EXPECT_TRUE(m.TestAttr(MsgAttr::KillSent));
  EXPECT_FALSE(m.TestAttr(MsgAttr::Sent));
  EXPECT_FALSE(m.TestAttr(MsgAttr::Read));
  folder->SeekNext();
  EXPECT_FALSE(folder->Found());
  CloseMsgBase(folder);
  EXPECT_TRUE(Attrs(net)[0] & MsgAttr::Scanned);
}

TEST_F(ScanArea, TheNetmailFolderIsNotCopiedIntoItself) {
  TArea net;
  net.Rec.Tag = "NETMAIL";
  net.Rec.BaseTyp = MsgBaseType::FidoMsg;
  net.Rec.Typ = 'N';
  net.Rec.Path = home_ + "netmail";
  Put(net, "an Hans", MsgAttr::Local, {2, 240, 5, 0});
  EXPECT_TRUE(engine_->IsNetmailFolderArea(net));
  engine_->ScanArea(&net, 1, 65535);
  EXPECT_EQ(Attrs(net).size(), 1u);
  EXPECT_FALSE(Attrs(net)[0] & MsgAttr::Scanned);
}

TEST_F(ScanArea, NothingIsMarkedWhenTheExportCannotBeMadeDurable) {
  // Packets go to the temporary outbound; the outbound itself cannot be
  // flushed, so the export is not known to be on the disk.
  engine_->TmpOutBound = home_ + "out/";
  engine_->OutBound = home_ + "missing/";
  Put(echo_, "neu");
  EXPECT_FALSE(engine_->ScanArea(&echo_, 1, 65535));
  EXPECT_EQ(Received(a_).size(), 1u);
  EXPECT_FALSE(Attrs(echo_)[0] & MsgAttr::Scanned);
  // Once the outbound is there again, the message goes out (again) and is marked.
  fs::create_directories(root_ / "missing");
  EXPECT_TRUE(engine_->ScanArea(&echo_, 1, 65535));
  EXPECT_EQ(Received(a_).size(), 2u);
  EXPECT_TRUE(Attrs(echo_)[0] & MsgAttr::Scanned);
}

TEST_F(ScanArea, CorrectAkaSendsUnderTheAreasAddress) {
  echo_.SetFlag(AreaFlag::CorrectAka, true);
  echo_.Rec.MainAka = {2, 240, 101, 0};
  Put(echo_, "falsche Adresse");
  engine_->ScanArea(&echo_, 1, 65535);
  const auto texts = Received(a_);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(Has(texts[0], "\x01MSGID: 2:240/101 ")) << texts[0];
  EXPECT_TRUE(Has(texts[0], "(2:240/101)\r")) << texts[0];
}

// The unit on its own: an area's base, the run faked.
class AreaScanUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    area_.Rec.Tag = "TEST.ECHO";
    area_.Rec.BaseTyp = MsgBaseType::Jam;
    area_.Rec.Typ = AreaKind::Echomail;
    area_.Rec.Path = dir_ / "echo";
    area_.Rec.MainAka = kOwn;
    area_.Links = {&link_};
  }
  void Put(const std::string& body) {
    auto base = OpenOrCreateMsgBase(area_.Rec.BaseTyp, area_.Rec.Path, 0);
    ASSERT_TRUE(base);
    TMemMsg m;
    m.Clear(MsgType::Echomail);
    m.SetFrom("Susi Sorglos");
    m.SetOrig(kOwn);
    m.SetAttr(MsgAttr::Local, true);
    m.PutString(body + "\r");
    base->WriteMsg(&m);
    CloseMsgBase(base);
  }
  std::string Scanned() {
    std::string marks;
    auto base = OpenMsgBase(area_.Rec.BaseTyp, area_.Rec.Path, 0);
    TMemMsg m;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      base->ReadMsg(&m);
      marks += (m.Header.Attr & MsgAttr::Scanned) ? '+' : '-';
    }
    CloseMsgBase(base);
    return marks;
  }
  bool Scan() {
    TLocalExport exporter(outlet_, akas_, netmailPath_, false, netmails_, outlet_.serials);
    return TAreaScan(outlet_, exporter, netmailPath_, MsgBaseType::FidoMsg, outlet_.openFiles,
                     outlet_.maxFilesOpen, kDefaultMsgBufSize)
        .Scan(area_, 1, 65535);
  }

  static constexpr TNodeAddr kOwn{2, 240, 100, 0};
  platform::ScratchDirForTests dir_;
  TLink link_;
  TArea area_;
  TFakeScanOutlet outlet_;
  const std::vector<TNodeAddr> akas_{kOwn};
  const std::string netmailPath_ = dir_ / "netmail/";
  uint32_t netmails_ = 0;
};

TEST_F(AreaScanUnit, NewLocalMessagesGoOutOnceAndAreMarkedWhenTheirSyncSucceeded) {
  Put("neu");
  Put("auch neu");
  EXPECT_TRUE(Scan());
  ASSERT_EQ(outlet_.sent.size(), 2u);
  EXPECT_TRUE(Has(outlet_.sent[0].second, "neu\r"));
  EXPECT_TRUE(Has(outlet_.sent[1].second, "auch neu\r"));
  EXPECT_EQ(Scanned(), "++");
  EXPECT_FALSE(outlet_.buffered) << "the run's setting is given back";
  EXPECT_EQ(outlet_.forwardMark, -1);
  EXPECT_EQ(outlet_.packetCloses, 1);
  outlet_.sent.clear();
  EXPECT_TRUE(Scan());
  EXPECT_TRUE(outlet_.sent.empty());
}

TEST_F(AreaScanUnit, WhatIsNotOnTheDiskStaysUnmarkedForTheNextScan) {
  Put("neu");
  outlet_.syncOk = false;
  EXPECT_FALSE(Scan());
  EXPECT_EQ(Scanned(), "-");
  outlet_.syncOk = true;
  EXPECT_TRUE(Scan());
  EXPECT_EQ(outlet_.sent.size(), 2u);
  EXPECT_EQ(Scanned(), "+");
}

// The files of the folder open now, but for those of messages still being read.
size_t OpenFilesIn(const std::string& folder) {
  size_t open = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target.parent_path() == fs::path(folder)) ++open;
  }
  return open;
}

// A *.MSG folder's messages keep the files they were read from open for
// their marks, as many as the open-file budget leaves room for; the others
// are opened again. The budget is as it was afterwards.
TEST_F(AreaScanUnit, MessageFilesWaitForTheirMarksOpenAsFarAsTheBudgetAllows) {
  area_.Rec.BaseTyp = MsgBaseType::FidoMsg;
  area_.Rec.Path = dir_ / "echo/";
  struct Case {
    uint16_t maxFilesOpen;
    size_t heldAtSync;
  };
  // The base, the link's packet and what the scan holds anyway take 15 of
  // the budget, what it reads ahead half of the rest, the marks half of
  // what is left then.
  for (const Case& c : {Case{200, 5}, Case{30, 4}, Case{16, 0}}) {
    SCOPED_TRACE(c.maxFilesOpen);
    fs::remove_all(dir_ / "echo");
    for (int n = 1; n <= 5; ++n) Put("Nummer " + std::to_string(n));
    outlet_.maxFilesOpen = c.maxFilesOpen;
    size_t heldAtSync = 99;
    outlet_.onSync = [&] { heldAtSync = OpenFilesIn(dir_ / "echo"); };
    EXPECT_TRUE(Scan());
    EXPECT_EQ(heldAtSync, c.heldAtSync);
    EXPECT_EQ(Scanned(), "+++++");
    EXPECT_EQ(outlet_.openFiles.Held(), 0);
  }
}

// Another program renumbers the folder while the exports are synced: the
// mark goes to the file that was read and sent, not to a new file that took
// its name, which was never sent and goes out with the next scan.
TEST_F(AreaScanUnit, AMessageRenumberedWhileItsExportSyncsIsMarkedWhereItWent) {
  area_.Rec.BaseTyp = MsgBaseType::FidoMsg;
  area_.Rec.Path = dir_ / "echo/";
  Put("erste");
  Put("zweite");
  const std::string first = dir_ / "echo/1.msg";
  const std::string moved = dir_ / "echo/7.msg";
  bool renumbered = false;
  outlet_.onSync = [&] {
    if (std::exchange(renumbered, true)) return;
    fs::rename(first, moved);
    fs::copy_file(moved, first);
  };
  EXPECT_TRUE(Scan());
  EXPECT_EQ(outlet_.sent.size(), 2u);
  EXPECT_EQ(Scanned(), "-++") << "1.msg is new, 2.msg and 7.msg went out";
  outlet_.sent.clear();
  EXPECT_TRUE(Scan());
  ASSERT_EQ(outlet_.sent.size(), 1u);
  EXPECT_TRUE(Has(outlet_.sent[0].second, "erste\r")) << outlet_.sent[0].second;
}

// An editor rewrites a message in place while its export is being made
// durable: what went out is what was read, not what the file holds now, so
// the file is left unmarked and its new text goes out with the next scan.
// So whether the scan kept the file it read open for the mark (budget 200)
// or, without room for that, opens it again (budget 16). A reader that only
// counts the message read and marks it so has not changed it.
TEST_F(AreaScanUnit, AMessageRewrittenInPlaceAfterItWasReadIsLeftForTheNextScan) {
  area_.Rec.BaseTyp = MsgBaseType::FidoMsg;
  area_.Rec.Path = dir_ / "echo/";
  const fs::path second = dir_ / "echo/2.msg";
  // The same file and length, another text.
  auto editText = [](std::string& bytes) { bytes.replace(bytes.find("zweite"), 6, "ZWEITE"); };
  // Times read (offset 164) and the Read attribute (0x04 at 186).
  auto countRead = [](std::string& bytes) {
    ++bytes[164];
    bytes[186] = static_cast<char>(bytes[186] | 0x04);
  };
  struct Case {
    uint16_t maxFilesOpen;
    std::function<void(std::string&)> change;
    const char* marked;
    const char* sentNext;  // by the next scan; "": nothing
  };
  const Case cases[] = {{200, editText, "+-+", "ZWEITE\r"}, {16, editText, "+-+", "ZWEITE\r"},
                        {200, countRead, "+++", ""}, {16, countRead, "+++", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxFilesOpen) + " " + c.marked);
    fs::remove_all(dir_ / "echo");
    outlet_.sent.clear();
    Put("erste");
    Put("zweite");
    Put("dritte");
    outlet_.maxFilesOpen = c.maxFilesOpen;
    bool changed = false;
    outlet_.onSync = [&] {
      if (std::exchange(changed, true)) return;
      std::string bytes = testfiles::ReadText(second);
      c.change(bytes);
      std::fstream file(second, std::ios::in | std::ios::out | std::ios::binary);
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    EXPECT_TRUE(Scan());
    EXPECT_EQ(outlet_.sent.size(), 3u);
    EXPECT_EQ(Scanned(), c.marked);
    outlet_.sent.clear();
    EXPECT_TRUE(Scan());
    ASSERT_EQ(outlet_.sent.size(), *c.sentNext ? 1u : 0u);
    if (*c.sentNext) {
      EXPECT_TRUE(Has(outlet_.sent[0].second, c.sentNext)) << outlet_.sent[0].second;
    }
    EXPECT_EQ(Scanned(), "+++");
  }
  outlet_.onSync = nullptr;
}

// The process's soft limit of open files lowered for a test, and given back.
class FileLimit {
 public:
  explicit FileLimit(rlim_t files) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = files;
    set_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~FileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  bool Set() const { return set_; }

 private:
  rlimit saved_{};
  bool set_ = false;
};

// Whoever started the run allowed fewer open files than its budget says
// (a limit of 64, the budget 1000): the scan keeps within the limit, so no
// descriptor is refused and every message goes out and is marked.
TEST_F(AreaScanUnit, TheScanKeepsWithinTheProcesssLimitOfOpenFiles) {
  area_.Rec.BaseTyp = MsgBaseType::FidoMsg;
  area_.Rec.Path = dir_ / "echo/";
  constexpr size_t kMessages = 300;
  for (size_t n = 1; n <= kMessages; ++n) Put("Nummer " + std::to_string(n));
  outlet_.maxFilesOpen = 1000;
  const uint64_t refused = platform::DescriptorShortages();
  bool scanned = false;
  {
    FileLimit limit(64);
    ASSERT_TRUE(limit.Set());
    scanned = Scan();
  }
  EXPECT_TRUE(scanned);
  EXPECT_EQ(platform::DescriptorShortages(), refused) << "descriptors were refused";
  EXPECT_EQ(outlet_.sent.size(), kMessages);
  EXPECT_EQ(Scanned(), std::string(kMessages, '+'));
  EXPECT_TRUE(outlet_.reports.empty());
}

// Two descriptors left, fewer than the scan needs: the area is not
// scanned, and that is an error that names it and makes the run end with
// 8; nothing is marked, and the next scan sends it. A scan as usual comes
// first: the sanitizers check each type once, through a pipe they could
// not open later.
TEST_F(AreaScanUnit, RunningOutOfDescriptorsIsAnErrorNamingTheArea) {
  area_.Rec.BaseTyp = MsgBaseType::FidoMsg;
  area_.Rec.Path = dir_ / "echo/";
  Put("erste");
  Put("zweite");
  EXPECT_TRUE(Scan());
  Put("dritte");
  Put("vierte");
  const uint16_t exitLevel = ExitLevel;
  ExitLevel = 0;
  bool scanned = true;
  {
    FileLimit limit(64);
    ASSERT_TRUE(limit.Set());
    std::vector<platform::File> fillers;
    for (;;) {
      platform::File filler;
      if (filler.Open("/dev/null", platform::OpenMode::kRead) != platform::kOsOk) break;
      fillers.push_back(std::move(filler));
    }
    ASSERT_GE(fillers.size(), 2u);
    fillers.resize(fillers.size() - 2);
    scanned = Scan();
  }
  const uint16_t runExit = std::exchange(ExitLevel, exitLevel);
  EXPECT_FALSE(scanned);
  EXPECT_EQ(runExit & ExitBit::Failed, ExitBit::Failed);
  ASSERT_EQ(outlet_.reports.size(), 1u);
  EXPECT_TRUE(Has(outlet_.reports[0], "TEST.ECHO (" + area_.Rec.Path + "): zu viele Dateien offen"))
      << outlet_.reports[0];
  EXPECT_EQ(Scanned(), "++--");
  outlet_.reports.clear();
  EXPECT_TRUE(Scan());
  EXPECT_EQ(outlet_.sent.size(), 4u);
  EXPECT_EQ(Scanned(), "++++");
  EXPECT_TRUE(outlet_.reports.empty());
}

// The scan holds a *.MSG folder from its walk to its last mark, so the
// cleaner, which holds it to renumber the files, waits until every mark is
// made; a scan waits for the cleaner likewise.
TEST_F(AreaScanUnit, TheScanHoldsAMsgFolderAgainstTheCleanerUntilItsMarksAreMade) {
  area_.Rec.BaseTyp = MsgBaseType::FidoMsg;
  area_.Rec.Path = dir_ / "echo/";
  Put("erste");
  Put("zweite");
  TFidoMsgBase cleaner;
  cleaner.SetPath(area_.Rec.Path);
  ASSERT_EQ(cleaner.Open(), 0);
  bool heldAtSync = false;
  outlet_.onSync = [&] {
    heldAtSync = !cleaner.HoldFolder(1);
    cleaner.Close();
  };
  EXPECT_TRUE(Scan());
  EXPECT_TRUE(heldAtSync) << "the cleaner could renumber the files while marks waited";
  EXPECT_TRUE(cleaner.HoldFolder(1)) << "the scan let go of the folder";
  Put("dritte");
  outlet_.onSync = nullptr;
  outlet_.sent.clear();
  // The cleaner renumbers the folder and lets go while the scan waits.
  std::future<bool> scan = std::async(std::launch::async, [&] { return Scan(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  fs::remove(dir_ / "echo/1.msg");
  fs::rename(dir_ / "echo/3.msg", dir_ / "echo/1.msg");
  cleaner.Close();
  EXPECT_TRUE(scan.get());
  ASSERT_EQ(outlet_.sent.size(), 1u);
  EXPECT_TRUE(Has(outlet_.sent[0].second, "dritte\r"));
  EXPECT_EQ(Scanned(), "++");
}

// Areas whose marks are writes into their messages' files share a batch:
// their exports go to the disk with one sync, and each folder stays held
// against the cleaner until its messages are marked. An area marked
// through its base (JAM) ends the batch with its walk.
TEST_F(AreaScanUnit, AreasMarkedInTheirFilesShareOneSyncAndOneMarkedThroughItsBaseEndsTheBatch) {
  struct Made {
    const char* tag;
    MsgBaseType type;
    const char* folder;
  };
  std::vector<std::unique_ptr<TArea>> owned;
  std::vector<TArea*> areas;
  for (const Made& made : {Made{"MSG.A", MsgBaseType::FidoMsg, "a/"}, Made{"MSG.B", MsgBaseType::FidoMsg, "b/"},
                           Made{"JAM.C", MsgBaseType::Jam, "c"}, Made{"MSG.D", MsgBaseType::FidoMsg, "d/"}}) {
    auto area = std::make_unique<TArea>();
    area->Rec.Tag = made.tag;
    area->Rec.BaseTyp = made.type;
    area->Rec.Typ = AreaKind::Echomail;
    area->Rec.Path = dir_ / made.folder;
    area->Rec.MainAka = kOwn;
    area->Links = {&link_};
    area_.Rec.BaseTyp = made.type;
    area_.Rec.Path = area->Rec.Path;
    Put(std::string("aus ") + made.tag);
    Put(std::string("noch aus ") + made.tag);
    areas.push_back(area.get());
    owned.push_back(std::move(area));
  }
  // Room for the bases held while their marks wait.
  outlet_.maxFilesOpen = 1000;
  TFidoMsgBase cleaner;
  cleaner.SetPath(areas[0]->Rec.Path);
  ASSERT_EQ(cleaner.Open(), 0);
  std::vector<bool> heldAtSync;
  outlet_.onSync = [&] {
    heldAtSync.push_back(!cleaner.HoldFolder(1));
    cleaner.Close();
  };
  TLocalExport exporter(outlet_, akas_, netmailPath_, false, netmails_, outlet_.serials);
  const bool aborted = false;
  EXPECT_TRUE(TAreaScan(outlet_, exporter, netmailPath_, MsgBaseType::FidoMsg, outlet_.openFiles,
                        outlet_.maxFilesOpen, kDefaultMsgBufSize)
                  .ScanAreas(areas, aborted));
  EXPECT_EQ(outlet_.sent.size(), 8u);
  EXPECT_EQ(heldAtSync, (std::vector<bool>{true, false})) << "one sync for A, B and C, one for D";
  EXPECT_EQ(outlet_.packetCloses, 1);
  EXPECT_EQ(outlet_.marksHandedOn, 1) << "the last batch's marks are made while the run goes on";
  EXPECT_TRUE(outlet_.marksFinished);
  EXPECT_EQ(outlet_.openFiles.Held(), 0);
  for (TArea* area : areas) {
    area_.Rec.BaseTyp = area->Rec.BaseTyp;
    area_.Rec.Path = area->Rec.Path;
    EXPECT_EQ(Scanned(), "++") << area->Rec.Tag;
  }
}

// A packet's entry in the outbound goes to the disk with the sync of the
// first batch that wrote it; later batches flush what the packets took
// since, not their folder again, until a new packet is begun.
TEST_F(AreaScanUnit, TheOutboundFolderIsSyncedOnlyForPacketsNotSyncedBefore) {
  area_.Rec.BaseTyp = MsgBaseType::FidoMsg;
  area_.Rec.Path = dir_ / "echo/";
  for (int n = 1; n <= 3; ++n) Put("Nummer " + std::to_string(n));
  auto base = OpenMsgBase(area_.Rec.BaseTyp, area_.Rec.Path, 0);
  ASSERT_TRUE(base);
  {
    std::unique_ptr<TScanMarks> marks = outlet_.NewMarks(0);
    const std::vector<std::string> first{"/out/1.pkt", "/out/2.pkt"}, later{"/out/1.pkt", "/out/3.pkt"};
    int32_t n = 0;
    for (const auto& packets : {first, first, later}) {
      outlet_.closing = {packets, {"/out"}, {}};
      marks->Add(*base, ++n, TMsgHeader());
      EXPECT_TRUE(marks->Commit(*base));
    }
    EXPECT_TRUE(marks->Finish(*base));
  }
  CloseMsgBase(base);
  ASSERT_EQ(outlet_.synced.size(), 3u);
  const std::vector<std::string> folder{"/out"}, none{};
  EXPECT_EQ(outlet_.synced[0].directories, folder);
  EXPECT_EQ(outlet_.synced[1].directories, none) << "both packets were synced with their entries";
  EXPECT_EQ(outlet_.synced[2].directories, folder) << "a new packet";
  EXPECT_EQ(Scanned(), "+++");
}

TEST_F(AreaScanUnit, AreasWithoutReceiversAndTheNetmailFolderAreLeftAlone) {
  Put("neu");
  area_.Links.clear();
  EXPECT_TRUE(Scan());
  area_.Links = {&link_};
  area_.Rec.Typ = AreaKind::Netmail;
  area_.Rec.BaseTyp = MsgBaseType::FidoMsg;
  area_.Rec.Path = netmailPath_;
  EXPECT_TRUE(Scan());
  EXPECT_TRUE(outlet_.sent.empty());
  EXPECT_TRUE(outlet_.written.empty());
}

}  // namespace
