#pragma once
// TMailEngine: the mail-processing layer of the main object, between the
// program base and the task driver. It holds what lives for one run of mail
// processing (the local buffer packet, the cached bad and duplicate areas,
// the report for the system operator, run and toss times), the toss and
// the contexts it hands the wings, and the operations the tasks use:
// scanning, exporting, relinking and routing. The mail processor builds its child
// TTaskDriver; the configuration program and the cleaner build children of
// their own.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shared/config/program_base.h"
#include "shared/engine/areamgr/areamgr_context.h"
#include "shared/engine/areamgr/mgr_folded_reply.h"
#include "shared/engine/areamgr/mgr_reply_budget.h"
#include "shared/engine/links/export_to_links.h"
#include "shared/engine/netmail/netmail_context.h"
#include "shared/engine/netmail/netmail_route.h"
#include "shared/engine/report/engine_status.h"
#include "shared/engine/report/screen_output.h"
#include "shared/engine/report/sysop_report.h"
#include "shared/engine/report/sysop_report_mail.h"
#include "shared/engine/scan/local_export.h"
#include "shared/engine/scan/scan_area.h"
#include "shared/engine/scan/scan_holds.h"
#include "shared/engine/scan/scan_marks.h"
#include "shared/engine/toss/toss.h"
#include "shared/engine/writable_dirs.h"
#include "shared/engine/written_paths.h"

class TMemMsg;
class TMsgBase;
class TPktBase;

// The engine is what the toss's units tell (TTossNotices).
class TMailEngine : public TProgramBase, public TTossNotices {
 public:
  // The program base's start-up sequence, then the netmail folder and the
  // run-time error file a crashed run left behind. Read InitStatus.
  explicit TMailEngine(uint16_t flags = 0);
  // EndRun, then the program base shuts down.
  ~TMailEngine() override;
  // What the run leaves to be written goes to the disk, so that the log's
  // end line comes after its reports: the scan's marks and the toss's last
  // batch are waited for, the
  // report sent, the buffer packet closed, the duplicate-check store written
  // back and the changed stores saved.
  void EndRun();

  // The rules of the routing file, read on the first lookup that finds it.
  std::unique_ptr<TRouteTable> RouteTable;
  TSysopReport SysopReport;
  // The area manager's answers given to each sender in this run.
  TMgrReplyBudget MgrReplies;
  // The area manager's replies of this run, one per sender by address,
  // written by TAreaMgrRequest::WriteReplies.
  std::map<std::string, TMgrFoldedReply> MgrFoldedReplies;
  // Seconds since midnight.
  int32_t RunStart = 0;
  int32_t TossStart = 0;

  // The message base of an area, opened for reading or scanning; null when
  // the area has none or it cannot be opened. The caller owns it and counts
  // it (5) in OpenFiles.
  std::unique_ptr<TMsgBase> OpenAreaBase(TArea* area);

  // Draws the status screen and takes over MessageProc for the rest of the
  // run (engine_status.h).
  virtual void ShowStatusScreen();
  void UpdateStatus(uint8_t code, const TStatusData& data) override;

  // A remark for the system operator, taken as it is. An empty remark sends
  // what was collected.
  void AddSysopReport(const std::string& text) override;

