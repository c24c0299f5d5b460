/*
 * Moves remarks and files into the shared TSysopReport and turns the report into one netmail in
 * the netmail folder. Add and AddFile send first when the report is full, so the entry that would
 * overflow it starts the next report.
 */
#include "shared/engine/report/sysop_report_mail.h"

#include "shared/engine/netmail/system_netmail.h"
#include "shared/engine/report/sysop_report.h"
#include "shared/fileio/base_globals.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"

namespace {

constexpr int32_t kReportBufferSize = 10000;

}  // namespace

void TSysopReportMail::Add(const std::string& text) {
  // Without a folder, even the entries collected earlier are discarded.
  if (!folder_) {
    report_.Clear();
    return;
  }
  if (noInfoMsg_) return;
  if (text.empty()) {
    Send();
    return;
  }
  if (report_.Full()) Send();
  report_.AddLine(text);
}

void TSysopReportMail::AddFile(const std::string& path) {
  if (!folder_) {
    report_.Clear();
    return;
  }
  if (noInfoMsg_) return;
  if (report_.Full()) Send();
  report_.AddFileContents(path);
}

void TSysopReportMail::Send() {
  if (report_.Empty()) return;
  if (!noInfoMsg_ && folder_ && !akas_.empty()) {
    SystemNetmail head;
    head.Orig = head.Dest = akas_.front();
    head.From = ProgName + " v" + ProgVersion;
    head.To = "Sysop";
    head.Subject = "Sysopinfo von Tavrix ";
    std::unique_ptr<TMemMsg> msg = NewSystemNetmail(head, serials_, kReportBufferSize);
    for (const std::string& line : report_.Lines()) msg->AppendLine(line);
    folder_->ClearStatus();
    // Inserted files are erased only when WriteMsg returns 0; the report is cleared below either
    // way.
    if (folder_->WriteMsg(msg.get()) == 0) report_.EraseInsertedFiles();
  }
  report_.Clear();
}
