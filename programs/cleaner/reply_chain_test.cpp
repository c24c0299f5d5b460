/*
 * Tests the reply chain collection on messages built in memory: REPLY lines matched to MSGIDs, one
 * parent with many answers, and chains by subject. The fixture silences MessageProc for each test
 * and restores it afterwards, since the link methods report through it.
 */
#include "programs/cleaner/reply_chain.h"

#include <gtest/gtest.h>

#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"

namespace {

// An empty msgid or reply leaves that control line out, so the item's key or reply value stays
// empty.
TMemMsg Msg(const std::string& msgid, const std::string& reply, const std::string& subject = "") {
  TMemMsg m(4096);
  m.Clear(MsgType::Echomail);
  if (!msgid.empty()) m.SetKludge("\x01MSGID:", msgid);
  if (!reply.empty()) m.SetKludge("\x01REPLY:", reply);
  m.SetSubject(subject);
  m.AppendLine("Text");
  return m;
}

const ReplyChainItem* ItemOf(TReplyChainCollection& c, int32_t num) {
  // Linear search, because the collection is ordered by key, not by message number.
  for (const ReplyChainItem& i : c)
    if (i.MsgNum == num) return &i;
  return nullptr;
}

class ReplyChain : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = MessageProc;
    MessageProc = [](int, const std::string&, int) {};
  }
  void TearDown() override { MessageProc = saved_; }
  TMessageProc saved_;
};

TEST_F(ReplyChain, RepliesFindTheirParentByMsgId) {
  TReplyChainCollection c;
  TMemMsg a = Msg("2:240/5 0000000a", "");
  TMemMsg b = Msg("2:240/6 0000000b", "2:240/5 0000000a");
  TMemMsg d = Msg("2:240/7 0000000d", "2:240/6 0000000b");
  TMemMsg e = Msg("", "2:240/5 0000000a");
  // Answers a MSGID that no message has, so it stays unlinked.
  TMemMsg lost = Msg("2:240/8 00000001", "2:999/1 deadbeef");
  TMemMsg plain = Msg("", "");
  EXPECT_TRUE(c.AddByKludge(&a, 1));
  EXPECT_TRUE(c.AddByKludge(&b, 2));
  EXPECT_TRUE(c.AddByKludge(&d, 3));
  EXPECT_TRUE(c.AddByKludge(&e, 4));
  EXPECT_TRUE(c.AddByKludge(&lost, 5));
  EXPECT_TRUE(c.AddByKludge(&plain, 6));
  EXPECT_FALSE(c.AddByKludge(nullptr, 7));
  c.LinkByReply();
  // Answers come in collection order: the one without MSGID sorts first.
  const struct {
    int32_t num, replyTo;
    std::vector<int32_t> replies;
  } expect[] = {{1, 0, {4, 2}}, {2, 1, {3}}, {3, 2, {}}, {4, 1, {}}, {5, 0, {}}, {6, 0, {}}};
  for (const auto& x : expect) {
    const ReplyChainItem* i = ItemOf(c, x.num);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->ReplyTo, x.replyTo) << x.num;
    EXPECT_EQ(i->Replies, x.replies) << x.num;
  }
}

TEST_F(ReplyChain, EveryAnswerIsKept) {
  TReplyChainCollection c;
  TMemMsg root = Msg("2:240/5 00000001", "");
  c.AddByKludge(&root, 1);
  for (int32_t n = 2; n <= 26; ++n) {
    // Each answer has its own MSGID, "2:240/5 102" to "2:240/5 126", all of equal length, so they
    // sort in message order.
    TMemMsg r = Msg("2:240/5 " + std::to_string(100 + n), "2:240/5 00000001");
    c.AddByKludge(&r, n);
  }
  c.LinkByReply();
  const ReplyChainItem* i = ItemOf(c, 1);
  ASSERT_NE(i, nullptr);
  // All 25 answers are kept on the parent, in the order 2..26 that their keys sort in.
  ASSERT_EQ(i->Replies.size(), 25u);
  for (int32_t slot = 0; slot < 25; ++slot) EXPECT_EQ(i->Replies[static_cast<size_t>(slot)], slot + 2);
  EXPECT_EQ(ItemOf(c, 26)->ReplyTo, 1);
}

TEST_F(ReplyChain, SubjectsFormOneChain) {
  TReplyChainCollection c;
  TMemMsg a = Msg("", "", "Treffen");
  // Normalises to "TREFFEN", the same key as message 1, so it chains to it.
  TMemMsg b = Msg("", "", "Re: Re:treffen");
  TMemMsg d = Msg("", "", "RE: Anderes");
  TMemMsg none = Msg("", "", "");
  EXPECT_TRUE(c.AddBySubject(&a, 1));
  EXPECT_TRUE(c.AddBySubject(&b, 2));
  EXPECT_TRUE(c.AddBySubject(&d, 3));
  // An empty subject adds nothing, hence three items.
  EXPECT_FALSE(c.AddBySubject(&none, 4));
  EXPECT_EQ(c.Count(), 3);
  c.LinkBySubject();
  EXPECT_EQ(ItemOf(c, 2)->ReplyTo, 1);
  EXPECT_EQ(ItemOf(c, 1)->Replies, std::vector<int32_t>{2});
  EXPECT_EQ(ItemOf(c, 3)->ReplyTo, 0);
  EXPECT_EQ(ItemOf(c, 3)->Key, "ANDERES");
}

}  // namespace
