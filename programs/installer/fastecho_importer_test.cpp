/*
 * Tests for the FastEcho import. They build FASTECHO.CFG byte images with FixtureRecord, write
 * them under a scratch home, run ImportFastEcho and then check the imported configuration, the
 * reports and console lines it produced, and the files it wrote or did not write. Fe146 assembles
 * revision 6 files from header fields, extension blocks, node records and area records, keeping
 * the header counts and sizes in step with what it appends. The 1.41 test lays out its revision 5
 * file field by field. The free functions FastEchoRouteLine, FastEchoGroupLetter and
 * FastEchoPackerLetter are also tested directly.
 */
#include "programs/installer/fastecho_importer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "programs/installer/console_line.h"
#include "programs/installer/fixture_record_for_tests.h"
#include "programs/installer/imported_system_for_tests.h"
#include "programs/installer/mailbox_import.h"
#include "shared/config/mailer_types.h"
#include "shared/config/processor_flags.h"
#include "shared/config/scratch_home_for_tests.h"

namespace {

// An extension block: a 6-byte head with the 16-bit type at 0 and the 32-bit data size at 2, then
// the data itself. For example, Block(7, two 42-byte addresses) gives 6 + 84 = 90 bytes.
std::string Block(uint16_t type, const std::string& data) {
  return FixtureRecord(6).U16(0, type).U32(2, static_cast<uint32_t>(data.size())).Str() + data;
}

// A route record: target, then the patterns from patternOffset.
std::string Route(const char* target, std::vector<const char*> patterns, size_t patternOffset) {
  // The target sits at 0 and pattern i at patternOffset + 8*i. With offset 0 the first pattern
  // overwrites the target, which is why the callers repeat the target as the first pattern in that
  // case.
  FixtureRecord r(128);
  r.Address(0, target);
  for (size_t i = 0; i < patterns.size(); ++i) r.Address(patternOffset + 8 * i, patterns[i]);
  return r.Str();
}

// A raw 8-byte address, so that 0xFFFF fields can be placed; the route line writes such a field
// and everything after it as '*'.
std::string Wildcard(uint16_t zone, uint16_t net, uint16_t node, uint16_t point) {
  return FixtureRecord(8).U16(0, zone).U16(2, net).U16(4, node).U16(6, point).Str();
}

// FASTECHO.CFG of revision 6 (1.45 and 1.46).
struct Fe146 {
  // Only changes the default area count in nodeSize: 4096 for 1.46, 3072 for 1.45. The revision
  // written stays 6 either way.
  bool v146 = true;
  size_t maxAreas = 0;  // the areas FastEcho was set up for; 0: the version's most
  // 95 fixed bytes plus one bit per area. For example, 1.46 gives 95 + 512 = 607, 1.45 gives 95 +
  // 384 = 479, and maxAreas 1024 gives 95 + 128 = 223.
  size_t nodeSize() const { return 95 + (maxAreas ? maxAreas : v146 ? 4096 : 3072) / 8; }
  // Larger than the 190 bytes the importer reads, so the importer must step by the size from the
  // header and not by what it reads.
  size_t areaSize = 200;
  std::vector<std::string> blocks, nodes, areas;
  FixtureRecord header{4644};

