// A JAM and a Squish base written by another program, then run through what
// a node does every night: txr2 TOSS adds echomail, txrcln2 LINK, PACK and
// LINK again. Every message PACK keeps must read as it did after the toss
// and the first LINK: its stored header, control information and text byte
// for byte, its reply links the same apart from the new numbers (and links
// to purged messages, which are cleared). The other program's own headers
// and its reply chain come out of the toss and the first LINK untouched.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "shared/msgbase/jam_fixture_for_tests.h"
#include "shared/msgbase/squish_fixture_for_tests.h"
#include "shared/msgbase/test_bytes.h"
#include "tests/support/fidonet_jam_peer.h"
#include "tests/support/packet_maker.h"
#include "tests/support/peer_required.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;
using testbytes::Bytes;
using testbytes::PutU32;
using testbytes::U32At;

const TNodeAddr kUs{2, 240, 100, 0};
const TNodeAddr kHub{2, 240, 5, 0};
// Six messages of the other program, three tossed; PACK keeps seven.
constexpr uint32_t kForeign = 6, kTossed = 3, kDropped = 2;

Bytes Slice(const Bytes& b, size_t from, size_t length) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + length));
}

// Each message of a base as stored, in number order: JAM its header with the
// subfields and then its text; Squish its frame's control length and its
// message data.
std::vector<Bytes> StoredJam(const std::string& stem) {
  std::vector<Bytes> msgs;
  const Bytes hdr = testfiles::FileBytes(stem + ".jhr"), idx = testfiles::FileBytes(stem + ".jdx");
  const Bytes txt = testfiles::FileBytes(stem + ".jdt");
  for (size_t at = 0; at + jam::kIndexEntrySize <= idx.size(); at += jam::kIndexEntrySize) {
    const uint32_t offset = U32At(idx, at + 4);
    Bytes m = Slice(hdr, offset, jam::kMsgHeaderSize + U32At(hdr, offset + 8));
    const Bytes text = Slice(txt, U32At(m, 60), U32At(m, 64));
    PutU32(m, 60, 0);  // where the text lies is the file's business
    m.insert(m.end(), text.begin(), text.end());
    msgs.push_back(m);
  }
  return msgs;
}

std::vector<Bytes> StoredSquish(const std::string& stem) {
  std::vector<Bytes> msgs;
  const Bytes sqd = testfiles::FileBytes(stem + ".sqd"), sqi = testfiles::FileBytes(stem + ".sqi");
  for (size_t at = 0; at + squish::kIndexEntrySize <= sqi.size(); at += squish::kIndexEntrySize) {
    const uint32_t frame = U32At(sqi, at);
    Bytes m = Slice(sqd, frame + 20, 4);
    const Bytes data = Slice(sqd, frame + squish::kFrameHeaderSize, U32At(sqd, frame + 16));
    m.insert(m.end(), data.begin(), data.end());
    msgs.push_back(m);
  }
  return msgs;
}

// The message numbers a stored message holds (its own and its links), by
// their offsets in what StoredJam / StoredSquish give.
const std::vector<size_t> kJamNumbers = {24, 28, 32, 48};
std::vector<size_t> SquishNumbers() {
  std::vector<size_t> at;
  for (size_t i = 0; i <= squish::kReplyCount + 1; ++i) at.push_back(4 + squish::kReplyToAt + 4 * i);
  return at;
}

// A message stored before PACK as it must read after it: every number
// renumbered, those of purged messages 0. Squish keeps its answers without
// gaps.
Bytes Renumbered(Bytes m, const std::vector<size_t>& numbers, bool squish) {
  std::vector<uint32_t> answers;
  for (size_t at : numbers) {
    const uint32_t n = U32At(m, at);
    PutU32(m, at, n > kDropped ? n - kDropped : 0);
  }
  if (squish) {
    for (size_t slot = 0; slot < squish::kReplyCount; ++slot)
      if (const uint32_t n = U32At(m, numbers[1 + slot])) answers.push_back(n);
    for (size_t slot = 0; slot < squish::kReplyCount; ++slot)
      PutU32(m, numbers[1 + slot], slot < answers.size() ? answers[slot] : 0);
  }
  return m;
}

std::string MsgId(uint32_t n) { return "2:240/5 " + std::to_string(70000000 + n); }

