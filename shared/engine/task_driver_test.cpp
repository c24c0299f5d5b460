/*
 * Tests the task queue of TTaskDriver through a subclass whose task methods only record a name, so
 * the order and set of tasks that Execute runs can be checked without any mail. Each test clears
 * the queue, sets bits with SetJob, calls Execute and compares the recorded names. Some overrides
 * queue further bits or set Aborted, which shows that tasks queued during the run still go by bit
 * order and that an abort empties the queue. Further tests cover the real daily statistics task,
 * the handling of an unset OutBound and the NoZip switch.
 */
#include "shared/engine/task_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/abort_flag.h"
#include "shared/config/link.h"
#include "shared/config/area_collection.h"
#include "shared/config/link_collection.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/fileio/exit_level.h"

namespace {

// A driver whose tasks only note that they ran; some queue further tasks.
class RecordingDriver : public TTaskDriver {
 public:
  // An outbound is set (the recorded tasks write nothing into it).
  RecordingDriver() : TTaskDriver(InstallerMode) { OutBound = "/var/spool/outbound/"; }
  // The names of the tasks in the order they ran; a task that runs twice appears twice.
  std::vector<std::string> ran;
  // Bits that Toss queues when it runs; 0 queues nothing.
  uint32_t queueFromToss = 0;
  // Sets Aborted once Toss has run, as ESC or a signal would.
  bool abortInToss = false;

