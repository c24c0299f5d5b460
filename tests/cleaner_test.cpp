// Runs of the cleaner txrcln2 on a home directory of its own: PACK purges
// JAM, Squish, Hudson and *.MSG bases by count and age, renumbers them and
// carries the lastread pointers over, copying each kept message as it is
// stored; PACKONE packs one area; LINK writes the reply chains of MSGID and
// REPLY into the headers as each format keeps them; a failed start or a
// failed pack exits with 8. The bases are read back with our own readers,
// byte by byte, and (JAM) with the independent reader fidonet-jam.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_codec.h"
#include "shared/msgbase/hudson_fixture_for_tests.h"
#include "shared/msgbase/hudson_format.h"
#include "shared/msgbase/jam_fixture_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/squish_base.h"
#include "shared/msgbase/squish_fixture_for_tests.h"
#include "shared/msgbase/test_bytes.h"
#include "support/znlib/zndate.h"
#include "tests/support/fidonet_jam_peer.h"
#include "tests/support/peer_required.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using testfiles::Has;
using testfiles::ReadText;
using testfiles::WriteText;

std::string Le32(std::initializer_list<uint32_t> values) {
  bytes::Writer w;
  for (uint32_t v : values) w.u32(v);
  return std::string(w.data().begin(), w.data().end());
}

std::vector<uint32_t> Read32(const std::string& data) {
  std::vector<uint32_t> v;
  bytes::Reader r(data);
  for (size_t i = 0; i < data.size() / 4; ++i) v.push_back(r.u32());
  return v;
}

struct Area {
  std::string tag, type, path;
  int max = 0, min = 0, days = 0, board = 0;
};

class Cleaner : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("txrcln_" + std::to_string(rd()) + std::to_string(rd()));
    bin_ = root_ / "bin";
    home_ = root_ / "home";
    for (const fs::path& d : {bin_, home_ / "work", home_ / "netmail", root_ / "jam",
                              root_ / "sq", root_ / "msg", root_ / "hmb"})
      fs::create_directories(d);
    fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / "txrcln2", bin_ / "txrcln2");
    fs::copy_file(fs::path(TAVRIX_SOURCE_DIR) / "programs" / "txrlng.cfg", bin_ / "txrlng.cfg");
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    WriteText(home_ / "txrlink.ini", "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\n");
    Ini("");
  }
  void TearDown() override { fs::remove_all(root_); }

  void Ini(const std::string& more, bool netmail = true) {
    std::string ini = "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" +
                      (home_ / "work").string() + "/\nHMBPath=" + (root_ / "hmb").string() +
                      "/\nImportLog=" + (root_ / "import.log").string() + "\n" + more;
    if (netmail) ini += "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + (home_ / "netmail").string() + "/\n";
    WriteText(home_ / "tavrix.ini", ini);
  }

  void Areas(const std::vector<Area>& areas) {
    std::string s;
    for (const Area& a : areas)
      s += "[" + a.tag + "]\nNr=" + std::to_string(a.board) + "\nPath=" + a.path +
           "\nBasetyp=" + a.type + "\nGroup=A\nTyp=E\nMainaka=2:240/100\nMaxMsgs=" +
           std::to_string(a.max) + "\nMinMsgs=" + std::to_string(a.min) +
           "\nDaysOld=" + std::to_string(a.days) + "\nLinkcount=0\n\n";
    WriteText(home_ / "txrarea.ini", s);
  }

  // Messages "Nachricht 1" ... "Nachricht n", written daysAgo[i] days ago
  // (0 when not given).
  void Fill(char type, const std::string& path, int n, uint16_t board = 0,
            const std::vector<int>& daysAgo = {}, const std::vector<std::string>& kludges = {}) {
    auto base = OpenOrCreateMsgBase(StoredBaseType::FromLetter(type), path, board);
    ASSERT_NE(base, nullptr) << path;
    for (int i = 1; i <= n; ++i) {
      TMemMsg m;
      m.Clear(MsgType::Echomail);
      m.SetFrom("Susi Sorglos");
      m.SetTo("Alle");
      m.SetSubject("Nachricht " + std::to_string(i));
      m.SetOrig({2, 240, 100, 0});
      if (static_cast<size_t>(i) <= daysAgo.size() && daysAgo[i - 1] > 0) {
        int16_t d, mo, y;
        zndate::DATETODMY(zndate::TODAY() - daysAgo[i - 1], d, mo, y);
        m.Header.DateWritten = {static_cast<uint16_t>(y), static_cast<uint16_t>(mo),
                                static_cast<uint16_t>(d), 12, 0, 0};
      }
      if (static_cast<size_t>(i) <= kludges.size() && !kludges[i - 1].empty()) {
        const std::string& k = kludges[i - 1];
        const size_t bar = k.find('|');
        if (bar > 0) m.SetKludge("\x01MSGID:", k.substr(0, bar));
        if (bar + 1 < k.size()) m.SetKludge("\x01REPLY:", k.substr(bar + 1));
      }
      m.AppendLine("Text " + std::to_string(i));
      ASSERT_EQ(base->WriteMsg(&m), 0);
    }
    CloseMsgBase(base);
  }

  struct Seen {
    int32_t num;
    std::string subject;
    int32_t replyTo, firstReply;
  };
  std::vector<Seen> Read(char type, const std::string& path, uint16_t board = 0) {
    std::vector<Seen> seen;
    auto base = OpenMsgBase(StoredBaseType::FromLetter(type), path, board);
    if (!base) return seen;
    TMemMsg m;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      base->ReadMsg(&m);
      if (m.TestAttr(MsgAttr::Deleted)) continue;
      seen.push_back({base->CurrentMsgNum(), m.GetSubject(), m.Header.ReplyTo,
                      m.Header.FirstReply});
    }
    CloseMsgBase(base);
    return seen;
  }

  // Every message's text as our reader gives it whole.
  std::vector<std::string> Texts(char type, const std::string& path, uint16_t board = 0) {
    std::vector<std::string> texts;
    auto base = OpenMsgBase(StoredBaseType::FromLetter(type), path, board);
    if (!base) return texts;
    TMemMsg m(4'000'000);
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      base->ReadMsg(&m);
      texts.emplace_back(m.TextView());
    }
    CloseMsgBase(base);
    return texts;
  }

  // As cron runs it: in "/", without a terminal; `limits` are shell
  // commands run before it (ulimit).
  int Clean(const std::string& args, const std::string& limits = "") {
    std::string cmd = "cd / && " + limits + " TAVRIX='" + home_.string() + "'";
    cmd += " LD_LIBRARY_PATH='" + std::string(TAVRIX_BINARY_DIR) + "'";
    cmd += " '" + (bin_ / "txrcln2").string() + "' " + args + " >'" + (root_ / "out.txt").string() +
           "' 2>'" + (root_ / "err.txt").string() + "' </dev/null";
    int rc = std::system(cmd.c_str());
    out_ = ReadText(root_ / "out.txt") + ReadText(root_ / "err.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
  }

  // A JAM and a Squish area, their letters stored as given, purged to 30
  // days: only the three youngest of seven messages stay, renumbered.
  void ExpectPackedByAge(const char* jamLetter, const char* squishLetter) {
    Areas({{"JAM.ECHO", jamLetter, Jam(), 100, 0, 30}, {"SQ.ECHO", squishLetter, Squish(), 100, 0, 30}});
    const std::vector<int> ages = {90, 40, 31, 30, 29, 1, 0};
    Fill('J', Jam(), 7, 0, ages);
    Fill('S', Squish(), 7, 0, ages);
    ASSERT_EQ(Clean("PACK"), 0) << out_;
    for (char type : {'J', 'S'}) {
      const auto seen = Read(type, type == 'J' ? Jam() : Squish());
      ASSERT_EQ(seen.size(), 3u) << type << out_;
      EXPECT_EQ(seen[0].subject, "Nachricht 5");
      EXPECT_EQ(seen[0].num, 1);
      EXPECT_EQ(seen[2].subject, "Nachricht 7");
    }
  }
  std::string Jam() const { return (root_ / "jam/echo").string(); }
  std::string Squish() const { return (root_ / "sq/echo").string(); }
  std::string MsgDir() const { return (root_ / "msg").string() + "/"; }

  fs::path root_, bin_, home_;
  std::string out_;
};

