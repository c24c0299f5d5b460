// Scanning areas on a scratch system: which messages go out, what they carry,
// and that only what is safely out is marked.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "shared/config/processor_flags.h"
#include "shared/engine/scan_marks.h"
#include "shared/engine/scan_test_system.h"

namespace fs = std::filesystem;

namespace {

using ScanArea = ScanTestSystem;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Three messages are written; the one stored with Sent does not go out, so each link gets two, and
// all three end up with both Scanned and Sent set.
TEST_F(ScanArea, NewLocalEchomailGoesToEveryLinkOnceAndIsMarked) {
  Put(echo_, "neu");
  Put(echo_, "schon gesendet", MsgAttr::Local | MsgAttr::Sent);
  Put(echo_, "auch neu");
  // Received closes each link's packet and reads every packet in the outbound addressed to that
  // link, so the counts in later checks are cumulative.
  EXPECT_TRUE(engine_->ScanArea(&echo_, 1, 65535));

  for (TLink* link : {a_, b_}) {
    const auto texts = Received(link);
    ASSERT_EQ(texts.size(), 2u);
    const std::string& t = texts[0];
    EXPECT_TRUE(t.starts_with("AREA:TEST.ECHO\r")) << t;
    EXPECT_TRUE(Has(t, "\x01MSGID: 2:240/100 ")) << t;
    EXPECT_TRUE(Has(t, "\x01TID: Tavrix " + ProgVersion + "\r")) << t;
    // Either tearline form is accepted: with or without a trailing space after the three dashes.
    EXPECT_TRUE(Has(t, "neu\r--- \r * Origin: Testsystem (2:240/100)\r") ||
                Has(t, "neu\r---\r * Origin: Testsystem (2:240/100)\r")) << t;
    // SEEN-BY lists both links and the own system, net 240 written once and then nodes 1, 2 and
    // 100.
    EXPECT_TRUE(Has(t, "SEEN-BY: 240/1 2 100\r")) << t;
    EXPECT_TRUE(Has(t, "\x01PATH: 240/100\r")) << t;
    EXPECT_TRUE(Has(texts[1], "auch neu\r"));
  }
  const auto attrs = Attrs(echo_);
  ASSERT_EQ(attrs.size(), 3u);
  for (TMsgAttr a : attrs) EXPECT_TRUE(a & MsgAttr::Scanned) << std::hex << a;
  for (TMsgAttr a : attrs) EXPECT_TRUE(a & MsgAttr::Sent) << std::hex << a;

  // A second scan into an emptied outbound, with the links' packet names cleared, must send
  // nothing, which shows that the marks were really written.
  EXPECT_TRUE(ScanSendsNothingMore(echo_));
}

// For a MSG folder the mark is a write into each message's own file, and nothing but the Sent bit
// may change.
TEST_F(ScanArea, AMsgFolderAreaGoesOutOnceAndOnlyItsSentFlagChanges) {
  echo_.Rec.BaseTyp = 'N';
  echo_.Rec.Path = home_ + "echo/folder/";
  Put(echo_, "neu");
  Put(echo_, "schon gesendet", MsgAttr::Local | MsgAttr::Sent);
  Put(echo_, "auch neu");
  const fs::path folder = root_ / "echo/folder";
  std::vector<std::string> before;
  // The raw bytes are taken before the scan so each file can be compared byte for byte afterwards.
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
    // Only the Sent bit is or-ed into the copy; any other byte that differs makes the comparison
    // fail.
    marked[186] = static_cast<char>(marked[186] | 0x08);
    EXPECT_EQ(testfiles::ReadText(folder / (std::to_string(i + 1) + ".msg")), marked) << i;
  }
  // The message already stored with Sent is left exactly as it was.
  EXPECT_EQ(testfiles::ReadText(folder / "2.msg"), before[1]);

  EXPECT_TRUE(ScanSendsNothingMore(echo_));
}

