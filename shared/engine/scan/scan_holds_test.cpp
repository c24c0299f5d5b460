// The copies a scan keeps for links whose packets lose a message: many
// copies no link can lose any more are let go, those a link may still lose
// or did not take stay and are held for that link alone.
#include "shared/engine/scan/scan_holds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/engine/scan/scan_test_system.h"
#include "shared/engine/toss/held_forwards.h"

namespace {

using ScanHolds = ScanTestSystem;

TMemMsg Echomail(const std::string& text) {
  TMemMsg msg;
  msg.Clear(MsgType::Echomail);
  msg.SetFrom("Susi Sorglos");
  msg.SetTo("Alle");
  msg.SetSubject(text);
  msg.PutString(text + "\r");
  return msg;
}

TEST_F(ScanHolds, CopiesNoLinkCanLoseAreLetGoAndThoseALinkMayLoseAreHeldForIt) {
  // Every copy kept prunes.
  TScanHolds holds(1);
  TLinkCollection* links = engine_->LinkList.get();
  // The first link's packet did not take "eins"; "zwei" is in no link's
  // buffer any more; "drei" waits in the second link's buffer.
  holds.Keep(0, Echomail("eins"), {a_}, links);
  holds.Keep(1, Echomail("zwei"), {}, links);
  engine_->BufferedLinkPackets = true;
  engine_->ForwardMark = 2;
  TMemMsg drei = Echomail("drei");
  ASSERT_TRUE(b_->WritePacketMsg(&drei, {}, engine_->PacketOut()));
  holds.Keep(2, drei, {}, links);
  EXPECT_EQ(holds.KeptBytes(), std::string("eins\rdrei\r").size());

  const THeldForwards held(home_ + "held/", "", kDefaultMsgBufSize);
  std::vector<std::string> written;
  const TLink::Loss unheld = holds.FlushHolding(
      links, {held, nullptr, [&](const std::string& path) { written.push_back(path); }, [](const std::string&) {}});
  EXPECT_EQ(unheld.msgs, 0u);
  EXPECT_EQ(holds.KeptBytes(), 0u);
  ASSERT_EQ(written.size(), 1u);
  TPktBase pkt;
  pkt.SetPath(written[0]);
  ASSERT_EQ(pkt.Open(), 0) << written[0];
  TNodeAddr dest;
  pkt.GetDest(dest);
  EXPECT_EQ(dest, a_->Rec.Address);
  std::vector<std::string> subjects;
  TMemMsg m;
  while (pkt.Found() && pkt.ReadMsgInto(m) == 0) subjects.push_back(m.Header.Subject);
  EXPECT_EQ(subjects, std::vector<std::string>{"eins"});
  engine_->ForwardMark = -1;
}

}  // namespace