TEST_F(Cleaner, PackPurgesJamByCountAndCarriesLastreadOver) {
  Areas({{"JAM.ECHO", "J", Jam(), 100}});
  Fill('J', Jam(), 150);
  // Two users: lastread 150 / high 0, and lastread 30 (a dropped message).
  WriteText(Jam() + ".jlr", Le32({0x1111, 1, 150, 0, 0x2222, 2, 30, 140}));
  ASSERT_EQ(Clean("PACK"), 0) << out_;
  const auto seen = Read('J', Jam());
  ASSERT_EQ(seen.size(), 100u) << out_;
  EXPECT_EQ(seen.front().num, 1);
  EXPECT_EQ(seen.front().subject, "Nachricht 51");
  EXPECT_EQ(seen.back().num, 100);
  EXPECT_EQ(seen.back().subject, "Nachricht 150");
  // 30 was dropped with 1..50 and none of the kept messages was read: the
  // pointer goes to the lowest a JAM pointer takes, 1.
  EXPECT_EQ(Read32(ReadText(Jam() + ".jlr")),
            (std::vector<uint32_t>{0x1111, 1, 100, 1, 0x2222, 2, 1, 90}));
  EXPECT_FALSE(fs::exists(root_ / "jam/txr_tmp.jhr"));
  EXPECT_FALSE(fs::exists(root_ / "jam/txr_tmp.rpl"));
  const std::string log = ReadText(home_ / "TAVRIX.LOG");
  EXPECT_TRUE(Has(log, "TXRCLEAN")) << log;
  EXPECT_TRUE(Has(log, "TXRClean")) << log;
}

TEST_F(Cleaner, OneOverTheLimitIsLeftAlone) {
  Areas({{"JAM.ECHO", "J", Jam(), 100}});
  Fill('J', Jam(), 101);
  ASSERT_EQ(Clean("PACK"), 0) << out_;
  const auto seen = Read('J', Jam());
  ASSERT_EQ(seen.size(), 101u);
  EXPECT_EQ(seen.front().subject, "Nachricht 1");
}

TEST_F(Cleaner, PackPurgesByAge) { ExpectPackedByAge("J", "S"); }

// An area whose letter is stored in lower case is packed as its type is.
TEST_F(Cleaner, PackTakesLowerCaseLettersAsTheirType) { ExpectPackedByAge("j", "s"); }

TEST_F(Cleaner, SquishLastreadFollowsAndZeroStays) {
  Areas({{"SQ.ECHO", "S", Squish(), 10}});
  Fill('S', Squish(), 20);
  WriteText(Squish() + ".sql", Le32({15, 0, 20, 3}));
  ASSERT_EQ(Clean("PACK /SQUISH"), 0) << out_;
  const auto seen = Read('S', Squish());
  ASSERT_EQ(seen.size(), 10u) << out_;
  EXPECT_EQ(seen.front().subject, "Nachricht 11");
  // 3 lies among the dropped messages: the kept ones are all unread.
  EXPECT_EQ(Read32(ReadText(Squish() + ".sql")), (std::vector<uint32_t>{5, 0, 10, 0}));
}

// The toss trims a full Squish base by deleting its oldest messages, whose
// numbers (the identifiers) then no longer start at 1.
TEST_F(Cleaner, SquishTrimmedAtTheFrontIsPurgedToItsLimit) {
  Areas({{"SQ.ECHO", "S", Squish(), 5}});
  Fill('S', Squish(), 30);
  {
    auto base = OpenMsgBase(MsgBaseType::Squish, Squish(), 0);
    ASSERT_NE(base, nullptr);
    for (uint32_t uid = 1; uid <= 10; ++uid)
      ASSERT_TRUE(static_cast<TSquishBase&>(*base).KillMsg(uid)) << uid;
    CloseMsgBase(base);
  }
  ASSERT_EQ(Clean("PACK"), 0) << out_;
  const auto seen = Read('S', Squish());
  ASSERT_EQ(seen.size(), 5u) << out_;
  EXPECT_EQ(seen.front().subject, "Nachricht 26");
  EXPECT_EQ(seen.front().num, 1);
  EXPECT_EQ(seen.back().subject, "Nachricht 30");
}

// A Squish base written by another program: its control lines are counted
// by the control length, without a 0 byte at their end. PACK keeps each
// message's first text line a text line.
TEST_F(Cleaner, SquishControlInformationWithoutItsZeroByteIsPackedIntact) {
  Areas({{"SQ.ECHO", "S", Squish(), 2}});
  std::vector<squish_fixture::Msg> msgs;
  for (int i = 1; i <= 4; ++i)
    msgs.push_back({"\x01MSGID: 2:240/5 0000000" + std::to_string(i) + "\x01PID: Fremd 1.0",
                    "Erste Zeile " + std::to_string(i) + "\rZweite Zeile\r", "Nachricht " + std::to_string(i)});
  ASSERT_TRUE(squish_fixture::WriteBase(Squish(), msgs));
  ASSERT_EQ(Clean("PACK /SQUISH"), 0) << out_;
  auto base = OpenMsgBase(MsgBaseType::Squish, Squish(), 0);
  ASSERT_NE(base, nullptr);
  std::vector<std::string> texts;
  TMemMsg m;
  for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
    ASSERT_EQ(base->ReadMsg(&m), 0);
    texts.emplace_back(m.TextView());
  }
  CloseMsgBase(base);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "\x01MSGID: 2:240/5 00000003\r\x01PID: Fremd 1.0\rErste Zeile 3\rZweite Zeile\r",
                       "\x01MSGID: 2:240/5 00000004\r\x01PID: Fremd 1.0\rErste Zeile 4\rZweite Zeile\r"}))
      << out_;
}

// Areas whose base was never written (a bad or a duplicate area before its
// first message) are no error for PACK and LINK.
TEST_F(Cleaner, AreasWithoutABaseYetAreNoError) {
  Areas({{"JAM.ECHO", "J", Jam(), 10}, {"BAD", "J", (root_ / "jam" / "bad").string(), 10},
         {"DUPES", "S", (root_ / "sq" / "dupes").string(), 10}, {"NEU", "N", MsgDir() + "neu/", 10}});
  Fill('J', Jam(), 20);
  ASSERT_EQ(Clean("PACK LINK"), 0) << out_;
  EXPECT_EQ(Read('J', Jam()).size(), 10u) << out_;
  EXPECT_FALSE(Has(out_, "Fehler beim")) << out_;
  EXPECT_FALSE(Has(ReadText(home_ / "TAVRIX.LOG"), "Fehler beim")) << ReadText(home_ / "TAVRIX.LOG");
}

