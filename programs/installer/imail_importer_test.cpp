/*
 * gtest cases write fixed-size fixture records into the imail folder of a scratch home, then run
 * TImailImporter on an ImportedSystem. They check the settings, links, areas and groups it filled,
 * and the files it wrote. Each case uses a fresh ImportedSystem built on the same home, so a later
 * one sees what an earlier run saved. The cases cover field decoding, partial trailing records,
 * reruns, a short system file and a foreign version.
 */
#include "programs/installer/imail_importer.h"

#include <gtest/gtest.h>

#include "programs/installer/fixture_record_for_tests.h"
#include "programs/installer/imported_system_for_tests.h"
#include "shared/config/mailer_types.h"
#include "shared/config/processor_flags.h"
#include "shared/config/scratch_home_for_tests.h"
#include "support/znlib/znstring.h"

namespace {

// Creates the imail folder under the scratch root; dir_ ends in '/' as the importer's directory
// must.
class ImailImport : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    std::filesystem::create_directories(root_ / "imail");
    dir_ = home_ + "imail/";
  }
  std::string dir_;
};

// Includes 0 and 9, which have no type and so give 'P', and 0x84, whose high four bits must not
// change the JAM result.
TEST(ImailBaseType, Codes) {
  const std::pair<uint8_t, char> cases[] = {{1, 'N'}, {2, 'S'}, {3, 'H'}, {4, 'J'},
                                            {0, 'P'}, {9, 'P'}, {0x84, 'J'}};
  for (const auto& [code, letter] : cases) EXPECT_EQ(StoredLetterOf(ImailBaseType(code)), letter) << int(code);
}

TEST_F(ImailImport, SystemNodesAndAreas) {
  Write("imail/imail.cf", FixtureRecord(6002)
                              .U8(2, 4)
                              .U8(3, 1)
                              .Address(41, "2:240/5")
                              .Address(57, "21:1/100")
                              .Text(2371, "/im/net", 80)
                              .Text(2611, "/im/out", 80)
                              .Text(2851, "/im/unsec", 80)
                              .Text(2931, "\\im\\toss.log", 80)
                              .Text(3091, "/im/sem", 80)
                              .U8(3451, 0x02 | 0x20)
                              .U8(3452, 0x02)
                              .U16(3462, 200)
                              .U16(3466, 100)
                              .U8(3470, 2)
                              .U8(3485, 9)
                              .Text(5310, "\\im\\jam\\echomail.jam", 80)
                              .Str());
  // One whole node record followed by three stray bytes, so exactly one link results and the cut
  // end is reported.
  Write("imail/imail.nd",
        FixtureRecord(195)
                .Address(0, "2:240/100")
                .Text(8, "Ida Node", 37)
                .Text(46, "MGRPW", 21)
                .Text(69, "AB", 26)
                .U8(98, 0x10 | 0x20 | 0x80)
                .Text(103, "PKTPW", 9)
                .U32(137, 77)
                .U32(141, 4096 + 1000)
                .U16(150, 5)
                .Str() +
            "cut");
  // Two area records. The first lists the imported link and the unknown 2:240/999. The second has
  // code 0x93 (local, Hudson) and option 0x10 without 0x01, so it is passive and keeps SEEN-BY
  // lines.
  Write("imail/imail.ar",
        FixtureRecord(2194)
                .Text(0, "im.echo", 51)
                .Text(51, "Imail echo", 60)
                .Text(112, "Origin text", 64)
                .U8(176, 'B')
                .U8(194, 0x84)
                .U8(195, 3)
                .Text(196, "/im/jam/echo", 80)
                .U8(276, 0x01 | 0x80)
                .U8(280, 4)
                .U16(281, 1000)
                .U16(360, 1)
                .U16(362, 2)
                .Address(394, "2:240/100")
                .Address(403, "2:240/999")  // not a link
                .Str() +
            FixtureRecord(2194).Text(0, "IM.LOCAL", 51).U8(194, 0x93).U8(276, 0x10).Str());

  {
    ImportedSystem config(home_);
    TImailImporter(config.Target, dir_).Run();
    // Two address slots are filled, at 41 and 57; the other fourteen have zone 0.
    ASSERT_EQ(config.AkaList.size(), 2u);
    EXPECT_EQ(config.NetmailPath, "/im/net/");
    EXPECT_EQ(config.OutBound, "/im/out/");
    EXPECT_EQ(config.UnSecInBound, "/im/unsec/");
    EXPECT_EQ(config.EchoTossLog, "/im/toss.log");
    EXPECT_EQ(config.SemaphorePath, "/im/sem/");
    EXPECT_TRUE(config.TestFlag(ProcessorFlag::Kill0ByteNM));
    EXPECT_TRUE(config.TestFlag(ProcessorFlag::Multiline));
    EXPECT_FALSE(config.TestMgrFlag(AreaMgrFlag::KillAreaMgrMsg));
    // 200 KB times 1000.
    EXPECT_EQ(config.MaxZipSize, 200000);
    EXPECT_EQ(config.MaxPktSize, 100000);
    EXPECT_EQ(config.MailerType, MailerKind::InterMail);
    EXPECT_EQ(config.HoldDays, 9);
    // The directory of "\im\jam\echomail.jam", not the file.
    EXPECT_EQ(config.JamLog, "/im/jam/");

    ASSERT_EQ(config.Links.Count(), 1u);
    EXPECT_TRUE(Reported(dir_ + "imail.nd: unvollständiger Datensatz am Dateiende, nicht übernommen"));
    const TLink* link = config.FindLink(FixtureAddr("2:240/100"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Rec.Sysop, "Ida Node");
    EXPECT_EQ(link->Rec.MgrPwd, "MGRPW");
    EXPECT_EQ(link->Rec.Group, "AB");
    EXPECT_TRUE(link->TestFlag(LinkFlag::AutoConnect));
    EXPECT_TRUE(link->TestFlag(LinkFlag::AutoCreate));
    EXPECT_TRUE(link->TestFlag(LinkFlag::NewAreaInfo));
    EXPECT_TRUE(link->TestFlag(LinkFlag::Notify));
    EXPECT_EQ(link->Rec.PktPwd, "PKTPW");
    EXPECT_EQ(link->Rec.Flow, 77u);
    // 4096 + 1000 = 5096 bytes, divided by 1024 in whole numbers, is 4.
    EXPECT_EQ(link->Rec.FlowKb, 4u);
    EXPECT_EQ(link->Rec.Level, 5);

    const TArea* echo = config.FindArea("IM.ECHO");
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->Rec.Typ, 'E');
    EXPECT_EQ(echo->Rec.BaseTyp.Letter(), 'J');
    EXPECT_EQ(echo->Rec.Nr, 3);
    EXPECT_EQ(echo->Rec.Path, "/im/jam/echo");  // a JAM base is named by its files
    EXPECT_EQ(echo->Rec.Group, 'B');
    EXPECT_FALSE(echo->TestFlag(AreaFlag::Passive));
    EXPECT_TRUE(echo->TestFlag(AreaFlag::KillSeenBy));
    EXPECT_TRUE(echo->TestFlag(AreaFlag::Mandatory));
    EXPECT_EQ(echo->Rec.AgeExtra, 4);
    EXPECT_EQ(echo->Rec.MaxMsgs, 1000);
    EXPECT_EQ(echo->Rec.WriteLevel, 2);
    // Only the first of the two slots names a link.
    ASSERT_EQ(echo->Links.size(), 1u);
    const TArea* local = config.FindArea("IM.LOCAL");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->Rec.Typ, 'L');
    EXPECT_EQ(local->Rec.BaseTyp.Letter(), 'H');
    EXPECT_TRUE(local->TestFlag(AreaFlag::Passive));
    EXPECT_FALSE(local->TestFlag(AreaFlag::KillSeenBy));
  }
  // Written stores read back; a second import updates what it finds.
  ImportedSystem config(home_);
  // The stores saved by the first run are read back here, so the counts start at two areas and one
  // link.
  ASSERT_EQ(config.Areas.Count(), 2u);
  ASSERT_EQ(config.Links.Count(), 1u);
  TImailImporter(config.Target, dir_).Run();
  EXPECT_EQ(config.Areas.Count(), 2u);
  EXPECT_EQ(config.Links.Count(), 1u);
  EXPECT_EQ(config.AkaList.size(), 2u);
  // A second import connects the same link again and still leaves one connection.
  EXPECT_EQ(config.FindArea("IM.ECHO")->Links.size(), 1u);
}