  void Unpack() override { ran.push_back("unzip"); }
  void Toss() override {
    ran.push_back("toss");
    SetJob(queueFromToss);
    if (abortInToss) Aborted = true;
  }
  void SayErrTask() override { ran.push_back("sayerr"); }
  void Scan() override { ran.push_back("scan"); }
  void Mgr() override { ran.push_back("mgr"); }
  void Notify() override { ran.push_back("notify"); }
  void RelinkTask() override { ran.push_back("relink"); }
  void Pack() override { ran.push_back("pack"); }
  void Bad() override {
    ran.push_back("bad");
    SetJob(TaskBit::Toss);
  }
  void Zip() override { ran.push_back("zip"); }
  void Import() override { ran.push_back("import"); }
  void TossII() override { ran.push_back("tossII"); }
  void Clean() override { ran.push_back("clean"); }
  void DailyStats() override { ran.push_back("daily"); }
  // Does nothing here, so no test run draws the status screen.
  void ShowStatusScreen() override {}
};

// A recording driver whose daily statistics task is the real one.
class DailyStatsDriver : public RecordingDriver {
 public:
  // The real task runs here, while Clean stays the recording one, so "clean" in ran shows that the
  // real task brought it about.
  void DailyStats() override { TTaskDriver::DailyStats(); }
};

using TaskDriver = ScratchHomeTest;
using Names = std::vector<std::string>;

TEST_F(TaskDriver, TheDailyStatisticsTaskCleansTheOutboundFirst) {
  DailyStatsDriver d;
  d.AreaList = std::make_unique<TAreaCollection>();
  auto area = std::make_unique<TArea>();
  area->Rec.Tag = "ABC";
  area->Rec.TodayFlow = 7;
  d.AreaList->Insert(std::move(area));
  d.ClearJobs();
  d.SetJob(TaskBit::DailyStatistics);
  d.Execute();
  EXPECT_EQ(d.ran, (Names{"clean"}));
  // Then the statistics were made: the day counters start anew.
  EXPECT_EQ(d.AreaList->At(0)->Rec.TodayFlow, 0u);
}

TEST_F(TaskDriver, LowestBitFirstWhateverTheOrderOfQueueing) {
  RecordingDriver d;
  d.ClearJobs();
  d.SetJob(TaskBit::Scan);
  d.SetJob(TaskBit::DailyStatistics);
  d.SetJob(TaskBit::Unzip | TaskBit::Toss | TaskBit::Zip);
  d.SetJob(0x2000 | 0x4000);  // no task behind these bits
  d.Execute();
  // Queueing order does not matter: Unzip, Toss, Scan, Zip, DailyStatistics run lowest bit first,
  // and the two bits without a task are used up unrecorded, leaving TaskMask 0.
  EXPECT_EQ(d.ran, (Names{"unzip", "toss", "scan", "zip", "daily"}));
  EXPECT_EQ(d.TaskMask, 0u);
}

TEST_F(TaskDriver, EveryTaskBitRunsItsTask) {
  RecordingDriver d;
  d.ClearJobs();
  // 0x1FFF sets the thirteen lowest bits; with DailyStatistics that is 14 tasks, and the recording
  // Bad queues Toss again, which gives 15 names.
  d.SetJob(0x1FFF | TaskBit::DailyStatistics);
  d.Execute();
  EXPECT_EQ(d.ran, (Names{"unzip", "toss", "sayerr", "scan", "mgr", "notify", "relink", "pack",
                          "bad", "toss", "zip", "import", "tossII", "clean", "daily"}));
}

TEST_F(TaskDriver, ATaskQueuedByATaskRunsInBitOrder) {
  RecordingDriver d;
  d.ClearJobs();
  // Bad queues Toss, a lower bit than the still queued Zip, so toss runs between bad and zip.
  d.SetJob(TaskBit::Bad | TaskBit::Zip);
  d.Execute();
  EXPECT_EQ(d.ran, (Names{"bad", "toss", "zip"}));

  d.ran.clear();
  // The SayErr bit lies between Toss and Scan, so the task Toss queues runs before the Scan that
  // was queued earlier.
  d.queueFromToss = TaskBit::SayErr;
  d.SetJob(TaskBit::Toss | TaskBit::Scan);
  d.Execute();
  EXPECT_EQ(d.ran, (Names{"toss", "sayerr", "scan"}));
}

TEST_F(TaskDriver, AnAbortDropsWhatIsStillQueued) {
  RecordingDriver d;
  d.ClearJobs();
  d.abortInToss = true;
  d.SetJob(0xE9B);  // AUTO
  // Only unzip and toss run; every other AUTO bit is dropped by the abort, so TaskMask ends at 0.
  d.Execute();
  EXPECT_EQ(d.ran, (Names{"unzip", "toss"}));
  EXPECT_EQ(d.TaskMask, 0u);
}

// Without OutBound the tasks that would write into it do not run: PACK and
// ZIP never, the tasks writing the links' packets when there are links and
// no TmpOutBound either. One error names the key; the run fails.
TEST_F(TaskDriver, TasksThatNeedAnUnsetOutboundDoNotRun) {
  // Without links, only PACK and ZIP drop out. With a link but no TmpOutBound, TOSS (both times),
  // SCAN, MGR, NOTIFY and BAD drop out as well. Once TmpOutBound is set, the link packets have a
  // folder again.
  struct Case {
    const char* name;
    bool link;
    std::string tmpOutBound;
    Names ran;
  } cases[] = {
      {"no links", false, "", {"unzip", "toss", "sayerr", "scan", "mgr", "notify", "relink", "bad", "toss",
                               "import", "tossII", "clean", "daily"}},
      {"a link", true, "", {"unzip", "sayerr", "relink", "import", "tossII", "clean", "daily"}},
      {"a link, TmpOutBound", true, "/var/spool/tmpout/",
       {"unzip", "toss", "sayerr", "scan", "mgr", "notify", "relink", "bad", "toss", "import", "tossII", "clean",
        "daily"}},
  };
  for (const Case& c : cases) {
    RecordingDriver d;
    d.OutBound.clear();
    d.TmpOutBound = c.tmpOutBound;
    d.LinkList = std::make_unique<TLinkCollection>();
    if (c.link) d.LinkList->Items.push_back(std::make_unique<TLink>());
    d.ClearJobs();
    // Reports and the global ExitLevel are reset, so each case counts its own single error and
    // Failed bit.
    reports_.clear();
    ExitLevel = 0;
    d.SetJob(0x1FFF | TaskBit::DailyStatistics);
    d.Execute();
    EXPECT_EQ(d.ran, c.ran) << c.name;
    EXPECT_EQ(ExitLevel, ExitBit::Failed) << c.name;
    int named = 0;
    // Counts error reports (negative code) that name the unset key; each case expects exactly one.
    for (const Report& r : reports_) named += r.code < 0 && r.text.starts_with("OutBound ist nicht gesetzt (");
    EXPECT_EQ(named, 1) << c.name;
  }
  // ExitLevel is global, so the Failed bit would otherwise carry over into later tests.
  ExitLevel = 0;
}

TEST_F(TaskDriver, ZipUnderNoZipLogsButPacksNothing) {
  RecordingDriver d;
  d.ClearJobs();
  d.NoZip = 1;
  d.SetJob(TaskBit::Zip | TaskBit::Pack);
  d.Execute();
  // With NoZip set, the recording Zip is never called, while PACK still runs.
  EXPECT_EQ(d.ran, (Names{"pack"}));
}

}  // namespace
