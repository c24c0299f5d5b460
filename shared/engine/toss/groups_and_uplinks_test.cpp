/*
 * Checks TGroupsAndUplinks against read callbacks that fill the fixture's own lists and count
 * their calls: each list is read once on first use, again after Reread, and stays null when a read
 * leaves it so.
 */
#include "shared/engine/toss/groups_and_uplinks.h"

#include <gtest/gtest.h>

namespace {

class GroupsAndUplinks : public ::testing::Test {
 protected:
  // Each read fills its list as the files on the disk would.
  void ReadGroups() {
    ++groupReads_;
    groups_ = std::make_unique<TGroupList>();
    GroupRecord group;
    group.Letter = 'B';
    group.Desc = "Gruppe B";
    groups_->Insert(group);
  }
  void ReadUplinks() {
    ++uplinkReads_;
    uplinks_ = std::make_unique<TUplinkList>();
    uplinks_->push_back(std::make_unique<TUplink>());
  }

  std::unique_ptr<TGroupList> groups_;
  std::unique_ptr<TUplinkList> uplinks_;
  int groupReads_ = 0, uplinkReads_ = 0;
  // Declared after the lists and counters it refers to, so those are constructed before it binds
  // to them.
  TGroupsAndUplinks lists_{groups_, uplinks_, [this] { ReadGroups(); }, [this] { ReadUplinks(); }};
};

TEST_F(GroupsAndUplinks, EachListIsReadOnItsFirstUseAndAgainAfterReread) {
  EXPECT_EQ(groupReads_ + uplinkReads_, 0);
  ASSERT_NE(lists_.GroupOf('b'), nullptr);
  EXPECT_EQ(lists_.GroupOf('B')->Desc, "Gruppe B");
  EXPECT_EQ(lists_.GroupOf('A'), nullptr);
  EXPECT_EQ(groupReads_, 1);
  ASSERT_NE(lists_.Uplinks(), nullptr);
  EXPECT_EQ(lists_.Uplinks()->size(), 1u);
  EXPECT_EQ(uplinkReads_, 1);

  lists_.Reread();
  // Reread resets the fixture's own pointers, because the wrapper holds references to them.
  EXPECT_FALSE(groups_);
  EXPECT_FALSE(uplinks_);
  EXPECT_NE(lists_.Groups(), nullptr);
  lists_.Uplinks();
  EXPECT_EQ(groupReads_, 2);
  EXPECT_EQ(uplinkReads_, 2);
}

TEST_F(GroupsAndUplinks, ListsThatCannotBeReadGiveNothing) {
  // Callbacks that read nothing leave both lists null, so every getter gives null.
  TGroupsAndUplinks unreadable{groups_, uplinks_, [] {}, [] {}};
  EXPECT_EQ(unreadable.Groups(), nullptr);
  EXPECT_EQ(unreadable.GroupOf('B'), nullptr);
  EXPECT_EQ(unreadable.Uplinks(), nullptr);
}

}  // namespace