// When a file mark cannot be written, Finish reports it and returns false, yet nothing stays
// waiting.
TEST_F(ScanArea, AMarkThatCannotBeWrittenIsReported) {
  echo_.Rec.BaseTyp = 'N';
  echo_.Rec.Path = home_ + "echo/folder/";
  Put(echo_, "neu");
  auto base = OpenMsgBase('N', echo_.Rec.Path, 0);
  ASSERT_TRUE(base);
  base->SeekMsg(1);
  TMemMsg m;
  base->ReadMsg(&m);
  TScanMarks marks(*engine_);
  marks.Add(1, m.Header);
  // The message file is gone and something that takes no write stands there.
  fs::remove(root_ / "echo/folder/1.msg");
  // A directory under the message's file name makes opening it for writing fail.
  fs::create_directory(root_ / "echo/folder/1.msg");
  EXPECT_FALSE(marks.Finish(*base));
  EXPECT_TRUE(marks.Empty());
  // The report names the count and the folder, as ReportFileMarks groups unmade marks by folder.
  EXPECT_TRUE(AnyReportContains("1 Msgs in " + echo_.Rec.Path + " nicht als gescannt markiert"));
  CloseMsgBase(base);
}

// A message one link could not take stays unmarked. The next scan sends it again to every link:
// the link that failed gets it once, and the other gets it a second time.
TEST_F(ScanArea, AMessageALinkDidNotGetStaysUnmarkedAndGoesOutAgain) {
  Put(echo_, "neu");
  // The first link's current packet is no packet: appending to it fails.
  const fs::path broken = root_ / "out/broken.pkt";
  // Sixty zero bytes are not a valid packet, so appending to it fails for link a only.
  testfiles::WriteText(broken, std::string(60, '\0'));
  a_->PacketName = broken.string();
  EXPECT_TRUE(engine_->ScanArea(&echo_, 1, 65535));
  EXPECT_TRUE(Received(a_).empty());
  EXPECT_EQ(Received(b_).size(), 1u);
  // Even with the failure, the scan itself returns true; only the mark is withheld.
  EXPECT_TRUE(AnyReportContains("fuer Link 2:240/1 fehlgeschlagen"));
  EXPECT_FALSE(Attrs(echo_)[0] & MsgAttr::Scanned);

  fs::remove(broken);
  a_->PacketName.clear();
  EXPECT_TRUE(engine_->ScanArea(&echo_, 1, 65535));
  EXPECT_EQ(Received(a_).size(), 1u);
  // Link b now holds two copies, the duplicate the export code accepts rather than leaving link a
  // without the message.
  EXPECT_EQ(Received(b_).size(), 2u);
  EXPECT_TRUE(Attrs(echo_)[0] & MsgAttr::Scanned);
}

