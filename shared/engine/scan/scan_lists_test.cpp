// The scan driven by the new-mail lists of other programs.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/engine/scan/fake_scan_outlet_for_tests.h"
#include "shared/engine/scan/local_export.h"
#include "shared/engine/scan/scan_area.h"
#include "shared/engine/scan/scan_lists.h"
#include "shared/engine/scan/scan_test_system.h"
#include "support/znlib/znstring.h"

namespace fs = std::filesystem;

namespace {

// Fixture: a "lists" folder for the JAM lists and an "hmb" folder for the Hudson base under the
// scratch root, a fresh area list, and one JAM echomail area whose path is stored in mixed case.
class ScanByLists : public ScanTestSystem {
 protected:
  void SetUp() override {
    ScanTestSystem::SetUp();
    fs::create_directories(root_ / "lists");
    fs::create_directories(root_ / "hmb");
    // The trailing slash is already there, so WithSlash leaves the JamLog directory unchanged.
    engine_->JamLog = home_ + "lists/";
    engine_->HMBPath = home_ + "hmb/";
    engine_->AreaList = std::make_unique<TAreaCollection>();
    jam_ = Add("JAM.ECHO", 'J', 'E', home_ + "echo/jam", 0);
  }
  TArea* Add(const std::string& tag, char type, char kind, const std::string& path, uint16_t nr) {
    auto area = std::make_unique<TArea>();
    area->Rec.Tag = tag;
    area->Rec.BaseTyp = StoredBaseType::FromLetter(type);
    area->Rec.Typ = kind;
    area->Rec.Path = path;
    area->Rec.Nr = nr;
    area->Rec.MainAka = {2, 240, 100, 0};
    // Both links receive what the area exports; Received(a_) reads back what the first one got.
    area->Links = {a_, b_};
    engine_->AreaList->Items.push_back(std::move(area));
    return engine_->AreaList->Items.back().get();
  }
  // Which messages of the area are marked, as a string of '+' and '-'.
  std::string Marks(const TArea& area) {
    std::string marks;
    // One character per message, in the order Attrs returns them: '+' when the Scanned attribute
    // is set.
    for (TMsgAttr a : Attrs(area)) marks += (a & MsgAttr::Scanned) ? '+' : '-';
    return marks;
  }
  bool ListExists(const std::string& name) { return fs::exists(root_ / name); }

  TArea* jam_;
};

// "…/echo/JAM 17" still finds jam_ because the line and the area path are both upper-cased. It
// scans 16 to 18, giving 15 '-', then "+++", then 2 '-'. The unknown base is reported with
// ECHOMAIL.JAM's code -1, and "kaputt" has no blank, so it is skipped. Neither stops the list from
// being erased.
TEST_F(ScanByLists, EchomailJamNamesAMessageAndItsNeighbours) {
  for (int i = 1; i <= 20; ++i) Put(*jam_, "Nr " + std::to_string(i));
  Write("lists/echomail.jam", home_ + "echo/JAM 17\r\n" + home_ + "echo/unbekannt 3\r\nkaputt\r\n");
  engine_->ScanByLists();
  EXPECT_EQ(Marks(*jam_), "---------------+++--");
  EXPECT_EQ(Received(a_).size(), 3u);
  EXPECT_FALSE(ListExists("lists/echomail.jam"));
  bool unknownReported = false;
  for (const Report& r : reports_)
    if (r.code == -1 && r.text.starts_with("Area " + znstring::STUPCASE(home_) + "ECHO/UNBEKANNT"))
      unknownReported = true;
  EXPECT_TRUE(unknownReported);
}

TEST_F(ScanByLists, NetmailJamAndTheTagListScanWholeAreas) {
  // A JAM netmail area without links still exports: the netmail lands in the netmail folder as
  // 1.msg.
  TArea* net = Add("NETZ.LOKAL", 'J', 'N', home_ + "echo/netz", 0);
  net->Links.clear();
  TArea* other = Add("ANDERE.ECHO", 'J', 'E', home_ + "echo/andere", 0);
  Put(*net, "an Hans", MsgAttr::Local, {2, 240, 5, 0});
  for (int i = 0; i < 3; ++i) Put(*other, "Text");
  Put(*jam_, "nicht gelistet");
  Write("lists/NETMAIL.jam", home_ + "echo/netz 1\n");
  engine_->EchoTossLog = home_ + "echotoss.log";
  // The blank line is skipped. FEHLT.ECHO matches no area and is reported with code 0, while the
  // tag list's scan of ANDERE.ECHO covers every message.
  Write("echotoss.log", "andere.echo\n\nFEHLT.ECHO\n");
  engine_->ScanByLists();
  EXPECT_EQ(Marks(*net), "+");
  EXPECT_EQ(Marks(*other), "+++");
  // jam_ is named by no list, so its message stays unmarked.
  EXPECT_EQ(Marks(*jam_), "-");
  EXPECT_FALSE(ListExists("lists/NETMAIL.jam"));
  EXPECT_FALSE(ListExists("echotoss.log"));
  EXPECT_TRUE(fs::exists(root_ / "netmail" / "1.msg"));
  EXPECT_TRUE(Reported("Area FEHLT.ECHO nicht gefunden"));
}

TEST_F(ScanByLists, HudsonListsNameRecordsOfTheWholeBase) {
  TArea* board4 = Add("HMB.ECHO", 'H', 'E', home_ + "hmb/", 4);
  TArea* board7 = Add("HMB.LOKAL", 'H', 'L', home_ + "hmb/", 7);
  Put(*board4, "eins");
  Put(*board7, "zwei");
  Put(*board4, "drei");
  Put(*board4, "vier");
  // Records 0 and 2 and 1 (a local board, not exported); 9 does not exist.
  const std::string records{0, 0, 2, 0, 1, 0, 9, 0};
  Write("hmb/echomail.bbs", records);
  engine_->ScanByLists();
  EXPECT_EQ(Marks(*board4), "++-");
  EXPECT_EQ(Marks(*board7), "-");
  const auto texts = Received(a_);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[0].starts_with("AREA:HMB.ECHO\r")) << texts[0];
  EXPECT_NE(texts[1].find("drei\r"), std::string::npos) << texts[1];
  EXPECT_FALSE(ListExists("hmb/echomail.bbs"));
}

