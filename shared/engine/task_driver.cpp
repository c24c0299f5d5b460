#include "shared/engine/task_driver.h"

#include "shared/engine/report/daily_stats.h"
#include "shared/engine/report/error_notify.h"
#include "shared/engine/batch_record.h"
#include "shared/fileio/message_proc.h"

namespace {

// Tasks that write the links' packets (into TmpOutBound, else OutBound).
constexpr uint32_t kLinkPacketTasks =
    TaskBit::Toss | TaskBit::Scan | TaskBit::Mgr | TaskBit::Notify | TaskBit::Bad;
// Tasks that write into OutBound itself.
constexpr uint32_t kOutboundTasks = TaskBit::Pack | TaskBit::Zip;

// Where the outbound keys belong, for the report of one not set.
std::string PathSection(const std::string& homeDir) { return homeDir + "tavrix.ini [TXRPATH]"; }

}  // namespace

// What the ARCmail and the report wing ask of the run, handed on to the
// driver.
class TTaskDriver::TWingTasksRun final : public TArcmailOutlet, public TReportOutlet {
 public:
  explicit TWingTasksRun(TTaskDriver& driver) : d_(driver) {}
  int16_t UnpackArchive(const std::string& dir, const std::string& archive) override {
    return d_.UnpackArchive(dir, archive);
  }
  LinkArcmailOut ArcmailOut() override { return d_.ArcmailOut(); }
  void Report(const std::string& text) override { d_.AddSysopReport(text); }
  void ReadGroups() override { d_.ReadGroupIni(); }

 private:
  TTaskDriver& d_;
};

TTaskDriver::TTaskDriver(uint16_t flags)
    : TMailEngine(flags),
      wingTasksRun_(std::make_unique<TWingTasksRun>(*this)),
      arcmailContext_{*this, HomeDir, LinkList, PacketNameSerials, WritableDirs, Aborted, *wingTasksRun_},
      reportContext_{*this, AreaList, GroupList, MsgIdSerials, *wingTasksRun_} {}

TTaskDriver::~TTaskDriver() = default;

void TTaskDriver::DropTasksWithoutOutbound() {
  if (!OutBound.empty()) return;
  uint32_t refused = TaskMask & kOutboundTasks;
  if (TmpOutBound.empty() && LinkList && !LinkList->Items.empty()) refused |= TaskMask & kLinkPacketTasks;
  if (refused == 0) return;
  // Without it the files would go to the directory the run was started in
  // ("/" under cron), where no mailer looks, and the mail would count as sent.
  WritableDirs.Set("OutBound", OutBound, PathSection(HomeDir), "Mail fuer und von den Links wird nicht bearbeitet");
  ClearJob(refused);
}

bool TTaskDriver::OutboundWritable() {
  return WritableDirs.Set("OutBound", OutBound, PathSection(HomeDir), kOutboundLeftUndone) &&
         WritableDirs.Usable("OutBound", OutBound, kOutboundLeftUndone);
}

void TTaskDriver::CheckLinkPacketDir() {
  if ((TaskMask & kLinkPacketTasks) == 0) return;
  const bool temporary = !TmpOutBound.empty();
  const std::string& dir = temporary ? TmpOutBound : OutBound;
  // A missing one the start has named already.
  if (WritableDirs.Present(dir))
    WritableDirs.Usable(temporary ? "TmpOutBound" : "OutBound", dir,
                        "Mail fuer die Links wartet, bis der Ordner beschreibbar ist");
}

void TTaskDriver::Execute() {
  // What a killed scan or toss left in the links' packets is settled
  // before any task touches them.
  TBatchRecord::Recover(HomeDir + TBatchRecord::kScanStem, "Scan");
  TBatchRecord::Recover(HomeDir + TBatchRecord::kTossStem, "Toss");
  DropTasksWithoutOutbound();
  CheckLinkPacketDir();
  for (uint32_t job = NextJob(); job != 0; job = NextJob()) {
    RunTask(job);
    if (Aborted) ClearJobs();
  }
  FinishScanMarks();
}

void TTaskDriver::RunTask(uint32_t bit) {
  // The scan's last marks are made while the netmail and the packets are
  // packed, which touch no base the scan marks in; any other task waits
  // for them.
  if (bit != TaskBit::Pack && bit != TaskBit::Zip) FinishScanMarks();
  switch (bit) {
    case TaskBit::Unzip:
      WriteLog(LogKind::Befehl, nullptr, nullptr, "UNZIP");
      Unpack();
      break;
    case TaskBit::Toss:
      ShowStatusScreen();
      Toss();
      SaveStoresAfterToss();
      break;
    case TaskBit::SayErr: SayErrTask(); break;
    case TaskBit::Scan: Scan(); break;
    case TaskBit::Mgr: Mgr(); break;
    case TaskBit::Notify: Notify(); break;
    case TaskBit::Relink: RelinkTask(); break;
    case TaskBit::Pack: Pack(); break;
    case TaskBit::Bad: Bad(); break;
    case TaskBit::Zip:
      WriteLog(LogKind::Befehl, nullptr, nullptr, "ZIP");
      if (!NoZip) Zip();
      break;
    case TaskBit::Import: Import(); break;
    case TaskBit::TossII:
      ShowStatusScreen();
      TossII();
      break;
    case TaskBit::Clean: Clean(); break;
    case TaskBit::DailyStatistics: DailyStats(); break;
    default: break;  // bits without a task are simply taken from the queue
  }
}

void TTaskDriver::SaveStoresAfterToss() {
  if (Imported == 0 && Exported == 0) return;
  SaveAreaTxr();
  if (LinkList) LinkList->SaveTxr(HomeDir + "txrlink.txr");
}

void TTaskDriver::SayErrTask() {
  ::SayErrTask(HomeDir, NetmailFolder(), LinkList.get(), AkaList, Aborted, MsgIdSerials, MsgBufSize);
}

void TTaskDriver::DailyStats() {
  Clean();
  TDailyStats(reportContext_).Post();
}

void TTaskDriver::RelinkTask() { Relink(false); }