TEST_F(Cleaner, FormatSwitchLimitsThePack) {
  Areas({{"JAM.ECHO", "J", Jam(), 10}, {"SQ.ECHO", "S", Squish(), 10}});
  Fill('J', Jam(), 20);
  Fill('S', Squish(), 20);
  ASSERT_EQ(Clean("PACK /JAM"), 0) << out_;
  EXPECT_EQ(Read('J', Jam()).size(), 10u);
  EXPECT_EQ(Read('S', Squish()).size(), 20u);
}

// Every user's record of the LASTREAD file follows the new numbers (the
// word behind each number stays as stored).
TEST_F(Cleaner, FidoMsgFolderIsRenumbered) {
  Areas({{"MSG.ECHO", "N", MsgDir(), 3}});
  Fill('N', MsgDir(), 12);
  // Users 0 to 4: at 11, at 12, at a purged message, nowhere, at the first kept.
  bytes::Writer lastread;
  for (uint16_t n : {11, 12, 5, 0, 10}) {
    lastread.u16(n);
    lastread.u16(0x1234);
  }
  WriteText(MsgDir() + "LASTREAD", std::string(lastread.data().begin(), lastread.data().end()));
  ASSERT_EQ(Clean("PACK"), 0) << out_;
  const auto seen = Read('N', MsgDir());
  ASSERT_EQ(seen.size(), 3u) << out_;
  EXPECT_EQ(seen[0].subject, "Nachricht 10");
  EXPECT_EQ(seen[2].num, 3);
  EXPECT_FALSE(fs::exists(root_ / "msg/4.msg"));
  EXPECT_EQ(Read32(ReadText(MsgDir() + "LASTREAD")),
            (std::vector<uint32_t>{0x12340002, 0x12340003, 0x12340000, 0x12340000, 0x12340001}));
  auto base = OpenMsgBase(MsgBaseType::FidoMsg, MsgDir(), 0);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->GetLastRead(0), 2);
  EXPECT_EQ(base->GetLastRead(1), 3);
  CloseMsgBase(base);
}

// Daysold alone ages the mail of every format: of seven messages the three
// younger than 30 days stay, renumbered from 1.
TEST_F(Cleaner, DaysoldAgesEveryFormatWithoutMaxmsgs) {
  const std::string hmb = (root_ / "hmb").string() + "/";
  Areas({{"JAM.ECHO", "J", Jam(), 0, 0, 30},
         {"SQ.ECHO", "S", Squish(), 0, 0, 30},
         {"MSG.ECHO", "N", MsgDir(), 0, 0, 30},
         {"HMB.EINS", "H", "", 0, 0, 30, 1}});
  const std::vector<int> ages = {90, 40, 31, 30, 29, 1, 0};
  const struct {
    char type;
    std::string path;
    uint16_t board;
  } cases[] = {{'J', Jam(), 0}, {'S', Squish(), 0}, {'N', MsgDir(), 0}, {'H', hmb, 1}};
  for (const auto& c : cases) Fill(c.type, c.path, 7, c.board, ages);
  ASSERT_EQ(Clean("PACK"), 0) << out_;
  for (const auto& c : cases) {
    const auto seen = Read(c.type, c.path, c.board);
    ASSERT_EQ(seen.size(), 3u) << c.type << out_;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(seen[i].num, static_cast<int32_t>(i + 1)) << c.type;
      EXPECT_EQ(seen[i].subject, "Nachricht " + std::to_string(5 + i)) << c.type;
    }
  }
}

TEST_F(Cleaner, HudsonBoardsArePurgedAndTheBaseRebuilt) {
  const std::string hmb = (root_ / "hmb").string() + "/";
  Areas({{"HMB.EINS", "H", "", 5, 0, 0, 1}, {"HMB.ZWEI", "H", "", 0, 0, 30, 2}});
  Fill('H', hmb, 8, 1);
  Fill('H', hmb, 4, 2, {60, 45, 10, 0});
  // Board 1 numbers 1..8, board 2 numbers 9..12. A lastread record of one
  // user: board 1 at 8, board 2 at 12.
  std::string record(400, '\0');
  record[2] = 8;
  record[4] = 12;
  WriteText(hmb + "lastread.bbs", record);
  ASSERT_EQ(Clean("PACK /HMB"), 0) << out_;
  const auto one = Read('H', hmb, 1);
  ASSERT_EQ(one.size(), 5u) << out_;
  EXPECT_EQ(one.front().subject, "Nachricht 4");
  EXPECT_EQ(one.front().num, 1);
  const auto two = Read('H', hmb, 2);
  ASSERT_EQ(two.size(), 2u) << out_;
  EXPECT_EQ(two.front().subject, "Nachricht 3");
  EXPECT_EQ(two.back().num, 7);
  const std::string lastread = ReadText(hmb + "lastread.bbs");
  ASSERT_EQ(lastread.size(), 400u);
  EXPECT_EQ(lastread[2], 5);
  EXPECT_EQ(lastread[4], 7);
  EXPECT_TRUE(fs::exists(hmb + "msghdr.bak") || fs::exists(hmb + "MSGHDR.bak"));
}

TEST_F(Cleaner, HudsonWithinItsLimitsIsNotRebuilt) {
  const std::string hmb = (root_ / "hmb").string() + "/";
  Areas({{"HMB.EINS", "H", "", 50, 0, 0, 1}});
  Fill('H', hmb, 8, 1);
  ASSERT_EQ(Clean("PACK"), 0) << out_;
  EXPECT_TRUE(Has(out_, "Hudson: nichts zu tun")) << out_;
  EXPECT_EQ(Read('H', hmb, 1).size(), 8u);
  for (const auto& e : fs::directory_iterator(root_ / "hmb"))
    EXPECT_NE(e.path().extension(), ".bak") << e.path();
}

TEST_F(Cleaner, PackOneTakesOnlyTheNamedArea) {
  Areas({{"JAM.ECHO", "J", Jam(), 10}, {"SQ.ECHO", "S", Squish(), 10}});
  Fill('J', Jam(), 20);
  Fill('S', Squish(), 20);
  ASSERT_EQ(Clean("packone:sq.echo"), 0) << out_;
  EXPECT_EQ(Read('J', Jam()).size(), 20u);
  EXPECT_EQ(Read('S', Squish()).size(), 10u);
  ASSERT_EQ(Clean("PACKONE:GIBTS.NICHT"), 0);
  EXPECT_TRUE(Has(out_, "GIBTS.NICHT nicht gefunden")) << out_;
}