// A batch is synced while the scan goes on: its messages are marked only
// when a later commit (or the finish) finds that sync ended.
TEST_F(ScanArea, ABatchIsMarkedOnlyOnceItsSyncHasEnded) {
  // A MSG folder is used so the marks are file marks and the bytes can be checked right after each
  // commit.
  echo_.Rec.BaseTyp = 'N';
  echo_.Rec.Path = home_ + "echo/folder/";
  for (const char* body : {"eins", "zwei", "drei"}) Put(echo_, body);
  auto base = OpenMsgBase('N', echo_.Rec.Path, 0);
  ASSERT_TRUE(base);
  TScanMarks marks(*engine_);
  auto exportMsg = [&](int32_t n) {
    TMemMsg m;
    base->SeekMsg(n);
    base->ReadMsg(&m);
    const TMsgHeader stored = m.Header;
    ASSERT_TRUE(engine_->ExportLocalMsg(&echo_, &m, false));
    marks.Add(n, stored);
  };
  auto scanned = [&] {
    std::vector<bool> flags;
    for (TMsgAttr a : Attrs(echo_)) flags.push_back((a & MsgAttr::Scanned) != 0);
    return flags;
  };
  exportMsg(1);
  exportMsg(2);
  // The first commit starts the sync of messages 1 and 2 and marks nothing yet.
  EXPECT_TRUE(marks.Commit(*base));
  EXPECT_EQ(scanned(), (std::vector<bool>{false, false, false}));
  // The link already has both messages, because the commit flushed the buffered packets to their
  // files.
  EXPECT_EQ(Received(a_).size(), 2u);
  exportMsg(3);
  EXPECT_TRUE(marks.Commit(*base));
  // The second commit finds the first batch's sync ended and marks it, while message 3 waits for
  // its own sync.
  EXPECT_EQ(scanned(), (std::vector<bool>{true, true, false}));
  // A walk over the base goes on behind the message it was at.
  EXPECT_EQ(base->CurrentMsgNum(), 3);
  // Finish waits for the last sync and marks message 3, so nothing is left waiting.
  EXPECT_TRUE(marks.Finish(*base));
  EXPECT_EQ(scanned(), (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(marks.Empty());
  CloseMsgBase(base);
  // Link b's packet is read only after the marks are gone, and it shows all three messages.
  EXPECT_EQ(Received(b_).size(), 3u);
}

// A file-size limit stands in for a full outbound: the links' buffered
// packets cannot take what waits when the commit flushes them.
TEST_F(ScanArea, MessagesFromTheFirstOneALinkLostStayUnmarkedAndGoOutAgain) {
  // The short message is first, so the file-size limit can cut what follows it and show exactly
  // where the loss begins.
  echo_.Rec.BaseTyp = 'N';
  echo_.Rec.Path = home_ + "echo/folder/";
  Put(echo_, "kurz");
  Put(echo_, std::string(5000, 'x'));
  Put(echo_, std::string(5000, 'y'));
  auto base = OpenMsgBase('N', echo_.Rec.Path, 0);
  ASSERT_TRUE(base);
  {
    // The inner scope ends the marks object before the checks, so the settings it changed, such as
    // buffering, are given back.
    TScanMarks marks(*engine_);
    TMemMsg m;
    for (int32_t n = 1; n <= 3; ++n) {
      base->SeekMsg(n);
      base->ReadMsg(&m);
      const TMsgHeader stored = m.Header;
      ASSERT_TRUE(engine_->ExportLocalMsg(&echo_, &m, false));
      marks.Add(n, stored);
    }
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ is ignored so that writing past the limit fails with an error instead of ending the
    // test process; the old handler and limit are restored right after Finish.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // 2000 bytes leave room for the packet header and the short message but not for a 5000-byte
    // one.
    limited.rlim_cur = 2000;  // the header and the short message
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool committed = marks.Finish(*base);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(committed);
  }
  CloseMsgBase(base);
  // Once the marks object is gone, the link packets are no longer buffered.
  EXPECT_FALSE(engine_->BufferedLinkPackets);
  EXPECT_TRUE(Reported("Export nicht gesichert, 2 Msgs bleiben ungescannt"));
  const auto attrs = Attrs(echo_);
  ASSERT_EQ(attrs.size(), 3u);
  // The message written before the limit was hit is marked; the two lost ones stay unscanned.
  EXPECT_TRUE(attrs[0] & MsgAttr::Scanned);
  EXPECT_FALSE(attrs[1] & MsgAttr::Scanned);
  EXPECT_FALSE(attrs[2] & MsgAttr::Scanned);
  for (TLink* link : {a_, b_}) {
    const auto texts = Received(link);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(Has(texts[0], "kurz\r"));
  }

  // The rescan sends only the two unmarked messages; each link reads three because the earlier
  // packet with the short message is still in the outbound.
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
  // Range 2..4 reads three messages, so the first and the fifth are neither sent nor marked.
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

// Each kind fails for its own reason: L has links but exports nothing, B and D have no links and
// no receivers, and E without links has no one to send to.
TEST_F(ScanArea, AreasThatSendNothingStayUntouched) {
  struct Case {
    char kind;
    bool linked;
  } cases[] = {{'L', true}, {'B', false}, {'D', false}, {'E', false}};
  for (const Case& c : cases) {
    echo_.Rec.Typ = c.kind;
    echo_.Links.clear();
    if (c.linked) echo_.Links = {a_, b_};
    // Each case gets its own base path, so the check of one message sees only the message written
    // for that case.
    echo_.Rec.Path = home_ + "echo/" + c.kind + (c.linked ? "l" : "");
    Put(echo_, "lokal");
    engine_->ScanArea(&echo_, 1, 65535);
    EXPECT_TRUE(Received(a_).empty()) << c.kind;
    const auto attrs = Attrs(echo_);
    ASSERT_EQ(attrs.size(), 1u);
    EXPECT_FALSE(attrs[0] & MsgAttr::Scanned) << c.kind;
  }
}

// A local netmail is copied into the netmail folder with INTL, MSGID and PID set. The copy keeps
// Local and Private, takes KillSent from the processor flag, and loses Read and Sent, even though
// the original was stored with Read.
TEST_F(ScanArea, LocalNetmailGoesIntoTheNetmailFolder) {
  TArea net;
  net.Rec.Tag = "LOKAL.NETMAIL";
  net.Rec.BaseTyp = 'N';
  net.Rec.Typ = 'N';
  net.Rec.Path = home_ + "local/";
  net.Rec.MainAka = {2, 240, 100, 0};
  engine_->SetFlag(ProcessorFlag::KillSentNM, true);
  Put(net, "Hallo Hans", MsgAttr::Local | MsgAttr::Read, {2, 240, 5, 0});
  EXPECT_TRUE(engine_->ScanArea(&net, 1, 65535));

  auto folder = OpenMsgBase('N', home_ + "netmail/", 0);
  ASSERT_TRUE(folder);
  folder->SeekMsg(1);
  ASSERT_TRUE(folder->Found());
  TMemMsg m;
  folder->ReadMsg(&m);
  const std::string t(m.TextView());
  // INTL names the destination first and then the origin.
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
  // Exactly one copy is in the folder.
  EXPECT_FALSE(folder->Found());
  CloseMsgBase(folder);
  // The source message is marked only after its copy was written to the folder.
  EXPECT_TRUE(Attrs(net)[0] & MsgAttr::Scanned);
}

TEST_F(ScanArea, TheNetmailFolderIsNotCopiedIntoItself) {
  TArea net;
  net.Rec.Tag = "NETMAIL";
  net.Rec.BaseTyp = 'N';
  net.Rec.Typ = 'N';
  // The path has no trailing slash, unlike the engine's netmail path; canonical comparison still
  // recognises the folder.
  net.Rec.Path = home_ + "netmail";
  Put(net, "an Hans", MsgAttr::Local, {2, 240, 5, 0});
  EXPECT_TRUE(engine_->IsNetmailFolderArea(net));
  engine_->ScanArea(&net, 1, 65535);
  EXPECT_EQ(Attrs(net).size(), 1u);
  // The area is skipped altogether: no copy is made and nothing is marked.
  EXPECT_FALSE(Attrs(net)[0] & MsgAttr::Scanned);
}

TEST_F(ScanArea, NothingIsMarkedWhenTheExportCannotBeMadeDurable) {
  // Packets go to the temporary outbound; the outbound itself cannot be
  // flushed, so the export is not known to be on the disk.
  engine_->TmpOutBound = home_ + "out/";
  // With the outbound missing, its sync fails even though the packets were written, so the scan
  // returns false.
  engine_->OutBound = home_ + "missing/";
  Put(echo_, "neu");
  EXPECT_FALSE(engine_->ScanArea(&echo_, 1, 65535));
  // The packet itself was written, yet the message stays unmarked because its export is not known
  // to be on the disk.
  EXPECT_EQ(Received(a_).size(), 1u);
  EXPECT_FALSE(Attrs(echo_)[0] & MsgAttr::Scanned);
  // Once the outbound is there again, the message goes out (again) and is marked.
  fs::create_directories(root_ / "missing");
  EXPECT_TRUE(engine_->ScanArea(&echo_, 1, 65535));
  // Once the outbound is there, the message is sent a second time and marked.
  EXPECT_EQ(Received(a_).size(), 2u);
  EXPECT_TRUE(Attrs(echo_)[0] & MsgAttr::Scanned);
}

TEST_F(ScanArea, CorrectAkaSendsUnderTheAreasAddress) {
  // With CorrectAka set, the area's own address replaces the 2:240/100 the message was written
  // with, in both the MSGID and the origin line.
  echo_.SetFlag(AreaFlag::CorrectAka, true);
  echo_.Rec.MainAka = {2, 240, 101, 0};
  Put(echo_, "falsche Adresse");
  engine_->ScanArea(&echo_, 1, 65535);
  const auto texts = Received(a_);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(Has(texts[0], "\x01MSGID: 2:240/101 ")) << texts[0];
  EXPECT_TRUE(Has(texts[0], "(2:240/101)\r")) << texts[0];
}

}  // namespace
