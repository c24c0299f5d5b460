#include "shared/engine/task_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/abort_flag.h"
#include "shared/config/program_base_test_home.h"

namespace {

// A driver whose tasks only note that they ran; some queue further tasks.
class RecordingDriver : public TTaskDriver {
 public:
  RecordingDriver() : TTaskDriver(InstallerMode) {}
  std::vector<std::string> ran;
  uint32_t queueFromToss = 0;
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
  bool Relink(bool) override {
    ran.push_back("relink");
    return true;
  }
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
  void ShowStatusScreen() override {}
};

using TaskDriver = ProgramBaseTestHome;
using Names = std::vector<std::string>;

TEST_F(TaskDriver, LowestBitFirstWhateverTheOrderOfQueueing) {
  RecordingDriver d;
  d.ClearJobs();
  d.SetJob(TaskBit::Scan);
  d.SetJob(TaskBit::DailyStatistics);
  d.SetJob(TaskBit::Unzip | TaskBit::Toss | TaskBit::Zip);
  d.SetJob(0x2000 | 0x4000);  // no task behind these bits
  d.Execute();
  EXPECT_EQ(d.ran, (Names{"unzip", "toss", "scan", "zip", "daily"}));
  EXPECT_EQ(d.TaskMask, 0u);
}

TEST_F(TaskDriver, EveryTaskBitRunsItsTask) {
  RecordingDriver d;
  d.ClearJobs();
  d.SetJob(0x1FFF | TaskBit::DailyStatistics);
  d.Execute();
  EXPECT_EQ(d.ran, (Names{"unzip", "toss", "sayerr", "scan", "mgr", "notify", "relink", "pack",
                          "bad", "toss", "zip", "import", "tossII", "clean", "daily"}));
}

TEST_F(TaskDriver, ATaskQueuedByATaskRunsInBitOrder) {
  RecordingDriver d;
  d.ClearJobs();
  d.SetJob(TaskBit::Bad | TaskBit::Zip);
  d.Execute();
  EXPECT_EQ(d.ran, (Names{"bad", "toss", "zip"}));

  d.ran.clear();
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
  d.Execute();
  EXPECT_EQ(d.ran, (Names{"unzip", "toss"}));
  EXPECT_EQ(d.TaskMask, 0u);
}

TEST_F(TaskDriver, ZipUnderNoZipLogsButPacksNothing) {
  RecordingDriver d;
  d.ClearJobs();
  d.NoZip = 1;
  d.SetJob(TaskBit::Zip | TaskBit::Pack);
  d.Execute();
  EXPECT_EQ(d.ran, (Names{"pack"}));
}

}  // namespace
