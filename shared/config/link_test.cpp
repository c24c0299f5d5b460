/*
 * Tests a single TLink: its defaults, storing and loading its fixed-size record, the flag and
 * status setters that mark it modified, and the group match.
 */
#include "shared/config/link.h"

#include <gtest/gtest.h>

#include "shared/msgbase/mem_msg.h"

TEST(Link, NewLinkIsActiveWithZeroRecord) {
  TLink link;
  LinkRecord expect;
  expect.LinkFlags = LinkFlag::Active;
  EXPECT_EQ(link.Rec, expect);
  EXPECT_TRUE(link.SeenByMark);
  EXPECT_FALSE(link.Modified);
}

// Store adds the whole kilobytes of Bytes to FlowKb and clears Bytes: 5000 / 1024 gives 4, so 10
// becomes 14 and the 904 left over are dropped.
TEST(Link, StoreFoldsWholeKilobytesIntoFlowKb) {
  TLink link;
  link.Rec.FlowKb = 10;
  link.Bytes = 5000;
  bytes::Writer w;
  link.Store(w);
  EXPECT_EQ(link.Rec.FlowKb, 14u);
  EXPECT_EQ(link.Bytes, 0u);
  EXPECT_EQ(w.size(), kLinkRecordSize);
  EXPECT_EQ(w.data()[113], 14);  // FlowKb as stored
}

TEST(Link, LoadReadsRecordAndClearsModified) {
  TLink source;
  source.Rec.Sysop = "Eva";
  source.Rec.Address = {2, 240, 5, 0};
  bytes::Writer w;
  source.Store(w);

  TLink link;
  // Set beforehand to show that Load clears it.
  link.Modified = true;
  bytes::Reader r(w.data());
  link.Load(r);
  EXPECT_EQ(link.Rec, source.Rec);
  EXPECT_FALSE(link.Modified);
}

TEST(Link, SetFlagSetsAndClearsAndMarksModified) {
  TLink link;
  link.SetFlag(LinkFlag::SendErrMsg | LinkFlag::Notify, true);
  EXPECT_TRUE(link.TestFlag(LinkFlag::SendErrMsg));
  EXPECT_TRUE(link.TestFlag(LinkFlag::Notify));
  EXPECT_TRUE(link.Modified);
  link.SetFlag(LinkFlag::Notify | LinkFlag::Active, false);
  EXPECT_EQ(link.Rec.LinkFlags, LinkFlag::SendErrMsg);
  EXPECT_FALSE(link.TestFlag(LinkFlag::Notify | LinkFlag::Active));
}

TEST(Link, InGroup) {
  // A link matches when its group and the asked letters share a letter, or when either side is
  // "*"; an empty group matches only "*".
  struct Case {
    const char* linkGroup;
    const char* asked;
    bool expect;
  } cases[] = {
      {"B", "AB", true},   {"", "AB", false},  {"", "*", true},   {"C", "*", true},
      {"*", "X", true},    {"AC", "B", false}, {"a", "A", false},  // letters compared exactly
      {"XYZ", "Z", true},
  };
  for (const Case& c : cases) {
    TLink link;
    link.Rec.Group = c.linkGroup;
    EXPECT_EQ(link.InGroup(c.asked), c.expect) << c.linkGroup << " / " << c.asked;
  }
}

TEST(Link, StatusNibbles) {
  TLink link;
  // Arcmail status is the low nibble and netmail the high one: Hold|Crash gives 5, Direct gives 2,
  // together 0x25.
  link.SetArcmailStatus(MailStatusBit::Hold | MailStatusBit::Crash);
  link.SetNetmailStatus(MailStatusBit::Direct);
  EXPECT_EQ(link.Rec.MailStatus, 0x25);
  EXPECT_EQ(link.ArcmailStatus(), 5);
  EXPECT_EQ(link.NetmailStatus(), 2);
  EXPECT_TRUE(link.Modified);
  // Clearing the arcmail nibble leaves netmail's 2 in place.
  link.SetArcmailStatus(0);
  EXPECT_EQ(link.Rec.MailStatus, 0x20);
}

TEST(Link, StatusSetsAndClearsMessageAttributes) {
  TLink link;
  link.SetNetmailStatus(MailStatusBit::Hold | MailStatusBit::Crash);
  TMemMsg msg;
  msg.SetAttr(MsgAttr::Direct | MsgAttr::Private, true);
  // Given a message, the getter also makes its hold, crash and direct attributes match the status:
  // Direct is cleared, Hold and Crash set, Private kept; ArcmailStatus with status 0 clears them
  // again.
  EXPECT_EQ(link.NetmailStatus(&msg), 5);
  EXPECT_EQ(msg.Header.Attr, MsgAttr::Hold | MsgAttr::Crash | MsgAttr::Private);
  EXPECT_EQ(link.ArcmailStatus(&msg), 0);
  EXPECT_EQ(msg.Header.Attr, MsgAttr::Private);
}
