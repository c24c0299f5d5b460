// A node moving over from another mail processor: the installer (on a real
// terminal, tmux) imports a FastEcho or an FMail setup of three links and
// five areas, and txr2, run as cron runs it, tosses a packet from each link
// into the imported bases and forwards it to the other links of each area.
// The files are built to the record layouts of those programs.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "programs/installer/fixture_record_for_tests.h"
#include "tests/support/packet_maker.h"
#include "tests/support/program_home.h"
#include "tests/support/tmux_session.h"

namespace {

using namespace program_home;

const TNodeAddr kUs = FixtureAddr("2:240/5");

struct Link {
  const char* addr;
  const char* password;
};
const Link kLinks[] = {{"2:240/100", "HUBPW"}, {"2:240/200", "PW200"}, {"2:240/300", "PW300"}};

class TosserImport : public ProgramHome {
 protected:
  TosserImport() : ProgramHome("txrimport") {}

  void SetUp() override {
    ProgramHome::SetUp();
    sys_ = root_ / "sys";
    src_ = root_ / "src";
    for (const char* d : {"in", "unsec", "out", "local", "sema", "netmail", "jam", "sq", "msg/fmsg"}) fs::create_directories(sys_ / d);
    fs::create_directories(src_);
  }

  // Runs the installer's menu entry (the Down presses from the first entry
  // of the tosser menu) on the source directory and quits.
  void Import(const std::string& downs, const std::string& prompt) {
    tmux_session::TTmuxSession tmux("txrimport");
    ASSERT_TRUE(tmux.Start("cd " + root_.string() + " && TAVRIX=" + home_.string() +
                           " ASAN_OPTIONS=detect_leaks=0 exec " + TAVRIX_BINARY_DIR + "/txrinst2"));
    ASSERT_TRUE(tmux.WaitFor("Mailer-Daten-Import")) << tmux.Screen();
    tmux.Keys("M-t");
    ASSERT_TRUE(tmux.WaitFor("Fmail 1.22 importieren")) << tmux.Screen();
    tmux.Keys(downs + " Enter");
    ASSERT_TRUE(tmux.WaitFor(prompt)) << tmux.Screen();
    tmux.Type(src_.string());
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("bitte txrcfg2 aufrufen")) << tmux.Screen();
    tmux.Keys("Enter M-x");
    ASSERT_TRUE(tmux.WaitForEnd()) << tmux.Screen();
  }

  struct Packet {
    const char* from;
    const char* password;
    std::vector<std::string> areas;
  };
  // Each packet's echomail, a text naming link and area, into the inbound;
  // then txr2 TOSS as cron runs it. The exit code of the run.
  int Toss(const std::vector<Packet>& packets) {
    for (const Packet& p : packets) {
      std::vector<packet_maker::Message> messages;
      const TNodeAddr from = FixtureAddr(p.from);
      for (const std::string& area : p.areas) {
        packet_maker::Message m = packet_maker::HubEcho(area, from, kUs, ++sent_, 1000);
        m.body = Text(p.from, area);
        messages.push_back(m);
      }
      const std::string name = "0000" + std::to_string(1000 + sent_) + ".PKT";
      EXPECT_TRUE(packet_maker::WritePacket((sys_ / "in" / name).string(),
                                            packet_maker::MakePacket(from, kUs, p.password, messages)));
    }
    return Cron("txr2", "TOSS");
  }

  static std::string Text(const std::string& link, const std::string& area) {
    return "Von " + link + " in " + area;
  }
  // Everything the outbound holds for a link: its files, and the files its
  // flow files name, ZIP bundles unpacked.
  std::string OutboundFor(const char* addr) {
    const TNodeAddr a = FixtureAddr(addr);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%04x%04x", a.Net, a.Node);
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(sys_ / "out")) {
      std::string name = e.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!e.is_regular_file() || !Has(name, hex)) continue;
      const std::string content = ReadText(e.path());
      all += content;
      std::istringstream lines(content);
      for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find('/');
        if (start == std::string::npos || !fs::is_regular_file(line.substr(start))) continue;
        const fs::path unpacked = root_ / "unpacked.txt";
        EXPECT_EQ(Shell("unzip -p '" + line.substr(start) + "' >'" + unpacked.string() + "' 2>&1"), 0);
        all += ReadText(unpacked);
      }
    }
    return all;
  }

  fs::path sys_, src_;
  int sent_ = 0;
};

