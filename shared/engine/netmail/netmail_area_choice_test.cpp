/*
 * Tests the choice of netmail area over small collections, each built in the order its areas are
 * added.
 */
#include "shared/engine/netmail/netmail_area_choice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/znlib/znstring.h"
#include "tests/support/node_addr.h"

namespace {

using testaddr::A;

// Typ takes the letter as it is given, while the base letter goes through
// StoredBaseType::FromLetter.
void Add(TAreaCollection& areas, const std::string& tag, char typ, char base, const std::string& aka) {
  auto area = std::make_unique<TArea>();
  area->Rec.Tag = tag;
  area->Rec.Typ = typ;
  area->Rec.BaseTyp = StoredBaseType::FromLetter(base);
  area->Rec.MainAka = A(aka);
  areas.Insert(std::move(area));
}

TEST(BestNetmailArea, MostLeadingPartsWinTheFirstOnATie) {
  TAreaCollection areas;
  Add(areas, "ECHO", 'E', 'J', "2:240/100.5");
  Add(areas, "PASS", 'N', 'P', "2:240/100.5");
  Add(areas, "NET", 'N', 'J', "2:240/0");
  Add(areas, "NODE", 'N', 'J', "2:240/100");
  Add(areas, "NODE2", 'N', 'J', "2:240/100");
  Add(areas, "OTHERZONE", 'N', 'J', "1:1/1");
  // For 2:240/100.5, NODE and NODE2 both match three parts and NODE, added first, wins; PASS would
  // match all four but is a passthrough. For 2:240/7, NET and NODE both score 2 and NET comes
  // first. For 3:1/1 every area scores 0, so NET, the first netmail area that stores messages,
  // wins.
  const std::pair<const char*, const char*> cases[] = {
      {"2:240/100.5", "NODE"}, {"2:240/100", "NODE"}, {"2:240/7", "NET"},
      {"2:999/1", "NET"},      {"3:1/1", "NET"},      {"1:1/1", "OTHERZONE"},
  };
  for (const auto& [dest, tag] : cases) {
    TArea* best = BestNetmailArea(areas, A(dest));
    ASSERT_NE(best, nullptr) << dest;
    EXPECT_EQ(best->Rec.Tag, tag) << dest;
  }
}

TEST(BestNetmailArea, NoneWithoutANetmailAreaThatStoresMessages) {
  TAreaCollection areas;
  Add(areas, "PASS", 'N', 'P', "2:240/100");
  Add(areas, "ECHO", 'E', 'J', "2:240/100");
  EXPECT_EQ(BestNetmailArea(areas, A("2:240/100")), nullptr);
}

// The test expects FromLetter to read 'p' as passthrough too, so only NET is left to choose.
TEST(BestNetmailArea, APassthroughLetterInLowerCaseStoresNothingEither) {
  TAreaCollection areas;
  Add(areas, "PASS", 'N', 'p', "2:240/100");
  Add(areas, "NET", 'N', 'j', "2:240/0");
  TArea* best = BestNetmailArea(areas, A("2:240/100"));
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->Rec.Tag, "NET");
}

}  // namespace
