/*
 * Tests TLinkCollection ordering, lookup and change tracking on lists built by Fill. Each sort
 * mode is checked by re-sorting a filled list, and SysopName also by inserting under a preset
 * mode. The update calls must only ever raise a capability or move a date forward.
 */
#include "shared/config/link_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::unique_ptr<TLink> MakeLink(const std::string& sysop, TNodeAddr addr, uint16_t level = 0) {
  auto link = std::make_unique<TLink>();
  link->Rec.Sysop = sysop;
  link->Rec.Address = addr;
  link->Rec.Level = level;
  return link;
}

std::vector<std::string> Sysops(const TLinkCollection& list) {
  std::vector<std::string> names;
  for (const auto& link : list.Items) names.push_back(link->Rec.Sysop);
  return names;
}

// Five links in this insertion order.
void Fill(TLinkCollection& list) {
  // Two links share the surname Berg and two share level 10, so the expected orders also show how
  // ties fall.
  list.Insert(MakeLink("Karl Zander", {2, 240, 5, 0}, 10));
  list.Insert(MakeLink("Anna Berg", {2, 240, 100, 1}, 50));
  list.Insert(MakeLink("Otto", {1, 999, 1, 0}, 10));
  list.Insert(MakeLink("Berta Berg", {2, 240, 100, 0}, 0));
  list.Insert(MakeLink("Anna Adler", {2, 30, 7, 0}, 20));
}

}  // namespace

// Address compares the words as numbers: 2:30/7 comes before 2:240/5, and 2:240/100.0 before
// 2:240/100.1. Under Level, Otto (10, inserted third) comes before Karl Zander (10, inserted
// first), the same later-first rule as for equal surnames.
TEST(LinkCollection, SortModes) {
  struct Case {
    uint8_t mode;
    std::vector<std::string> order;
  } cases[] = {
      {LinkSortMode::None, {"Karl Zander", "Anna Berg", "Otto", "Berta Berg", "Anna Adler"}},
      // Equal surnames: the later inserted one first.
      {LinkSortMode::Surname, {"Anna Adler", "Berta Berg", "Anna Berg", "Otto", "Karl Zander"}},
      {LinkSortMode::Address, {"Otto", "Anna Adler", "Karl Zander", "Berta Berg", "Anna Berg"}},
      {LinkSortMode::Level, {"Anna Berg", "Anna Adler", "Otto", "Karl Zander", "Berta Berg"}},
      {LinkSortMode::SysopName, {"Anna Adler", "Anna Berg", "Berta Berg", "Karl Zander", "Otto"}},
  };
  for (const Case& c : cases) {
    TLinkCollection list;
    Fill(list);
    list.SetSortMode(c.mode);
    EXPECT_EQ(Sysops(list), c.order) << "mode " << int(c.mode);
  }
}

TEST(LinkCollection, InsertUnderSortModeKeepsOrder) {
  TLinkCollection list;
  // Set before any insert, so each Insert places its link by sysop name and no re-sort is needed.
  list.SortMode = LinkSortMode::SysopName;
  Fill(list);
  EXPECT_EQ(Sysops(list),
            (std::vector<std::string>{"Anna Adler", "Anna Berg", "Berta Berg", "Karl Zander", "Otto"}));
}

TEST(LinkCollection, SetSortModeKeepsModifiedState) {
  TLinkCollection list;
  Fill(list);
  // Fill's inserts leave Modified set; it is cleared so that only SetSortMode could set it again.
  list.Modified = false;
  list.SetSortMode(LinkSortMode::Level);
  EXPECT_FALSE(list.IsModified());
  list.Modified = true;
  list.SetSortMode(LinkSortMode::None);
  EXPECT_TRUE(list.IsModified());
}

TEST(LinkCollection, InsertTakesTheSameObjectOnce) {
  TLinkCollection list;
  list.Insert(MakeLink("A", {2, 1, 1, 0}));
  list.Modified = false;
  TLink* first = list.At(0);
  // The list is handed the very object it already holds; it must not appear twice, yet Insert
  // still marks the list modified.
  list.Insert(std::unique_ptr<TLink>(first));
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.At(0), first);
  EXPECT_TRUE(list.Modified);
}

TEST(LinkCollection, FindLinkComparesAllFourWords) {
  TLinkCollection list;
  Fill(list);
  // The two Berg links differ only in the point word, so a match must compare that word too.
  EXPECT_EQ(list.FindLink({2, 240, 100, 0})->Rec.Sysop, "Berta Berg");
  EXPECT_EQ(list.FindLink({2, 240, 100, 1})->Rec.Sysop, "Anna Berg");
  EXPECT_EQ(list.FindLink({2, 240, 100, 2}), nullptr);
  EXPECT_EQ(list.FindLink({3, 240, 5, 0}), nullptr);
  EXPECT_EQ(list.IndexOf(list.FindLink({1, 999, 1, 0})), 2);
  TLink stranger;
  EXPECT_EQ(list.IndexOf(&stranger), -1);
}

TEST(LinkCollection, IsModifiedAsksEveryLink) {
  TLinkCollection list;
  Fill(list);
  list.Modified = false;
  EXPECT_FALSE(list.IsModified());
  // The list's own flag stays false; an option changed on one link is enough.
  list.At(3)->SetFlag(LinkFlag::Notify, true);
  EXPECT_TRUE(list.IsModified());
}

TEST(LinkCollection, UpdateCapabilityOnlyRaises) {
  TLinkCollection list;
  Fill(list);
  TLink* link = list.FindLink({2, 240, 5, 0});
  link->Rec.Capability = LinkCapability::Type2;
  list.UpdateCapability(LinkCapability::Type2Plus, {2, 240, 5, 0});
  EXPECT_EQ(link->Rec.Capability, LinkCapability::Type2Plus);
  EXPECT_TRUE(link->Modified);
  link->Modified = false;
  // A lower capability changes neither the stored value nor the link's Modified flag.
  list.UpdateCapability(LinkCapability::Type2, {2, 240, 5, 0});
  EXPECT_EQ(link->Rec.Capability, LinkCapability::Type2Plus);
  EXPECT_FALSE(link->Modified);
  // An address not in the list finds no link and changes nothing.
  list.UpdateCapability(LinkCapability::Type2Plus, {9, 9, 9, 9});  // unknown: nothing
}

TEST(LinkCollection, UpdateLastInOnlyMovesForward) {
  TLinkCollection list;
  Fill(list);
  TLink* link = list.FindLink({2, 30, 7, 0});
  list.UpdateLastIn(150000, {2, 30, 7, 0});
  EXPECT_EQ(link->Rec.LastInDate, 150000);
  EXPECT_TRUE(link->Modified);
  link->Modified = false;
  list.UpdateLastIn(149000, {2, 30, 7, 0});
  EXPECT_EQ(link->Rec.LastInDate, 150000);
  EXPECT_FALSE(link->Modified);
}