// FASTECHO.CFG of revision 6 (1.46): the header, the extension blocks, the
// node records, the area records.
TEST_F(TosserImport, FastEchoSetupImportsAndTosses) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("zip") && peer_required::OnPath("unzip"), "zip and unzip");
  constexpr size_t kNodeSize = 607, kAreaSize = 200;
  FixtureRecord header(4644);
  header.U16(0, 6)
      .U32(2, 0x1 | 0x2)  // re-tear, auto-create: no mailer bits
      .U16(6, 3)
      .U16(8, 5)
      .Text(12, (sys_ / "netmail").string(), 56)
      .Text(124, (sys_ / "in").string(), 56)
      .Text(180, (sys_ / "out").string(), 56)
      .Text(740, (sys_ / "unsec").string(), 56)
      .Text(908, (sys_ / "sema").string(), 56)
      .Text(1148, (sys_ / "local").string(), 56)
      .U8(3250, 1)
      .U16(3818, 0x10)  // Binkley
      .U16(4630, kAreaSize)
      .U16(4638, kNodeSize);
  auto block = [](uint16_t type, const std::string& data) {
    return FixtureRecord(6).U16(0, type).U32(2, static_cast<uint32_t>(data.size())).Str() + data;
  };
  const std::string ext = block(7, FixtureRecord(42).Address(0, "2:240/5").Str()) +
                          block(0x000A, FixtureRecord(74).Text(0, "ZIP", 6).Text(6, "PKZIP -a", 56).Str());
  header.U32(4640, static_cast<uint32_t>(ext.size()));
  // Conference numbers 0 to 4: FE.JAM, FE.SQUISH, FE.MSG, FE.PASS, FE.MAND.
  auto node = [](const Link& link, std::vector<unsigned> areas) {
    FixtureRecord n(kNodeSize);
    // Options: ARCmail 0.60 names (bit 2), packer list entry 0.
    n.Address(0, link.addr).U8(20, 0x04).U8(22, 0).Text(27, link.password, 9).Text(59, "Sysop", 36);
    uint8_t bits = 0;
    for (unsigned a : areas) bits = static_cast<uint8_t>(bits | 0x80 >> a);
    return n.U8(95, bits).Str();
  };
  auto area = [&](const char* tag, uint16_t conference, uint16_t type, const std::string& path, uint16_t flags) {
    return FixtureRecord(kAreaSize)
        .Text(0, tag, 52)
        .U16(54, conference)
        .U16(62, type)
        .U16(64, flags)
        .Text(82, path, 56)
        .Str();
  };
  WriteText(src_ / "fastecho.cfg",
            header.Str() + ext + node(kLinks[0], {0, 1, 2, 3, 4}) + node(kLinks[1], {0, 1, 3}) +
                node(kLinks[2], {2, 3, 4}) + area("FE.JAM", 0, 0x03, (sys_ / "jam" / "fejam").string(), 0) +
                area("FE.SQUISH", 1, 0x02, (sys_ / "sq" / "fesq").string(), 0) +
                area("FE.MSG", 2, 0x01, (sys_ / "msg" / "fmsg").string(), 0) + area("FE.PASS", 3, 0x07, "", 0) +
                area("FE.MAND", 4, 0x03, (sys_ / "jam" / "femand").string(), 0x0022));
  Import("Down Down Down Down", "FE Verzeichnis");
  const std::string links = ReadText(home_ / "txrlink.ini");
  EXPECT_TRUE(Has(links, "CheckPktPWD=1")) << links;

  const int rc = Toss({{kLinks[0].addr, kLinks[0].password, {"FE.JAM", "FE.SQUISH", "FE.MSG", "FE.PASS", "FE.MAND"}},
                       {kLinks[1].addr, kLinks[1].password, {"FE.JAM", "FE.PASS"}},
                       {kLinks[2].addr, kLinks[2].password, {"FE.MSG", "FE.PASS"}}});
  ASSERT_EQ(rc & 2, 2) << Out() << Err() << Log();
  // Every packet was taken: none left, none renamed for a bad password.
  EXPECT_TRUE(Files(sys_ / "in").empty()) << testing::PrintToString(Files(sys_ / "in")) << Log();
  const std::string jam = ReadText(sys_ / "jam" / "fejam.jdt");
  EXPECT_TRUE(Has(jam, Text("2:240/100", "FE.JAM")) && Has(jam, Text("2:240/200", "FE.JAM"))) << jam;
  EXPECT_TRUE(Has(ReadText(sys_ / "sq" / "fesq.sqd"), Text("2:240/100", "FE.SQUISH")));
  EXPECT_TRUE(Has(ReadText(sys_ / "jam" / "femand.jdt"), Text("2:240/100", "FE.MAND")));
  std::string msgs;
  for (const std::string& f : Files(sys_ / "msg" / "fmsg")) msgs += ReadText(sys_ / "msg" / "fmsg" / f);
  EXPECT_TRUE(Has(msgs, Text("2:240/100", "FE.MSG")) && Has(msgs, Text("2:240/300", "FE.MSG"))) << msgs;
  // Forwarded to the other links of each area, and only to them.
  const std::string to100 = OutboundFor("2:240/100"), to200 = OutboundFor("2:240/200"),
                    to300 = OutboundFor("2:240/300");
  EXPECT_TRUE(Has(to200, Text("2:240/100", "FE.SQUISH")) && Has(to200, Text("2:240/300", "FE.PASS"))) << to200;
  EXPECT_FALSE(Has(to200, Text("2:240/100", "FE.MSG"))) << to200;
  EXPECT_TRUE(Has(to300, Text("2:240/100", "FE.MAND")) && Has(to300, Text("2:240/200", "FE.PASS"))) << to300;
  EXPECT_TRUE(Has(to100, Text("2:240/200", "FE.JAM")) && Has(to100, Text("2:240/300", "FE.MSG"))) << to100;

  // The passwords are checked: a packet with another one is refused.
  Toss({{kLinks[1].addr, "WRONG", {"FE.JAM"}}});
  EXPECT_EQ(Files(sys_ / "in"), std::vector<std::string>{"00001010.PWD"}) << Log();
}

