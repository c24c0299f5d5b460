/*
 * Checks the exact lines of both statistics lists, and the counter reset, on small in-memory
 * collections built by two helpers. The area cases cover group selection, the exclusion of bad and
 * duplicate areas, the day count and control bytes in a tag. The link cases cover shares, the
 * total and the cutting of names.
 */
#include "programs/configurator/statistics_lists.h"

#include <gtest/gtest.h>

#include "shared/fileio/base_globals.h"
#include "support/znlib/znstring.h"

namespace {

// A fixed day number, so every start date is given relative to it.
constexpr int32_t kToday = 150000;

// Builds an area with a type letter; the tests use 'B' and 'D' for the bad and duplicate areas.
std::unique_ptr<TArea> Area(const std::string& tag, char typ, char group, uint32_t flow,
                            uint32_t today, int32_t statDate) {
  auto area = std::make_unique<TArea>();
  area->Rec.Tag = tag;
  area->Rec.Typ = typ;
  area->Rec.Group = group;
  area->Rec.Flow = flow;
  area->Rec.TodayFlow = today;
  area->Rec.StatDate = statDate;
  return area;
}

std::unique_ptr<TLink> Link(const std::string& addr, const std::string& sysop, const std::string& group,
                            uint32_t flow) {
  auto link = std::make_unique<TLink>();
  znstring::ADDRSTRTOADDR(addr, link->Rec.Address);
  link->Rec.Sysop = sysop;
  link->Rec.Group = group;
  link->Rec.Flow = flow;
  return link;
}

TEST(EchoStatistics, HeaderAndOneLinePerSelectedAreaWithoutBadAndDupes) {
  TAreaCollection areas;
  areas.Insert(Area("FIDO.GER", 'E', 'A', 30, 4, kToday - 9));
  areas.Insert(Area("OTHER", 'E', 'B', 1, 1, kToday));
  areas.Insert(Area("BAD", 'B', 'A', 5, 5, kToday));
  areas.Insert(Area("DUPES", 'D', 'A', 5, 5, kToday));
  const TListLines lines = EchoStatisticsLines(areas, "A", kToday);
  // Six header lines plus FIDO.GER alone: OTHER is in group B, and BAD and DUPES are left out.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], std::string(51, '-'));
  EXPECT_EQ(lines[1], "Echomail-Statistik   generiert by " + ProgName + " " + ProgVersion);
  EXPECT_EQ(lines[4], "Area                                 heute |  pro Tag  (gesamt / seit Tage)");
  // A start nine days before today gives 10 days, so 30 messages show as 3.0 per day, and today's
  // 4 stands in the first number column.
  EXPECT_EQ(lines[6], "FIDO.GER" + std::string(27, ' ') + "      4 |     3.0   (    30 / 10)");
}

TEST(EchoStatistics, StarSelectsEveryGroupButStillNoBadOrDupeArea) {
  TAreaCollection areas;
  areas.Insert(Area("ONE", 'E', 'A', 0, 0, kToday));
  areas.Insert(Area("TWO", 'L', 'Z', 0, 0, kToday));
  areas.Insert(Area("BAD", 'B', 'A', 0, 0, kToday));
  areas.Insert(Area("DUPES", 'D', 'A', 0, 0, kToday));
  const TListLines lines = EchoStatisticsLines(areas, "*", kToday);
  // '*' lets group Z through, so ONE and TWO follow the six header lines.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[6].substr(0, 3), "ONE");
  EXPECT_EQ(lines[7].substr(0, 3), "TWO");
}

TEST(EchoStatistics, AnAreaStartedTodayCountsOneDay) {
  TAreaCollection areas;
  areas.Insert(Area("A", 'E', 'A', 7, 7, kToday));
  areas.Insert(Area("FUTURE", 'E', 'A', 8, 0, kToday + 5));
  const TListLines lines = EchoStatisticsLines(areas, "A", kToday);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[6].substr(35), "      7 |     7.0   (     7 / 1)");
  // A start five days ahead is clamped to one day, so 8 messages give 8.0 per day.
  EXPECT_EQ(lines[7].substr(35), "      0 |     8.0   (     8 / 1)");
}

TEST(EchoStatistics, AControlByteInATagCannotSplitTheLine) {
  TAreaCollection areas;
  areas.Insert(Area("EVIL\r\nTAG", 'E', 'A', 0, 0, kToday));
  const TListLines lines = EchoStatisticsLines(areas, "A", kToday);
  // The CR and LF in the tag come out as two spaces.
  EXPECT_EQ(lines.back().substr(0, 9), "EVIL  TAG");
}

TEST(LinkStatistics, SharesOfTheSelectedLinksAndTheirTotal) {
  TLinkCollection links;
  links.Items.push_back(Link("2:240/1", "Hans Muster", "A", 30));
  links.Items.push_back(Link("2:240/2.5", "Eine sehr lange Sysopbezeichnung", "AB", 10));
  links.Items.push_back(Link("2:240/3", "Nicht dabei", "C", 99));
  const TListLines lines = LinkStatisticsLines(links, "A");
  // Six header lines, two selected links and two footer lines; the 'AB' link counts for A, the 'C'
  // link does not.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[1], "Link-EchoMail-Statistik   generiert by " + ProgName + " " + ProgVersion);
  EXPECT_EQ(lines[4], "Nodenummer              Name                         gesendete Msgs");
  // 30 and 10 make a total of 40, hence 75.0% and 25.0%.
  EXPECT_EQ(lines[6], "2:240/1                 Hans Muster                      30  ( 75.0%)");
  // The sysop name is cut to its first 25 characters.
  EXPECT_EQ(lines[7], "2:240/2.5               Eine sehr lange Sysopbeze        10  ( 25.0%)");
  EXPECT_EQ(lines[8], std::string(69, '-'));
  EXPECT_EQ(lines[9], std::string(50, ' ') + "       40  (100.0%)");
}

TEST(LinkStatistics, NoTrafficGivesZeroShares) {
  TLinkCollection links;
  links.Items.push_back(Link("2:240/1", "Hans", "*", 0));
  // A link in '*' is selected by 'a'. With no traffic its share is 0.0, while the footer still
  // says 100.0%.
  const TListLines lines = LinkStatisticsLines(links, "a");
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[6].substr(50), "        0  (  0.0%)");
  EXPECT_EQ(lines[8], std::string(50, ' ') + "        0  (100.0%)");
}

TEST(LinkStatistics, ResetStartsANewPeriodWhereSomethingWasCountedOrNoStartExists) {
  TLinkCollection links;
  links.Items.push_back(Link("2:240/1", "", "A", 5));
  links.Items.push_back(Link("2:240/2", "", "A", 0));
  links.Items.push_back(Link("2:240/3", "", "A", 0));
  links.Items[0]->Rec.StatDate = 100;
  links.Items[0]->Rec.FlowKb = 9;
  links.Items[1]->Rec.StatDate = 100;
  links.Items[2]->Rec.StatDate = -1;
  ResetLinkCounters(links, kToday);
  // Link 0 counted 5 messages and link 2 had the start -1, so both get today; link 1, empty with a
  // valid start, keeps day 100.
  EXPECT_EQ(links.Items[0]->Rec.StatDate, kToday);
  EXPECT_EQ(links.Items[0]->Rec.Flow, 0u);
  EXPECT_EQ(links.Items[0]->Rec.FlowKb, 0u);
  EXPECT_EQ(links.Items[1]->Rec.StatDate, 100);
  EXPECT_EQ(links.Items[2]->Rec.StatDate, kToday);
  for (const auto& link : links.Items) EXPECT_TRUE(link->Modified);
}

}  // namespace
