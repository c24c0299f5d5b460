/*
 * Runs TNetmailProcessing against a real *.MSG folder in a scratch directory, with a recording
 * outlet, own aka 2:240/100, separate inbounds for the three packet classes, and one link at
 * 2:240/5. Each test stores through the processing and reads the folder back with StoredIn in the
 * folder's message order to check attributes, subjects and addresses. The outlet's lists show what
 * was reported, kept, written or queued.
 */
#include "shared/engine/netmail/netmail_processing.h"

#include <gtest/gtest.h>

#include "platform/scratch_dir_for_tests.h"
#include "shared/config/area.h"
#include "shared/config/link.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/netmail/netmail_context_for_tests.h"
#include "shared/fileio/exit_level.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"

namespace {

const TNodeAddr kOwn{2, 240, 100, 0};
const TNodeAddr kLinkAddr{2, 240, 5, 0};
// Neither a link nor an own aka lies at this address, so netmail to it is in transit with no link.
const TNodeAddr kFar{2, 250, 7, 0};

class NetmailProcessing : public ::testing::Test {
 protected:
  void SetUp() override {
    folderPath_ = dir_ / "netmail/";
    net_.folder = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, folderPath_, 0);
    ASSERT_TRUE(net_.folder);
    net_.settings.AkaList = {kOwn};
    net_.settings.InBound = "/in/";
    net_.settings.UnSecInBound = "/in/unsec/";
    net_.settings.LocalInbound = "/in/local/";
    auto link = std::make_unique<TLink>();
    link->Rec.Address = kLinkAddr;
    // The fixture keeps the link's address, and the link collection owns it.
    link_ = link.get();
    net_.links->Items.push_back(std::move(link));
  }
  void TearDown() override { CloseMsgBase(net_.folder); }

  TNetmailProcessing Processing() { return TNetmailProcessing(net_.context); }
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
  // The messages of a *.MSG folder, in order.
  static std::vector<TMemMsg> StoredIn(const std::string& path) {
    std::vector<TMemMsg> msgs;
    auto base = OpenMsgBase(MsgBaseType::FidoMsg, path, 0);
    // A base that cannot be opened gives an empty list.
    if (!base) return msgs;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      msgs.emplace_back();
      base->ReadMsg(&msgs.back());
      msgs.back().ParseKludges();
    }
    CloseMsgBase(base);
    return msgs;
  }
  std::vector<TMemMsg> Stored() { return StoredIn(folderPath_); }

  platform::ScratchDirForTests dir_;
  std::string folderPath_;
  TNetmailContextForTests net_;
  TLink* link_ = nullptr;
};