TEST_F(Cleaner, LinkBuildsReplyChains) {
  // A Hudson board keeps no path of its own: its base is the HMBPath.
  struct Case {
    char type;
    std::string areaPath, basePath;
    uint16_t board;
  };
  const Case cases[] = {{'J', Jam(), Jam(), 0}, {'H', "", (root_ / "hmb").string() + "/", 1}};
  int later = 0;
  for (const Case& c : cases) {
    Areas({{"THE.ECHO", std::string(1, c.type), c.areaPath, 0, 0, 0, c.board}});
    // Newer than the store the last run compiled within the same second.
    fs::last_write_time(home_ / "txrarea.ini",
                        fs::file_time_type::clock::now() + std::chrono::seconds(later += 10));
    Fill(c.type, c.basePath, 4, c.board, {},
         {"2:240/5 00000001|", "2:240/6 00000002|2:240/5 00000001",
          "2:240/7 00000003|2:240/6 00000002", "|"});
    ASSERT_EQ(Clean("LINK"), 0) << out_;
    EXPECT_FALSE(Has(out_, "Fehler")) << out_;
    const auto seen = Read(c.type, c.basePath, c.board);
    ASSERT_EQ(seen.size(), 4u) << c.type;
    EXPECT_EQ(seen[0].replyTo, 0) << c.type;
    EXPECT_EQ(seen[0].firstReply, 2) << c.type;
    EXPECT_EQ(seen[1].replyTo, 1) << c.type;
    EXPECT_EQ(seen[1].firstReply, 3) << c.type;
    EXPECT_EQ(seen[2].replyTo, 2) << c.type;
    EXPECT_EQ(seen[3].replyTo, 0) << c.type;
    EXPECT_EQ(seen[3].firstReply, 0) << c.type;
  }
}

TEST_F(Cleaner, LinkNewFollowsTheImportList) {
  Areas({{"JAM.ECHO", "J", Jam()}, {"SQ.ECHO", "S", Squish()}});
  const std::vector<std::string> chain = {"2:240/5 00000001|", "2:240/6 00000002|2:240/5 00000001"};
  Fill('J', Jam(), 2, 0, {}, chain);
  Fill('S', Squish(), 2, 0, {}, chain);
  WriteText(root_ / "import.log", "GIBTS.NICHT\r\nsq.echo\r\n");
  ASSERT_EQ(Clean("LINK /NEW"), 0) << out_;
  EXPECT_EQ(Read('S', Squish())[1].replyTo, 1);
  EXPECT_EQ(Read('J', Jam())[1].replyTo, 0);
}

TEST_F(Cleaner, PackWithLinkLinksTheNewNumbers) {
  Areas({{"JAM.ECHO", "J", Jam(), 2}});
  Fill('J', Jam(), 4, 0, {},
       {"", "", "2:240/5 00000001|", "2:240/6 00000002|2:240/5 00000001"});
  ASSERT_EQ(Clean("PACK /LINK"), 0) << out_;
  const auto seen = Read('J', Jam());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].firstReply, 2);
  EXPECT_EQ(seen[1].replyTo, 1);
}

TEST_F(Cleaner, FailedStartExits8) {
  Areas({{"JAM.ECHO", "J", Jam(), 10}});
  EXPECT_EQ(Clean("/LINK"), 8);
  EXPECT_TRUE(Has(out_, "Init Fehler -9")) << out_;
  EXPECT_TRUE(Has(out_, "Programm nicht ausgef")) << out_;
  Ini("", false);
  EXPECT_EQ(Clean("PACK"), 8);
  EXPECT_FALSE(Has(ReadText(home_ / "TAVRIX.LOG"), "TXRClean"));
}

TEST_F(Cleaner, KilledReplaceIsCompletedByTheNextRun) {
  Areas({{"JAM.ECHO", "J", Jam(), 2}});
  Fill('J', Jam(), 2);
  // A rebuilt base with one message whose replace was cut short after the
  // journal: nothing moved yet.
  Fill('J', (root_ / "jam/txr_tmp").string(), 1);
  WriteText(root_ / "jam/txr_tmp.rpl",
            (root_ / "jam/txr_tmp.jhr").string() + "\t" + Jam() + ".jhr\t\n" +
                (root_ / "jam/txr_tmp.jdt").string() + "\t" + Jam() + ".jdt\t\n" +
                (root_ / "jam/txr_tmp.jdx").string() + "\t" + Jam() + ".jdx\t\n");
  ASSERT_EQ(Clean("PACKONE:JAM.ECHO"), 0) << out_;
  EXPECT_FALSE(fs::exists(root_ / "jam/txr_tmp.rpl"));
  EXPECT_EQ(Read('J', Jam()).size(), 1u);
}


// ---------------------------------------------------------------------------
// What PACK and LINK keep of the stored messages

using testbytes::Bytes;
using testbytes::PutU16;
using testbytes::PutU32;
using testbytes::U16At;
using testbytes::U32At;

// A Hudson file, found in either case.
fs::path HudsonFile(const std::string& dir, const std::string& lower) {
  std::string upper = lower;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return fs::exists(dir + lower) ? fs::path(dir + lower) : fs::path(dir + upper);
}

Bytes Slice(const Bytes& b, size_t from, size_t length) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(from + length));
}

// A JAM base as stored: the fixed header, and per indexed message its header
// with the subfields behind it and its text.
struct StoredJam {
  Bytes fixed;
  std::vector<Bytes> headers;
  std::vector<std::string> texts;
};

StoredJam ReadStoredJam(const std::string& stem) {
  StoredJam jam;
  const Bytes hdr = testfiles::FileBytes(stem + ".jhr");
  const Bytes idx = testfiles::FileBytes(stem + ".jdx");
  const std::string txt = ReadText(stem + ".jdt");
  jam.fixed = Slice(hdr, 0, jam::kFixedHeaderSize);
  for (size_t at = 0; at + jam::kIndexEntrySize <= idx.size(); at += jam::kIndexEntrySize) {
    const uint32_t offset = U32At(idx, at + 4);
    if (offset == jam::kNoOffset) continue;
    jam.headers.push_back(Slice(hdr, offset, jam::kMsgHeaderSize + U32At(hdr, offset + 8)));
    jam.texts.push_back(txt.substr(U32At(hdr, offset + 60), U32At(hdr, offset + 64)));
  }
  return jam;
}

// A JAM message as another program writes it: TimesRead 1, a second
// attribute word, a reserved word, its zone in a TZUTCINFO subfield, no
// destination address.
jam_fixture::Msg ForeignJamMsg(int n, uint32_t replyTo, uint32_t reply1st, uint32_t replyNext) {
  jam_fixture::Msg m;
  const std::string msgid = "2:240/5 0000000" + std::to_string(n);
  m.header.ReservedWord = 0x1234;
  m.header.TimesRead = 1;
  m.header.MsgIdCrc = jam::NameCrc(msgid);
  m.header.ReplyTo = replyTo;
  m.header.Reply1st = reply1st;
  m.header.ReplyNext = replyNext;
  m.header.DateWritten = 1'700'000'000;
  m.header.DateReceived = m.header.DateWritten + 60;
  m.header.DateProcessed = m.header.DateWritten + 120;
  m.header.Attribute = jam::Attr::TypeLocal | 0x100;
  m.header.Attribute2 = 0x5;
  m.header.Cost = 7;
  m.subfields = {{jam::Subfield::OAddress, "2:240/5"},
                 {jam::Subfield::SenderName, "Fremder Leser"},
                 {jam::Subfield::ReceiverName, "All"},
                 {jam::Subfield::Subject, "Frage " + std::to_string(n)},
                 {jam::Subfield::MsgId, msgid},
                 {jam::Subfield::Pid, "Fremd 1.0"},
                 {jam::Subfield::TzUtcInfo, "0100"}};
  m.text = "Erste Zeile " + std::to_string(n) + "\rZweite Zeile\r";
  return m;
}