  // The counts at 6 and 8, the record sizes at 4630 and 4638 and the extension size at 4640 are
  // filled here from the vectors. Header fields a test sets beforehand are kept, and the sizes a
  // test wants wrong must be patched into the returned string afterwards.
  std::string Str() {
    std::string ext;
    for (const std::string& b : blocks) ext += b;
    header.U16(0, 6)
        .U16(6, static_cast<uint16_t>(nodes.size()))
        .U16(8, static_cast<uint16_t>(areas.size()))
        .U16(4630, static_cast<uint16_t>(areaSize))
        .U16(4638, static_cast<uint16_t>(nodeSize()))
        .U32(4640, static_cast<uint32_t>(ext.size()));
    std::string file = header.Str() + ext;
    for (const std::string& n : nodes) file += n;
    for (const std::string& a : areas) file += a;
    return file;
  }
  // options: the 24 option bits from byte 20, lowest first.
  std::string Node(const char* addr, uint8_t aka, std::vector<unsigned> areaBits,
                   uint32_t options = 0x01 | 0x40 | 0x400 | 2u << 17, const char* packetPassword = "PKTPW") const {
    // The default options are 0x01 passive, 0x40 may create areas, 0x400 ARCmail direct and packer
    // entry 2. Group bits are counted from bit 7 of each byte, like the area bits. Clearing 0x80
    // (byte 0, bit 7) makes index 0, 'A'. Clearing 0x40000000 (byte 3, bit 6) makes index 25, 'Z'.
    FixtureRecord n(nodeSize());
    n.Address(0, addr)
        .U8(16, aka)
        .U8(20, static_cast<uint8_t>(options))
        .U8(21, static_cast<uint8_t>(options >> 8))
        .U8(22, static_cast<uint8_t>(options >> 16))
        .Text(27, packetPassword, 9)
        .Text(36, "MGRPW", 9)
        .U16(45, 11)
        .U32(47, 0xFFFFFFFF & ~0x80u & ~0x40000000u)  // clear: members of A and Z
        .Text(59, "Fe Sysop", 36);
    // Area bit j lands in byte j/8 under mask 0x80 >> (j%8). For example, j = 9 sets 0x40 in the
    // second byte of the bit field.
    std::string bits(nodeSize() - 95, '\0');
    for (unsigned j : areaBits) bits[j / 8] = static_cast<char>(bits[j / 8] | (0x80 >> (j % 8)));
    return n.Raw(95, bits).Str();
  }
  std::string Area(const char* tag, uint16_t conference, uint16_t type, uint16_t board,
                   uint8_t group, uint16_t flag) const {
    // The path and the description carry surrounding spaces, and the tests expect them trimmed.
    // The own address is fixed at 1, so every area refers to the second own address.
    return FixtureRecord(areaSize)
        .Text(0, tag, 52)
        .U16(52, board)
        .U16(54, conference)
        .U16(56, 4)
        .U16(58, 5)
        .U8(60, 1)
        .U8(61, group)
        .U16(62, type)
        .U16(64, flag)
        .U16(76, 14)
        .U16(78, 200)
        .U16(80, 2)
        .Text(82, std::string(" /fe/msg/") + tag + " ", 56)
        .Text(138, std::string(" Area ") + tag, 52)
        .Str();
  }
};

class FastEchoImport : public ScratchHomeTest {
 protected:
  // Console lines are caught in console_ because some messages, such as the 1.41 Hudson refusal
  // and the revision mismatch under 1.41, are checked there rather than among the reports.
  void SetUp() override {
    ScratchHomeTest::SetUp();
    std::filesystem::create_directories(root_ / "fe");
    dir_ = home_ + "fe/";
    saved_ = ConsoleLine;
    ConsoleLine = [this](const std::string& line) { console_.push_back(line); };
  }
  void TearDown() override {
    // Restores the global console hook, so later tests do not write into a destroyed fixture.
    ConsoleLine = saved_;
    ScratchHomeTest::TearDown();
  }
  // Counts exact matches, so that a test can prove a message is reported once rather than merely
  // present.
  int Count(const std::string& text) const {
    int n = 0;
    for (const Report& r : reports_) n += r.text == text;
    return n;
  }
  std::string dir_;
  std::vector<std::string> console_;
  TConsoleLineProc saved_;
};

TEST(FastEchoRoute, GroupLetters) {
  // Cases on both sides of each boundary: 25/26 where letters end and digits begin, and 31/32
  // where the digits end.
  const std::pair<unsigned, char> cases[] = {{0, 'A'}, {25, 'Z'}, {26, '1'}, {31, '6'}, {32, 0}, {200, 0}};
  for (const auto& [n, letter] : cases) EXPECT_EQ(FastEchoGroupLetter(n), letter) << n;
}

TEST_F(FastEchoImport, Version146TakesSystemGroupsAkasRoutesAreasAndNodes) {
  Fe146 fe;
  // The header options are 0x1, 0x2, 0x4 and 0x800000. The checks below expect Kill0ByteNM set,
  // and KillDupes and KillSentNM clear. The mailer word 0x40 selects McMail. The netmail path uses
  // backslashes to show they become slashes with a trailing slash added.
  fe.header.U32(2, 0x1 | 0x2 | 0x4 | 0x800000)
      .U16(3818, 0x40)
      .Text(12, "\\fe\\net", 56)
      .Text(68, "/fe/hmb", 56)
      .Text(124, "/fe/in", 56)
      .Text(180, "/fe/out", 56)
      .Text(292, "/fe/log/fastecho.log", 56)
      .Text(684, "C:\\FE\\PACK", 56)
      .Text(740, "/fe/unsec", 56)
      .Text(908, "/fe/sema", 56)
      .Text(964, "/fe/bbs", 56)
      .Text(1148, "/fe/local", 56)
      .U8(2665, 6)
      .U8(3250, 2)
      .U16(3810, 2)
      .U8(3816, 28);
  std::string groups;
  // 28 group names of 36 bytes each, matching the count 28 at 3816. Only index 1 ('B') and index
  // 27 are named; 26 is '1', so 27 is '2'.
  for (int i = 0; i < 28; ++i) groups += FixtureRecord(36).Text(0, i == 1 || i == 27 ? "Group " + std::to_string(i) : "", 36).Str();
  auto route = [](std::vector<std::string> patterns) {
    std::string r;
    for (const std::string& p : patterns) r += p;
    return r + std::string(128 - r.size(), '\0');
  };
  // Block type 99 is unknown and must be skipped by its size without disturbing the blocks before
  // it.
  fe.blocks = {Block(12, groups),
               Block(7, FixtureRecord(42).Address(0, "2:240/5").Str() + FixtureRecord(42).Address(0, "21:1/100").Str()),
               Block(9, route({Wildcard(2, 240, 100, 0), Wildcard(2, 241, 0xFFFF, 0xFFFF)}) +
                            route({Wildcard(2, 240, 200, 0), Wildcard(3, 0xFFFF, 5, 5)})),
               Block(99, "ignored")};
  // JAM is base type 3 with kind 0; FE.HUDSON is base type 0 with kind 1 on board 12. FE.BADHUD
  // and FE.BIGHUD test Hudson boards 0 and 201. Group code 40 lies past the last letter.
  // Conference 9 is used three times, and 5000 is an out-of-range conference.
  fe.areas = {fe.Area("fe.jam", 3, 0x03, 0, 26, 2), fe.Area("FE.HUDSON", 7, 0x10, 12, 0, 8),
              fe.Area("FE.BADHUD", 8, 0x00, 0, 40, 0x20), fe.Area("FE.DUP1", 9, 0x01, 0, 1, 0),
              fe.Area("FE.DUP2", 9, 0x02, 0, 1, 0), fe.Area("FE.DUP3", 9, 0x02, 0, 1, 0),
              fe.Area("FE.FAR", 5000, 0x07, 0, 1, 0), fe.Area("FE.BIGHUD", 10, 0x00, 201, 1, 0),
              fe.Area("FE.NOGRP", 11, 0x01, 0, 40, 0x20)};
  // The first node is linked to conferences 3, 7 and 9, and the second only to 3. So FE.JAM
  // expects two links, FE.HUDSON one, and the conference-9 areas none. The second node's own
  // address number 9 is out of range.
  fe.nodes = {fe.Node("2:240/100", 1, {3, 7, 9}), fe.Node("2:240/200", 9, {3})};
  Write("fe/fastecho.cfg", fe.Str());

  // Each run uses a fresh ImportedSystem and cleared reports, so the second run shows that
  // importing over an earlier result gives the same values.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    reports_.clear();
    ImportedSystem config(home_);
    ImportFastEcho(config.Target, dir_, FastEchoVersion::V146);
    EXPECT_TRUE(AnyReportContains("   FastEcho (1.46) Daten-Import Utility"));
    EXPECT_TRUE(Reported("Programm beendet"));
    EXPECT_EQ(config.NetmailPath, "/fe/net/");
    EXPECT_EQ(config.HMBPath, "/fe/hmb/");
    EXPECT_EQ(config.InBound, "/fe/in/");
    EXPECT_EQ(config.UnSecInBound, "/fe/unsec/");
    EXPECT_EQ(config.OutBound, "/fe/out/");
    EXPECT_EQ(config.SemaphorePath, "/fe/sema/");
    EXPECT_EQ(config.MailBoxPath, "/fe/bbs/");
    EXPECT_EQ(config.LocalInbound, "/fe/local/");
    EXPECT_EQ(config.LogPath, "/fe/log/");
    // The packer directory at 684 holds a DOS path, and none of it may reach PackerPath.
    EXPECT_EQ(config.PackerPath.find("FE"), std::string::npos);
    EXPECT_EQ(config.MailerType, MailerKind::McMail);
    EXPECT_TRUE(config.TestFlag(ProcessorFlag::Kill0ByteNM));
    EXPECT_FALSE(config.TestFlag(ProcessorFlag::KillDupes));
    EXPECT_FALSE(config.TestFlag(ProcessorFlag::KillSentNM));
    // BBS code 6 at 2665 maps to mailbox type 1; the 1.41 test maps code 7 to 2.
    EXPECT_EQ(config.MailboxType, 1);
    ASSERT_EQ(config.AkaList.size(), 2u);
    EXPECT_EQ(config.GetGroupName('B'), "Group 1");
    EXPECT_EQ(config.GetGroupName('2'), "Group 27");

    const TArea* jam = config.FindArea("FE.JAM");
    ASSERT_TRUE(jam);
    EXPECT_EQ(jam->Rec.BaseTyp.Letter(), 'J');
    EXPECT_EQ(jam->Rec.Path, "/fe/msg/fe.jam");
    EXPECT_EQ(jam->Rec.Typ, 'E');
    EXPECT_EQ(jam->Rec.Group, '1');
    EXPECT_EQ(jam->Rec.Desc, "Area fe.jam");
    EXPECT_EQ(jam->Rec.ReadLevel, 4);
    EXPECT_EQ(jam->Rec.WriteLevel, 5);
    // Own address 1 is 0-based, so it is the second address of block 7.
    EXPECT_EQ(jam->Rec.MainAka, FixtureAddr("21:1/100"));
    EXPECT_TRUE(jam->TestFlag(AreaFlag::KillSeenBy));
    EXPECT_EQ(jam->Rec.DaysOld, 14);
    EXPECT_EQ(jam->Rec.MaxMsgs, 200);
    EXPECT_EQ(jam->Rec.AgeExtra, 2);
    EXPECT_EQ(jam->Links.size(), 2u);
    const TArea* hudson = config.FindArea("FE.HUDSON");
    ASSERT_TRUE(hudson);
    EXPECT_EQ(hudson->Rec.BaseTyp.Letter(), 'H');
    EXPECT_EQ(hudson->Rec.Nr, 12);
    EXPECT_EQ(hudson->Rec.Path, "");
    EXPECT_EQ(hudson->Rec.Typ, 'N');
    EXPECT_TRUE(hudson->TestFlag(AreaFlag::Passive));
    EXPECT_EQ(hudson->Links.size(), 1u);
    // Hudson boards 0 and 201 do not exist: the areas are refused, each named once.
    for (const auto& [tag, board] : {std::pair{"FE.BADHUD", 0}, std::pair{"FE.BIGHUD", 201}}) {
      EXPECT_FALSE(config.FindArea(tag)) << tag;
      EXPECT_EQ(Count(std::string("Error: Hudson Areanr nicht im Limit: ") + tag + " (Board " +
                      std::to_string(board) + "), Area nicht \x81" "bernommen"),
                1)
          << tag;
    }
    const TArea* noGroup = config.FindArea("FE.NOGRP");
    ASSERT_TRUE(noGroup);
    EXPECT_TRUE(noGroup->Rec.Group == 0 || noGroup->Rec.Group == ' ');  // code 40 names no group
    EXPECT_TRUE(noGroup->TestFlag(AreaFlag::Mandatory));
    // Every area of a conference number given three times is reported; none gets links.
    for (const char* tag : {"FE.DUP1", "FE.DUP2", "FE.DUP3"}) {
      EXPECT_EQ(Count(std::string("Area Doppelbelegung: ") + tag), 1) << tag;
      EXPECT_TRUE(config.FindArea(tag)->Links.empty()) << tag;
    }
    // Base type 1 gives a path ending in '/', unlike the JAM path above.
    EXPECT_EQ(config.FindArea("FE.DUP1")->Rec.Path, "/fe/msg/FE.DUP1/");
    EXPECT_TRUE(Reported("Conference Nr falsch: FE.FAR"));

    // Areas refused or doubled do not cost nodes: both node records become links.
    ASSERT_EQ(config.Links.Count(), 2u);
    const TLink* link = config.FindLink(FixtureAddr("2:240/100"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Rec.Sysop, "Fe Sysop");
    EXPECT_EQ(link->Rec.PktPwd, "PKTPW");
    EXPECT_EQ(link->Rec.MgrPwd, "MGRPW");
    EXPECT_EQ(link->Rec.UseAka, FixtureAddr("21:1/100"));
    EXPECT_EQ(link->Rec.Group, "AZ");
    EXPECT_FALSE(link->TestFlag(LinkFlag::Active));
    EXPECT_FALSE(link->TestFlag(LinkFlag::ArcMail060));
    EXPECT_TRUE(link->TestFlag(LinkFlag::AutoCreate));
    EXPECT_TRUE(link->TestFlag(LinkFlag::Notify));
    EXPECT_TRUE(link->TestFlag(LinkFlag::CheckPktPwd));
    // Option bit 10 (0x400) alone yields Direct status for ARCmail.
    EXPECT_EQ(link->ArcmailStatus(), MailStatusBit::Direct);
    // The file has no packer list: the usual one gives code 2.
    EXPECT_EQ(link->Rec.Packer, 'R');
    EXPECT_TRUE(Reported("Node 2:240/100: Packer Nr 2 fehlt in der Packerliste, nach Standardliste RAR"));
    EXPECT_EQ(link->Rec.Level, 11);
    // Own address number 9 is past the two read: the best one is taken.
    EXPECT_EQ(config.FindLink(FixtureAddr("2:240/200"))->Rec.UseAka, FixtureAddr("2:240/5"));
  }
  // The routes, written once although the import ran twice.
  EXPECT_EQ(Read("txrroute.cfg"), "2:240/100       2:241/*\n2:240/200       3:*\n");
}

TEST_F(FastEchoImport, AnAreaCountFarBeyondTheFileIsReportedOnceAndTheReadStops) {
  Fe146 fe;
  fe.areas = {fe.Area("FE.ONE", 1, 0x03, 0, 0, 0), fe.Area("FE.TWO", 2, 0x03, 0, 0, 0)};
  std::string file = fe.Str();
  // The area count is little-endian at 8; both bytes 0xFF declare 65,535 areas where only two
  // records follow.
  file[8] = '\xFF';  // 65,535 areas declared
  file[9] = '\xFF';
  Write("fe/fastecho.cfg", file);
  ImportedSystem config(home_);
  ImportFastEcho(config.Target, dir_, FastEchoVersion::V146);
  EXPECT_EQ(Count("Fehler beim lesen der Areadaten: die Datei nennt 65535 Areas, lesbar sind 2"), 1);
  // Guards against a report per missing record: the shortage must be reported once and the read
  // ended.
  EXPECT_LT(reports_.size(), 40u);
  EXPECT_TRUE(config.FindArea("FE.ONE"));
  EXPECT_TRUE(config.FindArea("FE.TWO"));
  EXPECT_TRUE(Reported("Programm beendet"));
}

TEST_F(FastEchoImport, RouteLines) {
  // Two known links. A pattern naming one of them is dropped from the line, while unknown
  // addresses stay.
  ImportedSystem config(home_);
  for (const char* a : {"2:240/100", "2:240/300"}) {
    auto link = std::make_unique<TLink>();
    link->Rec.Address = FixtureAddr(a);
    config.Links.Insert(std::move(link));
  }
  const struct {
    std::string rec;
    size_t offset;
    std::string line;
  } cases[] = {
      {Route("2:240/100", {"2:240/100", "2:241/1"}, 0), 0, "2:240/100       2:241/1.0"},
      // A further link after the target turns nothing off; an unknown one does.
      {Route("2:240/100", {"2:240/100", "2:240/300", "2:242/1"}, 0), 0, "2:240/100       2:242/1.0"},
      // The target without a link: every pattern is written.
      {Route("2:240/999", {"2:240/999"}, 0), 0, "2:240/999       2:240/999.0"},
      {Route("2:240/100", {"2:240/100"}, 0), 0, ""},
      {Route("0:0/0", {"2:241/1"}, 8), 8, ""},
      {Route("2:240/100", {"2:241/1"}, 8), 8, "2:240/100       2:241/1.0"},
      {FixtureRecord(128).Address(0, "2:240/999").Str() + "", 0, "2:240/999       2:240/999.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FastEchoRouteLine(config.Target, c.rec, c.offset), c.line) << c.line;
  // Patterns 1 to 3 carry 0xFFFF in zone, net and point in turn. They give "*", "2:*" and
  // "2:5/6.*": everything from the first 0xFFFF field on becomes one '*'.
  std::string wild = FixtureRecord(128).Address(0, "2:240/999").Str();
  wild.replace(8, 8, Wildcard(0xFFFF, 1, 1, 1));
  wild.replace(16, 8, Wildcard(2, 0xFFFF, 3, 4));
  wild.replace(24, 8, Wildcard(2, 5, 6, 0xFFFF));
  EXPECT_EQ(FastEchoRouteLine(config.Target, wild, 0), "2:240/999       2:240/999.0 * 2:* 2:5/6.*");
}

TEST_F(FastEchoImport, FilesThatCannotBeTakenWriteNothing) {
  Fe146 good;
  const struct {
    const char* name;
    FastEchoVersion version;
    std::string file;
    std::vector<std::string> errors;
  } cases[] = {
      {"missing", FastEchoVersion::V146, "", {"Datei " + dir_ + "fastecho.cfg nicht gefunden", "Import abgebrochen"}},
      {"short header", FastEchoVersion::V146, std::string(4000, '\0'),
       {"Fehler beim lesen von " + dir_ + "fastecho.cfg", "Import abgebrochen"}},
      {"revision 5 under 1.46", FastEchoVersion::V146, FixtureRecord(4644).U16(0, 5).Str(),
       {" \xFE falsche FastEcho.CFG Version, erwartet Revision 6 (FastEcho 1.45/1.46)", "   gelesen Revision 5",
        "Import abgebrochen"}},
      {"revision 6 under 1.45", FastEchoVersion::V145, FixtureRecord(4644).U16(0, 7).Str(),
       {" \xFE falsche FastEcho.CFG Version, erwartet Revision 6 (FastEcho 1.45)", "   gelesen Revision 7"}},
      {"record size too small", FastEchoVersion::V146,
       FixtureRecord(4644).U16(0, 6).U16(4630, 189).U16(4638, 607).Str(), {"Import abgebrochen"}},
      {"node record without its fields", FastEchoVersion::V146,
       FixtureRecord(4644).U16(0, 6).U16(4630, 190).U16(4638, 94).Str(), {"Import abgebrochen"}},
  };
  // The file is removed first, so the "missing" case sees no file left by an earlier case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports_.clear();
    std::filesystem::remove(root_ / "fe" / "fastecho.cfg");
    if (!c.file.empty()) Write("fe/fastecho.cfg", c.file);
    ImportedSystem config(home_);
    ImportFastEcho(config.Target, dir_, c.version);
    for (const std::string& e : c.errors) {
      bool asError = false;
      // Each expected message must appear as a report with a negative code, that is, as an error.
      for (const Report& r : reports_) asError |= r.text == e && r.code < 0;
      EXPECT_TRUE(asError) << e;
    }
    EXPECT_TRUE(Reported("Programm beendet"));
    // Every failure must leave all four output files unwritten.
    for (const char* f : {"tavrix.ini", "txrarea.ini", "txrlink.ini", "txrroute.cfg"})
      EXPECT_FALSE(std::filesystem::exists(root_ / f)) << f;
  }
}

// FASTECHO.CFG of revision 5 (1.41), named as DOS wrote it.
TEST_F(FastEchoImport, Version141) {
  FixtureRecord header(4644);
  // Revision 5 has its mailer in the options: 0x40 and 0x8 give Binkley and KillDupes. The packer
  // directory sits at 236 rather than 684.
  header.U16(0, 5)
      .U16(6, 2)
      .U16(8, 2)
      .U32(2, 0x40 | 0x8)
      .Text(124, "/fe/in", 56)
      .Text(236, "/fe/pack", 56)
      .U8(2665, 7)
      .U8(3250, 1);
  std::string names;
  // 26 group names of 35 bytes in block type 2; index 2 is 'C'.
  for (int i = 0; i < 26; ++i) names += FixtureRecord(35).Text(0, i == 2 ? "Third" : "", 35).Str();
  // Block 3 holds one sysop name per node, in node order. Block 0x105 is unknown, and its 256
  // bytes must be skipped by its size.
  std::string ext = Block(2, names) +
                    Block(3, FixtureRecord(36).Text(0, "First Sysop", 36).Str() +
                                 FixtureRecord(36).Text(0, "Second Sysop", 36).Str()) +
                    Block(7, FixtureRecord(42).Address(0, "2:240/5").Str()) +
                    Block(9, Route("2:240/100", {"2:240/100", "2:243/1"}, 8)) + Block(0x105, std::string(256, 'x'));
  header.U32(4640, static_cast<uint32_t>(ext.size()));
  // The 1.41 node: 16-bit options at 20, level at 22, passwords at 24 and 33, and group bits at
  // 42. Clearing 0x40 (byte 0, bit 6) means group index 1, 'B'. The area bits start at 50.
  auto node = [](const char* addr, uint16_t options, unsigned areaBit) {
    return FixtureRecord(306)
        .Address(0, addr)
        .U16(20, options)
        .U16(22, 9)
        .Text(24, "PW1", 9)
        .Text(33, "PW2", 9)
        .U32(42, 0xFFFFFFFF & ~0x40u)  // clear: member of B
        .U8(50 + areaBit / 8, static_cast<uint8_t>(0x80 >> (areaBit % 8)))
        .Str();
  };
  // The 1.41 area: kind 2 at 41 gives 'L'. The word at 46 holds the base type in 0x700 and the
  // group code in 0xf8. For example, 0x200 | 3 << 3 gives base type 2 ('S') and code 3. Flag 8 at
  // 56 means passive.
  auto area = [](const char* tag, uint16_t conference, uint16_t bits, uint16_t board) {
    return FixtureRecord(164)
        .Text(0, tag, 41)
        .U8(41, 2)
        .U16(42, board)
        .U16(44, 300)
        .U16(46, bits)
        .U16(48, 20)
        .U16(50, conference)
        .U16(52, 1)
        .U16(54, 2)
        .U16(56, 8)
        .U16(60, 3)
        .Text(66, "/fe/sq/x", 56)
        .Text(122, "Old area", 42)
        .Str();
  };
  // The file name is upper case here, so the import must find FASTECHO.CFG under that spelling.
  // The second area has base type 0, so it is Hudson, and board 300 makes it refused.
  Write("fe/FASTECHO.CFG", header.Str() + ext + node("2:240/100", 0x200 | 0x08 | 0x80 | 0x400, 0) +
                               node("2:240/200", 0x800, 1) + area("fe.squish", 0, 0x200 | (3 << 3), 0) +
                               area("FE.OLDHUD", 1, 0x000, 300));
  {
    ImportedSystem config(home_);
    ImportFastEcho(config.Target, dir_, FastEchoVersion::V141);
    EXPECT_TRUE(AnyReportContains("   FastEcho (1.41) to Tavrix "));
    EXPECT_TRUE(Reported("übernehme Sysop Namen"));
    EXPECT_EQ(config.InBound, "/fe/in/");
    // 1.41 has no unsecure inbound field, so the inbound is used for it as well.
    EXPECT_EQ(config.UnSecInBound, "/fe/in/");
    EXPECT_EQ(config.MailerType, MailerKind::Binkley);
    EXPECT_TRUE(config.TestFlag(ProcessorFlag::KillDupes));
    EXPECT_EQ(config.MailboxType, 2);
    EXPECT_EQ(config.GetGroupName('C'), "Third");
    const TArea* squish = config.FindArea("FE.SQUISH");
    ASSERT_TRUE(squish);
    EXPECT_EQ(squish->Rec.BaseTyp.Letter(), 'S');
    EXPECT_EQ(squish->Rec.Path, "/fe/sq/x");
    EXPECT_EQ(squish->Rec.Typ, 'L');
    EXPECT_EQ(squish->Rec.Group, 'C');  // 1.41 counts groups from 1
    EXPECT_TRUE(squish->TestFlag(AreaFlag::Passive));
    EXPECT_EQ(squish->Rec.MaxMsgs, 300);
    EXPECT_EQ(squish->Rec.AgeExtra, 3);
    ASSERT_EQ(squish->Links.size(), 1u);
    EXPECT_EQ(squish->Links[0]->Rec.Address, FixtureAddr("2:240/100"));
    EXPECT_NE(std::find(console_.begin(), console_.end(),
                        "Error: Hudson Areanr nicht im Limit: FE.OLDHUD (Board 300), Area nicht \x81" "bernommen"),
              console_.end());
    EXPECT_FALSE(config.FindArea("FE.OLDHUD"));

    const TLink* first = config.FindLink(FixtureAddr("2:240/100"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Rec.Sysop, "First Sysop");
    EXPECT_EQ(first->Rec.PktPwd, "PW1");
    EXPECT_EQ(first->Rec.MgrPwd, "PW2");
    EXPECT_EQ(first->Rec.Level, 9);
    EXPECT_EQ(first->Rec.Group, "B");
    EXPECT_EQ(first->ArcmailStatus(), MailStatusBit::Hold);
    EXPECT_TRUE(first->TestFlag(LinkFlag::ArcMail060));
    EXPECT_FALSE(first->TestFlag(LinkFlag::Active));
    const TLink* second = config.FindLink(FixtureAddr("2:240/200"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Rec.Sysop, "Second Sysop");
    EXPECT_TRUE(second->TestFlag(LinkFlag::AutoCreate));
    // Its bit for the refused Hudson area connects the second node nowhere.
    for (const auto& area : config.Areas.Items)
      EXPECT_FALSE(area->IsConnected(second)) << area->Rec.Tag;
  }
  EXPECT_EQ(Read("txrroute.cfg"), "2:240/100       2:243/1.0\n");
  EXPECT_TRUE(std::filesystem::exists(root_ / "tavrix.ini"));

  // Revision 6 under 1.41: one line to the console, nothing written.
  std::filesystem::remove(root_ / "tavrix.ini");
  // A bare revision 6 header is enough, since the revision check comes first.
  Write("fe/FASTECHO.CFG", FixtureRecord(4644).U16(0, 6).Str());
  ImportedSystem config(home_);
  ImportFastEcho(config.Target, dir_, FastEchoVersion::V141);
  EXPECT_NE(std::find(console_.begin(), console_.end(),
                      " \xFE Incompatible FastEcho.CFG, erforderlich Revision 5 (FastEcho 1.41)"),
            console_.end());
  EXPECT_FALSE(std::filesystem::exists(root_ / "tavrix.ini"));
}

// The mailer is the word at 3818; the options dword beside it holds other
// switches (0x1 and 0x2 are set here, as in most files).
TEST_F(FastEchoImport, TheMailerComesFromItsOwnWord) {
  const struct {
    uint16_t bits;
    uint16_t mailer;
  } cases[] = {{0x0001, MailerKind::Frontdoor}, {0x0002, MailerKind::InterMail}, {0x0010, MailerKind::Binkley},
               {0x0040, MailerKind::McMail},    {0x0004, MailerKind::TMail},     {0x0020, MailerKind::TMail},
               {0x0000, MailerKind::TMail}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    reports_.clear();
    Fe146 fe;
    fe.header.U32(2, 0x1 | 0x2).U16(3818, c.bits);
    Write("fe/fastecho.cfg", fe.Str());
    ImportedSystem config(home_);
    // Starting from TMail shows which codes leave the mailer type unchanged. Code 0 leaves it
    // silently, while 0x04 and 0x20 leave it with a report.
    config.MailerType = MailerKind::TMail;
    ImportFastEcho(config.Target, dir_, FastEchoVersion::V146);
    EXPECT_EQ(config.MailerType, c.mailer);
    EXPECT_EQ(Reported("Mailer von FastEcho (Code " + std::to_string(c.bits) +
                       ") hat hier keinen Mailer-Typ, Mailer-Typ bleibt"),
              c.bits == 0x0004 || c.bits == 0x0020);
  }
}

TEST_F(FastEchoImport, NodeOptionBitsMeanWhatTheRecordDefines) {
  // Packer 15 means plain packets, so every node here gets packer ' '.
  constexpr uint32_t kPlain = 15u << 17;
  constexpr uint32_t kHold = 1u << 8, kCrash = 2u << 8, kDirect = 0x400;
  // Every bit this system has no setting for: type 2+, toss-scan, umlauts,
  // export by name, no rescan, no attaches, manager status and direct, no
  // help, packing priority.
  constexpr uint32_t kOthers = 0x02 | 0x08 | 0x10 | 0x20 | 0x80 | 0x800 | 0x3000 | 0x4000 | 0x8000 | 3u << 21;
  const struct {
    const char* addr;
    uint32_t options;
    const char* password;
    bool active, arcmail060, autoCreate, notify;
    uint8_t arcmailStatus;
    bool checkPassword;
  } cases[] = {
      {"2:240/1", kPlain, "PW", true, false, false, true, 0, true},
      {"2:240/2", kPlain | 0x04, "PW", true, true, false, true, 0, true},
      {"2:240/3", kPlain | 0x01 | 0x40 | kDirect | 0x10000, "PW", false, false, true, false, MailStatusBit::Direct, true},
      {"2:240/4", kPlain | kOthers, "", true, false, false, true, 0, false},
      {"2:240/5", kPlain | kCrash, "PW", true, false, false, true, MailStatusBit::Crash, true},
      {"2:240/6", kPlain | kHold, "PW", true, false, false, true, MailStatusBit::Hold, true},
      {"2:240/7", kPlain | kCrash | kDirect, "PW", true, false, false, true,
       MailStatusBit::Crash | MailStatusBit::Direct, true},
  };
  Fe146 fe;
  for (const auto& c : cases) fe.nodes.push_back(fe.Node(c.addr, 0, {}, c.options, c.password));
  Write("fe/fastecho.cfg", fe.Str());
  ImportedSystem config(home_);
  ImportFastEcho(config.Target, dir_, FastEchoVersion::V146);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.addr);
    const TLink* link = config.FindLink(FixtureAddr(c.addr));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->TestFlag(LinkFlag::Active), c.active);
    EXPECT_EQ(link->TestFlag(LinkFlag::ArcMail060), c.arcmail060);
    EXPECT_EQ(link->TestFlag(LinkFlag::AutoCreate), c.autoCreate);
    EXPECT_EQ(link->TestFlag(LinkFlag::Notify), c.notify);
    EXPECT_EQ(link->Rec.MailStatus & 0x0F, c.arcmailStatus);
    // A packet password that is given is checked.
    EXPECT_EQ(link->TestFlag(LinkFlag::CheckPktPwd), c.checkPassword);
    EXPECT_EQ(link->Rec.Packer, ' ');
  }
}

// A packer list entry: tag, command, list switch, ratio, reserved.
std::string PackerEntry(const char* tag, const char* command) {
  // 74 bytes: 6 of tag, 56 of command, a 4-byte list switch at 62 and the ratio at 66.
  return FixtureRecord(74).Text(0, tag, 6).Text(6, command, 56).Text(62, "-@", 4).U8(66, 90).Str();
}

TEST_F(FastEchoImport, ThePackerIsAnEntryOfTheFilesOwnPackerList) {
  Fe146 fe;
  // The DOS list has entries 0 to 3 and the OS/2 list 0 to 4. Entry 2 of the DOS list has an empty
  // tag, so its command decides. Only the OS/2 list reaches number 4.
  fe.blocks = {Block(0x000A, PackerEntry("ARJ", "ARJ a -e") + PackerEntry("ZIP", "PKZIP -a") +
                                 PackerEntry("", "C:\\UTIL\\PKPAK.EXE -a") + PackerEntry("MYPK", "MYPACK a")),
               Block(0x100A, PackerEntry("ARJ", "") + PackerEntry("ZIP", "") + PackerEntry("ARC", "") +
                                 PackerEntry("ZOO", "") + PackerEntry("RAR", "RAR a"))};
  const struct {
    const char* addr;
    unsigned number;
    char packer;
    const char* report;
  } cases[] = {
      {"2:240/1", 0, 'J', nullptr},
      {"2:240/2", 1, 'Z', nullptr},
      {"2:240/3", 2, 'A', nullptr},  // by its command
      {"2:240/4", 3, 0, "Node 2:240/4: Packer \"MYPK\" (Nr 3) ist hier unbekannt, Packer nicht \x81" "bernommen"},
      {"2:240/5", 4, 'R', nullptr},  // only the OS/2 list is that long
      {"2:240/6", 5, 'L', "Node 2:240/6: Packer Nr 5 fehlt in der Packerliste, nach Standardliste LHA"},
      {"2:240/7", 9, 0, "Node 2:240/7: Packer Nr 9 fehlt in der Packerliste, Packer nicht \x81" "bernommen"},
      {"2:240/8", 15, ' ', nullptr},  // plain packets
  };
  for (const auto& c : cases) fe.nodes.push_back(fe.Node(c.addr, 0, {}, c.number << 17));
  Write("fe/fastecho.cfg", fe.Str());
  ImportedSystem config(home_);
  ImportFastEcho(config.Target, dir_, FastEchoVersion::V146);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.addr);
    const TLink* link = config.FindLink(FixtureAddr(c.addr));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Rec.Packer, c.packer);
    if (c.report) {
      EXPECT_TRUE(Reported(c.report));
    }
  }
  // An entry found by its tag is taken without any report for that node.
  EXPECT_FALSE(AnyReportContains("Node 2:240/1:"));
}

