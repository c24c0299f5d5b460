/*
 * Tests the GEcho import against fixture files written into a scratch home. The fixture captures
 * ConsoleLine output in lines_ and restores it after each test. The first test builds a full
 * system, node, area and index file set, checks the imported settings, links and areas, and reads
 * them back from a new start. The second test checks the reports for missing, mis-versioned,
 * undersized and oversized files.
 */
#include "programs/installer/gecho_importer.h"

#include <gtest/gtest.h>

#include "programs/installer/console_line.h"
#include "programs/installer/fixture_record_for_tests.h"
#include "programs/installer/imported_system_for_tests.h"
#include "shared/config/mailer_types.h"
#include "shared/config/own_addresses.h"
#include "shared/config/processor_flags.h"
#include "shared/config/scratch_home_for_tests.h"
#include "support/znlib/znstring.h"

namespace {

class GEchoImport : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    std::filesystem::create_directories(root_ / "ge");
    dir_ = home_ + "ge/";
    saved_console_ = ConsoleLine;
    // ConsoleLine is replaced so that console output can be compared exactly; TearDown puts the
    // saved procedure back.
    ConsoleLine = [this](const std::string& line) { lines_.push_back(line); };
  }
  void TearDown() override {
    ConsoleLine = saved_console_;
    ScratchHomeTest::TearDown();
  }
  void Run(ImportedSystem& config) { TGEchoImporter(dir_, config.Target).Run(); }

  std::string dir_;
  std::vector<std::string> lines_;
  TConsoleLineProc saved_console_;
};


