/*
 * Tests of the FMail importer build FMail's binary files byte by byte with FixtureRecord, at the
 * offsets listed in the header. They write those files into the scratch home's "fm" directory and
 * run TFMailImporter or ImportFMail against an ImportedSystem. Then they check the configuration,
 * links, areas, written ini files and reports. VersionCase holds what differs between 1.00g and
 * 1.22, so several tests run once per version. SetUp must run first, since it creates the
 * directory and sets dir_, which every importer call takes; looping tests clear files and reports
 * between passes so one pass's output cannot satisfy the next.
 */
#include "programs/installer/fmail_importer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "programs/installer/fixture_record_for_tests.h"
#include "programs/installer/imported_system_for_tests.h"
#include "programs/installer/mailbox_import.h"
#include "shared/config/mailer_types.h"
#include "shared/config/processor_flags.h"
#include "shared/config/scratch_home_for_tests.h"

namespace {

// cfgSize is how much FMAIL.CFG the fixtures build. nodeSize and areaSize serve both as the record
// size in the file header and as the length of each fixture record. addressOffset is where the
// first own-address entry starts; further entries follow 10 bytes apart.
struct VersionCase {
  FMailVersion version;
  size_t cfgSize, nodeSize, areaSize, addressOffset;
  const char* name;
};
const VersionCase kV100{FMailVersion::V100g, 8192, 96, 830, 46, "1.00g"};
const VersionCase kV122{FMailVersion::V122, 18432, 192, 1024, 17792, "1.22"};

// A record file: the 50-byte header, then the records.
std::string RecordFile(uint16_t version, uint16_t recordSize, const std::vector<std::string>& records) {
  std::string file = FixtureRecord(50)
                         .U16(34, version)
                         .U16(36, 50)
                         .U16(46, static_cast<uint16_t>(records.size()))
                         .U16(48, recordSize)
                         .Str();
  for (const std::string& r : records) file += r;
  return file;
}

// Level 7 and group bits 0, 2 and 25 give the letters A, C and Z, which the main test expects as
// "ACZ". Each text width equals the field size in the node layout, so the password of 86 plus 9
// bytes ends at 95.
std::string Node(const VersionCase& v, const char* addr, uint16_t packer, uint16_t options,
                 const char* mark = "ND", const char* packetPassword = "PKTSECR") {
  return FixtureRecord(v.nodeSize)
      .Raw(0, mark)
      .U16(2, 7)
      .Address(4, addr)
      .U16(22, options)
      .U16(24, packer)
      .U32(26, (1u << 0) | (1u << 2) | (1u << 25))
      .Text(32, "Fred Node", 36)
      .Text(68, "MGRSECRET", 18)
      .Text(86, packetPassword, 9)
      .Str();
}

// Export i (counted from 0) goes to 239 + 8(i + 1), matching the header's numbering from 1. The
// first export lands at 247 and the second at 255. Group bits 1 and 4 stand for B and E.
std::string Area(const VersionCase& v, const char* tag, const std::string& path, uint16_t board,
                 uint16_t options, std::vector<const char*> exports) {
  FixtureRecord r(v.areaSize);
  r.Raw(0, "AE")
      .U16(2, 3)
      .Text(4, tag, 51)
      .Text(55, std::string("Desc of ") + tag, 51)
      .U16(106, options)
      .Text(111, path, 61)
      .U16(172, board)
      .Text(174, "FMail origin", 59)
      .U32(235, (1u << 1) | (1u << 4))
      .U16(241, 500)
      .U16(243, 30)
      .U16(245, 5);
  for (size_t i = 0; i < exports.size(); ++i) r.Address(239 + 8 * (i + 1), exports[i]);
  return r.Str();
}

// dir_ is built from home_ with a trailing '/', as the importer's constructor requires; the
// matching directory is created under root_.
class FMailImport : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    std::filesystem::create_directories(root_ / "fm");
    dir_ = home_ + "fm/";
  }
  void Run(FMailVersion version) {
    ImportedSystem config(home_);
    TFMailImporter(dir_, version, config.Target).Run();
  }
  std::string dir_;
};

