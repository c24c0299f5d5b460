// JAM areas shared with independent programs: one written by our base and
// read over NNTP by jamnntpd and by the npm reader fidonet-jam, and one
// written by the crashmail tosser and read by our base.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/msgbase/jam_base.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_format.h"
#include "support/znlib/zndate.h"
#include "tests/support/fidonet_jam_peer.h"
#include "tests/support/jamnntpd_peer.h"
#include "tests/support/peer_required.h"

namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The fields each test message carries; all ASCII, so no charset
// translation of either peer changes them.
struct Sample {
  std::string from, to, subject, msgid;
  zndate::TDateTime16 date;
  std::vector<std::string> body;
};

Sample MakeSample(int i) {
  Sample s;
  s.from = "Sender " + std::to_string(i);
  s.to = "Receiver " + std::to_string(i % 7);
  s.subject = "Subject number " + std::to_string(i);
  char id[32];
  std::snprintf(id, sizeof id, "2:240/5 %08X", 0x1000 + i);
  s.msgid = id;
  s.date.Year = static_cast<uint16_t>(2020 + i % 5);
  s.date.Month = static_cast<uint16_t>(1 + i % 12);
  s.date.Day = static_cast<uint16_t>(1 + i % 28);
  s.date.Hour = static_cast<uint16_t>(i % 24);
  s.date.Min = static_cast<uint16_t>((i * 7) % 60);
  s.date.Sec = static_cast<uint16_t>((i * 13) % 60);
  for (int line = 0; line <= i % 4; ++line)
    s.body.push_back("Line " + std::to_string(line) + " of message " + std::to_string(i) + ".");
  return s;
}