class CleanerRoundTrip : public ProgramHome {
 protected:
  CleanerRoundTrip() : ProgramHome("txrrt") {}

  std::string Jam() const { return (home_ / "jam/echo").string(); }
  std::string Squish() const { return (home_ / "sq/echo").string(); }

  void MakeHome() {
    for (const char* d : {"in", "work", "out", "netmail", "jam", "sq"}) fs::create_directories(home_ / d);
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    WriteText(home_ / "txrlink.ini", "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\n");
    std::string areas;
    for (const auto& [tag, type, path] : {std::tuple{"RT.JAM", "J", Jam()}, std::tuple{"RT.SQ", "S", Squish()}})
      areas += std::string("[") + tag + "]\nNr=0\nPath=" + path + "\nBasetyp=" + type +
               "\nGroup=A\nTyp=E\nMainaka=2:240/100\nMaxMsgs=" + std::to_string(kForeign + kTossed - kDropped) +
               "\nLinkcount=1\nLink=2:240/5\n\n";
    WriteText(home_ / "txrarea.ini", areas);
    WriteText(home_ / "tavrix.ini", "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir("work") +
                                        "\nInBound=" + Dir("in") + "\nOutBound=" + Dir("out") +
                                        "\n[TXRLIMITS]\nMinDiskSpace=0\n[TXRFLAGS]\nCRCDupeCheck=1\n"
                                        "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + Dir("netmail") + "\n");
  }
  std::string Dir(const char* name) const { return (home_ / name).string() + "/"; }

  // The other program's bases: 1 answered by 2..5 (JAM: linked as its
  // readers link them), 6 on its own.
  void WriteForeignBases() {
    std::vector<jam_fixture::Msg> jamMsgs;
    std::vector<squish_fixture::Msg> squishMsgs;
    for (uint32_t n = 1; n <= kForeign; ++n) {
      const bool answer = n >= 2 && n <= 5;
      jam_fixture::Msg m;
      m.header.ReservedWord = 0x1234;
      m.header.TimesRead = 1;
      m.header.MsgIdCrc = jam::NameCrc(MsgId(n));
      m.header.ReplyTo = answer ? 1 : 0;
      m.header.Reply1st = n == 1 ? 2 : 0;
      m.header.ReplyNext = n >= 2 && n < 5 ? n + 1 : 0;
      m.header.DateWritten = 1'700'000'000 + n;
      m.header.DateReceived = m.header.DateProcessed = 1'700'000'100 + n;
      m.header.Attribute = jam::Attr::TypeEcho | 0x8;
      m.header.Attribute2 = 0x5;
      m.subfields = {{jam::Subfield::OAddress, "2:240/5"},
                     {jam::Subfield::SenderName, "Fremder Leser"},
                     {jam::Subfield::ReceiverName, "All"},
                     {jam::Subfield::Subject, "Frage " + std::to_string(n)},
                     {jam::Subfield::MsgId, MsgId(n)}};
      if (answer) {
        m.subfields.push_back({jam::Subfield::ReplyId, MsgId(1)});
        m.header.ReplyCrc = jam::NameCrc(MsgId(1));
      }
      m.subfields.push_back({jam::Subfield::TzUtcInfo, "0100"});
      m.subfields.push_back({jam::Subfield::SeenBy2D, "240/5 100"});
      m.text = "Zeile eins " + std::to_string(n) + "\r * Origin: fremd (2:240/5)\r";
      jamMsgs.push_back(m);
      squishMsgs.push_back({"\x01MSGID: " + MsgId(n) + (answer ? "\x01REPLY: " + MsgId(1) : "") + "\x01TZUTC: 0100",
                            m.text + "SEEN-BY: 240/5 100\r", "Frage " + std::to_string(n)});
    }
    jam::FixedHeader fixed;
    fixed.DateCreated = 0x5F000000;
    fixed.Reserved[0] = 4;  // the other program's high-water mark
    ASSERT_TRUE(jam_fixture::WriteBase(Jam(), fixed, jamMsgs));
    ASSERT_TRUE(squish_fixture::WriteBase(Squish(), squishMsgs));
  }

  // Three echomails per area: 7 answers 5, 8 stands alone, 9 answers 7.
  void WritePacket() {
    std::vector<packet_maker::Message> msgs;
    for (const char* tag : {"RT.JAM", "RT.SQ"}) {
      for (uint32_t n = kForeign + 1; n <= kForeign + kTossed; ++n) {
        packet_maker::Message m;
        m.area = tag;
        m.orig = kHub;
        m.dest = kUs;
        m.date = "05 Mar 24  12:00:00";
        m.subject = "Neu " + std::to_string(n);
        m.msgid = MsgId(n) + tag;
        const uint32_t parent = n == 7 ? 5 : n == 9 ? 7 : 0;
        m.body = parent == 0 ? "" : "\x01REPLY: " + (parent == 5 ? MsgId(5) : MsgId(7) + tag) + "\r";
        m.body += "Getosst " + std::to_string(n);
        m.seenby = {"240/5 100"};
        m.path = {"240/5"};
        msgs.push_back(m);
      }
    }
    ASSERT_TRUE(packet_maker::WritePacket((home_ / "in" / "00000001.PKT").string(),
                                          packet_maker::MakePacket(kHub, kUs, "", msgs)));
  }
};

TEST_F(CleanerRoundTrip, TossLinkPackLinkKeepsWhatReadersSee) {
  MakeHome();
  WriteForeignBases();
  WritePacket();
  const std::vector<Bytes> foreignJam = StoredJam(Jam());

  ASSERT_LT(Cron("txr2", "TOSS"), 8) << Out();
  ASSERT_EQ(Cron("txrcln2", "LINK"), 0) << Out();
  const std::vector<Bytes> linkedJam = StoredJam(Jam()), linkedSquish = StoredSquish(Squish());
  ASSERT_EQ(linkedJam.size(), kForeign + kTossed) << Out();
  ASSERT_EQ(linkedSquish.size(), kForeign + kTossed) << Out();
  // The other program's messages as it wrote them; only 5 names its new answer.
  for (uint32_t n = 1; n <= kForeign; ++n) {
    Bytes expected = foreignJam[n - 1];
    if (n == 5) PutU32(expected, 28, 7);
    EXPECT_EQ(linkedJam[n - 1], expected) << n;
  }
  // The tossed answers are linked in both formats.
  EXPECT_EQ(U32At(linkedJam[6], 24), 5u);
  EXPECT_EQ(U32At(linkedJam[8], 24), 7u);
  EXPECT_EQ(U32At(linkedSquish[4], 4 + squish::kReplyToAt + 4), 7u);
  EXPECT_EQ(U32At(linkedSquish[1], 4 + squish::kReplyToAt), 1u);
  fidonet_jam_peer::Base peerLinked;
  std::string errors;
  const bool peer = fidonet_jam_peer::Available();
  if (peer) {
    ASSERT_EQ(fidonet_jam_peer::ReadBase(Jam(), peerLinked, errors), 0) << errors;
  }

  ASSERT_EQ(Cron("txrcln2", "PACK"), 0) << Out();
  ASSERT_EQ(Cron("txrcln2", "LINK"), 0) << Out();
  const std::vector<Bytes> packedJam = StoredJam(Jam()), packedSquish = StoredSquish(Squish());
  ASSERT_EQ(packedJam.size(), kForeign + kTossed - kDropped) << Out();
  ASSERT_EQ(packedSquish.size(), kForeign + kTossed - kDropped) << Out();
  for (size_t i = 0; i < packedJam.size(); ++i) {
    EXPECT_EQ(packedJam[i], Renumbered(linkedJam[i + kDropped], kJamNumbers, false)) << i;
    EXPECT_EQ(packedSquish[i], Renumbered(linkedSquish[i + kDropped], SquishNumbers(), true)) << i;
  }

  TAVRIX_REQUIRE_PEER(peer, "fidonet-jam (node)");
  fidonet_jam_peer::Base peerPacked;
  ASSERT_EQ(fidonet_jam_peer::ReadBase(Jam(), peerPacked, errors), 0) << errors;
  ASSERT_EQ(peerPacked.messages.size(), packedJam.size());
  for (size_t i = 0; i < packedJam.size(); ++i) {
    const fidonet_jam_peer::Message &now = peerPacked.messages[i], &was = peerLinked.messages[i + kDropped];
    EXPECT_EQ(now.subfields, was.subfields) << i;
    EXPECT_EQ(now.text, was.text) << i;
    EXPECT_EQ(now.attribute, was.attribute) << i;
    EXPECT_EQ(now.date_written, was.date_written) << i;
  }
}

}  // namespace
