#pragma once
// TTaskDriver: the main object of the mail processor. The command words only
// queue task bits; Execute runs the queued tasks one at a time, always the
// lowest bit next, until none is left. A task may queue further tasks; ESC
// (and SIGINT/SIGTERM) empties the queue, so the run ends after the current
// task. The cleaner's main object inherits the task methods without using
// the loop.
#include <cstdint>
#include <memory>

#include "shared/engine/arcmail/arcmail_context.h"
#include "shared/engine/mail_engine.h"
#include "shared/engine/report/report_context.h"
#include "shared/engine/task_bits.h"

class TMemMsg;

class TTaskDriver : public TMailEngine {
 public:
  explicit TTaskDriver(uint16_t flags = 0);
  ~TTaskDriver() override;

  // Runs the queue until it is empty.
  virtual void Execute();

  // The toss tasks (task_toss.cpp), carried out by the toss (TToss): TOSS
  // the inbound directories, TOSSII the buffer packets, BAD the bad area
  // through the toss again; each queues the task that follows it.
  virtual void Toss();
  virtual void TossII();
  virtual void Bad();
  // RELINK: area requests to the links for all active areas.
  virtual void RelinkTask();
  virtual void Notify();
  virtual void Scan();
  virtual void Pack();
  virtual void Mgr();
  virtual void Import();
  virtual void Unpack();
  virtual void Zip();
  virtual void Clean();
  virtual void DailyStats();
  virtual void SayErrTask();

 protected:
  // One task of the queue.
  void RunTask(uint32_t bit);
  // Takes the queued tasks that would write into an outbound that is not
  // set out of the queue, with one error naming the key (exit code bit 8).
  void DropTasksWithoutOutbound();
  // Whether OutBound is set and may be written; otherwise it is reported
  // (once a run) and the caller leaves the outbound alone.
  bool OutboundWritable();
  // When a queued task writes the links' packets, the folder they go to
  // (TmpOutBound, else OutBound) must be one the run may write: otherwise,
  // or when it is missing, the run is marked failed (exit code bit 8) and a
  // folder it may not write is reported as such, for the mail for the
  // links waits until it is. The tasks still run.
  void CheckLinkPacketDir();
  // The Hudson part of the scan: every board of an area that can export.
  // After a toss that moved mail the compiled stores are written.
  void SaveStoresAfterToss();

 private:
  // What the ARCmail and the report wing ask of the run (task_driver.cpp);
  // made before the contexts that hold it.
  class TWingTasksRun;
  std::unique_ptr<TWingTasksRun> wingTasksRun_;
  // What the ARCmail wing is handed: the run's settings, links and outlet.
  const TArcmailContext arcmailContext_;
  // What the daily statistics are handed: the run's settings, areas, groups
  // and outlet.
  const TReportContext reportContext_;
};