TEST_F(GEchoImport, SystemNodesAndAreas) {
  Write("ge/SETUP.GE", FixtureRecord(5605)
                           .U16(0, 2)
                           .U16(2, 0x01 | 0x200)
                           .U16(6, 50)
                           .Text(612, "/ge/hmb", 52)
                           .Text(665, "/ge/net", 52)
                           .Text(718, "/ge/in", 52)
                           .Text(771, "\\ge\\out\\", 52)
                           .Text(3648, "/ge/local", 52)
                           .Text(3807, "/ge/sem", 52)
                           .U8(3916, 2)
                           .U8(4087, 40)
                           .U16(4088, 300)
                           .U16(4092, 0x200)
                           .U8(5028, 1)
                           .Text(5499, "", 52)
                           .Str());
  // Node file: header of 8 bytes, records of 100 bytes.
  FixtureRecord node1(100), node2(100);
  node1.Address(0, "2:240/100")
      .Text(8, "Gerd Link", 35)
      .Text(44, "PKTPW", 8)
      .Text(53, "MGRPW", 16)
      .U32(70, (1u << 0) | (1u << 25))  // A, Z
      .U16(74, 0x08 | 0x20 | 0x40)
      .U16(77, 0x200)
      .U16(91, 2);
  // Option 0x10 is set, so this link gets no Notify.
  node2.Address(0, "2:240/200").U16(74, 0x10);
  Write("ge/NODEFILE.GE",
        FixtureRecord(8).U16(0, 8).U16(2, 100).Str() + node1.Str() + node2.Str() + "partial");

  // Area file: header of 6 bytes, records of 250 bytes, 3 export entries.
  auto area = [](const std::string& tag, uint16_t options, uint8_t type, uint8_t format) {
    FixtureRecord r(250);
    r.Text(0, tag, 50)
        .Text(51, "Desc " + tag, 60)
        .Text(112, "/ge/jam/" + tag, 50)
        .Text(163, "Origin", 60)
        .U16(224, 12)
        .U8(226, 'G')
        .U16(227, options)
        .U16(235, 300)
        .U16(239, 60)
        .U8(241, type)
        .U8(242, format);
    return r.Str();
  };
  auto exports = [](std::vector<const char*> addrs) {
    FixtureRecord e(27);
    for (size_t i = 0; i < addrs.size(); ++i) e.Address(i * 9, addrs[i]);
    return e.Str();
  };
  std::string areas = FixtureRecord(6).U16(0, 6).U16(2, 250).U16(4, 3).Str();
  std::vector<uint32_t> positions;
  positions.push_back(areas.size());
  // Options 0x01|0x08|0x40 give ImportSeenBy and KillSeenBy, and because 0x08 is set, no
  // ExcludeBbs. Type 0 is echomail and format 3 is JAM. 9:9/9 has no link, so it is counted but
  // not connected: 3 is reported while 2 links are attached.
  areas += area("GE.ECHO", 0x01 | 0x08 | 0x40, 0, 3) +
           exports({"2:240/100", "2:240/200", "9:9/9"});
  positions.push_back(areas.size());
  // The first export has zone 0, which ends the walk with nothing connected and no count reported.
  // Type 2 is local and format 1 is Hudson; option 0x10 gives Passive, and 0x08 clear gives
  // ExcludeBbs.
  areas += area("GE.NONE", 0x10, 2, 1) + exports({"0:0/0", "2:240/100"});
  positions.push_back(areas.size());
  // The blank in this tag is expected to be rejected by IsAcceptableAreaTag.
  areas += area("BAD TAG", 0, 0, 0) + exports({});
  positions.push_back(areas.size());
  // Only 5 bytes follow instead of 27 export bytes. The tag is reported before the exports are
  // read, but the area is then skipped.
  areas += area("GE.CUT", 0, 0, 0) + "short";
  Write("ge/AREAFILE.GE", areas);
  std::string index;
  // Each index entry carries its record's position at offset 6.
  for (uint32_t p : positions) index += FixtureRecord(10).U32(6, p).Str();
  Write("ge/AREAFILE.GEX", index);

  {
    ImportedSystem config(home_);
    AddAka(config.AkaList, FixtureAddr("2:240/5"));
    Run(config);
    EXPECT_FALSE(config.TestFlag(ProcessorFlag::Kill0ByteNM));
    EXPECT_TRUE(config.TestFlag(ProcessorFlag::ReturnReceipt));
    EXPECT_TRUE(config.TestFlag(ProcessorFlag::KillDupes));
    EXPECT_TRUE(config.TestFlag(ProcessorFlag::KillSentNM));
    EXPECT_TRUE(config.TestMgrFlag(AreaMgrFlag::KillAreaMgrReq));
    EXPECT_EQ(config.MaxPktSize, 50000);
    EXPECT_EQ(config.MaxZipSize, 300000);
    EXPECT_EQ(config.OutBound, "/ge/out/");
    EXPECT_EQ(config.LocalInbound, "/ge/local/");
    EXPECT_EQ(config.NetmailPath, "/ge/net/");
    EXPECT_EQ(config.MailerType, MailerKind::Binkley);
    EXPECT_EQ(config.MaxFilesOpen, 40);
    EXPECT_TRUE(config.TestFlag(ProcessorFlag::Multiline));
    // A byte value of 1 at 5028 selects RemoteAccess200.
    EXPECT_EQ(config.MailboxType, 1);

    ASSERT_EQ(config.Links.Count(), 2u);
    const TLink* link = config.FindLink(FixtureAddr("2:240/100"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Rec.Sysop, "Gerd Link");
    EXPECT_EQ(link->Rec.UseAka, FixtureAddr("2:240/5"));
    EXPECT_EQ(link->Rec.MgrPwd, "MGRPW");
    EXPECT_EQ(link->Rec.Group, "AZ");
    EXPECT_EQ(link->Rec.Packer, 'Z');
    EXPECT_TRUE(link->TestFlag(LinkFlag::PackNetmail));
    EXPECT_TRUE(link->TestFlag(LinkFlag::CheckPktPwd));
    EXPECT_TRUE(link->TestFlag(LinkFlag::Notify));
    EXPECT_EQ(link->ArcmailStatus(), MailStatusBit::Hold);
    EXPECT_EQ(link->NetmailStatus(), MailStatusBit::Crash);
    EXPECT_FALSE(config.FindLink(FixtureAddr("2:240/200"))->TestFlag(LinkFlag::Notify));
    EXPECT_TRUE(Reported("2:240/100 hinzugefügt"));

    const TArea* echo = config.FindArea("GE.ECHO");
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->Rec.Typ, 'E');
    EXPECT_EQ(echo->Rec.BaseTyp.Letter(), 'J');
    EXPECT_EQ(echo->Rec.Path, "/ge/jam/GE.ECHO");  // a JAM base is named by its files
    EXPECT_EQ(echo->Rec.Nr, 12);
    EXPECT_EQ(echo->Rec.Group, 'G');
    EXPECT_EQ(echo->Rec.MaxMsgs, 300);
    EXPECT_EQ(echo->Rec.DaysOld, 60);
    EXPECT_TRUE(echo->TestFlag(AreaFlag::ImportSeenBy));
    EXPECT_TRUE(echo->TestFlag(AreaFlag::KillSeenBy));
    EXPECT_FALSE(echo->TestFlag(AreaFlag::ExcludeBbs));
    EXPECT_EQ(echo->Links.size(), 2u);
    EXPECT_TRUE(Reported("3 Links angeklemmt"));

    const TArea* none = config.FindArea("GE.NONE");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->Links.empty());
    EXPECT_EQ(none->Rec.Typ, 'L');
    EXPECT_EQ(none->Rec.BaseTyp.Letter(), 'H');
    EXPECT_TRUE(none->TestFlag(AreaFlag::Passive));
    EXPECT_TRUE(none->TestFlag(AreaFlag::ExcludeBbs));

    EXPECT_FALSE(config.FindArea("BAD TAG"));
    EXPECT_TRUE(Reported("Area GE.CUT"));
    EXPECT_FALSE(config.FindArea("GE.CUT"));
    EXPECT_EQ(config.Areas.Count(), 2u);
  }
  // Saved when the importer ended; read back by a new start.
  ImportedSystem reread(home_);
  ASSERT_TRUE(reread.Loaded);
  EXPECT_EQ(reread.Areas.Count(), 2u);
  EXPECT_EQ(reread.Links.Count(), 2u);
  EXPECT_EQ(reread.OutBound, "/ge/out/");
}

