#include "shared/engine/netmail/netmail_processing.h"

#include <gtest/gtest.h>

#include "platform/scratch_dir_for_tests.h"
#include "shared/config/area.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/open_file_budget.h"
#include "shared/fileio/exit_level.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgid_serial.h"

namespace {

const TNodeAddr kOwn{2, 240, 100, 0};
const TNodeAddr kLinkAddr{2, 240, 5, 0};
const TNodeAddr kFar{2, 250, 7, 0};

struct FakeRun : TNetmailProcessing::TRun {
  void KeepForLater(TMemMsg& msg) override { kept.push_back(msg.GetSubject()); }
  void NoteWritten(const std::string& path) override { written.push_back(path); }
  void NoteStoreFailure() override { ++storeFailures; }
  void Report(const std::string& text) override { reports.push_back(text); }
  void QueuePack() override { ++packs; }
  TArea* AliasArea(const std::string&) override { return nullptr; }
  std::vector<std::string> kept, written, reports;
  int storeFailures = 0, packs = 0;
};

class NetmailProcessing : public ::testing::Test {
 protected:
  void SetUp() override {
    folderPath_ = dir_ / "netmail/";
    folder_ = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, folderPath_, 0);
    ASSERT_TRUE(folder_);
    auto link = std::make_unique<TLink>();
    link->Rec.Address = kLinkAddr;
    link_ = link.get();
    links_.Items.push_back(std::move(link));
  }
  void TearDown() override { CloseMsgBase(folder_); }

  TNetmailProcessing Processing(TNetmailProcessing::TSettings settings = {}, bool withFolder = true) {
    return TNetmailProcessing(withFolder ? folder_.get() : nullptr, akas_, &links_, settings, serials_, openFiles_, run_);
  }
  static TMemMsg Netmail(const TNodeAddr& orig, const TNodeAddr& dest, const std::string& subject,
                         const std::string& text = "Hallo\r", TMsgAttr attr = 0) {
    TMemMsg m;
    m.Clear(MsgType::Netmail);
    m.SetFrom("Hans Muster");
    m.SetTo("Susi Sorglos");
    m.SetSubject(subject);
    m.SetOrig(orig);
    m.SetDest(dest);
    m.SetAttr(attr, true);
    m.PutString(text);
    return m;
  }
  // The headers of the folder's netmails, in order.
  std::vector<TMemMsg> Stored() {
    std::vector<TMemMsg> msgs;
    auto base = OpenMsgBase(MsgBaseType::FidoMsg, folderPath_, 0);
    if (!base) return msgs;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      msgs.emplace_back();
      base->ReadMsg(&msgs.back());
      msgs.back().ParseKludges();
    }
    CloseMsgBase(base);
    return msgs;
  }

  platform::ScratchDirForTests dir_;
  std::string folderPath_;
  std::unique_ptr<TMsgBase> folder_;
  std::vector<TNodeAddr> akas_{kOwn};
  TLinkCollection links_;
  TLink* link_ = nullptr;
  TMsgIdSerials serials_;
  TOpenFileBudget openFiles_;
  FakeRun run_;
};

TEST_F(NetmailProcessing, TransitNetmailIsHeldOnlyWhenAnInsecurePacketBringsItForNoLink) {
  struct Case {
    TNodeAddr dest;
    bool insecure;
    bool transit, hold;
  } cases[] = {
      {kOwn, true, false, false},
      {kFar, false, true, false},
      {kFar, true, true, true},
      {kLinkAddr, true, true, false},
  };
  for (const Case& c : cases) {
    TMemMsg m = Netmail(kLinkAddr, c.dest, "Betreff");
    Processing({.killSentNM = true}).Process(m, link_, c.insecure, "/in/");
  }
  const std::vector<TMemMsg> stored = Stored();
  ASSERT_EQ(stored.size(), std::size(cases));
  for (size_t i = 0; i < stored.size(); ++i) {
    const TMsgAttr attr = stored[i].Header.Attr;
    EXPECT_EQ((attr & MsgAttr::InTransit) != 0, cases[i].transit) << i;
    EXPECT_EQ((attr & MsgAttr::Hold) != 0, cases[i].hold) << i;
    EXPECT_TRUE(attr & MsgAttr::Private) << i;
    EXPECT_TRUE(attr & MsgAttr::KillSent) << i;
  }
  EXPECT_EQ(run_.written, std::vector<std::string>(std::size(cases), folder_->Path));
  EXPECT_TRUE(ExitLevel & ExitBit::Netmail);
}