std::string Body(const Sample& s) {
  std::string text;
  for (const std::string& line : s.body) text += line + "\r";
  return text;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

int RunShell(const std::string& command) {
  const int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// ---------------------------------------------------------------------------
// Our base written, independent readers reading

// The samples 0..kWrittenMessages-1 written into a new JAM base at `stem`
// through our base, as the toss writes echomail.
constexpr int kWrittenMessages = 300;

void WriteSampleBase(const std::string& stem) {
  TJamBase base;
  base.SetPath(stem);
  ASSERT_EQ(base.Create(0, 0), 0);
  for (int i = 0; i < kWrittenMessages; ++i) {
    const Sample s = MakeSample(i);
    TMemMsg msg(0);
    msg.Clear(MsgType::Echomail);
    msg.SetFrom(s.from);
    msg.SetTo(s.to);
    msg.SetSubject(s.subject);
    msg.SetDate(s.date);
    msg.SetOrigStr("2:240/5");
    msg.PutString("AREA:TEST.AREA\r\x01MSGID: " + s.msgid + "\r" + Body(s));
    ASSERT_EQ(base.WriteMsg(&msg), 0) << i;
  }
  ASSERT_EQ(base.Close(), 0);
}

// jamnntpd serves the base over NNTP: every sample comes out as an article.
void ExpectJamnntpdReadsTheSamples(const std::string& work, const std::string& stem) {
  std::string raw;
  ASSERT_EQ(jamnntpd_peer::FetchGroup(work, "TEST.AREA", "2:240/1", stem, raw), 0);
  ASSERT_TRUE(raw.find("211 300 1 300 TEST.AREA") != std::string::npos) << raw.substr(0, 300);
  const std::vector<jamnntpd_peer::Article> articles = jamnntpd_peer::ParseArticles(raw);
  ASSERT_EQ(articles.size(), static_cast<size_t>(kWrittenMessages));
  for (int i = 0; i < kWrittenMessages; ++i) {
    SCOPED_TRACE(i);
    const Sample s = MakeSample(i);
    const jamnntpd_peer::Article& a = articles[i];
    EXPECT_EQ(a.Header("X-JAM-From"), s.from + " <2:240/5>");
    EXPECT_EQ(a.Header("X-JAM-To"), s.to);
    EXPECT_EQ(a.Header("Subject"), s.subject);
    EXPECT_EQ(a.Header("X-JAM-MSGID"), s.msgid);
    // jamnntpd shows the stored time as it is, named GMT.
    char date[40];
    std::snprintf(date, sizeof date, "%d %s %d %02d:%02d:%02d GMT", s.date.Day,
                  kMonths[s.date.Month - 1], s.date.Year, s.date.Hour, s.date.Min, s.date.Sec);
    EXPECT_TRUE(a.Header("Date").ends_with(date)) << a.Header("Date") << " / " << date;
    EXPECT_EQ(a.body, s.body);
  }
}

// fidonet-jam reads the files: headers, subfields and texts of every sample.
void ExpectFidonetJamReadsTheSamples(const std::string& stem) {
  fidonet_jam_peer::Base base;
  std::string errors;
  ASSERT_EQ(fidonet_jam_peer::ReadBase(stem, base, errors), 0) << errors;
  EXPECT_EQ(base.active, static_cast<uint32_t>(kWrittenMessages));
  EXPECT_EQ(base.base_number, 1u);
  ASSERT_EQ(base.messages.size(), static_cast<size_t>(kWrittenMessages));
  for (int i = 0; i < kWrittenMessages; ++i) {
    SCOPED_TRACE(i);
    const Sample s = MakeSample(i);
    const fidonet_jam_peer::Message& m = base.messages[i];
    EXPECT_EQ(m.number, static_cast<uint32_t>(i + 1));
    EXPECT_EQ(m.Field("SENDERNAME"), s.from);
    EXPECT_EQ(m.Field("RECEIVERNAME"), s.to);
    EXPECT_EQ(m.Field("SUBJECT"), s.subject);
    EXPECT_EQ(m.Field("MSGID"), s.msgid);
    EXPECT_EQ(m.Field("OADDRESS"), "2:240/5");
    // The date is stored as written, in seconds from 1970 without a zone.
    std::tm written{};
    written.tm_year = s.date.Year - 1900;
    written.tm_mon = s.date.Month - 1;
    written.tm_mday = s.date.Day;
    written.tm_hour = s.date.Hour;
    written.tm_min = s.date.Min;
    written.tm_sec = s.date.Sec;
    EXPECT_EQ(m.date_written, static_cast<uint32_t>(timegm(&written)));
    EXPECT_EQ(m.TextLines(), s.body);
  }
}

// fidonet-jam runs wherever Node.js does; the i386 jamnntpd only where the
// kernel runs 32-bit programs, so it reads too where it can.
TEST(JamPeers, IndependentReadersReadEveryMessageWeWrite) {
  TAVRIX_REQUIRE_PEER(fidonet_jam_peer::Available(), "fidonet-jam (scripts/fetch-jam-reader fetches it)");
  platform::ScratchDirForTests dir;
  const std::string stem = dir / "test";
  ASSERT_NO_FATAL_FAILURE(WriteSampleBase(stem));
  ExpectFidonetJamReadsTheSamples(stem);
  if (jamnntpd_peer::Available())
    ExpectJamnntpdReadsTheSamples(dir.Path(), stem);
  else
    std::printf("jamnntpd does not run here (no 32-bit programs): fidonet-jam alone read the base\n");
}

// ---------------------------------------------------------------------------
// crashmail writing, our base reading

// A type-2+ packet from 2:240/5 to 2:240/1 with one echomail per sample.
std::string MakePacket(const std::vector<Sample>& samples) {
  TPktHeader h;
  h.OrigNode = 5;
  h.DestNode = 1;
  h.Year = 2024;
  h.PktType = pkt::kPacketType;
  h.OrigNet = 240;
  h.DestNet = 240;
  h.QOrigZone = h.QDestZone = h.OrigZone = h.DestZone = 2;
  h.CapWordCopy = 0x0100;
  h.CapWord = 1;
  const pkt::HeaderBytes head = h.Encode();
  std::string out(head.begin(), head.end());
  for (const Sample& s : samples) {
    TPackedMsgHeader m;
    m.MsgType = pkt::kPackedMsgType;
    m.OrigNode = 5;
    m.DestNode = 1;
    m.OrigNet = 240;
    m.DestNet = 240;
    char date[64];
    std::snprintf(date, sizeof date, "%02d %s %02d  %02d:%02d:%02d", s.date.Day,
                  kMonths[s.date.Month - 1], s.date.Year % 100, s.date.Hour, s.date.Min,
                  s.date.Sec);
    std::copy(date, date + std::strlen(date), m.DateTime.begin());
    const pkt::PackedHeaderBytes packed = m.Encode();
    out.append(packed.begin(), packed.end());
    for (const std::string* field : {&s.to, &s.from, &s.subject}) {
      out += *field;
      out += '\0';
    }
    out += "AREA:TEST.AREA\r\x01MSGID: " + s.msgid + "\r" + Body(s) +
           "--- Test\r * Origin: Test (2:240/5)\rSEEN-BY: 240/5\r";
    out += '\0';
  }
  out += std::string(2, '\0');
  return out;
}

TEST(JamPeers, WeReadWhatCrashmailTosses) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("crashmail"), "crashmail");
  platform::ScratchDirForTests dir;
  for (const char* sub : {"in", "out", "pkt", "tmp", "jam", "netmail"})
    ASSERT_EQ(platform::MakeDirectory(dir / sub), 0);
  constexpr int kMessages = 250;
  std::vector<Sample> samples;
  for (int i = 0; i < kMessages; ++i) samples.push_back(MakeSample(i));
  ASSERT_EQ(platform::WriteWholeFile(dir / "in/0000abcd.pkt", MakePacket(samples)), 0);

  const std::string prefs =
      "SYSOP \"Sysop\"\n"
      "AKA 2:240/1\n"
      "INBOUND \"" + dir / "in" + "\"\n"
      "OUTBOUND \"" + dir / "out" + "\"\n"
      "PACKETDIR \"" + dir / "pkt" + "\"\n"
      "TEMPDIR \"" + dir / "tmp" + "\"\n"
      "LOGFILE \"" + dir / "crashmail.log" + "\"\n"
      "DUPEFILE \"" + dir / "dupes" + "\" 1000\n"
      "DUPEMODE IGNORE\n"
      "NODE 2:240/5 \"\" \"\"\n"
      "NETMAIL \"NETMAIL\" 2:240/1 MSG \"" + dir / "netmail" + "\"\n"
      "AREA \"TEST.AREA\" 2:240/1 JAM \"" + dir / "jam/test" + "\"\n"
      "EXPORT 2:240/5\n";
  ASSERT_EQ(platform::WriteWholeFile(dir / "prefs", prefs), 0);
  ASSERT_EQ(RunShell("timeout 300 crashmail SETTINGS " + Quote(dir / "prefs") +
                " TOSS >/dev/null 2>&1"),
            0);

  TJamBase base;
  base.SetPath(dir / "jam/test");
  ASSERT_EQ(base.Open(), 0);
  // crashmail's active count is not to be trusted: count by the index.
  std::vector<int32_t> numbers;
  for (base.SeekMsg(base.LowMsgNum()); base.Found(); base.SeekNext())
    numbers.push_back(base.CurrentMsgNum());
  ASSERT_EQ(numbers.size(), static_cast<size_t>(kMessages));

  for (int i = 0; i < kMessages; ++i) {
    SCOPED_TRACE(i);
    const Sample& s = samples[i];
    TMemMsg msg(0);
    base.SeekMsg(numbers[i]);
    ASSERT_EQ(base.ReadMsg(&msg), 0);
    EXPECT_EQ(msg.GetFrom(), s.from);
    EXPECT_EQ(msg.GetTo(), s.to);
    EXPECT_EQ(msg.GetSubject(), s.subject);
    EXPECT_EQ(msg.Header.OrigAddr, (TNodeAddr{2, 240, 5, 0}));
    EXPECT_EQ(msg.Header.DateWritten, s.date);
    EXPECT_EQ(msg.Header.MsgType, MsgType::Echomail);
    // Control lines from the subfields first, then the stored text, then the
    // SEEN-BY (crashmail keeps none here) and PATH subfields.
    const std::string expected =
        "\x01MSGID: " + s.msgid + "\r" + Body(s) + "--- Test\r * Origin: Test (2:240/5)\r";
    const std::string text(msg.TextView());
    ASSERT_TRUE(text.starts_with(expected)) << text;
    const std::string rest = text.substr(expected.size());
    EXPECT_TRUE(rest.ends_with("\x01PATH: 240/1\r")) << rest;
    for (size_t pos = 0; pos < rest.size();) {
      EXPECT_TRUE(rest.compare(pos, 9, "SEEN-BY: ") == 0 || rest.compare(pos, 7, "\x01PATH: ") == 0)
          << rest;
      const size_t cr = rest.find('\r', pos);
      pos = cr == std::string::npos ? rest.size() : cr + 1;
    }
  }
}

}  // namespace