  // Notes a problem caused by a link in "znsayerr.txr" (SayErrCode).
  void SayErr(const TNodeAddr& addr, int16_t code, const std::string& text) override;
  // The program base's log line (TTossNotices).
  void WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text) override;

  // Scanning for local messages (scan_area.cpp, scan_lists.cpp). New local
  // messages numbered first to last of the area are completed and exported;
  // each is marked Scanned once its export is on the disk. False when an
  // export could not be made durable, so a list naming the area is kept.
  bool ScanArea(TArea* area, int32_t first, int32_t last);
  // Scans the areas in turn (TAreaScan::ScanAreas) until the run is aborted.
  bool ScanAreas(const std::vector<TArea*>& areas);
  // Completes one new local message of the area and exports it by the area's
  // kind: echomail to the links, netmail into the netmail folder, local,
  // bad and duplicate areas not at all. True when it went out (to every
  // link that should have it). fromList
  // words the reports as the list-driven scan does.
  bool ExportLocalMsg(TArea* area, TMemMsg* msg, bool fromList);
  // Scans only what the bulletin-board programs listed as new.
  void ScanByLists();
  // Whether the area's base is the netmail folder itself, whose local
  // netmail is packed from there rather than copied into itself.
  bool IsNetmailFolderArea(const TArea& area) const;
  // The export of local messages (local_export.h), with the settings of
  // this moment.
  TLocalExport LocalExport();
  // The scan of area bases, exporting through exporter.
  TAreaScan AreaScan(TLocalExport& exporter);
  // Waits for the marks of the last scan's batch, handed on to be made while
  // the run went on (TScanOutlet::MarkOn), if any, and reports what stayed
  // unmarked.
  void FinishScanMarks();
  // The marks of one base's walk over the run's link packets (scan_marks.h).
  std::unique_ptr<TScanMarks> NewScanMarks(std::size_t handleRoom, TScanMarks::TSyncFn sync = TScanMarks::SyncExports);
  // Area requests to the links for all active areas; onlyUplinked limits
  // them to areas that have an uplink (relink_request.h). True when one
  // was written.
  bool Relink(bool onlyUplinked);

  // The link through which a netmail to dest is sent, or null
  // (netmail_route.h), and whether the routing file failed it.
  TLink* FindRouteLink(const TNodeAddr& dest, bool* routingFailed = nullptr);

  // The bad area, null when there is none.
  TArea* BadArea();
  // The area is about to be deleted: it is no longer kept as the bad or the
  // duplicate area.
  void ForgetCachedArea(const TArea* area);
  // An area ordered from an uplink whose echo list has the tag, for the
  // link's request to the area manager (toss/area_autocreate.h).
  TArea* ForwardToUplink(TLink* link, const std::string& tag);

  // Carries out a request to the area manager from the link at addr and
  // writes the replies into the netmail folder (areamgr_request.h).
  void ProcessAreaMgrMsg(TMemMsg* msg, const TNodeAddr& addr);
  // Whether a netmail to this name is a request to the area manager.
  bool IsAreaMgrName(const std::string& name);

  // The netmail folder, opened first when it is not open; null when it
  // cannot be opened.
  TMsgBase* NetmailFolder();

  // Where the status screen is drawn; the console unless a test sets another.
  void SetScreenOutput(std::unique_ptr<TScreenOutput> output);
  // How the toss syncs its batches; the file systems' own sync unless a test
  // sets another. Not while a batch is under way.
  void SetFileSync(TBatchSync::TSyncFn sync);

 protected:
  // A message of the packet in hand could not be stored (TStoreFailures).
  void NoteStoreFailure(const std::string& cause = "") override;
  void NoteWrittenPath(const std::string& path) override;

  // The directories the run found it cannot write, each reported once.
  TWritableDirs WritableDirs;
  // What the run wrote since it last went to the disk: the toss's batch
  // commit and the scan's close of the link packets take it.
  TWrittenPaths writtenPaths_;
  // The copies of the scan's batch in hand, for links whose packets lose
  // them.
  TScanHolds scanHolds_;

  // What the wings and the toss ask of the run (mail_engine.cpp); made
  // before the toss's context that holds it.
  class TWingsRun;
  std::unique_ptr<TWingsRun> wingsRun_;
  // The export of a message to the links of its area: the toss's forwards
  // and the scan's local echomail both go out through it.
  TExportToLinks linkExport_;
  // What the toss is handed: the run's settings, stores, counters, notices
  // and outlet.
  const TTossContext tossContext_;
  // What the area manager is handed: the run's stores, settings, replies
  // and outlet.
  const TAreaMgrContext areaMgrContext_;
  // What the netmail wing is handed: the run's folder, stores, settings
  // and outlet.
  const TNetmailContext netmailContext_;
  // The toss of the run, with its units.
  TToss toss_;
  // The last scan's marks still being made (FinishScanMarks).
  std::unique_ptr<TScanMarks> scanMarkingOn_;

 private:
  // Frees file handles when the open-file budget has no room for that many
  // more: link packets first, then area bases but the one given.
  void MakeRoomForFiles(int handles, const TArea* except = nullptr);
  // The run's report for the sysop with the folder and the flag of this
  // moment.
  TSysopReportMail SysopReportMail();

  TEngineStatus status_;
};

// Seconds since midnight, local time.
int32_t SecondsSinceMidnight();
