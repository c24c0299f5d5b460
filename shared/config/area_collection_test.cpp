/*
 * Tests TAreaCollection ordering and bookkeeping: each sort mode through both SortedView and
 * SetSortMode, the 40-character cut of sort keys, Insert and IndexOf on object identity, which
 * calls set the modified state, and ResetStatistics. Fill gives five areas that differ in tag,
 * group, base letter, write level and board number, so every mode yields its own order. A fresh
 * list keeps insertion order, which the None case and the checks after SortedView rely on.
 */
#include "shared/config/area_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/znlib/zndate.h"

namespace {

// Sets only the record fields the sort modes read; everything else keeps the TArea defaults.
std::unique_ptr<TArea> MakeArea(const std::string& tag, char group, char base, uint16_t writeLevel,
                                uint16_t nr) {
  auto area = std::make_unique<TArea>();
  area->Rec.Tag = tag;
  area->Rec.Group = group;
  area->Rec.BaseTyp = StoredBaseType::FromLetter(base);
  area->Rec.WriteLevel = writeLevel;
  area->Rec.Nr = nr;
  return area;
}

// Five areas in this insertion order.
void Fill(TAreaCollection& list) {
  // The insertion order matters: ties in a sort key are broken by it, e.g. E.AREA and C.AREA both
  // have write level 10, and B.AREA and C.AREA both have board 0.
  list.Insert(MakeArea("C.AREA", 'B', 'J', 10, 0));
  list.Insert(MakeArea("A.AREA", 'B', 'S', 50, 12));
  list.Insert(MakeArea("E.AREA", 'A', 'J', 10, 3));
  list.Insert(MakeArea("B.AREA", 'A', 'H', 0, 0));
  list.Insert(MakeArea("D.AREA", 'C', 'J', 20, 200));
}

std::vector<std::string> Tags(const TAreaCollection& list) {
  std::vector<std::string> tags;
  for (const auto& area : list.Items) tags.push_back(area->Rec.Tag);
  return tags;
}

}  // namespace

// Traced from Fill: WriteLevel runs from high to low (50, 20, 10, 10, 0), and BoardNr puts the two
// areas with board 0 after 3, 12 and 200, with B.AREA, the later inserted, first.
TEST(AreaCollection, SortModes) {
  struct Case {
    uint8_t mode;
    std::vector<std::string> order;
  } cases[] = {
      {AreaSortMode::None, {"C.AREA", "A.AREA", "E.AREA", "B.AREA", "D.AREA"}},
      {AreaSortMode::Tag, {"A.AREA", "B.AREA", "C.AREA", "D.AREA", "E.AREA"}},
      {AreaSortMode::Group, {"B.AREA", "E.AREA", "A.AREA", "C.AREA", "D.AREA"}},
      {AreaSortMode::BaseLetter, {"B.AREA", "C.AREA", "D.AREA", "E.AREA", "A.AREA"}},
      // Equal write levels: the later inserted one first.
      {AreaSortMode::WriteLevel, {"A.AREA", "D.AREA", "E.AREA", "C.AREA", "B.AREA"}},
      {AreaSortMode::BoardNr, {"E.AREA", "A.AREA", "D.AREA", "B.AREA", "C.AREA"}},
  };
  for (const Case& c : cases) {
    // A fresh list per case, so each SetSortMode starts from insertion order and not from the
    // previous case's order.
    TAreaCollection list;
    Fill(list);
    // A sorted view gives the same order and leaves the list's own alone.
    std::vector<std::string> viewed;
    for (const TArea* area : list.SortedView(c.mode)) viewed.push_back(area->Rec.Tag);
    EXPECT_EQ(viewed, c.order) << "view, mode " << int(c.mode);
    // cases[0] is the None order, which equals insertion order.
    EXPECT_EQ(Tags(list), cases[0].order) << "mode " << int(c.mode);
    list.SetSortMode(c.mode);
    EXPECT_EQ(Tags(list), c.order) << "mode " << int(c.mode);
  }
}

// The tags are 41 characters long and share their first 40, so under Tag sorting all three keys
// compare equal.
TEST(AreaCollection, SortKeysAreCutTo40Characters) {
  TAreaCollection list;
  list.SortMode = AreaSortMode::Tag;
  const std::string common(40, 'X');
  list.Insert(MakeArea(common + "B", 'A', 'J', 0, 0));
  list.Insert(MakeArea(common + "A", 'A', 'J', 0, 0));
  // Equal within 40 characters: the later one goes first, whatever follows.
  EXPECT_EQ(Tags(list), (std::vector<std::string>{common + "A", common + "B"}));
  list.Insert(MakeArea(common + "C", 'A', 'J', 0, 0));
  // "C" would sort last on the full tag, but under the cut it ties, and as the latest insert it
  // goes to index 0.
  EXPECT_EQ(list.At(0)->Rec.Tag, common + "C");
}

// Inserting a pointer the list already holds neither adds an entry nor moves it, yet it still sets
// Modified.
TEST(AreaCollection, InsertAndIndexByIdentity) {
  TAreaCollection list;
  Fill(list);
  list.Modified = false;
  TArea* area = list.At(2);
  list.Insert(std::unique_ptr<TArea>(area));
  EXPECT_EQ(list.Count(), 5u);
  EXPECT_EQ(list.At(2), area);
  EXPECT_TRUE(list.Modified);
  EXPECT_EQ(list.IndexOf(area), 2);
  TArea sameTag;
  sameTag.Rec.Tag = area->Rec.Tag;
  // A separate object with an equal tag is not found, so IndexOf matches the pointer, not the
  // record's content.
  EXPECT_EQ(list.IndexOf(&sameTag), -1);
}

// Reordering alone leaves IsModified false; changing an item's flag turns it true.
TEST(AreaCollection, SetSortModeKeepsModifiedState) {
  TAreaCollection list;
  Fill(list);
  list.Modified = false;
  list.SetSortMode(AreaSortMode::Tag);
  EXPECT_FALSE(list.IsModified());
  list.At(1)->SetFlag(AreaFlag::Passive, true);
  EXPECT_TRUE(list.IsModified());
}

TEST(AreaCollection, ResetStatistics) {
  TAreaCollection list;
  const int32_t today = zndate::TODAY();
  struct Case {
    uint32_t flow;
    int32_t statDate;
    bool reset;
  } cases[] = {{5, today - 30, true}, {0, today - 30, false}, {0, 0, true}, {0, -1, true}};
  for (const Case& c : cases) {
    auto area = std::make_unique<TArea>();
    area->Rec.Flow = c.flow;
    area->Rec.TodayFlow = 3;
    area->Rec.StatDate = c.statDate;
    list.Insert(std::move(area));
  }
  list.ResetStatistics();
  // With no sort mode set, At(i) is still the i-th inserted case.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TArea& area = *list.At(i);
    EXPECT_EQ(area.Modified, cases[i].reset) << i;
    // Flow ends up 0 in every case, while TodayFlow, StatDate and Modified change only in the
    // cases that were reset.
    EXPECT_EQ(area.Rec.Flow, 0u) << i;
    EXPECT_EQ(area.Rec.TodayFlow, cases[i].reset ? 0u : 3u) << i;
    EXPECT_EQ(area.Rec.StatDate, cases[i].reset ? today : cases[i].statDate) << i;
  }
}
