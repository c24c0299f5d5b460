// Runs of the cleaner txrcln2 on a home directory of its own: PACK purges
// JAM, Squish, Hudson and *.MSG bases by count and age, renumbers them and
// carries the lastread pointers over; PACKONE packs one area; LINK writes
// the reply chains of MSGID and REPLY into the headers; a failed start
// exits with 8. The bases are read back with our own readers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_codec.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/squish_base.h"
#include "shared/msgbase/squish_fixture_for_tests.h"
#include "support/znlib/zndate.h"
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

  // As cron runs it: in "/", without a terminal.
  int Clean(const std::string& args) {
    std::string cmd = "cd / && TAVRIX='" + home_.string() + "'";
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
  EXPECT_EQ(Read32(ReadText(Jam() + ".jlr")),
            (std::vector<uint32_t>{0x1111, 1, 100, 1, 0x2222, 2, 30, 90}));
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
  // 3 lies before the first renumbered message and keeps its value.
  EXPECT_EQ(Read32(ReadText(Squish() + ".sql")), (std::vector<uint32_t>{5, 0, 10, 3}));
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

TEST_F(Cleaner, FidoMsgFolderIsRenumbered) {
  Areas({{"MSG.ECHO", "N", MsgDir(), 3}});
  Fill('N', MsgDir(), 12);
  {
    auto base = OpenMsgBase(MsgBaseType::FidoMsg, MsgDir(), 0);
    ASSERT_NE(base, nullptr);
    base->SetLastRead(0, 11);
    CloseMsgBase(base);
  }
  ASSERT_EQ(Clean("PACK"), 0) << out_;
  const auto seen = Read('N', MsgDir());
  ASSERT_EQ(seen.size(), 3u) << out_;
  EXPECT_EQ(seen[0].subject, "Nachricht 10");
  EXPECT_EQ(seen[2].num, 3);
  EXPECT_FALSE(fs::exists(root_ / "msg/4.msg"));
  auto base = OpenMsgBase(MsgBaseType::FidoMsg, MsgDir(), 0);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->GetLastRead(0), 2);
  CloseMsgBase(base);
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

}  // namespace