// A group B with StartArea=100 exists before the import. The two records become A and B in file
// order. B's description and base type are replaced, its StartArea stays, and its empty directory
// writes no AreaPath line. Code 0x12 gives Squish through its low four bits.
TEST_F(ImailImport, GroupsGetTheLettersInFileOrder) {
  Write("txrgroup.ini", "[Group1]\nTag=B\nDesc=old\nStartArea=100\n");
  Write("imail/imail.gr", FixtureRecord(181).Text(0, "Fidonet", 27).U8(27, 0x04).Text(28, "\\im\\fido", 80).Str() +
                              FixtureRecord(181).Text(0, "Othernet", 27).U8(27, 0x12).Str() + "cut");
  {
    ImportedSystem config(home_);
    TImailImporter(config.Target, dir_).Run();
  }
  const std::string groups = Read("txrgroup.ini");
  EXPECT_EQ(groups.substr(groups.find('[')),
            "[Group1]\nTag=A\nDesc=Fidonet\nAreaBaseTyp=J\nAreaPath=/im/fido/\n\n"
            "[Group2]\nTag=B\nDesc=Othernet\nAreaBaseTyp=S\nStartArea=100\n\n");
  // The three bytes after the second record form a partial record and are reported.
  EXPECT_TRUE(Reported(dir_ + "imail.gr: unvollständiger Datensatz am Dateiende, nicht übernommen"));

  // A rerun finds the groups by letter and writes the same file.
  const std::string first = Read("txrgroup.ini");
  ImportedSystem config(home_);
  TImailImporter(config.Target, dir_).Run();
  EXPECT_EQ(Read("txrgroup.ini"), first);
}

// One byte short of a whole system record.
TEST_F(ImailImport, ShortSystemFileIsReported) {
  Write("imail/imail.cf", std::string(6001, '\0'));
  ImportedSystem config(home_);
  TImailImporter(config.Target, dir_).Run();
  EXPECT_TRUE(Reported(dir_ + "imail.cf ist zu kurz oder beschädigt"));
  EXPECT_TRUE(config.AkaList.empty());
}

// Version byte 5 instead of 4. The other three files do not exist, so no links or areas appear.
TEST_F(ImailImport, OtherVersionAndMissingFilesChangeNothing) {
  Write("imail/imail.cf", FixtureRecord(6002).U8(2, 5).U8(3, 1).Address(41, "2:240/5").Str());
  ImportedSystem config(home_);
  TImailImporter(config.Target, dir_).Run();
  EXPECT_TRUE(config.AkaList.empty());
  EXPECT_EQ(config.Links.Count(), 0u);
  EXPECT_EQ(config.Areas.Count(), 0u);
}

}  // namespace