TEST_F(ScanByLists, EzycomFlagsAreClearedBoardByBoard) {
  fs::create_directories(root_ / "ezy");
  Add("EZY.ECHO", 'E', 'E', home_ + "ezy", 4);
  // The nonzero byte at index 3 stands for board 4 (index + 1). The area path has no slash, and
  // WithSlash adds it.
  Write("ezy/msgexprt.bbs", std::string{0, 0, 0, 1, 0, 0});
  engine_->ScanByLists();
  std::string flags;
  ASSERT_EQ(platform::ReadWholeFile(home_ + "ezy/msgexprt.bbs", flags), 0);
  // The flags file stays with all six bytes cleared, because it is rewritten in place rather than
  // erased.
  EXPECT_EQ(flags, std::string(6, '\0'));
}

TEST_F(ScanByLists, AListStaysWhenItsExportIsNotSafelyOut) {
  engine_->TmpOutBound = home_ + "out/";
  // OutBound names a folder that does not exist, so its sync fails. The batch stays unmarked and
  // the list is kept.
  engine_->OutBound = home_ + "missing/";
  Put(*jam_, "neu");
  Write("lists/echomail.jam", home_ + "echo/jam 1\n");
  engine_->ScanByLists();
  EXPECT_EQ(Marks(*jam_), "-");
  EXPECT_TRUE(ListExists("lists/echomail.jam"));
}

// The tag list on its own, the run faked: what it names goes out, and the
// list goes only once that is on the disk.
TEST(ListScanUnit, TheTagListIsErasedOnlyOnceWhatItNamesIsOut) {
  platform::ScratchDirForTests dir;
  TLink link;
  TArea area;
  area.Rec.Tag = "TEST.ECHO";
  area.Rec.BaseTyp = MsgBaseType::Jam;
  area.Rec.Typ = AreaKind::Echomail;
  area.Rec.Path = dir / "echo";
  area.Rec.MainAka = {2, 240, 100, 0};
  area.Links = {&link};
  {
    auto base = OpenOrCreateMsgBase(MsgBaseType::Jam, area.Rec.Path, 0);
    ASSERT_TRUE(base);
    TMemMsg m;
    m.Clear(MsgType::Echomail);
    m.SetOrig({2, 240, 100, 0});
    m.SetAttr(MsgAttr::Local, true);
    m.PutString("neu\r");
    base->WriteMsg(&m);
    CloseMsgBase(base);
  }
  const std::string list = dir / "echotoss.log";
  ASSERT_EQ(platform::WriteWholeFile(list, "TEST.ECHO\r\nUNBEKANNT\r\n"), 0);
  TFakeScanOutlet outlet;
  outlet.areas = {&area};
  const std::vector<TNodeAddr> akas{{2, 240, 100, 0}};
  const std::string netmailPath = dir / "netmail/", none;
  uint32_t netmails = 0;
  TLocalExport exporter(outlet, akas, netmailPath, false, netmails, outlet.serials);
  TAreaScan areaScan(outlet, exporter, netmailPath, MsgBaseType::FidoMsg, outlet.openFiles, outlet.maxFilesOpen,
                     kDefaultMsgBufSize);
  // Only the tag list path is set, so the Hudson and JAM lists are skipped. A null area list makes
  // the Ezycom part return.
  TListScan lists(outlet, areaScan, exporter, nullptr, {none, list, none, none}, outlet.openFiles,
                  kDefaultMsgBufSize);

  // With the faked sync failing, Scan reports the export as not committed and the list survives.
  // The second run exports the same unmarked message again, hence two sends.
  outlet.syncOk = false;
  lists.ScanByLists();
  EXPECT_TRUE(platform::PathExists(list));
  outlet.syncOk = true;
  lists.ScanByLists();
  EXPECT_FALSE(platform::PathExists(list));
  ASSERT_EQ(outlet.sent.size(), 2u);
  EXPECT_EQ(outlet.sent[1].first, "TEST.ECHO");
}

}  // namespace
