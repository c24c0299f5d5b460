#pragma once
// TMailEngine: the mail-processing layer of the main object, between the
// program base and the task driver. It holds what lives for one run of mail
// processing (the local buffer packet, the cached bad and duplicate areas,
// the report for the system operator, run and toss times) and the
// operations the tasks use. The mail processor builds its child
// TTaskDriver; the configuration program and the cleaner build children of
// their own.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "shared/config/program_base.h"
#include "shared/engine/netmail_route.h"
#include "shared/engine/screen_output.h"
#include "shared/engine/status_screen.h"
#include "shared/engine/sysop_report.h"

class TMemMsg;
class TMsgBase;

// What UpdateStatus shows: a counter, a packet file name, a node address or
// an area, by code.
using TStatusData = std::variant<int32_t, std::string, TNodeAddr, const TArea*>;

class TMailEngine : public TProgramBase {
 public:
  // The program base's start-up sequence, then the netmail folder and the
  // run-time error file a crashed run left behind. Read InitStatus.
  explicit TMailEngine(uint16_t flags = 0);
  // Sends the report, closes the buffer packet, writes the duplicate-check
  // store back, then the program base shuts down.
  ~TMailEngine() override;

  // The local buffer packet of a two-pass toss; null when none is open.
  std::unique_ptr<TMsgBase> TossBuffer;
  TArea* BadAreaCache = nullptr;
  TArea* DupeAreaCache = nullptr;
  // The rules of the routing file, read on the first lookup that finds it.
  std::unique_ptr<TRouteTable> RouteTable;
  TSysopReport SysopReport;
  // Seconds since midnight.
  int32_t RunStart = 0;
  int32_t TossStart = 0;
  int32_t TossEnd = 0;

  // The message base of an area, opened for reading or scanning; null when
  // the area has none or it cannot be opened. The caller owns it and counts
  // it (5) in OpenFileCount.
  virtual std::unique_ptr<TMsgBase> OpenAreaBase(TArea* area);

  // Draws the status screen and takes over MessageProc for the rest of the run.
  virtual void ShowStatusScreen();
  virtual void UpdateStatus(uint8_t code, const TStatusData& data);
  // The status screen's message procedure: the report window, the log by
  // log level, and the orderly abort on ESC.
  void ScreenMessage(int code, const std::string& text, int level);

  // A remark for the system operator, taken as it is. An empty remark sends
  // what was collected.
  virtual void AddSysopReport(const std::string& text);
  // Inserts the file's lines into the report and erases the file once the
  // report is written. Only the engine's own files go here.
  void AddSysopReportFile(const std::string& path);
  void SendSysopReport();

  // Notes a problem caused by a link in "znsayerr.txr" (SayErrCode).
  virtual void SayErr(const TNodeAddr& addr, int16_t code, const std::string& text);

  // Sends an echomail to every active link of its area but the one it came
  // from (null for a local message): SEEN-BY and PATH are completed once,
  // then the message is appended to each receiver's outbound packet.
  virtual void ExportToLinks(TArea* area, TMemMsg* msg, TLink* fromLink);
  // Scanning for local messages (scan_area.cpp, scan_lists.cpp). New local
  // messages numbered first to last of the area are completed and exported;
  // each is marked Scanned once its export is on the disk. False when an
  // export could not be made durable, so a list naming the area is kept.
  virtual bool ScanArea(TArea* area, int32_t first, int32_t last);
  // Completes one new local message of the area and exports it by the area's
  // kind: echomail to the links, netmail into the netmail folder, local,
  // bad and duplicate areas not at all. True when it went out. fromList
  // words the reports as the list-driven scan does.
  virtual bool ExportLocalMsg(TArea* area, TMemMsg* msg, bool fromList);
  // A copy of a local netmail goes into the netmail folder; true when stored.
  virtual bool ExportNetmail(TArea* area, TMemMsg* msg);
  // Scans only what the bulletin-board programs listed as new.
  virtual void ScanByLists();
  virtual void ScanHudsonLists();
  // Whether the area's base is the netmail folder itself, whose local
  // netmail is packed from there rather than copied into itself.
  bool IsNetmailFolderArea(const TArea& area) const;

  // Whether the name is that of an ARCmail bundle.
  virtual bool IsArcmailName(const std::string& name);

  // Area requests to the links for all active areas; onlyUplinked limits
  // them to areas that have an uplink.
  virtual bool Relink(bool onlyUplinked);

  // The link through which a netmail to dest is sent, or null
  // (netmail_route.h).
  virtual TLink* FindRouteLink(const TNodeAddr& dest);
  // Hands a netmail of the folder to a Binkley-style mailer: a netmail
  // packet in the outbound and its file attaches in the flow file. True
  // when the message went into a packet; it then carries Sent.
  virtual bool ConvertNetmail(TMemMsg* msg, TLink* link);

  // Returns a netmail to its sender with a note why (the toss's netmail
  // processing); queues the pack task.
  virtual void Bounce(TMemMsg* msg, TLink* link);
  // Files a message in the bad area (the toss's bad and duplicate handling).
  virtual void MoveToBad(TMemMsg* msg);

  // Carries out a request to the area manager from the link at addr and
  // writes the replies into the netmail folder (areamgr_request.h).
  virtual void ProcessAreaMgrMsg(TMemMsg* msg, const TNodeAddr& addr);
  // Whether a netmail to this name is a request to the area manager.
  virtual bool IsAreaMgrName(const std::string& name);
  // Whether the name is one of the configured alias names.
  virtual bool IsAlias(const std::string& name);
  // Orders an area that is not here from an uplink for the link; the new
  // area, or null.
  virtual TArea* ForwardToUplink(TLink* link, const std::string& tag);

  // The netmail folder, opened first when it is not open; null when it
  // cannot be opened.
  TMsgBase* NetmailFolder();

  // Where the status screen is drawn; the console unless a test sets another.
  void SetScreenOutput(std::unique_ptr<TScreenOutput> output);

 private:
  void ReportLeftoverRuntimeError();
  void ReleaseMessageProc();

  std::unique_ptr<TScreenOutput> screenOutput_;
  std::unique_ptr<TStatusScreen> screen_;
  bool screenMessageInstalled_ = false;
};

// Reports that a task or operation cannot run in this build yet; nothing
// else happens.
void ReportTaskNotBuilt(const char* task);

// Seconds since midnight, local time.
int32_t SecondsSinceMidnight();
