/*
 * Tests the area store in both of its forms: the INI text that LoadIni reads and SaveIni writes,
 * and the binary frame of a header, the area images and the same header again as trailer. The
 * fixture first loads three links from txrlink.ini so that Link and Uplink keys can be resolved,
 * then clears the reports that loading made. The round-trip test checks fixed byte offsets inside
 * the 398-byte area image. It then rebuilds a list from those bytes and writes it back as text,
 * which must match what was read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/config/area_collection.h"
#include "shared/config/ini_file.h"
#include "shared/config/store_header.h"
#include "shared/config/store_test_dir.h"
#include "support/znlib/zndate.h"

namespace {

// The links every test can resolve are nodes 5, 6 and 100 of net 2:240; the addresses 2:240/999
// and 2:240/77 used below are not among them.
const char kLinks[] =
    "[2:240/5]\nsysop=A\n\n"
    "[2:240/6]\nsysop=B\n\n"
    "[2:240/100]\nsysop=Up\n";

// Every key is set here. The tag is lower case and comes back upper-cased. Flags=3 together with
// Passive=1 gives the 0x13 checked in the binary image, and the Link keys list the uplink first,
// an order the reader keeps.
const char kOneArea[] =
    "[tavrix.ger]\n"
    "Nr=300\n"
    "Path=/fido/msg/tavrix\n"
    "Basetyp=J\n"
    "Group=A\n"
    "Typ=E\n"
    "Mainaka=2:240/1\n"
    "Uplink=2:240/100\n"
    "Flags=3\n"
    "Writelevel=5\n"
    "Readlevel=6\n"
    "Maxmsgs=500\n"
    "Minmsgs=20\n"
    "Daysold=30\n"
    "Desc=German support\n"
    "Origin=Tavrix HQ\n"
    "LastMsgRcvd=04.05.06\n"
    "Statdate=01.02.03\n"
    "Flow=77\n"
    "Todayflow=7\n"
    "RuleFile=/fido/rules.txt\n"
    "Passive=1\n"
    "ReadOnly=0\n"
    "Linkcount=2\n"
    "Link=2:240/100\n"
    "Link=2:240/5\n";

class AreaStore : public StoreTestDir {
 protected:
  void SetUp() override {
    StoreTestDir::SetUp();
    Write("txrlink.ini", kLinks);
    ASSERT_TRUE(links_.LoadIni(Path("txrlink.ini")));
    // Reports made while loading the links are dropped, so each test sees only its own.
    reports_.clear();
  }

  // The compiled store as the program base frames it.
  std::vector<uint8_t> Compile(TAreaCollection& list) {
    // Count is narrowed to 16 bits, as in SaveTxr, and the same header is written again after the
    // images as trailer.
    const StoreHeader header{kAreaStoreSignature, kStoreDataLevel,
                             static_cast<uint16_t>(list.Count())};
    bytes::Writer w;
    WriteStoreHeader(w, header);
    for (auto& area : list.Items) area->Store(w);
    WriteStoreHeader(w, header);
    return w.release();
  }
  // Reads a frame back into list: the header, then Count images resolved against links_, then the
  // trailer, which must equal the header with the reader still good. Unlike LoadTxr, it neither
  // stops at a bad image nor checks signature or level.
  void Decompile(const std::vector<uint8_t>& data, TAreaCollection& list) {
    bytes::Reader r(data);
    const StoreHeader header = ReadStoreHeader(r);
    for (uint16_t i = 0; i < header.Count; ++i) {
      auto area = std::make_unique<TArea>();
      area->Load(&links_, r);
      list.Insert(std::move(area));
    }
    EXPECT_EQ(ReadStoreHeader(r), header);
    EXPECT_TRUE(r.ok());
  }
  static uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
    // Little-endian, so the bytes 0x2C 0x01 read as 300.
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
  }
  static int32_t Long(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened to uint32_t before the 24-bit shift, so a byte of 0x80 or more is
    // not shifted into the sign bit of int.
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                (uint32_t(b[at + 3]) << 24));
  }

  TLinkCollection links_;
};

}  // namespace

TEST_F(AreaStore, ReadsEveryKeyOfTheTextStore) {
  Write("txrarea.ini", kOneArea);
  TAreaCollection list;
  ASSERT_TRUE(list.LoadIni(Path("txrarea.ini"), &links_));
  ASSERT_EQ(list.Count(), 1u);
  const TArea& area = *list.At(0);
  const AreaRecord& rec = area.Rec;
  // The section name becomes the tag, upper-cased.
  EXPECT_EQ(rec.Tag, "TAVRIX.GER");
  EXPECT_EQ(rec.Nr, 300);
  EXPECT_EQ(rec.Path, "/fido/msg/tavrix");
  EXPECT_EQ(rec.BaseTyp.Letter(), 'J');
  EXPECT_EQ(rec.Group, 'A');
  EXPECT_EQ(rec.Typ, 'E');
  EXPECT_EQ(rec.MainAka, (TNodeAddr{2, 240, 1, 0}));
  EXPECT_EQ(rec.Uplink, (TNodeAddr{2, 240, 100, 0}));
  // Passive=1 on top of Flags; ReadOnly=0 sets nothing.
  EXPECT_EQ(rec.AreaFlags, AreaFlag::KillSeenBy | AreaFlag::KillPath | AreaFlag::Passive);
  EXPECT_EQ(rec.WriteLevel, 5);
  EXPECT_EQ(rec.ReadLevel, 6);
  EXPECT_EQ(rec.MaxMsgs, 500);
  EXPECT_EQ(rec.MinMsgs, 20);
  EXPECT_EQ(rec.DaysOld, 30);
  EXPECT_EQ(rec.Desc, "German support");
  EXPECT_EQ(rec.Origin, "Tavrix HQ");
  EXPECT_EQ(rec.LastMsgRcvd, zndate::DATESTRINGTODATE("04.05.06"));
  EXPECT_EQ(rec.StatDate, zndate::DATESTRINGTODATE("01.02.03"));
  EXPECT_EQ(rec.Flow, 77u);
  EXPECT_EQ(rec.TodayFlow, 7u);
  EXPECT_EQ(rec.RuleFile, "/fido/rules.txt");
  EXPECT_EQ(rec.LinkCount, 2);
  ASSERT_EQ(area.Links.size(), 2u);
  // Links resolve to the objects held in links_, in the order of the Link keys.
  EXPECT_EQ(area.Links[0], links_.FindLink({2, 240, 100, 0}));
  EXPECT_EQ(area.Links[1], links_.FindLink({2, 240, 5, 0}));
  // FlowAtLoad is taken from Flow when the area is read.
  EXPECT_EQ(area.FlowAtLoad, 77);
  EXPECT_FALSE(list.IsModified());
  EXPECT_TRUE(reports_.empty());
}

TEST_F(AreaStore, DefaultsOfAMissingKey) {
  Write("txrarea.ini", "[LOCAL]\nPath=x\n");
  TAreaCollection list;
  ASSERT_TRUE(list.LoadIni(Path("txrarea.ini"), &links_));
  const AreaRecord& rec = list.At(0)->Rec;
  EXPECT_EQ(rec.BaseTyp.Letter(), ' ');
  EXPECT_EQ(rec.Group, ' ');
  EXPECT_EQ(rec.Typ, ' ');
  EXPECT_EQ(rec.AreaFlags, 0u);  // "Flags" missing: 0, not the new area's default
  // A missing Statdate means today.
  EXPECT_EQ(rec.StatDate, zndate::TODAY());
  EXPECT_EQ(rec.LastMsgRcvd, 0);
  EXPECT_EQ(rec.MainAka, NullAddr);
}

TEST_F(AreaStore, UnknownLinkIsSkippedAndTheRestStay) {
  // Linkcount claims 3 links, but only two of the Link addresses are known.
  Write("txrarea.ini", "[A]\nLinkcount=3\nLink=2:240/5\nLink=2:240/999\nLink=2:240/6\n");
  TAreaCollection list;
  ASSERT_TRUE(list.LoadIni(Path("txrarea.ini"), &links_));
  const TArea& area = *list.At(0);
  EXPECT_EQ(area.Links, (std::vector<TLink*>{links_.FindLink({2, 240, 5, 0}),
                                             links_.FindLink({2, 240, 6, 0})}));
  ASSERT_NE(Reported("2:240/999 nicht mehr in Config"), nullptr);
  EXPECT_NE(Reported("Link-Anzahl Fehler in Area A"), nullptr);
  EXPECT_NE(Reported("ein oder mehrere Links wurden nicht gefunden A"), nullptr);

  // The next save keeps the links behind the unknown one.
  list.SaveIni(Path("txrarea.ini"));
  const std::string text = Read("txrarea.ini");
  // Linkcount is written from the links actually kept, giving 2 and not the 3 that was read.
  EXPECT_NE(text.find("Linkcount=2\nLink=2:240/5\nLink=2:240/6\n"), std::string::npos);
}

TEST_F(AreaStore, UplinkWithoutLinkIsReported) {
  Write("txrarea.ini", "[A]\nUplink=2:240/77\n");
  TAreaCollection list;
  ASSERT_TRUE(list.LoadIni(Path("txrarea.ini"), &links_));
  // 2:240/77 is not in links_, and the area has no links either.
  const auto* report = Reported("Uplink für Area A nicht vorhanden");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->level, 1);
}

TEST_F(AreaStore, WithoutLinkListNothingIsRead) {
  TIniFile ini(Path("unused.ini"));
  ini.SetString("A", "Nr", "5");
  TArea area;
  // With a null link list, ReadIni leaves the record at its defaults, the tag included, although
  // the section has Nr=5.
  area.ReadIni(ini, "A", nullptr);
  EXPECT_EQ(area.Rec.Tag, "");
  EXPECT_EQ(area.Rec.Nr, 0);
  ini.Modified = false;
}

TEST_F(AreaStore, IniToTxrToIni) {
  Write("txrarea.ini", kOneArea);
  TAreaCollection fromIni;
  ASSERT_TRUE(fromIni.LoadIni(Path("txrarea.ini"), &links_));
  const std::vector<uint8_t> b = Compile(fromIni);
  // The header is 14 bytes, the image 398, the two link addresses 8 bytes each, and the trailer
  // 14.
  ASSERT_EQ(b.size(), 14u + 398u + 16u + 14u);
  const size_t rec = 14;
  // The tag is stored as a length byte, here 10, followed by its characters.
  EXPECT_EQ(b[rec], 10);
  EXPECT_EQ(std::string(b.begin() + rec + 1, b.begin() + rec + 11), "TAVRIX.GER");
  EXPECT_EQ(Word(b, rec + 61), 300);
  EXPECT_EQ(b[rec + 143], 'J');
  EXPECT_EQ(b[rec + 145], 'E');
  EXPECT_EQ(Word(b, rec + 154 + 4), 100);  // Uplink node
  // 0x13, which is 19, is the 3 from Flags plus the bit that Passive=1 adds; the text store writes
  // it back as Flags=19.
  EXPECT_EQ(Long(b, rec + 162), 0x13);     // AreaFlags
  EXPECT_EQ(Word(b, rec + 166), 5);
  EXPECT_EQ(Long(b, rec + 178), 77);
  // In the image Statdate comes before LastMsgRcvd, the reverse of the order of the keys.
  EXPECT_EQ(Long(b, rec + 308), zndate::DATESTRINGTODATE("01.02.03"));
  EXPECT_EQ(Long(b, rec + 312), zndate::DATESTRINGTODATE("04.05.06"));
  EXPECT_EQ(Word(b, rec + 396), 2);
  EXPECT_EQ(Word(b, rec + 398 + 4), 100);  // first connected link
  EXPECT_EQ(Word(b, rec + 406 + 4), 5);

  TAreaCollection fromTxr;
  Decompile(b, fromTxr);
  ASSERT_EQ(fromTxr.Count(), 1u);
  // The text and binary forms must give equal records and the same link objects.
  EXPECT_EQ(fromTxr.At(0)->Rec, fromIni.At(0)->Rec);
  EXPECT_EQ(fromTxr.At(0)->Links, fromIni.At(0)->Links);

  fromTxr.SaveIni(Path("again.ini"));
  const std::string text = Read("again.ini");
  // KillSeenBy, KillPath and Passive are written as keys of their own besides Flags; ReadOnly is
  // not set and is not written.
  const std::string expect =
      "[TAVRIX.GER]\n"
      "Nr=300\n"
      "Path=/fido/msg/tavrix\n"
      "Basetyp=J\n"
      "Group=A\n"
      "Typ=E\n"
      "Mainaka=2:240/1\n"
      "Uplink=2:240/100\n"
      "Flags=19\n"
      "Writelevel=5\n"
      "Readlevel=6\n"
      "Maxmsgs=500\n"
      "Minmsgs=20\n"
      "Daysold=30\n"
      "Desc=German support\n"
      "Origin=Tavrix HQ\n"
      "LastMsgRcvd=04.05.06\n"
      "Statdate=01.02.03\n"
      "Flow=77\n"
      "Todayflow=7\n"
      "RuleFile=/fido/rules.txt\n"
      "KillSeenBy=1\n"
      "KillPath=1\n"
      "Passive=1\n"
      "Linkcount=2\n"
      "Link=2:240/100\n"
      "Link=2:240/5\n"
      "\n";
  // The text before the first blank line is SaveIni's header and is not compared.
  ASSERT_NE(text.find("\n\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.find("\n\n") + 2), expect);

  TAreaCollection again;
  ASSERT_TRUE(again.LoadIni(Path("again.ini"), &links_));
  // Reading the written text gives the same record, so the separate flag keys agree with Flags=19.
  EXPECT_EQ(again.At(0)->Rec, fromIni.At(0)->Rec);
}

TEST_F(AreaStore, SaveIniOfAnEmptyListOnlyBacksUp) {
  Write("txrarea.ini", kOneArea);
  TAreaCollection empty;
  // With no areas, SaveIni leaves no txrarea.ini behind, only the earlier text moved to
  // txrarea.bak.
  empty.SaveIni(Path("txrarea.ini"));
  EXPECT_FALSE(platform::PathExists(Path("txrarea.ini")));
  EXPECT_EQ(Read("txrarea.bak"), kOneArea);
}
