// The engine's report for the system operator: remarks collected during the
// run and sent as one netmail to "Sysop" at the first own address, when 50
// are held, when an empty remark asks for it, and at the end of the run.
#include "shared/config/processor_flags.h"
#include "shared/engine/mail_engine.h"
#include "shared/engine/system_netmail.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"

namespace {

constexpr int32_t kReportBufferSize = 10000;

}  // namespace

void TMailEngine::AddSysopReport(const std::string& text) {
  if (!NetmailBase) {
    SysopReport.Clear();
    return;
  }
  if (TestFlag(ProcessorFlag::NoInfoMsg)) return;
  if (text.empty()) {
    SendSysopReport();
    return;
  }
  if (SysopReport.Full()) SendSysopReport();
  SysopReport.AddLine(text);
}

void TMailEngine::AddSysopReportFile(const std::string& path) {
  if (!NetmailBase) {
    SysopReport.Clear();
    return;
  }
  if (TestFlag(ProcessorFlag::NoInfoMsg)) return;
  if (SysopReport.Full()) SendSysopReport();
  SysopReport.AddFileContents(path);
}

void TMailEngine::SendSysopReport() {
  if (SysopReport.Empty()) return;
  if (!TestFlag(ProcessorFlag::NoInfoMsg) && NetmailBase && !AkaList.empty()) {
    SystemNetmail head;
    head.Orig = head.Dest = AkaList.front();
    head.From = ProgName + " v" + ProgVersion;
    head.To = "Sysop";
    head.Subject = "Sysopinfo von Tavrix ";
    std::unique_ptr<TMemMsg> msg = NewSystemNetmail(head, MsgIdSerials, kReportBufferSize);
    for (const std::string& line : SysopReport.Lines()) msg->AppendLine(line);
    NetmailBase->ClearStatus();
    if (NetmailBase->WriteMsg(msg.get()) == 0) SysopReport.EraseInsertedFiles();
  }
  SysopReport.Clear();
}