TEST_F(GEchoImport, MissingAndDamagedFiles) {
  ImportedSystem config(home_);
  Run(config);
  EXPECT_TRUE(Reported("Unable to open SETUP.GE"));
  EXPECT_TRUE(Reported("Unable to open NodeFILE.GE"));
  EXPECT_TRUE(Reported("Unable to open AREAFILE.GE"));

  reports_.clear();
  // Revision 3 fails the check for 2, so the system file is reported and nothing is set.
  Write("ge/SETUP.GE", FixtureRecord(5605).U16(0, 3).Str());
  // A record size of 50 is under the 96 bytes a node needs.
  Write("ge/NODEFILE.GE", FixtureRecord(4).U16(0, 4).U16(2, 50).Str());
  // 3 bytes can't hold the 6-byte header. This is the one failure sent to ConsoleLine, so it is
  // the only captured line.
  Write("ge/AREAFILE.GE", "abc");
  Run(config);
  EXPECT_TRUE(Reported("System file revision level mismatch"));
  EXPECT_TRUE(Reported("Incompatible NODEFILE record size"));
  EXPECT_EQ(lines_, std::vector<std::string>{"Error reading AREAFILE header"});

  reports_.clear();
  Write("ge/SETUP.GE", "short");
  // A file of header size only gives no records.
  Write("ge/NODEFILE.GE", FixtureRecord(4).U16(0, 4).U16(2, 96).Str());  // header only
  Write("ge/AREAFILE.GE", FixtureRecord(6).U16(0, 6).U16(2, 244).Str());
  // 6501 entries exceed the 6500 limit, so no area is read.
  Write("ge/AREAFILE.GEX", std::string(10 * 6501, '\0'));
  Run(config);
  EXPECT_TRUE(Reported("Error reading SETUP.GE"));
  EXPECT_TRUE(Reported("Index file too large"));
  EXPECT_EQ(config.Links.Count(), 0u);
  EXPECT_EQ(config.Areas.Count(), 0u);
}

}  // namespace