TEST(FastEchoPacker, LettersOfTagsAndCommands) {
  const struct {
    const char* tag;
    const char* command;
    char letter;
  } cases[] = {{"ARJ", "", 'J'},     {"zip", "", 'Z'},      {"LHA", "", 'L'},     {"ARC", "", 'A'},
               {"PAK", "", 'A'},     {"ZOO", "", 'O'},      {"SQZ", "", 'S'},     {"RAR", "", 'R'},
               {" UC2 ", "", 'U'},   {"", "C:\\BIN\\PKZIP.EXE -ex", 'Z'},         {"", "lha a", 'L'},
               {"", "D:\\OS2\\UC.EXE ANF", 'U'},           {"XX", "ARJ.EXE a", 'J'}, {"MINE", "mypack a", 0},
               {"", "", 0}};
  for (const auto& c : cases) EXPECT_EQ(FastEchoPackerLetter(c.tag, c.command), c.letter) << c.tag << c.command;
}

TEST_F(FastEchoImport, AreaFlagsAreBitsEachTakenOnItsOwn) {
  const struct {
    const char* tag;
    uint16_t flags;
    bool killSeenBy, passive, mandatory;
  } cases[] = {
      {"FE.AUTOPASSIVE", 0x0009, false, true, false},   // auto-added + passive
      {"FE.PASSMAND", 0x0028, false, true, true},       // passive + mandatory
      {"FE.TINYMAND", 0x0022, true, false, true},       // tiny SEEN-BYs + mandatory
      {"FE.OTHERS", 0x01 | 0x04 | 0x10 | 0x40 | 0x80, false, false, false},
  };
  Fe146 fe;
  uint16_t conference = 1;
  // Each area gets its own conference, so none is refused as doubled.
  for (const auto& c : cases) fe.areas.push_back(fe.Area(c.tag, conference++, 0x03, 0, 0, c.flags));
  Write("fe/fastecho.cfg", fe.Str());
  ImportedSystem config(home_);
  ImportFastEcho(config.Target, dir_, FastEchoVersion::V146);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const TArea* area = config.FindArea(c.tag);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->TestFlag(AreaFlag::KillSeenBy), c.killSeenBy);
    EXPECT_EQ(area->TestFlag(AreaFlag::Passive), c.passive);
    EXPECT_EQ(area->TestFlag(AreaFlag::Mandatory), c.mandatory);
  }
}