TEST_F(NetmailProcessing, AttachedFilesAreNamedInTheirInboundAndHeldFromUnknownSenders) {
  TMemMsg m = Netmail(kFar, kOwn, "../../x /etc/passwd C:\\DOS\\nodelist.zip", "", MsgAttr::FileAttach);
  Processing().Process(m, nullptr, false, "/in/unsec/");
  const std::vector<TMemMsg> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  TMemMsg copy = stored[0];
  EXPECT_EQ(copy.GetSubject(), "/in/unsec/nodelist.zip /in/unsec/passwd");
  EXPECT_TRUE(stored[0].Header.Attr & MsgAttr::Hold);
}

TEST_F(NetmailProcessing, WithoutFolderTheNetmailIsKeptForLater) {
  TMemMsg m = Netmail(kFar, kOwn, "spaeter");
  Processing({}, false).Process(m, link_, false, "/in/");
  EXPECT_EQ(run_.kept, std::vector<std::string>{"spaeter"});
  EXPECT_TRUE(run_.written.empty());
}

TEST_F(NetmailProcessing, AnEmptyNetmailToUsIsDroppedWithKill0ByteNM) {
  TMemMsg empty = Netmail(kFar, kOwn, "leer", "");
  Processing({.kill0ByteNM = true}).Process(empty, link_, false, "/in/");
  EXPECT_TRUE(Stored().empty());
  Processing().Process(empty, link_, false, "/in/");
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(NetmailProcessing, AReceiptGoesBackOnlyWhenReceiptsAreAnswered) {
  TMemMsg m = Netmail(kFar, kOwn, "Quittung?", "Hallo\r", MsgAttr::ReceiptReq);
  Processing().Process(m, link_, false, "/in/");
  EXPECT_EQ(Stored().size(), 1u);
  ASSERT_EQ(run_.reports.size(), 1u);
  EXPECT_NE(run_.reports[0].find("2:250/7"), std::string::npos);

  Processing({.returnReceipt = true}).Process(m, link_, false, "/in/");
  const std::vector<TMemMsg> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  TNodeAddr orig, dest;
  TMemMsg receipt = stored[2];
  receipt.GetOrig(orig);
  receipt.GetDest(dest);
  EXPECT_EQ(orig, kOwn);
  EXPECT_EQ(dest, kFar);
  EXPECT_EQ(receipt.GetTo(), "Hans Muster");
}

TEST_F(NetmailProcessing, ABounceGoesToTheSenderAndQueuesThePacking) {
  TMemMsg m = Netmail(kFar, {2, 260, 1, 0}, "wohin");
  Processing().Bounce(m, nullptr);
  const std::vector<TMemMsg> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  TMemMsg bounce = stored[0];
  TNodeAddr orig, dest;
  bounce.GetOrig(orig);
  bounce.GetDest(dest);
  EXPECT_EQ(orig, kOwn);
  EXPECT_EQ(dest, kFar);
  EXPECT_EQ(bounce.GetTo(), "Hans Muster");
  EXPECT_NE(bounce.TextView().find("Hallo"), std::string::npos);
  EXPECT_EQ(run_.packs, 1);
  ASSERT_EQ(run_.reports.size(), 1u);
  EXPECT_NE(run_.reports[0].find("bounce Netmail from 2:250/7"), std::string::npos);
}

}  // namespace
