/*
 * Tests the area list builders against a fixture that owns one area collection and one link
 * collection. Each test fills areas and links through the fixture's helpers, calls one builder and
 * compares the returned lines with exact text, padding included. The helpers return references
 * into the collections, so a test can change a record or wire link pointers after adding it. Those
 * references stay valid because the collections hold each object through a unique pointer.
 */
#include "programs/configurator/area_lists.h"

#include <gtest/gtest.h>

#include "shared/fileio/base_globals.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

struct AreaInput {
  std::string tag;
  char typ;
  char base;
  char group;
};

class AreaListsTest : public ::testing::Test {
 protected:
  // Creates the area, fills tag, type, base type (from its letter) and group, and moves it into
  // the collection. The reference is taken before the move because the unique pointer is empty
  // afterwards.
  TArea& Add(const AreaInput& s) {
    auto area = std::make_unique<TArea>();
    area->Rec.Tag = s.tag;
    area->Rec.Typ = s.typ;
    area->Rec.BaseTyp = StoredBaseType::FromLetter(s.base);
    area->Rec.Group = s.group;
    TArea& ref = *area;
    areas.Items.push_back(std::move(area));
    return ref;
  }
  // Parses the address text into the link record and adds the link. Areas point to it by raw
  // pointer, so the fixture keeps it alive for the whole test.
  TLink& AddLink(const std::string& addr) {
    auto link = std::make_unique<TLink>();
    znstring::ADDRSTRTOADDR(addr, link->Rec.Address);
    TLink& ref = *link;
    links.Items.push_back(std::move(link));
    return ref;
  }
  TAreaCollection areas;
  TLinkCollection links;
};

TEST_F(AreaListsTest, OrderedAreasAreTheTagsConnectedToTheLink) {
  TLink& link = AddLink("2:240/5");
  TLink& other = AddLink("2:240/6");
  Add({"ONE", 'E', 'J', 'A'}).Links.push_back(&link);
  Add({"TWO", 'E', 'J', 'A'}).Links.push_back(&other);
  // THREE names the link second, so any position in an area's link list counts. TWO is linked only
  // to the other link and stays out.
  Add({"THREE", 'E', 'J', 'B'}).Links = {&other, &link};
  const TListLines lines = OrderedAreaLines(areas, link);
  const TListLines expected = {"; Arealist fuer 2:240/5  created by " + ProgName + " " + ProgVersion, ";",
                               "ONE", "THREE"};
  EXPECT_EQ(lines, expected);
}

TEST_F(AreaListsTest, TagListWithAndWithoutDescriptions) {
  Add({"ONE", 'E', 'J', 'A'}).Rec.Desc = "Erste Area";
  Add({"TWO", 'E', 'J', 'B'}).Rec.Desc = "Zweite";
  Add({"THREE", 'E', 'J', 'C'}).Rec.Desc = "Zeile\r\nDrei";
  // Groups "AC" pick ONE (group A) and THREE (group C) and skip TWO in group B.
  EXPECT_EQ(AreaTagLines(areas, "AC", false), (TListLines{"ONE", "THREE"}));
  // Descriptions start at column 35 whatever the tag length: 3+32 and 5+30. The CR LF inside
  // THREE's description comes out as two spaces.
  EXPECT_EQ(AreaTagLines(areas, "*", true),
            (TListLines{"ONE" + std::string(32, ' ') + "Erste Area", "TWO" + std::string(32, ' ') + "Zweite",
                        "THREE" + std::string(30, ' ') + "Zeile  Drei"}));
}

TEST_F(AreaListsTest, RuleListNamesTheFileWithoutItsDirectory) {
  TArea& one = Add({"ONE", 'E', 'J', 'A'});
  one.Rec.RuleFile = "/fido/rules/one.rul";
  one.Rec.Desc = "Erste";
  Add({"NORULE", 'E', 'J', 'A'});
  const std::string tag = "ONE" + std::string(32, ' ');
  EXPECT_EQ(RuleFileLines(areas, "*", false), (TListLines{tag + " one.rul"}));
  EXPECT_EQ(RuleFileLines(areas, "*", true), (TListLines{tag + " one.rul      Erste"}));
  // No area is in group B, so the result has no lines at all.
  EXPECT_TRUE(RuleFileLines(areas, "B", true).empty());
}

TEST_F(AreaListsTest, ZeroLinkListMarksLocalBasesAndNamesTheOneLink) {
  const int32_t today = zndate::DMYTODATE(3, 2, 2024);
  TLink& link = AddLink("2:240/5");
  Add({"PASS", 'E', 'P', 'A'});
  Add({"ONELINK", '*', 'J', 'A'}).Links.push_back(&link);
  Add({"TWOLINKS", 'E', 'J', 'A'}).Links = {&link, &link};
  Add({"LOCAL", 'L', 'J', 'A'});
  Add({"OTHERGROUP", 'E', 'J', 'B'});
  const TListLines lines = ZeroLinkLines(areas, "A", today);
  // Seven header lines plus exactly the two entries checked below. TWOLINKS (two links), LOCAL
  // (type L) and OTHERGROUP (group B) are left out, while ONELINK of type '*' is listed.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1], "0/1 Downlink-Echomail-Liste  generiert by " + ProgName + " " + ProgVersion);
  EXPECT_EQ(lines[2], "3.2.2024");
  EXPECT_EQ(lines[5], "+ Area   ( + --> in lokaler Msg-Base vorhanden)        Link");
  EXPECT_EQ(lines[6], std::string(64, '-'));
  // PASS, with base letter P, gets no "+"; ONELINK, with base letter J, does. Both fill 52
  // columns: 6+46 and 9+43.
  EXPECT_EQ(lines[7], "  PASS" + std::string(46, '.') + " 0 Links");
  EXPECT_EQ(lines[8], "+ ONELINK" + std::string(43, '.') + "   2:240/5");
}

TEST_F(AreaListsTest, NoTrafficListCountsFromTheLastMessageOrTheStatisticsStart) {
  // Dates are plain day numbers, so the day differences below are simple subtractions.
  const int32_t today = 150000;
  TArea& quiet = Add({"QUIET", 'E', 'J', 'A'});
  quiet.Rec.StatDate = today - 30;
  TArea& heard = Add({"HEARD", 'E', 'P', 'A'});
  heard.Rec.StatDate = today - 30;
  heard.Rec.LastMsgRcvd = today - 12;
  TArea& recent = Add({"RECENT", 'E', 'J', 'A'});
  recent.Rec.StatDate = today - 2;
  TArea& busy = Add({"BUSY", 'E', 'J', 'A'});
  busy.Rec.StatDate = today - 30;
  busy.Rec.Flow = 1;
  const TListLines lines = NoTrafficLines(areas, "*", today);
  // Only QUIET and HEARD follow the header. RECENT (statistics two days old) and BUSY (flow 1) do
  // not appear.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], "  Area  ( + -> in lokaler Msg-Base vorhanden)   ohne Traffik seit");
  // QUIET never received a message, so it counts 30 days from StatDate. HEARD counts 12 days from
  // LastMsgRcvd instead of its StatDate.
  EXPECT_EQ(lines[6], "+ QUIET" + std::string(44, ' ') + "30 Tagen");
  EXPECT_EQ(lines[7], "  HEARD" + std::string(44, ' ') + "12 Tagen");
}

}  // namespace