// Cases: to own 2:240/100 the message is neither in transit nor held. To 2:250/7 it is in transit,
// and held only from an insecure packet, since no link serves that address. To the link's address
// 2:240/5, an insecure packet does not hold it.
TEST_F(NetmailProcessing, TransitNetmailIsHeldOnlyWhenAnInsecurePacketBringsItForNoLink) {
  struct Case {
    TNodeAddr dest;
    PktClass pktClass;
    bool transit, hold;
  } cases[] = {
      {kOwn, PktClass::Insecure, false, false},
      {kFar, PktClass::Secure, true, false},
      {kFar, PktClass::Local, true, false},
      {kFar, PktClass::Insecure, true, true},
      {kLinkAddr, PktClass::Insecure, true, false},
  };
  // KillSentNM makes every stored message carry KillSent.
  net_.settings.ProcessorFlags = ProcessorFlag::KillSentNM;
  for (const Case& c : cases) {
    TMemMsg m = Netmail(kLinkAddr, c.dest, "Betreff");
    Processing().Process(m, link_, c.pktClass);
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
  // Five stores and no receipt give exactly five folder paths on the outlet.
  EXPECT_EQ(net_.outlet.written, std::vector<std::string>(std::size(cases), net_.folder->Path));
  EXPECT_TRUE(ExitLevel & ExitBit::Netmail);
}

TEST_F(NetmailProcessing, AttachedFilesAreNamedInTheInboundOfTheirPacketAndHeldFromUnknownSenders) {
  const std::pair<PktClass, std::string> cases[] = {
      {PktClass::Secure, "/in/"}, {PktClass::Insecure, "/in/unsec/"}, {PktClass::Local, "/in/local/"}};
  for (const auto& [pktClass, inbound] : cases) {
    // The empty text does not drop the message, since it carries a file attach. The link is null,
    // so every stored message is held.
    TMemMsg m = Netmail(kFar, kOwn, "../../x /etc/passwd C:\\DOS\\nodelist.zip", "", MsgAttr::FileAttach);
    Processing().Process(m, nullptr, pktClass);
  }
  const std::vector<TMemMsg> stored = Stored();
  ASSERT_EQ(stored.size(), std::size(cases));
  for (size_t i = 0; i < stored.size(); ++i) {
    TMemMsg copy = stored[i];
    const std::string& inbound = cases[i].second;
    // Only nodelist.zip and passwd remain, in reverse order, each behind the inbound of the
    // packet's class, and ../../x leaves no name.
    EXPECT_EQ(copy.GetSubject(), inbound + "nodelist.zip " + inbound + "passwd");
    EXPECT_TRUE(stored[i].Header.Attr & MsgAttr::Hold) << inbound;
  }
}

TEST_F(NetmailProcessing, WithoutFolderTheNetmailIsKeptForLater) {
  // This context has no folder, so the netmail must go to the outlet's kept list and nothing is
  // written.
  TNetmailContextForTests bare;
  TMemMsg m = Netmail(kFar, kOwn, "spaeter");
  TNetmailProcessing(bare.context).Process(m, link_, PktClass::Secure);
  EXPECT_EQ(bare.outlet.kept, std::vector<std::string>{"spaeter"});
  EXPECT_TRUE(bare.outlet.written.empty());
}

TEST_F(NetmailProcessing, AnEmptyNetmailToUsIsDroppedWithKill0ByteNM) {
  TMemMsg empty = Netmail(kFar, kOwn, "leer", "");
  net_.settings.ProcessorFlags = ProcessorFlag::Kill0ByteNM;
  Processing().Process(empty, link_, PktClass::Secure);
  EXPECT_TRUE(Stored().empty());
  // With the flag cleared, the same empty netmail is stored.
  net_.settings.ProcessorFlags = 0;
  Processing().Process(empty, link_, PktClass::Secure);
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(NetmailProcessing, AReceiptGoesBackOnlyWhenReceiptsAreAnswered) {
  TMemMsg m = Netmail(kFar, kOwn, "Quittung?", "Hallo\r", MsgAttr::ReceiptReq);
  // ReturnReceipt is off at first, so the netmail is stored and the refusal, naming the sender
  // 2:250/7, goes to the report.
  Processing().Process(m, link_, PktClass::Secure);
  EXPECT_EQ(Stored().size(), 1u);
  ASSERT_EQ(net_.outlet.reports.size(), 1u);
  EXPECT_NE(net_.outlet.reports[0].find("2:250/7"), std::string::npos);

  net_.settings.ProcessorFlags = ProcessorFlag::ReturnReceipt;
  Processing().Process(m, link_, PktClass::Secure);
  const std::vector<TMemMsg> stored = Stored();
  // The second run stores the netmail again and then its receipt, giving three messages with the
  // receipt last.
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
  // 2:260/1 is not an own address, and Bounce is called directly with no link.
  TMemMsg m = Netmail(kFar, {2, 260, 1, 0}, "wohin");
  Processing().Bounce(m, nullptr);
  const std::vector<TMemMsg> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  TMemMsg bounce = stored[0];
  TNodeAddr orig, dest;
  bounce.GetOrig(orig);
  bounce.GetDest(dest);
  // The bounce comes from the only own aka and goes back to the sender 2:250/7, keeping the
  // original text.
  EXPECT_EQ(orig, kOwn);
  EXPECT_EQ(dest, kFar);
  EXPECT_EQ(bounce.GetTo(), "Hans Muster");
  EXPECT_NE(bounce.TextView().find("Hallo"), std::string::npos);
  EXPECT_EQ(net_.outlet.packs, 1);
  ASSERT_EQ(net_.outlet.reports.size(), 1u);
  EXPECT_NE(net_.outlet.reports[0].find("bounce Netmail from 2:250/7"), std::string::npos);
}

TEST_F(NetmailProcessing, TheAliasFileIsReadOnlyWhileNoAliasIsLoaded) {
  EXPECT_FALSE(Processing().IsAlias("Boss"));
  // With an empty alias file the list stays empty, so each call reads the file again.
  EXPECT_FALSE(Processing().IsAlias("Boss"));
  EXPECT_EQ(net_.outlet.aliasReads, 2);

  // The third read fills the list, so the fourth call reads nothing. The trimmed, upper-cased name
  // matches "THE BOSS".
  net_.outlet.aliasFile = {{"THE BOSS", ""}};
  EXPECT_TRUE(Processing().IsAlias("  the Boss "));
  EXPECT_FALSE(Processing().IsAlias("Susi Sorglos"));
  EXPECT_EQ(net_.outlet.aliasReads, 3);
}

// An echomail to an alias is copied as a netmail into the alias's area,
// or into the folder when the alias names none.
TEST_F(NetmailProcessing, AnAliasCopyGoesIntoTheAliasAreaOrElseTheFolder) {
  auto privateArea = std::make_unique<TArea>();
  privateArea->Rec.Tag = "PRIVATE.MAIL";
  privateArea->Rec.BaseTyp = MsgBaseType::FidoMsg;
  privateArea->Rec.Path = dir_ / "private/";
  const std::string privatePath = privateArea->Rec.Path;
  net_.areas->Insert(std::move(privateArea));
  // THE BOSS names an area, and SYSOP names none, so its copy goes to the folder.
  net_.outlet.aliasFile = {{"THE BOSS", "PRIVATE.MAIL"}, {"SYSOP", ""}};
  TArea echo;
  echo.Rec.Tag = "FIDO.CHAT";
  // A main aka with a nonzero zone becomes the destination of both copies.
  echo.Rec.MainAka = {2, 240, 100, 1};

  for (const char* to : {"The Boss", "Sysop"}) {
    TMemMsg m = Netmail(kFar, kOwn, to);
    m.SetType(MsgType::Echomail);
    m.SetTo(to);
    ASSERT_TRUE(Processing().IsAlias(to));
    Processing().AliasCopy(m, echo);
  }
  const std::vector<TMemMsg> inArea = StoredIn(privatePath);
  const std::vector<TMemMsg> inFolder = Stored();
  ASSERT_EQ(inArea.size(), 1u);
  ASSERT_EQ(inFolder.size(), 1u);
  EXPECT_EQ(inArea[0].GetSubject(), "The Boss");
  EXPECT_EQ(inFolder[0].GetSubject(), "Sysop");
  for (const TMemMsg& copy : {inArea[0], inFolder[0]}) {
    TNodeAddr dest;
    TMemMsg read = copy;
    read.GetDest(dest);
    EXPECT_EQ(dest, echo.Rec.MainAka);
    EXPECT_TRUE(copy.Header.Attr & MsgAttr::Local);
    EXPECT_TRUE(copy.Header.Attr & MsgAttr::Private);
  }
  // The area write is noted first and the folder write second.
  ASSERT_EQ(net_.outlet.written.size(), 2u);
  EXPECT_EQ(net_.outlet.written[1], net_.folder->Path);
}

}  // namespace
