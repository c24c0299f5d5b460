#include "shared/engine/task_driver.h"

#include "shared/engine/report/error_notify.h"
#include "shared/fileio/message_proc.h"

void TTaskDriver::Execute() {
  for (uint32_t job = NextJob(); job != 0; job = NextJob()) {
    RunTask(job);
    if (Aborted) ClearJobs();
  }
}

void TTaskDriver::RunTask(uint32_t bit) {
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
    case TaskBit::Relink: Relink(false); break;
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

void TTaskDriver::Bad() { RetossBadArea(); }