jam::FixedHeader ForeignJamFixed() {
  jam::FixedHeader fixed;
  fixed.DateCreated = 0x5F000000;
  fixed.ModCounter = 77;
  // Another program's high-water mark, and more of its bytes.
  fixed.Reserved[0] = 3;
  fixed.Reserved[500] = 0xAB;
  return fixed;
}

// PACK copies every text whole, however long: the toss stores texts of
// megabytes, and a text cut by the pack would lose its end for good.
TEST_F(Cleaner, PackCopiesLongTextsWhole) {
  const std::string hmb = (root_ / "hmb").string() + "/";
  Areas({{"JAM.ECHO", "J", Jam(), 2}, {"SQ.ECHO", "S", Squish(), 2}, {"HMB.EINS", "H", "", 2, 0, 0, 1}});
  std::string big;
  for (int line = 0; big.size() < 150'000; ++line) big += "Zeile " + std::to_string(line) + " eines langen Textes\r";
  struct Case {
    char type;
    std::string path;
    uint16_t board;
  };
  const Case cases[] = {{'J', Jam(), 0}, {'S', Squish(), 0}, {'H', hmb, 1}};
  for (const Case& c : cases) {
    auto base = OpenOrCreateMsgBase(StoredBaseType::FromLetter(c.type), c.path, c.board);
    ASSERT_NE(base, nullptr) << c.type;
    for (int i = 1; i <= 4; ++i) {
      TMemMsg m(400'000);
      m.Clear(MsgType::Echomail);
      m.SetFrom("Susi Sorglos");
      m.SetTo("Alle");
      m.SetSubject("Nachricht " + std::to_string(i));
      m.PutString(i == 3 ? big : "Text " + std::to_string(i) + "\r");
      ASSERT_EQ(base->WriteMsg(&m), 0) << c.type;
    }
    CloseMsgBase(base);
  }
  ASSERT_EQ(Clean("PACK"), 0) << out_;
  for (const Case& c : cases) {
    const auto texts = Texts(c.type, c.path, c.board);
    ASSERT_EQ(texts.size(), 2u) << c.type << out_;
    EXPECT_EQ(texts[0].size(), big.size()) << c.type;
    EXPECT_EQ(texts[0], big) << c.type;
    EXPECT_EQ(texts[1], "Text 4\r") << c.type;
  }
}

// A message PACK cannot copy whole (its text runs past the end of the text
// file) stays where it is: the area keeps its files, the ERROR line names
// the message, and the run ends with 8.
TEST_F(Cleaner, MessageThatCannotBeCopiedWholeLeavesTheArea) {
  Areas({{"JAM.ECHO", "J", Jam(), 2}});
  std::vector<jam_fixture::Msg> msgs;
  for (int n = 1; n <= 4; ++n) msgs.push_back(ForeignJamMsg(n, 0, 0, 0));
  ASSERT_TRUE(jam_fixture::WriteBase(Jam(), ForeignJamFixed(), msgs));
  std::string texts = ReadText(Jam() + ".jdt");
  texts.resize(texts.size() - 5);
  WriteText(Jam() + ".jdt", texts);
  const Bytes hdr = testfiles::FileBytes(Jam() + ".jhr");
  EXPECT_EQ(Clean("PACK"), 8) << out_;
  EXPECT_TRUE(Has(ReadText(home_ / "TAVRIX.LOG"), "Msg 4 in " + Jam() + " nicht vollst")) << ReadText(home_ / "TAVRIX.LOG");
  EXPECT_EQ(testfiles::FileBytes(Jam() + ".jhr"), hdr);
  EXPECT_EQ(ReadText(Jam() + ".jdt"), texts);
  EXPECT_FALSE(fs::exists(root_ / "jam/txr_tmp.jhr"));
}

// PACK keeps a JAM base another program wrote as it was stored: the base
// header's reserved bytes, each kept message's header fields and subfields
// byte for byte; only numbers, text offsets and reply links change.
TEST_F(Cleaner, PackKeepsJamHeadersAsStored) {
  Areas({{"JAM.ECHO", "J", Jam(), 2}});
  // 3 answers 2; 4 answers 3.
  const std::vector<jam_fixture::Msg> msgs = {ForeignJamMsg(1, 0, 0, 0), ForeignJamMsg(2, 0, 3, 0),
                                              ForeignJamMsg(3, 2, 4, 0), ForeignJamMsg(4, 3, 0, 0)};
  ASSERT_TRUE(jam_fixture::WriteBase(Jam(), ForeignJamFixed(), msgs));
  const StoredJam before = ReadStoredJam(Jam());
  fidonet_jam_peer::Base peerBefore;
  std::string errors;
  const bool peer = fidonet_jam_peer::Available();
  if (peer) {
    ASSERT_EQ(fidonet_jam_peer::ReadBase(Jam(), peerBefore, errors), 0) << errors;
  }

  ASSERT_EQ(Clean("PACK"), 0) << out_;
  const StoredJam after = ReadStoredJam(Jam());
  ASSERT_EQ(after.headers.size(), 2u) << out_;
  EXPECT_EQ(Slice(after.fixed, 0, 8), Slice(before.fixed, 0, 8));
  EXPECT_EQ(Slice(after.fixed, 16, 4), Slice(before.fixed, 16, 4));
  EXPECT_EQ(Slice(after.fixed, 24, 1000), Slice(before.fixed, 24, 1000));
  EXPECT_EQ(U32At(after.fixed, 20), 1u);
  // Old 3 and 4 are the new 1 and 2; 3's answer to the dropped 2 is gone.
  Bytes first = before.headers[2], second = before.headers[3];
  PutU32(first, 24, 0);
  PutU32(first, 28, 2);
  PutU32(first, 48, 1);
  PutU32(first, 60, 0);
  PutU32(second, 24, 1);
  PutU32(second, 48, 2);
  PutU32(second, 60, static_cast<uint32_t>(before.texts[2].size()));
  EXPECT_EQ(after.headers[0], first);
  EXPECT_EQ(after.headers[1], second);
  EXPECT_EQ(after.texts, (std::vector<std::string>{before.texts[2], before.texts[3]}));

  TAVRIX_REQUIRE_PEER(peer, "fidonet-jam (node)");
  fidonet_jam_peer::Base peerAfter;
  ASSERT_EQ(fidonet_jam_peer::ReadBase(Jam(), peerAfter, errors), 0) << errors;
  ASSERT_EQ(peerAfter.messages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(peerAfter.messages[i].subfields, peerBefore.messages[i + 2].subfields) << i;
    EXPECT_EQ(peerAfter.messages[i].text, peerBefore.messages[i + 2].text) << i;
    EXPECT_EQ(peerAfter.messages[i].attribute, peerBefore.messages[i + 2].attribute) << i;
    EXPECT_EQ(peerAfter.messages[i].date_written, peerBefore.messages[i + 2].date_written) << i;
  }
}

// The same for Squish: each kept message's header and its control
// information and text, and the base header's name, limits and reserved
// bytes; the high-water mark follows the numbers.
TEST_F(Cleaner, PackKeepsSquishHeadersAsStored) {
  Areas({{"SQ.ECHO", "S", Squish(), 2}});
  std::vector<squish_fixture::Msg> msgs;
  for (int i = 1; i <= 4; ++i)
    msgs.push_back({"\x01MSGID: 2:240/5 0000000" + std::to_string(i) + "\x01TZUTC: 0100",
                    "Erste Zeile " + std::to_string(i) + "\rZweite Zeile\r", "Nachricht " + std::to_string(i)});
  ASSERT_TRUE(squish_fixture::WriteBase(Squish(), msgs));
  Bytes sqd = testfiles::FileBytes(Squish() + ".sqd");
  PutU32(sqd, 12, 1);   // SkipMsg
  PutU32(sqd, 16, 3);   // HighWater
  for (size_t at = 132; at < 256; ++at) sqd[at] = static_cast<uint8_t>(at);
  // Per message: a bit we have no name for, a UTC offset, a date of its own;
  // 4 answers 3.
  std::vector<size_t> frames;
  for (size_t at = 256; at < sqd.size(); at += squish::kFrameHeaderSize + U32At(sqd, at + 12)) frames.push_back(at);
  ASSERT_EQ(frames.size(), 4u);
  for (size_t f : frames) {
    const size_t x = f + squish::kFrameHeaderSize;
    PutU32(sqd, x, U32At(sqd, x) | 0x80000);
    PutU16(sqd, x + 172, 60);
    const std::string date = "01 Jan 20  12:34:56";
    std::copy(date.begin(), date.end(), sqd.begin() + static_cast<std::ptrdiff_t>(x + 218));
  }
  PutU32(sqd, frames[2] + squish::kFrameHeaderSize + 178, 4);
  PutU32(sqd, frames[3] + squish::kFrameHeaderSize + 174, 3);
  WriteText(Squish() + ".sqd", std::string(sqd.begin(), sqd.end()));

  ASSERT_EQ(Clean("PACK"), 0) << out_;
  const Bytes after = testfiles::FileBytes(Squish() + ".sqd");
  const Bytes sqi = testfiles::FileBytes(Squish() + ".sqi");
  ASSERT_EQ(sqi.size(), 2 * squish::kIndexEntrySize) << out_;
  EXPECT_EQ(Slice(after, 24, 80), Slice(sqd, 24, 80));
  EXPECT_EQ(Slice(after, 124, 132), Slice(sqd, 124, 132));
  EXPECT_EQ(U32At(after, 12), 1u);
  EXPECT_EQ(U32At(after, 16), 1u);
  for (size_t i = 0; i < 2; ++i) {
    const size_t oldFrame = frames[i + 2], newFrame = U32At(sqi, i * squish::kIndexEntrySize);
    // Control length and the message data as stored, but for the number and
    // the links.
    EXPECT_EQ(U32At(after, newFrame + 20), U32At(sqd, oldFrame + 20)) << i;
    Bytes expected = Slice(sqd, oldFrame + squish::kFrameHeaderSize, U32At(sqd, oldFrame + 16));
    PutU32(expected, 174, i == 1 ? 1 : 0);
    PutU32(expected, 178, i == 0 ? 2 : 0);
    PutU32(expected, 214, static_cast<uint32_t>(i + 1));
    EXPECT_EQ(Slice(after, newFrame + squish::kFrameHeaderSize, U32At(after, newFrame + 16)), expected) << i;
  }
}

// The same for Hudson: the header records (TimesRead, cost, attributes) and
// text blocks of the kept messages.
TEST_F(Cleaner, PackKeepsHudsonHeadersAsStored) {
  const std::string hmb = (root_ / "hmb").string() + "/";
  Areas({{"HMB.EINS", "H", "", 2, 0, 0, 1}});
  Fill('H', hmb, 4, 1);
  Bytes hdr = testfiles::FileBytes(HudsonFile(hmb, "msghdr.bbs"));
  ASSERT_EQ(hdr.size(), 4 * hudson::kHdrSize);
  for (size_t r = 0; r < 4; ++r) {
    PutU16(hdr, r * hudson::kHdrSize + 6, static_cast<uint16_t>(r + 3));  // TimesRead
    PutU16(hdr, r * hudson::kHdrSize + 22, 9);                            // Cost
  }
  PutU16(hdr, 2 * hudson::kHdrSize + 4, 4);  // 3's answer is 4
  PutU16(hdr, 3 * hudson::kHdrSize + 2, 3);
  WriteText(HudsonFile(hmb, "msghdr.bbs"), std::string(hdr.begin(), hdr.end()));
  const Bytes txt = testfiles::FileBytes(HudsonFile(hmb, "msgtxt.bbs"));

  ASSERT_EQ(Clean("PACK"), 0) << out_;
  const Bytes after = testfiles::FileBytes(HudsonFile(hmb, "msghdr.bbs"));
  const Bytes afterTxt = testfiles::FileBytes(HudsonFile(hmb, "msgtxt.bbs"));
  ASSERT_EQ(after.size(), 2 * hudson::kHdrSize) << out_;
  for (size_t i = 0; i < 2; ++i) {
    Bytes expected = Slice(hdr, (i + 2) * hudson::kHdrSize, hudson::kHdrSize);
    const size_t oldBlock = U16At(expected, 8), blocks = U16At(expected, 10);
    PutU16(expected, 0, static_cast<uint16_t>(i + 1));
    PutU16(expected, 2, i == 1 ? 1 : 0);
    PutU16(expected, 4, i == 0 ? 2 : 0);
    const Bytes stored = Slice(after, i * hudson::kHdrSize, hudson::kHdrSize);
    PutU16(expected, 8, U16At(stored, 8));
    EXPECT_EQ(stored, expected) << i;
    EXPECT_EQ(Slice(afterTxt, U16At(stored, 8) * hudson::kTxtSize, blocks * hudson::kTxtSize),
              Slice(txt, oldBlock * hudson::kTxtSize, blocks * hudson::kTxtSize))
        << i;
  }
}

// LINK writes a JAM chain as readers follow it: the first answer in
// Reply1st, each answer naming the next in ReplyNext. A chain stored that
// way comes out unchanged; one naming only the last answer is mended.
TEST_F(Cleaner, LinkWritesJamChainsAsReadersFollowThem) {
  Areas({{"JAM.ECHO", "J", Jam()}});
  const auto base = [](uint32_t rootFirst, bool chained) {
    std::vector<jam_fixture::Msg> msgs;
    msgs.push_back(ForeignJamMsg(1, 0, rootFirst, 0));
    for (uint32_t n = 2; n <= 5; ++n) {
      msgs.push_back(ForeignJamMsg(static_cast<int>(n), 1, 0, chained && n < 5 ? n + 1 : 0));
      msgs.back().subfields.push_back({jam::Subfield::ReplyId, "2:240/5 00000001"});
      msgs.back().header.ReplyCrc = jam::NameCrc("2:240/5 00000001");
    }
    return msgs;
  };
  ASSERT_TRUE(jam_fixture::WriteBase(Jam(), ForeignJamFixed(), base(2, true)));
  const Bytes linked = testfiles::FileBytes(Jam() + ".jhr");
  ASSERT_EQ(Clean("LINK"), 0) << out_;
  EXPECT_EQ(testfiles::FileBytes(Jam() + ".jhr"), linked);

  ASSERT_TRUE(jam_fixture::WriteBase(Jam(), ForeignJamFixed(), base(5, false)));
  ASSERT_EQ(Clean("LINK"), 0) << out_;
  EXPECT_EQ(testfiles::FileBytes(Jam() + ".jhr"), linked);
}

// A thread of 25 answers: a reader following the chain from the first
// answer reaches every one of them, in the order they were written.
TEST_F(Cleaner, LinkChainsEveryAnswerOfAJamThread) {
  Areas({{"JAM.ECHO", "J", Jam()}});
  std::vector<jam_fixture::Msg> msgs = {ForeignJamMsg(1, 0, 0, 0)};
  for (int n = 2; n <= 26; ++n) {
    msgs.push_back(ForeignJamMsg(n, 0, 0, 0));
    msgs.back().subfields.push_back({jam::Subfield::ReplyId, "2:240/5 00000001"});
    msgs.back().header.ReplyCrc = jam::NameCrc("2:240/5 00000001");
  }
  ASSERT_TRUE(jam_fixture::WriteBase(Jam(), ForeignJamFixed(), msgs));
  ASSERT_EQ(Clean("LINK"), 0) << out_;
  const StoredJam jam = ReadStoredJam(Jam());
  ASSERT_EQ(jam.headers.size(), 26u);
  std::vector<uint32_t> chain;
  for (uint32_t n = U32At(jam.headers[0], 28); n != 0 && n <= jam.headers.size() && chain.size() < 30;
       n = U32At(jam.headers[n - 1], 32)) {
    chain.push_back(n);
    EXPECT_EQ(U32At(jam.headers[n - 1], 24), 1u) << n;
  }
  std::vector<uint32_t> all;
  for (uint32_t n = 2; n <= 26; ++n) all.push_back(n);
  EXPECT_EQ(chain, all);
}

// Squish keeps the first nine answers in its reply slots, Hudson the first
// in its reply field; a second LINK changes nothing.
TEST_F(Cleaner, LinkWritesSquishSlotsAndHudsonFirstAnswer) {
  const std::string hmb = (root_ / "hmb").string() + "/";
  Areas({{"SQ.ECHO", "S", Squish()}, {"HMB.EINS", "H", "", 0, 0, 0, 1}});
  std::vector<std::string> chain = {"2:240/5 00000001|"};
  for (int n = 2; n <= 12; ++n) chain.push_back("2:240/5 000000" + std::to_string(10 + n) + "|2:240/5 00000001");
  Fill('S', Squish(), 12, 0, {}, chain);
  Fill('H', hmb, 4, 1, {}, chain);
  ASSERT_EQ(Clean("LINK"), 0) << out_;
  const Bytes sqd = testfiles::FileBytes(Squish() + ".sqd");
  const Bytes sqi = testfiles::FileBytes(Squish() + ".sqi");
  const size_t root = U32At(sqi, 0) + squish::kFrameHeaderSize;
  for (uint32_t slot = 0; slot < 9; ++slot) EXPECT_EQ(U32At(sqd, root + 178 + 4 * slot), slot + 2) << slot;
  const auto seen = Read('S', Squish());
  ASSERT_EQ(seen.size(), 12u);
  EXPECT_EQ(seen[11].replyTo, 1);
  const Bytes hdr = testfiles::FileBytes(HudsonFile(hmb, "msghdr.bbs"));
  EXPECT_EQ(U16At(hdr, 4), 2);
  EXPECT_EQ(U16At(hdr, 3 * hudson::kHdrSize + 2), 1);

  ASSERT_EQ(Clean("LINK"), 0) << out_;
  EXPECT_EQ(testfiles::FileBytes(Squish() + ".sqd"), sqd);
  EXPECT_EQ(testfiles::FileBytes(HudsonFile(hmb, "msghdr.bbs")), hdr);
}

// A lastread pointer to a purged message moves back to the kept message
// before it, so the kept messages behind it stay unread.
TEST_F(Cleaner, LastreadInsideThePurgedRunMovesBack) {
  const std::string hmb = (root_ / "hmb").string() + "/";
  Areas({{"SQ.ECHO", "S", Squish(), 14}, {"HMB.EINS", "H", "", 0, 0, 30, 1}});
  Fill('S', Squish(), 20);
  {
    auto base = OpenMsgBase(MsgBaseType::Squish, Squish(), 0);
    ASSERT_NE(base, nullptr);
    for (uint32_t uid = 5; uid <= 8; ++uid) ASSERT_TRUE(static_cast<TSquishBase&>(*base).KillMsg(uid)) << uid;
    CloseMsgBase(base);
  }
  WriteText(Squish() + ".sql", Le32({6}));
  Fill('H', hmb, 8, 1, {0, 0, 60, 60, 60, 0, 0, 0});
  std::string record(400, '\0');
  record[2] = 4;
  WriteText(hmb + "lastread.bbs", record);
  ASSERT_EQ(Clean("PACK"), 0) << out_;
  // Squish: 3, 4, 9..20 kept as 1..14; 6 was among the dropped 5..8.
  ASSERT_EQ(Read('S', Squish()).size(), 14u) << out_;
  EXPECT_EQ(Read32(ReadText(Squish() + ".sql")), (std::vector<uint32_t>{2}));
  // Hudson: 3..5 purged by age; 4 moves back to 2.
  ASSERT_EQ(Read('H', hmb, 1).size(), 5u) << out_;
  EXPECT_EQ(ReadText(hmb + "lastread.bbs")[2], 2);
}

// A pack that finds no room for the rebuilt base leaves the area as it was
// and ends with 8, so cron and the wrapper see it.
TEST_F(Cleaner, PackWithoutRoomExits8) {
  Areas({{"JAM.ECHO", "J", Jam(), 2}});
  std::string big(150'000, 'x');
  std::vector<jam_fixture::Msg> msgs;
  for (int n = 1; n <= 4; ++n) {
    msgs.push_back(ForeignJamMsg(n, 0, 0, 0));
    msgs.back().text = big;
  }
  ASSERT_TRUE(jam_fixture::WriteBase(Jam(), ForeignJamFixed(), msgs));
  const Bytes hdr = testfiles::FileBytes(Jam() + ".jhr");
  // Files may not grow beyond 100 blocks of 512 bytes.
  EXPECT_EQ(Clean("PACK", "trap '' XFSZ; ulimit -f 100 &&"), 8) << out_;
  EXPECT_TRUE(Has(ReadText(home_ / "TAVRIX.LOG"), "Fehler beim Packen " + Jam())) << ReadText(home_ / "TAVRIX.LOG");
  EXPECT_EQ(testfiles::FileBytes(Jam() + ".jhr"), hdr);
  EXPECT_EQ(ReadStoredJam(Jam()).texts.size(), 4u);
}

// ---------------------------------------------------------------------------
// Bases with thousands of gaps

// A base of 4,400 messages of which a reader deleted every odd one (JAM marks
// them deleted, Squish drops them and leaves gaps in its numbers): PACK to
// 2,100 keeps the even numbers from 102 on, each behind a gap, as 1 to 2,150,
// and every user's lastread follows exactly.
TEST_F(Cleaner, PackTakesThousandsOfGapsAndMapsEveryLastread) {
  Areas({{"JAM.ECHO", "J", Jam(), 2100}, {"SQ.ECHO", "S", Squish(), 2100}});
  std::vector<jam_fixture::Msg> jam;
  std::vector<squish_fixture::Msg> squish;
  for (int n = 1; n <= 4400; ++n) {
    jam.push_back(ForeignJamMsg(n, 0, 0, 0));
    if (n % 2 == 1) {
      jam.back().deleted = true;
      jam.back().header.Attribute |= MsgAttr::Deleted;
      continue;
    }
    squish.push_back({"\x01MSGID: 2:240/5 " + std::to_string(n), "Zeile " + std::to_string(n) + "\r",
                      "Frage " + std::to_string(n), static_cast<uint32_t>(n)});
  }
  ASSERT_TRUE(jam_fixture::WriteBase(Jam(), ForeignJamFixed(), jam));
  ASSERT_TRUE(squish_fixture::WriteBase(Squish(), squish));
  // Pointers to the last message, to deleted ones, to the first kept, to a
  // purged one, and none.
  const std::vector<uint32_t> old = {4400, 4399, 102, 50, 3001, 0};
  const std::vector<uint32_t> mapped = {2150, 2149, 1, 0, 1450, 0};
  std::vector<uint32_t> jlr, jlrMapped;
  for (size_t u = 0; u < old.size(); ++u) {
    jlr.insert(jlr.end(), {static_cast<uint32_t>(0x1000 + u), static_cast<uint32_t>(u), old[u], old[u]});
    // A JAM pointer never goes below 1.
    const uint32_t m = std::max<uint32_t>(1, mapped[u]);
    jlrMapped.insert(jlrMapped.end(), {static_cast<uint32_t>(0x1000 + u), static_cast<uint32_t>(u), m, m});
  }
  bytes::Writer w;
  for (uint32_t v : jlr) w.u32(v);
  WriteText(Jam() + ".jlr", std::string(w.data().begin(), w.data().end()));
  bytes::Writer sql;
  for (uint32_t v : old) sql.u32(v);
  WriteText(Squish() + ".sql", std::string(sql.data().begin(), sql.data().end()));

  ASSERT_EQ(Clean("PACK"), 0) << out_ << ReadText(home_ / "TAVRIX.LOG");
  for (char type : {'J', 'S'}) {
    const auto seen = Read(type, type == 'J' ? Jam() : Squish());
    ASSERT_EQ(seen.size(), 2150u) << type;
    for (size_t i = 0; i < seen.size(); ++i) {
      ASSERT_EQ(seen[i].num, static_cast<int32_t>(i + 1)) << type;
      ASSERT_EQ(seen[i].subject, "Frage " + std::to_string(102 + 2 * i)) << type;
    }
  }
  EXPECT_EQ(Read32(ReadText(Jam() + ".jlr")), jlrMapped);
  EXPECT_EQ(Read32(ReadText(Squish() + ".sql")), mapped);

  fidonet_jam_peer::Base peer;
  std::string errors;
  TAVRIX_REQUIRE_PEER(fidonet_jam_peer::Available(), "fidonet-jam (node)");
  ASSERT_EQ(fidonet_jam_peer::ReadBase(Jam(), peer, errors), 0) << errors;
  EXPECT_EQ(peer.active, 2150u);
  ASSERT_EQ(peer.messages.size(), 2150u);
  EXPECT_EQ(peer.messages.front().Field("SUBJECT"), "Frage 102");
  EXPECT_EQ(peer.messages.back().number, 2150u);
  EXPECT_EQ(peer.messages.back().Field("SUBJECT"), "Frage 4400");
}

// Two Hudson boards whose mail arrived mixed, 2,200 messages each: board 1
// purged to its newest 100 leaves a gap before nearly every message of
// board 2. The base is rebuilt without a message flagged deleted, and the
// lastread of every user and board follows.
TEST_F(Cleaner, HudsonBoardsOfMixedArrivalArePacked) {
  const std::string hmb = (root_ / "hmb").string() + "/";
  Areas({{"HMB.EINS", "H", "", 100, 0, 0, 1}, {"HMB.ZWEI", "H", "", 0, 0, 0, 2}});
  std::vector<hudson_fixture::Msg> msgs;
  for (int n = 1; n <= 4400; ++n)
    msgs.push_back({static_cast<uint8_t>(n % 2 == 1 ? 1 : 2), "Nachricht " + std::to_string(n),
                    "Text " + std::to_string(n) + "\r", "01-02-25"});
  ASSERT_TRUE(hudson_fixture::WriteBase(hmb, msgs));
  // Up to 4200 board 2's old 2n is n; from 4201 on nothing went, so both
  // boards' old k is k - 2100. A pointer to a purged message of board 1
  // moves back to the message before it (board 2's).
  struct Pointer {
    uint16_t board1, board2, mapped1, mapped2;
  };
  const Pointer users[] = {{4399, 4400, 2299, 2300}, {4201, 4200, 2101, 2100}, {4199, 2, 2099, 1},
                           {0, 3001, 0, 1500}};
  std::string lastread;
  for (const Pointer& p : users) {
    bytes::Writer record;
    record.u16(p.board1);
    record.u16(p.board2);
    record.zeros(hudson::kLastReadSize - 4);
    lastread.append(record.data().begin(), record.data().end());
  }
  WriteText(hmb + "LASTREAD.BBS", lastread);

  ASSERT_EQ(Clean("PACK /HMB"), 0) << out_ << ReadText(home_ / "TAVRIX.LOG");
  const auto one = Read('H', hmb, 1);
  ASSERT_EQ(one.size(), 100u);
  EXPECT_EQ(one.front().subject, "Nachricht 4201");
  EXPECT_EQ(one.front().num, 2101);
  EXPECT_EQ(one.back().num, 2299);
  const auto two = Read('H', hmb, 2);
  ASSERT_EQ(two.size(), 2200u);
  EXPECT_EQ(two[1].num, 2);
  EXPECT_EQ(two[2099].num, 2100);
  EXPECT_EQ(two.back().subject, "Nachricht 4400");
  EXPECT_EQ(two.back().num, 2300);
  const Bytes idx = testfiles::FileBytes(HudsonFile(hmb, "msgidx.bbs"));
  ASSERT_EQ(idx.size(), 2300 * hudson::kIdxSize);
  for (size_t at = 0; at < idx.size(); at += hudson::kIdxSize)
    ASSERT_EQ(U16At(idx, at), at / hudson::kIdxSize + 1) << "no message left deleted";
  const Bytes after = testfiles::FileBytes(HudsonFile(hmb, "lastread.bbs"));
  ASSERT_EQ(after.size(), 4 * hudson::kLastReadSize);
  for (size_t u = 0; u < 4; ++u) {
    EXPECT_EQ(U16At(after, u * hudson::kLastReadSize), users[u].mapped1) << u;
    EXPECT_EQ(U16At(after, u * hudson::kLastReadSize + 2), users[u].mapped2) << u;
  }
}

}  // namespace
