/*
 * Tests TPendingTosses and TMsgCopy. Duplicate keys count until Take, entries come back in the
 * order added, and packets read whole record where their entries start. Full trips at the entry
 * limit or the byte limit, and a copy gives back a message's header and its whole text.
 */
#include "shared/engine/toss/pending_tosses.h"

#include <gtest/gtest.h>

#include "shared/msgbase/mem_msg.h"

namespace {

// packetAt serves only as a marker to tell the entries apart and check their order; part2 is the
// same for every entry.
TPendingTosses::Entry Waiting(int64_t packetAt, const std::string& tag, const std::string& msgid) {
  TPendingTosses::Entry e;
  e.packetAt = packetAt;
  e.tag = tag;
  e.part1 = msgid;
  e.part2 = "crc";
  return e;
}

TEST(PendingTosses, KeysCountUntilTakenAndEntriesKeepTheirOrder) {
  TPendingTosses pending;
  EXPECT_TRUE(pending.Empty());
  pending.Add(Waiting(58, "FIDO.GER", "2:240/5 1"));
  pending.Add(Waiting(900, "FIDO.GER", "2:240/5 2"));
  // Without a key (no checksum check) nothing is looked up.
  pending.Add(Waiting(1800, "", ""));
  EXPECT_TRUE(pending.HasKey("FIDO.GER", "2:240/5 1", "crc"));
  EXPECT_FALSE(pending.HasKey("FIDO.GER", "2:240/5 1", "other"));
  EXPECT_FALSE(pending.HasKey("FIDO.ENG", "2:240/5 1", "crc"));
  // The parts stay apart: a shifted boundary is another key.
  EXPECT_FALSE(pending.HasKey("FIDO.GER2:240/5 1", "", "crc"));
  // Add skips entries with an empty tag, so the third entry leaves no key and the empty key is not
  // found.
  EXPECT_FALSE(pending.HasKey("", "", ""));

  const std::vector<TPendingTosses::Entry> taken = pending.Take();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].packetAt, 58);
  EXPECT_EQ(taken[1].packetAt, 900);
  EXPECT_EQ(taken[2].packetAt, 1800);
  EXPECT_TRUE(pending.Empty());
  // Take cleared the keys along with the entries.
  EXPECT_FALSE(pending.HasKey("FIDO.GER", "2:240/5 1", "crc"));
}

// Packets read whole wait with their entries; the entries behind the last
// of them are the packet in hand's.
TEST(PendingTosses, WaitingPacketsHoldTheirEntriesUntilTaken) {
  TPendingTosses pending;
  pending.Add(Waiting(58, "A", "1"));
  pending.Add(Waiting(900, "A", "2"));
  EXPECT_TRUE(pending.HasEntriesInHand());
  // AddPacket records 0 as where the in-hand entries started, and moves that start to 2, the
  // number of entries so far.
  pending.AddPacket("in/1.pkt");
  EXPECT_FALSE(pending.HasEntriesInHand());
  pending.Add(Waiting(58, "A", "3"));
  pending.AddPacket("in/2.pkt");
  pending.Add(Waiting(58, "A", "4"));
  EXPECT_EQ(pending.WaitingPackets(), 2u);
  // Traced: after in/1.pkt the start is 2. Entry 3 makes three entries, so in/2.pkt gets
  // firstEntry 2 and moves the start to 3. Entry 4 belongs to the packet in hand.
  EXPECT_EQ(pending.InHandFrom(), 3u);
  const std::vector<TPendingTosses::TWaitingPacket> packets = pending.TakePackets();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].path, "in/1.pkt");
  EXPECT_EQ(packets[0].firstEntry, 0u);
  EXPECT_EQ(packets[1].path, "in/2.pkt");
  EXPECT_EQ(packets[1].firstEntry, 2u);
  // TakePackets left the entries alone, so all four are taken here.
  EXPECT_EQ(pending.Take().size(), 4u);
  // The packet in hand goes on: what it adds now starts a new batch.
  EXPECT_EQ(pending.InHandFrom(), 0u);
  pending.Add(Waiting(900, "A", "5"));
  EXPECT_TRUE(pending.HasEntriesInHand());
  EXPECT_EQ(pending.WaitingPackets(), 0u);
}

TEST(PendingTosses, FullAfterABatchOfMessagesOrOfBytes) {
  TPendingTosses byCount;
  for (int i = 0; i < 999; ++i) byCount.Add(Waiting(i, "A", std::to_string(i)));
  EXPECT_FALSE(byCount.Full());
  // The thousandth entry reaches kMaxEntries, which is 1000.
  byCount.Add(Waiting(999, "A", "999"));
  EXPECT_TRUE(byCount.Full());

  TPendingTosses byBytes;
  TPendingTosses::Entry big = Waiting(0, "A", "1");
  big.stored.text.assign(5 << 20, 'x');
  byBytes.Add(big);
  EXPECT_FALSE(byBytes.Full());
  // Add took a copy of big, so the first entry holds 5 MiB of stored text. This second entry adds
  // 3 MiB of forwarded text, 8 MiB in all, which reaches kMaxBytes.
  big.forwarded.text.assign(3 << 20, 'y');
  big.stored.text.clear();
  byBytes.Add(big);
  EXPECT_TRUE(byBytes.Full());
  // Take sets the byte count back to zero.
  byBytes.Take();
  EXPECT_FALSE(byBytes.Full());
}

TEST(MsgCopy, GivesBackHeaderAndTheWholeTextGrowingTheBuffer) {
  TMemMsg msg;
  msg.Clear(MsgType::Echomail);
  msg.SetSubject("Betreff");
  msg.AppendLine("\x01MSGID: 2:240/5 1");
  msg.AppendLine("Hallo");
  TMsgCopy copy;
  copy.From(msg);

  TMemMsg back;
  back.AppendLine("alter Text, viel laenger als der neue, damit er weg sein muss");
  // Into replaces back's longer old text entirely, not just its start.
  copy.Into(back);
  EXPECT_EQ(back.GetSubject(), "Betreff");
  EXPECT_EQ(back.Header.MsgType, MsgType::Echomail);
  EXPECT_EQ(back.TextView(), msg.TextView());
  EXPECT_EQ(back.Cursor(), 0u);

  // A big message forwarded later keeps its whole text.
  TMemMsg small(8);
  // Into grows the small buffer with MakeRoom before copying, so the text is not cut.
  copy.Into(small);
  EXPECT_EQ(small.TextView(), msg.TextView());
  EXPECT_GE(static_cast<size_t>(small.BufSize()), msg.TextEnd() + TMemMsg::EditRoom);
}

}  // namespace
