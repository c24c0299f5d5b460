/*
 * Tests LoadUplinkStore and SaveUplinkStore in a scratch home. It covers reading sections in
 * order, dropping those without a zone, writing every uplink back with a backup and mode 0600,
 * converting the older file once, and writing an empty list when neither file exists. The fixture
 * keeps the loaded list in uplinks_, and each reload resets it first, because LoadUplinkStore
 * reads only while the pointer is null.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "shared/config/scratch_home_for_tests.h"
#include "shared/config/uplink.h"

namespace {

class UplinkStore : public ScratchHomeTest {
 protected:
  bool Load() { return LoadUplinkStore(uplinks_, home_); }
  // Cuts off everything up to the first newline, so the checks look only at the sections that
  // follow.
  std::string WrittenBody(const std::string& name) {
    const std::string text = Read(name);
    return text.substr(text.find('\n') + 1);
  }
  const UplinkRecord& Uplink(size_t i) { return (*uplinks_)[i]->Rec; }
  std::unique_ptr<TUplinkList> uplinks_;
};

TEST_F(UplinkStore, ReadsSectionsInFileOrderAndDropsThoseWithoutAZone) {
  Write("txruplnk.ini",
        "[UpLink1]\n"
        "ZONE=2\n"
        "AKA=2:240/100\n"
        "GROUP=Fido\n"
        "MGR=AreaFixWithAVeryLongName\n"
        "ECHOLISTFILE=/fido/fidonet.na\n"
        "READLEVEL=10\n"
        "WRITELEVEL=20\n"
        "AREAMAXMSGS=500\n"
        "AREAMINMSGS=50\n"
        "AREADAYSOLD=30\n"
        "[NoZone]\n"
        "AKA=2:240/1\n"
        "[ZeroZone]\n"
        "ZONE=0\n"
        "AKA=2:240/2\n"
        "[same name]\n"
        "zone=1\n"
        "[same name]\n"
        "ZONE=3\n"
        "MGR=\n");
  // Of six sections three stay: NoZone and ZeroZone read zone 0 and are dropped. Both sections
  // named "same name" load, the one with the lower-case key zone=1 included.
  EXPECT_TRUE(Load());
  ASSERT_EQ(uplinks_->size(), 3u);

  const UplinkRecord& first = Uplink(0);
  EXPECT_EQ(first.Zone, 2);
  EXPECT_EQ(first.Aka, (TNodeAddr{2, 240, 100, 0}));
  EXPECT_EQ(first.Group, 'F');
  EXPECT_EQ(first.Mgr, "AreaFixWithAVeryLong");  // 20 characters
  EXPECT_EQ(first.EchoListFile, "/fido/fidonet.na");
  EXPECT_EQ(first.ReadLevel, 10);
  EXPECT_EQ(first.WriteLevel, 20);
  EXPECT_EQ(first.AreaMaxMsgs, 500);
  EXPECT_EQ(first.AreaMinMsgs, 50);
  EXPECT_EQ(first.AreaDaysOld, 30);
  // 16 is the length of "/fido/fidonet.na".
  EXPECT_EQ(first.Key, 2 * 256 + 16);

  const UplinkRecord& bare = Uplink(1);
  EXPECT_EQ(bare.Zone, 1);
  EXPECT_EQ(bare.Aka, NullAddr);
  EXPECT_EQ(bare.Group, ' ');
  EXPECT_EQ(bare.Mgr, "AreaMgr");
  EXPECT_EQ(bare.ReadLevel, 0);
  // Without an echo list the Key is just Zone * 256, here 256 for zone 1.
  EXPECT_EQ(bare.Key, 256);
  EXPECT_EQ(Uplink(2).Zone, 3);
  EXPECT_EQ(Uplink(2).Mgr, "");  // given empty, not absent
}

TEST_F(UplinkStore, WritesEveryKeyPrivatelyAndReadsItBack) {
  // A first file is written and loaded, so the save goes over an existing file and its backup can
  // be checked.
  Write("txruplnk.ini", "[UpLink1]\nZONE=9\n");
  EXPECT_TRUE(Load());
  uplinks_->clear();
  auto add = [&](uint16_t zone, TNodeAddr aka, char group, const char* mgr, const char* list) {
    auto uplink = std::make_unique<TUplink>();
    uplink->Rec.Zone = zone;
    uplink->Rec.Aka = aka;
    uplink->Rec.Group = group;
    uplink->Rec.Mgr = mgr;
    uplink->Rec.EchoListFile = list;
    uplink->Rec.ReadLevel = 1;
    uplink->Rec.WriteLevel = 2;
    uplink->Rec.AreaMaxMsgs = 3;
    uplink->Rec.AreaMinMsgs = 4;
    uplink->Rec.AreaDaysOld = 5;
    uplinks_->push_back(std::move(uplink));
  };
  add(2, {2, 240, 100, 0}, 'A', "AreaFix", "/fido/a.na");
  add(1, {1, 1, 1, 0}, ' ', "AreaMgr", "");
  SaveUplinkStore(uplinks_.get(), home_);

  // Written over the old file: its section keeps its place and takes the
  // new values; keys that read the same when absent are not added.
  EXPECT_EQ(Read("txruplnk.ini"),
            "[UpLink1]\n"
            "ZONE=2\nAKA=2:240/100\nGROUP=A\nMGR=AreaFix\nECHOLISTFILE=/fido/a.na\n"
            "READLEVEL=1\nWRITELEVEL=2\nAREAMAXMSGS=3\nAREAMINMSGS=4\nAREADAYSOLD=5\n"
            "\n"
            "[UpLink2]\n"
            "ZONE=1\nAKA=1:1/1\nMGR=AreaMgr\n"
            "READLEVEL=1\nWRITELEVEL=2\nAREAMAXMSGS=3\nAREAMINMSGS=4\nAREADAYSOLD=5\n"
            "\n");
  // The old contents move unchanged to txruplnk.bak.
  EXPECT_EQ(Read("txruplnk.bak"), "[UpLink1]\nZONE=9\n");
  struct stat st {};
  ASSERT_EQ(stat((root_ / "txruplnk.ini").c_str(), &st), 0);
  // The saved store may be read and written only by its owner.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Resetting the pointer makes Load read the file again instead of keeping the list.
  uplinks_.reset();
  EXPECT_TRUE(Load());
  ASSERT_EQ(uplinks_->size(), 2u);
  EXPECT_EQ(Uplink(0).Aka, (TNodeAddr{2, 240, 100, 0}));
  EXPECT_EQ(Uplink(0).Group, 'A');
  EXPECT_EQ(Uplink(0).Mgr, "AreaFix");
  EXPECT_EQ(Uplink(0).EchoListFile, "/fido/a.na");
  EXPECT_EQ(Uplink(0).AreaDaysOld, 5);
  EXPECT_EQ(Uplink(1).Zone, 1);
  EXPECT_EQ(Uplink(1).Group, ' ');
  EXPECT_EQ(Uplink(1).Mgr, "AreaMgr");
}

TEST_F(UplinkStore, TheOldFileIsConvertedOnceAndStays) {
  // The older text holds a header comment, a trailing comment, a CR LF ending, an empty line, a
  // comment-only line, a zone "x" that is dropped, an empty manager with a non-numeric read level,
  // and a line with only zone and address.
  const std::string old =
      "; zone, uplink, group, manager, echo list, read level, write level\n"
      "2, 2:240/100, A, AreaFix, /fido/backbone.na, 10, 20 ; the backbone\r\n"
      "\n"
      "   ; only a comment\n"
      "x, 2:240/1, B\n"
      "1, 1:1/1, C, , /fido/one.na, high\n"
      "3,3:3/3\n";
  Write("TXRUPLNK.CFG", old);
  EXPECT_TRUE(Load());

  ASSERT_EQ(uplinks_->size(), 3u);
  EXPECT_EQ(Uplink(0).Zone, 2);
  EXPECT_EQ(Uplink(0).Aka, (TNodeAddr{2, 240, 100, 0}));
  EXPECT_EQ(Uplink(0).Group, 'A');
  EXPECT_EQ(Uplink(0).Mgr, "AreaFix");
  EXPECT_EQ(Uplink(0).EchoListFile, "/fido/backbone.na");
  EXPECT_EQ(Uplink(0).ReadLevel, 10);
  EXPECT_EQ(Uplink(0).WriteLevel, 20);
  // 17 is the length of "/fido/backbone.na"; the trailing comment was cut off before the fields
  // were read.
  EXPECT_EQ(Uplink(0).Key, 2 * 256 + 17);
  EXPECT_EQ(Uplink(1).Zone, 1);
  EXPECT_EQ(Uplink(1).Aka, (TNodeAddr{1, 1, 1, 0}));
  EXPECT_EQ(Uplink(1).Group, 'C');
  // The empty fourth field takes the older form's default manager name.
  EXPECT_EQ(Uplink(1).Mgr, "Areamgr");
  EXPECT_EQ(Uplink(1).EchoListFile, "/fido/one.na");
  EXPECT_EQ(Uplink(1).ReadLevel, 0);  // "high" is no number
  // The line "3,3:3/3" has no group word and no fifth field, so the group is a blank and the echo
  // list is empty.
  EXPECT_EQ(Uplink(2).Group, ' ');
  EXPECT_EQ(Uplink(2).EchoListFile, "");

  // txruplnk.ini was written at once, one numbered section per uplink.
  const std::string ini = WrittenBody("txruplnk.ini");
  EXPECT_NE(ini.find("[UpLink1]\nZONE=2\nAKA=2:240/100\nGROUP=A\nMGR=AreaFix\n"), std::string::npos);
  EXPECT_NE(ini.find("[UpLink2]\nZONE=1\n"), std::string::npos);
  EXPECT_NE(ini.find("[UpLink3]\nZONE=3\nAKA=3:3/3\n"), std::string::npos);
  // There are only three sections, because the dropped "x" line gets no number; numbering follows
  // list position, not file lines.
  EXPECT_EQ(ini.find("[UpLink4]"), std::string::npos);
  EXPECT_EQ(Read("TXRUPLNK.CFG"), old);

  // From now on txruplnk.ini counts; the old file is no longer read.
  Write("TXRUPLNK.CFG", "5, 5:5/5, E\n");
  uplinks_.reset();
  EXPECT_TRUE(Load());
  ASSERT_EQ(uplinks_->size(), 3u);
  EXPECT_EQ(Uplink(0).Zone, 2);
}

// With neither file, the load still writes an empty txruplnk.ini, so later loads skip the older
// form.
TEST_F(UplinkStore, WithoutEitherFileAnEmptyListIsWritten) {
  EXPECT_TRUE(Load());
  ASSERT_TRUE(uplinks_);
  EXPECT_TRUE(uplinks_->empty());
  EXPECT_TRUE(std::filesystem::exists(root_ / "txruplnk.ini"));
}

}  // namespace