// Packet limit 120 and archive limit 300 are in KB, and the main test expects 120000 and 300000, a
// factor of 1000. Mailer code 3 and BBS code 4 map to Binkley and RemoteAccess200. The second
// address repeats the first, so only two own addresses should result.
FixtureRecord Cfg(const VersionCase& v) {
  FixtureRecord cfg(v.cfgSize);
  cfg.U16(44, 0x01)
      .U16(240, 0x400)
      .U16(242, 0x100 | 0x8000 | 0x4000)
      .U16(244, 120)
      .U16(248, 3)
      .U16(250, 4)
      .U16(252, 300)
      .Text(512, "C:\\RA", 48)
      .Text(560, "/fm/netmail", 48)
      .Text(704, "/fm/in", 48)
      .Text(752, "/fm/out", 48)
      .Text(800, "/fm/local", 48)
      .Text(944, "/fm/sema", 48)
      .Text(2560, "Fidonet", 27)
      .Text(2560 + 27 * 2, "Local net", 27)
      .Address(v.addressOffset, "2:240/5")
      .Address(v.addressOffset + 10, "2:240/5")  // already an own address
      .Address(v.addressOffset + 20, "21:1/100");
  return cfg;
}

// Each pass removes the ini files the importer writes, then seeds txrgroup.ini so that group A
// already exists with the name "kept".
TEST_F(FMailImport, BothVersionsTakeSystemLinksAndAreas) {
  for (const VersionCase* v : {&kV100, &kV122}) {
    SCOPED_TRACE(v->name);
    for (const char* f : {"tavrix.ini", "txrlink.ini", "txrarea.ini", "txrgroup.ini", "txrzip.ini"})
      std::filesystem::remove(root_ / f);
    Write("txrgroup.ini", "[Group1]\nTag=A\nDesc=kept\n");
    Write("fm/FMAIL.CFG", Cfg(*v).Str());
    // Three nodes: an active one with packer 9 that ignores its packet password; a zero address
    // that must be skipped and reported; and one marked "NO" with packer 5 and only the
    // pack-netmail bit.
    Write("fm/FMail.Nod", RecordFile(0x202, static_cast<uint16_t>(v->nodeSize),
                                     {Node(*v, "2:240/100", 9, 0x08 | 0x10 | 0x1000),
                                      Node(*v, "0:0/0", 1, 0),  // an unused slot
                                      Node(*v, "21:1/1", 5, 0x80, "NO")}));
    // "fm.jam" has a JAM path and two exports. "FM.HUDSON" has board 12 and no path. "FM.PASS" has
    // neither a path nor a board, and exports only to 2:240/999, which is not among the nodes.
    Write("fm/FMail.AR",
          RecordFile(0x402, static_cast<uint16_t>(v->areaSize),
                     {Area(*v, "fm.jam", "C:\\FM\\JAM\\FMJAM", 0, 0x01 | 0x02 | 0x20, {"2:240/100", "21:1/1"}),
                      Area(*v, "FM.HUDSON", "", 12, 0x100, {}),
                      Area(*v, "FM.PASS", "", 0, 0x01, {"2:240/999"})}));
    {
      ImportedSystem config(home_);
      TFMailImporter(dir_, v->version, config.Target).Run();
      // 120 KB times 1000 gives 120000.
      EXPECT_EQ(config.MaxPktSize, 120000);
      EXPECT_EQ(config.MaxZipSize, 300000);
      // Directory fields come back with a trailing '/'. The BBS directory "C:\RA" also has its
      // backslash turned into a slash, giving "C:/RA/".
      EXPECT_EQ(config.NetmailPath, "/fm/netmail/");
      EXPECT_EQ(config.NetmailBaseTyp.Letter(), 'N');
      EXPECT_EQ(config.InBound, "/fm/in/");
      EXPECT_EQ(config.OutBound, "/fm/out/");
      EXPECT_EQ(config.LocalInbound, "/fm/local/");
      EXPECT_EQ(config.SemaphorePath, "/fm/sema/");
      EXPECT_EQ(config.MailBoxPath, "C:/RA/");
      EXPECT_EQ(config.MailboxType, MailboxKind::RemoteAccess200);
      EXPECT_EQ(config.MailerType, MailerKind::Binkley);
      EXPECT_TRUE(config.TestFlag(ProcessorFlag::PathDupeCheck));
      EXPECT_TRUE(config.TestFlag(ProcessorFlag::Kill0ByteNM));
      EXPECT_TRUE(config.TestFlag(ProcessorFlag::Multiline));
      EXPECT_FALSE(config.TestMgrFlag(AreaMgrFlag::KillAreaMgrReq));
      EXPECT_TRUE(config.TestMgrFlag(AreaMgrFlag::KillAreaMgrMsg));
      // Of the three address entries the second duplicates the first, so index 1 holds the third,
      // 21:1/100.
      ASSERT_EQ(config.AkaList.size(), 2u);
      EXPECT_EQ(config.AkaList[1], FixtureAddr("21:1/100"));
      // Group names make new groups; a group that exists keeps its name.
      EXPECT_EQ(config.GetGroupName('A'), "kept");
      EXPECT_EQ(config.GetGroupName('C'), "Local net");

      // Only two links result, because the 0:0/0 record is skipped rather than stored.
      ASSERT_EQ(config.Links.Count(), 2u);
      EXPECT_FALSE(config.FindLink(TNodeAddr{}));
      EXPECT_TRUE(Reported("Node 2 von FMAIL.NOD ohne Adresse (0:0/0) \x81" "bersprungen"));
      const TLink* link = config.FindLink(FixtureAddr("2:240/100"));
      ASSERT_TRUE(link);
      EXPECT_EQ(link->Rec.Level, 7);
      EXPECT_EQ(link->Rec.Sysop, "Fred Node");
      EXPECT_EQ(link->Rec.MgrPwd, "MGRSECRET");
      EXPECT_EQ(link->Rec.PktPwd, "PKTSECR");
      EXPECT_EQ(link->Rec.Group, "ACZ");
      // Here each link gets the own address of its zone: zone 2 gives 2:240/5, and zone 21 below
      // gives 21:1/100.
      EXPECT_EQ(link->Rec.UseAka, FixtureAddr("2:240/5"));
      EXPECT_FALSE(link->TestFlag(LinkFlag::CheckPktPwd));  // 0x08: FMail ignores it
      EXPECT_TRUE(link->TestFlag(LinkFlag::Active));
      EXPECT_TRUE(link->TestFlag(LinkFlag::ForwardMgr));
      EXPECT_FALSE(link->TestFlag(LinkFlag::PackNetmail));
      // Packer code 9 is RAR only to 1.22.
      EXPECT_EQ(link->Rec.Packer, v->version == FMailVersion::V122 ? 'R' : '\0');
      const TLink* second = config.FindLink(FixtureAddr("21:1/1"));
      ASSERT_TRUE(second);
      EXPECT_EQ(second->Rec.Packer, 'J');
      EXPECT_EQ(second->Rec.UseAka, FixtureAddr("21:1/100"));
      // Option 0x10 is missing here, so the link is inactive. Bit 0x08 is clear and a password is
      // present, so the check is on.
      EXPECT_FALSE(second->TestFlag(LinkFlag::Active));
      EXPECT_TRUE(second->TestFlag(LinkFlag::CheckPktPwd));
      EXPECT_TRUE(second->TestFlag(LinkFlag::PackNetmail));

      // The tag was written as "fm.jam" but is found as "FM.JAM". The path's backslashes are
      // turned into slashes.
      const TArea* jam = config.FindArea("FM.JAM");
      ASSERT_TRUE(jam);
      EXPECT_EQ(jam->Rec.BaseTyp.Letter(), 'J');
      EXPECT_EQ(jam->Rec.Path, "C:/FM/JAM/FMJAM");
      EXPECT_EQ(jam->Rec.Typ, 'E');
      EXPECT_EQ(jam->Rec.WriteLevel, 3);
      EXPECT_EQ(jam->Rec.Desc, "Desc of fm.jam");
      EXPECT_EQ(jam->Rec.Origin, "FMail origin");
      EXPECT_EQ(jam->Rec.Group, 'E');  // the last letter of B and E
      EXPECT_FALSE(jam->TestFlag(AreaFlag::Passive));
      EXPECT_TRUE(jam->TestFlag(AreaFlag::KillSeenBy));
      EXPECT_TRUE(jam->TestFlag(AreaFlag::ImportSeenBy));
      EXPECT_EQ(jam->Links.size(), 2u);
      // The export nodes are 2:240/100 and 21:1/1; the expected value is the own address for the
      // last one, in zone 21.
      EXPECT_EQ(jam->Rec.MainAka, FixtureAddr("21:1/100"));  // best for the last export node
      EXPECT_EQ(jam->Rec.MaxMsgs, 500);
      EXPECT_EQ(jam->Rec.DaysOld, 30);
      EXPECT_EQ(jam->Rec.AgeExtra, 5);
      const TArea* hudson = config.FindArea("FM.HUDSON");
      ASSERT_TRUE(hudson);
      // With no JAM path, board 12 makes a Hudson area. With neither path nor board, the area is
      // 'P', and its one export matches no link, so it has no links.
      EXPECT_EQ(hudson->Rec.BaseTyp.Letter(), 'H');
      EXPECT_EQ(hudson->Rec.Nr, 12);
      EXPECT_EQ(hudson->Rec.Typ, 'L');
      EXPECT_TRUE(hudson->TestFlag(AreaFlag::Passive));
      const TArea* pass = config.FindArea("FM.PASS");
      ASSERT_TRUE(pass);
      EXPECT_EQ(pass->Rec.BaseTyp.Letter(), 'P');
      EXPECT_TRUE(pass->Links.empty());
    }
    // The passwords went into the link store, which only its owner reads,
    // and into no report.
    struct stat st {};
    ASSERT_EQ(stat((root_ / "txrlink.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(Read("txrlink.ini").find("MGRSECRET"), std::string::npos);
    EXPECT_FALSE(AnyReportContains("SECR"));

    // A rerun finds links and areas again.
    ImportedSystem reread(home_);
    EXPECT_EQ(reread.Links.Count(), 2u);
    EXPECT_EQ(reread.Areas.Count(), 3u);
    TFMailImporter(dir_, v->version, reread.Target).Run();
    EXPECT_EQ(reread.Links.Count(), 2u);
    EXPECT_EQ(reread.Areas.Count(), 3u);
    EXPECT_EQ(reread.AkaList.size(), 2u);
  }
}

// No FMAIL.CFG is written, so only the node and area steps take effect. With sort modes set before
// Run, each new item must be inserted at its sorted place rather than appended.
TEST_F(FMailImport, NewAreasAndLinksTakeTheirPlaceInSortedLists) {
  Write("fm/FMail.Nod", RecordFile(0x202, 192, {Node(kV122, "2:240/100", 1, 0), Node(kV122, "21:1/1", 1, 0)}));
  Write("fm/FMail.AR", RecordFile(0x402, 1024,
                                  {Area(kV122, "AA.FIRST", "", 1, 0, {}), Area(kV122, "ZZ.LAST", "", 2, 0, {})}));
  ImportedSystem config(home_);
  config.Areas.SetSortMode(AreaSortMode::Tag);
  config.Links.SetSortMode(LinkSortMode::Address);
  TFMailImporter(dir_, FMailVersion::V122, config.Target).Run();
  ASSERT_EQ(config.Areas.Count(), 2u);
  EXPECT_EQ(config.Areas.Items[1]->Rec.Tag, "ZZ.LAST");
  ASSERT_EQ(config.Links.Count(), 2u);
  EXPECT_EQ(config.Links.Items[1]->Rec.Address, FixtureAddr("21:1/1"));
}

// Mailer and BBS code 5 are unknown to 1.00g, so the preset values stay. The same config object
// then goes through a 1.22 run, where code 5 maps to Xenia and RemoteAccess250.
TEST_F(FMailImport, CodesTheOlderVersionDoesNotKnowLeaveTheSettings) {
  FixtureRecord cfg(kV100.cfgSize);
  cfg.U16(248, 5).U16(250, 5);
  Write("fm/FMAIL.CFG", cfg.Str());
  ImportedSystem config(home_);
  config.MailerType = MailerKind::TMail;
  config.MailboxType = MailboxKind::Proboard;
  TFMailImporter(dir_, FMailVersion::V100g, config.Target).Run();
  EXPECT_EQ(config.MailerType, MailerKind::TMail);
  EXPECT_EQ(config.MailboxType, MailboxKind::Proboard);

  Write("fm/FMAIL.CFG", FixtureRecord(kV122.cfgSize).U16(248, 5).U16(250, 5).Str());
  TFMailImporter(dir_, FMailVersion::V122, config.Target).Run();
  EXPECT_EQ(config.MailerType, MailerKind::Xenia);
  EXPECT_EQ(config.MailboxType, MailboxKind::RemoteAccess250);
}

// Codes 3 and 7 are unknown to both versions. Codes 4, 6, 8 and 9 are known only to 1.22; 0, 1, 2
// and 5 are known to both.
TEST(FMailPacker, Letters) {
  const struct {
    uint16_t code;
    char v100, v122;
  } cases[] = {{0, 'A', 'A'}, {1, 'Z', 'Z'}, {2, 'L', 'L'}, {5, 'J', 'J'}, {4, 0, 'O'},
               {6, 0, 'S'},   {8, 0, 'U'},   {9, 0, 'R'},   {3, 0, 0},     {7, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(FMailPackerLetter(FMailVersion::V100g, c.code), c.v100) << c.code;
    EXPECT_EQ(FMailPackerLetter(FMailVersion::V122, c.code), c.v122) << c.code;
  }
}

// FMAIL.CFG gets the ZIP add program at 1664 + 48 and its extract program at 1280 + 48. It also
// gets the OS/2 add program of archiver 5, ARJ, at 12128 + 48 * 5. Only stub scripts named zip and
// unzip exist in the packer directory.
TEST_F(FMailImport, ArchiverCommandLinesAreNotTakenOnlyTheArchiveType) {
  // Archivers of this system in the packer directory.
  std::filesystem::create_directories(root_ / "packers");
  for (const char* name : {"zip", "unzip"}) {
    Write(std::string("packers/") + name, "#!/bin/sh\n");
    chmod((root_ / "packers" / name).c_str(), 0755);
  }
  FixtureRecord cfg(kV122.cfgSize);
  cfg.Text(1664 + 48, "C:\\UTIL\\PKZIP.EXE -a", 46).Text(1280 + 48, "PKUNZIP.EXE", 46);
  cfg.Text(12128 + 48 * 5, "D:\\OS2\\ARJ.EXE a", 46);
  Write("fm/FMAIL.CFG", cfg.Str());
  {
    ImportedSystem config(home_);
    config.PackerPath = home_ + "packers/";
    config.PackerTable = {};
    // Only the packer directory is searched, whatever this machine has.
    const std::string path = getenv("PATH");
    // With PATH empty, the importer can only find archivers in PackerPath. PATH is restored right
    // after Run, before any assertion can end the block.
    setenv("PATH", "", 1);
    TFMailImporter(dir_, FMailVersion::V122, config.Target).Run();
    setenv("PATH", path.c_str(), 1);
  }
  const std::string zipIni = Read("txrzip.ini");
  EXPECT_EQ(zipIni.find("PKZIP"), std::string::npos) << zipIni;
  EXPECT_EQ(zipIni.find("ARJ.EXE"), std::string::npos) << zipIni;
  // The ZIP add line must use this system's zip with its own arguments, never FMail's command
  // line, which appears only in a report. ARJ has no local program, so the test expects a request
  // to enter it by hand.
  EXPECT_NE(zipIni.find("Add=" + home_ + "packers/zip -j -q %a %f"), std::string::npos) << zipIni;
  EXPECT_TRUE(AnyReportContains("Packer ZIP von FMail (C:\\UTIL\\PKZIP.EXE -a)"));
  EXPECT_TRUE(AnyReportContains("Packer ARJ hier nicht gefunden, bitte mit txrcfg2 in txrzip.ini eintragen"));
}

// A version of 0x201 or 0x401 is rejected. Record size 94 is below the 95 bytes the node fields
// reach. Size 758 is one short of the 759 bytes the area fields reach, since export 64 ends at 239
// + 8 * 64 + 8. A node marked "XX" stops the node step after one link, and an area record cut to
// 900 bytes ends the file early after one area.
TEST_F(FMailImport, DamagedFilesEndOnlyTheirStep) {
  const struct {
    const char* name;
    std::string cfg, nod, ar;
    std::vector<std::string> reports;
    size_t links, areas;
  } cases[] = {
      {"short configuration",
       std::string(kV122.cfgSize - 1, '\0'),
       RecordFile(0x202, 192, {Node(kV122, "2:240/1", 1, 0)}),
       RecordFile(0x402, 1024, {Area(kV122, "A.ONE", "", 0, 0, {})}),
       {"FMAIL.CFG ist zu kurz oder beschädigt"},
       1,
       1},
      {"wrong versions",
       "",
       RecordFile(0x201, 192, {Node(kV122, "2:240/1", 1, 0)}),
       RecordFile(0x401, 1024, {Area(kV122, "A.ONE", "", 0, 0, {})}),
       {"Datei FMAIL.CFG nicht gefunden", "keine FMail Node Datei", "keine FMail Area Datei"},
       0,
       0},
      {"record size below the fields",
       "",
       RecordFile(0x202, 94, {Node(kV122, "2:240/1", 1, 0).substr(0, 94)}),
       RecordFile(0x402, 758, {Area(kV122, "A.ONE", "", 0, 0, {}).substr(0, 758)}),
       {"keine FMail Node Datei", "keine FMail Area Datei"},
       0,
       0},
      {"record without its mark, cut record",
       "",
       RecordFile(0x202, 192, {Node(kV122, "2:240/1", 1, 0), "XX" + Node(kV122, "2:240/2", 1, 0).substr(2),
                               Node(kV122, "2:240/3", 1, 0)}),
       RecordFile(0x402, 1024, {Area(kV122, "A.ONE", "", 0, 0, {}), Area(kV122, "A.TWO", "", 0, 0, {}).substr(0, 900)}),
       {"keine FMail 1.22 NodeCfg", "vorzeitiges Dateiende"},
       1,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports_.clear();
    // Everything under root_ is removed, so no file from the previous case can be read.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "fm");
    if (!c.cfg.empty()) Write("fm/FMAIL.CFG", c.cfg);
    Write("fm/FMail.Nod", c.nod);
    Write("fm/FMail.AR", c.ar);
    ImportedSystem config(home_);
    TFMailImporter(dir_, FMailVersion::V122, config.Target).Run();
    for (const std::string& r : c.reports) EXPECT_TRUE(AnyReportContains(r)) << r;
    EXPECT_EQ(config.Links.Count(), c.links);
    EXPECT_EQ(config.Areas.Count(), c.areas);
    // Without a readable configuration the main configuration stays unwritten.
    EXPECT_FALSE(std::filesystem::exists(root_ / "tavrix.ini"));
  }
}

// With an empty dir, ImportFMail takes the directory from FMAIL. The variable is unset right after
// the call so that other tests are unaffected. A packet limit of 99 KB becomes 99000.
TEST_F(FMailImport, StepReportsItsVersionAndTakesTheVariable) {
  setenv("FMAIL", dir_.c_str(), 1);
  Write("fm/FMAIL.CFG", FixtureRecord(kV100.cfgSize).U16(244, 99).Str());
  ImportedSystem config(home_);
  ImportFMail(config.Target, "", FMailVersion::V100g);
  unsetenv("FMAIL");
  EXPECT_TRUE(AnyReportContains(" Data-Import   von FMail 1.00g  --> "));
  EXPECT_TRUE(Reported("allgemeine Configuration von FMail übernehmen"));
  EXPECT_EQ(config.MaxPktSize, 99000);
}

// FMail's own setup marks its node records "ND"; records converted from
// older versions keep "NO". Anything else ends the node step.
TEST_F(FMailImport, NodeRecordsMarkedNDOrNO) {
  for (const VersionCase* v : {&kV100, &kV122}) {
    SCOPED_TRACE(v->name);
    reports_.clear();
    std::filesystem::remove(root_ / "txrlink.ini");
    Write("fm/FMail.Nod", RecordFile(0x202, static_cast<uint16_t>(v->nodeSize),
                                     {Node(*v, "2:240/1", 1, 0x10, "ND"), Node(*v, "2:240/2", 1, 0x10, "NO"),
                                      Node(*v, "2:240/3", 1, 0x10, "NX"), Node(*v, "2:240/4", 1, 0x10, "ND")}));
    ImportedSystem config(home_);
    TFMailImporter(dir_, v->version, config.Target).Run();
    // The "NX" record stops the step, so the valid fourth record is never read and the count stays
    // at 2.
    EXPECT_TRUE(config.FindLink(FixtureAddr("2:240/1")));
    EXPECT_TRUE(config.FindLink(FixtureAddr("2:240/2")));
    EXPECT_EQ(config.Links.Count(), 2u);
    EXPECT_TRUE(Reported(std::string("keine FMail ") + v->name + " NodeCfg"));
  }
}

// The check is on only when bit 0x08 is clear and the password is not empty. Of the four cases,
// only 2:240/1 meets both.
TEST_F(FMailImport, APacketPasswordIsCheckedUnlessTheNodeSaysToIgnoreIt) {
  const struct {
    const char* addr;
    uint16_t options;
    const char* password;
    bool check;
  } cases[] = {{"2:240/1", 0x10, "SECRET", true},
               {"2:240/2", 0x10 | 0x08, "SECRET", false},
               {"2:240/3", 0x10, "", false},
               {"2:240/4", 0x10 | 0x08, "", false}};
  std::vector<std::string> nodes;
  for (const auto& c : cases) nodes.push_back(Node(kV122, c.addr, 1, c.options, "ND", c.password));
  Write("fm/FMail.Nod", RecordFile(0x202, 192, nodes));
  ImportedSystem config(home_);
  TFMailImporter(dir_, FMailVersion::V122, config.Target).Run();
  for (const auto& c : cases) {
    const TLink* link = config.FindLink(FixtureAddr(c.addr));
    ASSERT_TRUE(link) << c.addr;
    EXPECT_EQ(link->TestFlag(LinkFlag::CheckPktPwd), c.check) << c.addr;
  }
}

// Later versions write area records of 3072 bytes with the export list at
// 512, 10 bytes an entry, up to the end of the record.
TEST_F(FMailImport, AreaFileOfTheLaterLayout) {
  Write("fm/FMAIL.CFG", Cfg(kV122).Str());
  Write("fm/FMail.Nod", RecordFile(0x202, 192,
                                   {Node(kV122, "2:240/100", 1, 0x10), Node(kV122, "2:240/200", 1, 0x10),
                                    Node(kV122, "2:240/300", 1, 0x10), Node(kV122, "21:1/1", 1, 0x10)}));
  // The lambda builds an old-layout area, pads it to 3072 bytes and writes each export at 512 + 10
  // * entry. The two bytes after each 8-byte address are set to 0xFFFF. Entry 255 starts at 3062
  // and ends exactly at the end of the record.
  auto later = [](const char* tag, std::vector<std::pair<size_t, const char*>> exports) {
    std::string rec = Area(kV122, tag, std::string("/fm/jam/") + tag, 0, 0x01, {});
    rec.resize(3072, '\0');
    FixtureRecord r(3072);
    r.Raw(0, rec);
    for (const auto& [entry, addr] : exports) r.Address(512 + 10 * entry, addr).U16(512 + 10 * entry + 8, 0xFFFF);
    return r.Str();
  };
  std::string quiet = later("FM.QUIET", {});
  // The old layout's first export place holds other data here.
  quiet.replace(247, 8, FixtureRecord(8).Address(0, "2:240/200").Str());
  Write("fm/FMail.AR", RecordFile(0x402, 3072,
                                  {later("FM.LATER", {{0, "2:240/100"}, {2, "21:1/1"}, {255, "2:240/300"}}), quiet}));
  ImportedSystem config(home_);
  TFMailImporter(dir_, FMailVersion::V122, config.Target).Run();
  EXPECT_TRUE(Reported("FMAIL.AR mit Datensätzen von 3072 Bytes: neueres Format, Export-Liste ab Byte 512"));
  const TArea* area = config.FindArea("FM.LATER");
  ASSERT_TRUE(area);
  EXPECT_EQ(area->Rec.BaseTyp.Letter(), 'J');
  EXPECT_EQ(area->Rec.Path, "/fm/jam/FM.LATER");
  EXPECT_EQ(area->Rec.Desc, "Desc of FM.LATER");
  EXPECT_EQ(area->Rec.MaxMsgs, 500);
  // Entries 0, 2 and 255 are taken, and the gap at 1 is skipped, which proves the list is read to
  // the end of the record.
  ASSERT_EQ(area->Links.size(), 3u);
  for (const char* addr : {"2:240/100", "21:1/1", "2:240/300"})
    EXPECT_TRUE(area->IsConnected(config.FindLink(FixtureAddr(addr)))) << addr;
  // The last entry is 2:240/300, in zone 2, so the expected main address is 2:240/5 and not the
  // zone 21 address.
  EXPECT_EQ(area->Rec.MainAka, FixtureAddr("2:240/5"));  // best for the last entry
  const TArea* quietArea = config.FindArea("FM.QUIET");
  ASSERT_TRUE(quietArea);
  EXPECT_TRUE(quietArea->Links.empty());
}

}  // namespace
