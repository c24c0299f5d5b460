// The toss tasks as the run queues them: TOSS, TOSSII and BAD are carried
// out by the toss (toss/toss.h); the run decides which task follows.
#include "platform/abort_flag.h"
#include "shared/config/language_table.h"
#include "shared/engine/arcmail/mailer_semaphores.h"
#include "shared/engine/task_driver.h"
#include "shared/fileio/message_proc.h"

void TTaskDriver::Toss() {
  if (toss_.TossInbound()) SetJob(TaskBit::TossII);
}

void TTaskDriver::TossII() {
  if (MailboxUserOnline(*this)) {
    MessageProc(0, LangText(115), 1);
    MessageProc(0, LangText(116), 4);
    MessageProc(0, LangText(117), 4);
    // What the toss could not store waits all the same.
    toss_.Writer().ReportRefusals(WorkPath);
    return;
  }
  toss_.TossBufferPackets();
}

void TTaskDriver::Bad() {
  if (toss_.RetossBadArea()) SetJob(TaskBit::Toss);
}
