/*
 * Tests the daily statistics text and task. It checks which areas a group's listing shows and how
 * their lines are padded, and the line used when no area had traffic. It also checks that the task
 * posts one echomail per group whose statistics area exists, each into its own packet in the local
 * inbound. Finally it checks that the day counters are cleared whether or not any message was
 * posted.
 */
#include "shared/engine/report/daily_stats_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shared/config/language_table.h"
#include "shared/config/program_base_test_home.h"
#include "shared/engine/task_driver.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Echomail area of the given group with today's count, main AKA 2:240/100 and origin Testsystem,
// which the origin line checks expect.
std::unique_ptr<TArea> Area(const std::string& tag, char group, uint32_t today) {
  auto area = std::make_unique<TArea>();
  area->Rec.Tag = tag;
  area->Rec.Group = group;
  area->Rec.TodayFlow = today;
  area->Rec.Typ = AreaKind::Echomail;
  znstring::ADDRSTRTOADDR("2:240/100", area->Rec.MainAka);
  area->Rec.Origin = "Testsystem";
  return area;
}

TEST(DailyStatsText, OnlyAreasOfTheGroupWithTrafficArePaddedWithDots) {
  TAreaCollection areas;
  areas.Insert(Area("ABC", 'A', 7));
  areas.Insert(Area("XYZ", 'A', 0));
  areas.Insert(Area("OTHER", 'B', 3));
  // XYZ had no traffic and OTHER is in group B, so only ABC is listed. Tag and dots fill 40
  // columns before a space and the count: 3 + 37 = 40.
  const std::vector<std::string> lines = DailyStatsLines(areas, 'A', zndate::DATESTRINGTODATE("01.02.2024"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Area Tagesstatistik   vom 01.02.24\rGruppe: A\r");
  EXPECT_EQ(lines[1], "Area                                  Anzahl");
  EXPECT_EQ(lines[2], std::string(44, '-'));
  EXPECT_EQ(lines[3], "ABC" + std::string(37, '.') + " 7");
}

TEST(DailyStatsText, AGroupWithoutTrafficSaysSo) {
  TAreaCollection areas;
  areas.Insert(Area("XYZ", 'A', 0));
  // A group whose areas all show zero still gets the header lines, followed by one line saying so.
  const std::vector<std::string> lines = DailyStatsLines(areas, 'A', 1);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "  heute keine Areas mit Traffic");
}

GroupRecord Group(char letter, const std::string& statArea) {
  GroupRecord g;
  g.Letter = letter;
  g.StatArea = statArea;
  return g;
}

// Counts calls to Clean instead of cleaning, so the test can check that DailyStats calls it
// exactly once without touching an outbound.
class StatsDriver : public TTaskDriver {
 public:
  StatsDriver() : TTaskDriver(InstallerMode) {}
  int cleaned = 0;
  void Clean() override { ++cleaned; }
};

using DailyStatsTask = ProgramBaseTestHome;

// Sorted so the packets are read in a fixed order.
std::vector<std::string> PacketsIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DailyStatsTask, EachGroupWithAStatisticsAreaGetsAMessageInAPacketOfItsOwn) {
  StatsDriver d;
  std::filesystem::create_directories(root_ / "local");
  d.LocalInbound = home_ + "local/";
  d.AreaList = std::make_unique<TAreaCollection>();
  d.AreaList->Insert(Area("STATS", 'A', 0));
  d.AreaList->Insert(Area("ABC", 'A', 7));
  d.AreaList->Insert(Area("B.ECHO", 'B', 2));
  // Cleared here so the later IsModified check proves the task set it.
  d.AreaList->Modified = false;
  d.GroupList = std::make_unique<TGroupList>();
  d.GroupList->Insert(Group('A', "STATS"));
  d.GroupList->Insert(Group('B', "STATS"));
  // C names no statistics area and is skipped silently. D names an area that does not exist and is
  // reported. A and B share STATS, yet each gets a packet of its own.
  d.GroupList->Insert(Group('C', ""));
  d.GroupList->Insert(Group('D', "NOWHERE"));
  d.DailyStats();

  EXPECT_EQ(d.cleaned, 1);
  const std::vector<std::string> packets = PacketsIn(root_ / "local");
  ASSERT_EQ(packets.size(), 2u);
  std::vector<std::string> subjects;
  for (const std::string& p : packets) {
    TPktBase pkt;
    pkt.SetPath(p);
    ASSERT_EQ(pkt.Open(), 0);
    TMemMsg msg;
    // Each packet holds exactly one message, read back and checked for area tag, sender, origin
    // line and PID kludge.
    ASSERT_EQ(pkt.ReadMsgInto(msg), 0);
    msg.ParseKludges();
    std::string tag;
    msg.GetAreaTag(tag);
    EXPECT_EQ(tag, "STATS");
    EXPECT_EQ(msg.GetFrom(), "Tavrix");
    EXPECT_EQ(msg.GetTo(), "All");
    subjects.push_back(msg.GetSubject());
    const std::string text(msg.TextView());
    EXPECT_NE(text.find("---\r * Origin: Testsystem (2:240/100)\r"), std::string::npos);
    EXPECT_NE(text.find("\x01PID: Tavrix v"), std::string::npos);
    // B.ECHO is padded with 34 dots to the same 40 columns as ABC. Message lines end with CR.
    if (msg.GetSubject() == "Area-Statistik A")
      EXPECT_NE(text.find("ABC" + std::string(37, '.') + " 7\r"), std::string::npos);
    else
      EXPECT_NE(text.find("B.ECHO" + std::string(34, '.') + " 2\r"), std::string::npos);
  }
  // Packet names give no fixed order of groups, so the subjects are sorted before comparing.
  std::sort(subjects.begin(), subjects.end());
  EXPECT_EQ(subjects, (std::vector<std::string>{"Area-Statistik A", "Area-Statistik B"}));
  EXPECT_TRUE(Reported(LangText(28) + "NOWHERE"));
  for (const auto& area : d.AreaList->Items) EXPECT_EQ(area->Rec.TodayFlow, 0u);
  EXPECT_TRUE(d.AreaList->IsModified());
}

// With no group list set and no statistics area, the counters still end at zero and the list is
// marked modified.
TEST_F(DailyStatsTask, CountersAreResetWithoutAnyStatisticsArea) {
  StatsDriver d;
  d.AreaList = std::make_unique<TAreaCollection>();
  d.AreaList->Insert(Area("ABC", 'A', 7));
  d.AreaList->Modified = false;
  d.DailyStats();
  EXPECT_EQ(d.AreaList->At(0)->Rec.TodayFlow, 0u);
  EXPECT_TRUE(d.AreaList->IsModified());
}

}  // namespace
