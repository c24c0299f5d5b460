/*
 * Tests the statistics body from DailyStatsLines and the whole posting by TDailyStats. The task
 * fixture is a scratch home that is also the report outlet: ReadGroups hands over groupsOnFile_
 * and counts its calls. context_ binds the fixture's settings, pointers and serials. Each posted
 * packet is read back from the local inbound and checked for area tag, sender, subject, PID
 * kludge, origin line and entries.
 */
#include "shared/engine/report/daily_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/language_table.h"
#include "shared/config/main_config.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/engine/report/daily_stats_text.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgid_serial.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Every test area is an echomail area on 2:240/100 with the origin Testsystem, so the origin line
// checked below is the same for each group.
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
  const std::vector<std::string> lines = DailyStatsLines(areas, 'A', zndate::DATESTRINGTODATE("01.02.2024"));
  ASSERT_EQ(lines.size(), 4u);
  // The date is given with a four-digit year but shown with two, and the heading carries its own
  // carriage returns.
  EXPECT_EQ(lines[0], "Area Tagesstatistik   vom 01.02.24\rGruppe: A\r");
  EXPECT_EQ(lines[1], "Area                                  Anzahl");
  EXPECT_EQ(lines[2], std::string(44, '-'));
  // PADCH pads the tag to 40 characters with dots: ABC plus 37 dots, then a blank and the count.
  // XYZ with zero traffic and OTHER of group B are left out.
  EXPECT_EQ(lines[3], "ABC" + std::string(37, '.') + " 7");
}

TEST(DailyStatsText, AGroupWithoutTrafficSaysSo) {
  TAreaCollection areas;
  areas.Insert(Area("XYZ", 'A', 0));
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

// The run as the daily statistics see it: its settings and stores, and
// groups that are read only when asked for.
class DailyStatsTask : public ScratchHomeTest, public TReportOutlet {
 protected:
  // Moving the list out of groupsOnFile_ acts like reading the group file once. A second read
  // would leave groups_ null.
  void ReadGroups() override {
    ++groupReads_;
    groups_ = std::move(groupsOnFile_);
  }
  void Post() { TDailyStats(context_).Post(); }

  TMainConfig settings_;
  std::unique_ptr<TAreaCollection> areas_ = std::make_unique<TAreaCollection>();
  std::unique_ptr<TGroupList> groups_;
  std::unique_ptr<TGroupList> groupsOnFile_;
  int groupReads_ = 0;
  TMsgIdSerials serials_;
  // Declared after the members it takes. Because Post sees groups_ set after construction, as in
  // the last test, changes to those members reach TDailyStats.
  const TReportContext context_{settings_, areas_, groups_, serials_, *this};
};

std::vector<std::string> PacketsIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DailyStatsTask, EachGroupWithAStatisticsAreaGetsAMessageInAPacketOfItsOwn) {
  std::filesystem::create_directories(root_ / "local");
  settings_.LocalInbound = home_ + "local/";
  areas_->Insert(Area("STATS", 'A', 0));
  areas_->Insert(Area("ABC", 'A', 7));
  areas_->Insert(Area("B.ECHO", 'B', 2));
  areas_->Modified = false;
  groupsOnFile_ = std::make_unique<TGroupList>();
  groupsOnFile_->Insert(Group('A', "STATS"));
  groupsOnFile_->Insert(Group('B', "STATS"));
  groupsOnFile_->Insert(Group('C', ""));
  groupsOnFile_->Insert(Group('D', "NOWHERE"));
  Post();

  EXPECT_EQ(groupReads_, 1);  // the groups were not read yet
  const std::vector<std::string> packets = PacketsIn(root_ / "local");
  // Groups A and B share STATS but get one packet each. C names no area and D's NOWHERE is
  // missing, so neither of them writes a packet.
  ASSERT_EQ(packets.size(), 2u);
  std::vector<std::string> subjects;
  for (const std::string& p : packets) {
    TPktBase pkt;
    pkt.SetPath(p);
    ASSERT_EQ(pkt.Open(), 0);
    TMemMsg msg;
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
    // The entries tell the two messages apart: ABC of group A and B.ECHO of group B, each padded
    // to 40 characters.
    if (msg.GetSubject() == "Area-Statistik A")
      EXPECT_NE(text.find("ABC" + std::string(37, '.') + " 7\r"), std::string::npos);
    else
      EXPECT_NE(text.find("B.ECHO" + std::string(34, '.') + " 2\r"), std::string::npos);
  }
  std::sort(subjects.begin(), subjects.end());
  EXPECT_EQ(subjects, (std::vector<std::string>{"Area-Statistik A", "Area-Statistik B"}));
  // The missing area is reported as language text 28 followed by its tag.
  EXPECT_TRUE(Reported(LangText(28) + "NOWHERE"));
  for (const auto& area : areas_->Items) EXPECT_EQ(area->Rec.TodayFlow, 0u);
  EXPECT_TRUE(areas_->IsModified());
}

TEST_F(DailyStatsTask, CountersAreResetWithoutAnyStatisticsArea) {
  areas_->Insert(Area("ABC", 'A', 7));
  areas_->Modified = false;
  Post();
  EXPECT_EQ(groupReads_, 1);  // there is no group file: nothing to post
  EXPECT_EQ(areas_->At(0)->Rec.TodayFlow, 0u);
  EXPECT_TRUE(areas_->IsModified());
}

TEST_F(DailyStatsTask, GroupsAlreadyReadAreNotReadAgainAndNoAreasPostNothing) {
  std::filesystem::create_directories(root_ / "local");
  settings_.LocalInbound = home_ + "local/";
  groups_ = std::make_unique<TGroupList>();
  groups_->Insert(Group('A', "STATS"));
  std::unique_ptr<TAreaCollection> none;
  // A context with a null area pointer makes Post return before reading groups or writing
  // anything.
  const TReportContext withoutAreas{settings_, none, groups_, serials_, *this};
  TDailyStats(withoutAreas).Post();
  EXPECT_TRUE(PacketsIn(root_ / "local").empty());

  areas_->Insert(Area("STATS", 'A', 0));
  Post();
  // groups_ was set by the test, so Post used it and never called ReadGroups.
  EXPECT_EQ(groupReads_, 0);
  EXPECT_EQ(PacketsIn(root_ / "local").size(), 1u);
}

}  // namespace