// As FastEcho writes the file when set up for 1,024 areas: node records of
// 223 bytes, and its usual twelve packers in a block of 888 bytes.
TEST_F(FastEchoImport, AFileSetUpForFewerAreasImportsNodesPackersAndFlavours) {
  Fe146 fe;
  fe.maxAreas = 1024;
  const char* const kPackers[][2] = {{"ZIP", "PKZIP -a"}, {"ARJ", "ARJ a -e"}, {"LZH", "LHA a"},
                                     {"PAK", "PAK a"},    {"ARC", "ARC a"},    {"ZOO", "ZOO a"},
                                     {"SQZ", "SQZ a"},    {"UC2", "UC a"},     {"RAR", "RAR a"},
                                     {"HYP", "HYP a"},    {"HA", "HA a"},      {"ZIP2", "PKZIP -a"}};
  std::string list;
  for (const auto& p : kPackers) list += PackerEntry(p[0], p[1]);
  // Twelve entries of 74 bytes; entries 1 and 8 are ARJ and RAR, which the nodes below select.
  ASSERT_EQ(list.size(), 888u);
  fe.blocks = {Block(0x000A, list)};
  // Conference 1023 is the last bit of the 128-byte field: byte 127, mask 0x01.
  fe.areas = {fe.Area("FIRST", 0, 3, 0, 0, 0), fe.Area("LAST", 1023, 3, 0, 0, 0)};
  // 2u << 8 is ARCmail crash and 1u << 8 is hold; the packer numbers 0, 1 and 8 give ZIP, ARJ and
  // RAR from the list.
  fe.nodes = {fe.Node("2:240/1", 0, {0, 1023}, 0u << 17), fe.Node("2:240/2", 0, {1023}, 1u << 17 | 2u << 8),
              fe.Node("2:240/3", 0, {0}, 8u << 17 | 1u << 8)};
  // Proves the node record is 223 bytes, so the importer must take the node size from the header.
  ASSERT_EQ(fe.nodes[0].size(), 223u);
  Write("fe/fastecho.cfg", fe.Str());
  ImportedSystem config(home_);
  ImportFastEcho(config.Target, dir_, FastEchoVersion::V146);
  EXPECT_FALSE(AnyReportContains("Import abgebrochen"));
  const struct {
    const char* addr;
    char packer;
    uint8_t arcmailStatus;
    std::vector<const char*> areas;
  } cases[] = {
      {"2:240/1", 'Z', 0, {"FIRST", "LAST"}},
      {"2:240/2", 'J', MailStatusBit::Crash, {"LAST"}},
      {"2:240/3", 'R', MailStatusBit::Hold, {"FIRST"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.addr);
    const TLink* link = config.FindLink(FixtureAddr(c.addr));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Rec.Packer, c.packer);
    EXPECT_EQ(link->Rec.MailStatus & 0x0F, c.arcmailStatus);
    EXPECT_EQ(link->Rec.Sysop, "Fe Sysop");
    for (const char* tag : c.areas) {
      const TArea* area = config.FindArea(tag);
      ASSERT_TRUE(area) << tag;
      EXPECT_NE(std::find(area->Links.begin(), area->Links.end(), link), area->Links.end()) << tag;
    }
  }
  ASSERT_TRUE(config.FindArea("LAST"));
  EXPECT_EQ(config.FindArea("LAST")->Links.size(), 2u);
}

}  // namespace