// FMail: FMAIL.CFG of 1.22, the node file with records of FMail's own setup
// and converted ones, and an area file of the later layout.
TEST_F(TosserImport, FMailSetupImportsAndTosses) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("zip") && peer_required::OnPath("unzip"), "zip and unzip");
  FixtureRecord cfg(18432);
  cfg.U16(248, 3)  // Binkley
      .Text(560, (sys_ / "netmail").string(), 48)
      .Text(704, (sys_ / "in").string(), 48)
      .Text(752, (sys_ / "out").string(), 48)
      .Text(800, (sys_ / "local").string(), 48)
      .Text(944, (sys_ / "sema").string(), 48)
      .Address(17792, "2:240/5");
  auto file = [](uint16_t version, uint16_t size, const std::vector<std::string>& records) {
    std::string f = FixtureRecord(50)
                        .U16(34, version)
                        .U16(36, 50)
                        .U16(46, static_cast<uint16_t>(records.size()))
                        .U16(48, size)
                        .Str();
    for (const std::string& r : records) f += r;
    return f;
  };
  // The third link's packet password is one FMail ignores (0x08).
  auto node = [](const char* mark, const Link& link, uint16_t options) {
    return FixtureRecord(192)
        .Raw(0, mark)
        .Address(4, link.addr)
        .U16(22, options)
        .U16(24, 1)  // ZIP
        .Text(32, "Sysop", 36)
        .Text(86, link.password, 9)
        .Str();
  };
  auto area = [&](const char* tag, const std::string& path, std::vector<const char*> exports) {
    FixtureRecord r(3072);
    r.Raw(0, "AE").Text(4, tag, 51).U16(106, 0x01).Text(111, path, 61);
    for (size_t i = 0; i < exports.size(); ++i) r.Address(512 + 10 * i, exports[i]);
    return r.Str();
  };
  WriteText(src_ / "FMAIL.CFG", cfg.Str());
  WriteText(src_ / "FMail.Nod", file(0x202, 192,
                                     {node("ND", kLinks[0], 0x10), node("NO", kLinks[1], 0x10),
                                      node("ND", kLinks[2], 0x10 | 0x08)}));
  WriteText(src_ / "FMail.AR",
            file(0x402, 3072,
                 {area("FM.ONE", (sys_ / "jam" / "fmone").string(), {"2:240/100", "2:240/200"}),
                  area("FM.TWO", (sys_ / "jam" / "fmtwo").string(), {"2:240/100", "2:240/300"}),
                  area("FM.THREE", (sys_ / "jam" / "fmthree").string(), {"2:240/200", "2:240/300"}),
                  area("FM.FOUR", (sys_ / "jam" / "fmfour").string(), {"2:240/100"}),
                  area("FM.PASS", "", {"2:240/100", "2:240/200", "2:240/300"})}));
  Import("Down", "FMail-Verzeichnis");

  // FMail ignores the third link's password: its packet is tossed with
  // another one all the same.
  const int rc = Toss({{kLinks[0].addr, kLinks[0].password, {"FM.ONE", "FM.TWO", "FM.FOUR", "FM.PASS"}},
                       {kLinks[1].addr, kLinks[1].password, {"FM.ONE", "FM.THREE", "FM.PASS"}},
                       {kLinks[2].addr, "OTHER", {"FM.TWO", "FM.THREE", "FM.PASS"}}});
  ASSERT_EQ(rc & 2, 2) << Out() << Err() << Log();
  EXPECT_TRUE(Files(sys_ / "in").empty()) << testing::PrintToString(Files(sys_ / "in")) << Log();
  const struct {
    const char* base;
    std::vector<std::pair<const char*, const char*>> texts;
  } stored[] = {{"fmone", {{"2:240/100", "FM.ONE"}, {"2:240/200", "FM.ONE"}}},
                {"fmtwo", {{"2:240/100", "FM.TWO"}, {"2:240/300", "FM.TWO"}}},
                {"fmthree", {{"2:240/200", "FM.THREE"}, {"2:240/300", "FM.THREE"}}},
                {"fmfour", {{"2:240/100", "FM.FOUR"}}}};
  for (const auto& s : stored) {
    const std::string jdt = ReadText(sys_ / "jam" / (std::string(s.base) + ".jdt"));
    for (const auto& [link, tag] : s.texts) EXPECT_TRUE(Has(jdt, Text(link, tag))) << s.base << " " << link;
  }
  const std::string to100 = OutboundFor("2:240/100"), to200 = OutboundFor("2:240/200"),
                    to300 = OutboundFor("2:240/300");
  EXPECT_TRUE(Has(to100, Text("2:240/200", "FM.ONE")) && Has(to100, Text("2:240/300", "FM.PASS"))) << to100;
  EXPECT_FALSE(Has(to100, Text("2:240/200", "FM.THREE"))) << to100;
  EXPECT_TRUE(Has(to200, Text("2:240/300", "FM.THREE")) && Has(to200, Text("2:240/100", "FM.PASS"))) << to200;
  EXPECT_TRUE(Has(to300, Text("2:240/100", "FM.TWO")) && Has(to300, Text("2:240/200", "FM.PASS"))) << to300;
  EXPECT_FALSE(Has(to300, Text("2:240/100", "FM.FOUR"))) << to300;

  // The first link's password is checked.
  Toss({{kLinks[0].addr, "WRONG", {"FM.FOUR"}}});
  EXPECT_EQ(Files(sys_ / "in"), std::vector<std::string>{"00001011.PWD"}) << Log();
}

}  // namespace
