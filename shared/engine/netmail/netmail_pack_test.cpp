#include "shared/engine/netmail/netmail_pack.h"

#include <gtest/gtest.h>

#include "platform/scratch_dir_for_tests.h"
#include "shared/config/link.h"
#include "shared/engine/netmail/netmail_context_for_tests.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"

namespace {

const TNodeAddr kPackOwn{2, 240, 100, 0};
const TNodeAddr kPackLink{2, 240, 5, 0};

// A local netmail to the link goes into its packet and is marked sent; one
// that passed this system more than three times is a routing loop: it goes
// back to its sender and into the bad area, the link's sysop hears of it,
// and it is marked sent so it does not go round again.
TEST(NetmailPack, ANetmailGoesToItsLinkUnlessItsViaLinesShowALoop) {
  struct Case {
    const char* name;
    int viaLines;
    bool packed, bad;
  } cases[] = {
      {"no Via line", 0, true, false},
      {"here three times before", 3, true, false},
      {"here five times before", 5, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScratchDirForTests dir;
    TNetmailContextForTests net;
    const std::string folderPath = dir / "netmail/";
    net.folder = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, folderPath, 0);
    ASSERT_TRUE(net.folder);
    net.settings.AkaList = {kPackOwn};
    auto link = std::make_unique<TLink>();
    link->Rec.Address = kPackLink;
    link->Rec.UseAka = kPackOwn;
    link->SetFlag(LinkFlag::PackNetmail, true);
    net.links->Items.push_back(std::move(link));

    TMemMsg msg;
    msg.Clear(MsgType::Netmail);
    msg.SetFrom("Hans Muster");
    msg.SetTo("Susi Sorglos");
    msg.SetSubject("Gruss");
    msg.SetOrig(kPackOwn);
    msg.SetDest(kPackLink);
    msg.SetAttr(MsgAttr::Local, true);
    // *.MSG keeps the zones only in the INTL line.
    std::string text = "\x01INTL 2:240/5 2:240/100\rHallo\r";
    for (int i = 0; i < c.viaLines; ++i) text += "\x01Via 2:240/100 @20261216.120000 Tavrix\r";
    msg.PutString(text);
    ASSERT_EQ(net.folder->WriteMsg(&msg), MsgBaseStatus::Ok);

    TMemMsg buffer(kDefaultMsgBufSize);
    const bool aborted = false;
    TNetmailPack(net.context).Run(*net.folder, buffer, aborted);

    EXPECT_EQ(net.outlet.packed.size(), c.packed ? 1u : 0u);
    EXPECT_EQ(net.outlet.bad.size(), c.bad ? 1u : 0u);
    EXPECT_EQ(net.outlet.sayErrs, c.bad ? std::vector<int16_t>{SayErrCode::MsgRouting} : std::vector<int16_t>{});
    net.folder->SeekMsg(1);
    ASSERT_TRUE(net.folder->Found());
    TMemMsg stored;
    net.folder->ReadMsg(&stored);
    EXPECT_TRUE(stored.TestAttr(MsgAttr::Sent));
    CloseMsgBase(net.folder);
  }
}

}  // namespace
