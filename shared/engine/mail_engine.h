#pragma once
// TMailEngine: the mail-processing layer of the main object, between the
// program base and the task driver. It holds what lives for one run of mail
// processing (the local buffer packet, the cached bad and duplicate areas,
// the report for the system operator, run and toss times) and the
// operations the tasks use: tossing inbound packets, checking, filing,
// forwarding and storing their messages, creating and ordering areas,
// scanning, exporting, routing and converting. The mail processor builds its child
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
#include "shared/engine/areamgr/mgr_folded_reply.h"
#include "shared/engine/areamgr/mgr_reply_budget.h"
#include "shared/engine/netmail/netmail_processing.h"
#include "shared/engine/netmail/netmail_route.h"
#include "shared/engine/report/engine_status.h"
#include "shared/engine/report/screen_output.h"
#include "shared/engine/report/sysop_report.h"
#include "shared/engine/report/sysop_report_mail.h"
#include "shared/engine/scan/local_export.h"
#include "shared/engine/scan/scan_area.h"
#include "shared/engine/scan/scan_marks.h"
#include "shared/engine/toss/admission.h"
#include "shared/engine/toss/area_autocreate.h"
#include "shared/engine/toss/area_writer.h"
#include "shared/engine/toss/bad_and_dupe_areas.h"
#include "shared/engine/toss/dupe_check.h"
#include "shared/engine/toss/export_to_links.h"
#include "shared/engine/toss/groups_and_uplinks.h"
#include "shared/engine/toss/held_forwards.h"
#include "shared/engine/toss/pending_tosses.h"
#include "shared/engine/toss/toss.h"
#include "shared/engine/toss/toss_buffer.h"
#include "shared/engine/toss/toss_codes.h"
#include "shared/engine/toss/toss_notices.h"
#include "shared/engine/toss/toss_progress.h"
#include "shared/engine/writable_dirs.h"

class TListScan;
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
  // end line comes after its reports: the last batch is waited for, the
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
  int32_t TossEnd = 0;

  // The message base of an area, opened for reading or scanning; null when
  // the area has none or it cannot be opened. The caller owns it and counts
  // it (5) in OpenFiles.
  virtual std::unique_ptr<TMsgBase> OpenAreaBase(TArea* area);

  // Draws the status screen and takes over MessageProc for the rest of the
  // run (engine_status.h).
  virtual void ShowStatusScreen();
  void UpdateStatus(uint8_t code, const TStatusData& data) override;

  // A remark for the system operator, taken as it is. An empty remark sends
  // what was collected.
  void AddSysopReport(const std::string& text) override;
  // Inserts the file's lines into the report and erases the file once the
  // report is written. Only the engine's own files go here.
  void AddSysopReportFile(const std::string& path);
  void SendSysopReport();

  // Notes a problem caused by a link in "znsayerr.txr" (SayErrCode).
  void SayErr(const TNodeAddr& addr, int16_t code, const std::string& text) override;
  // The program base's log line (TTossNotices).
  void WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text) override;

  // Sends an echomail to every active link of its area but the one it came
  // from (null for a local message): SEEN-BY and PATH are completed once,
  // then the message is appended to each receiver's outbound packet.
  virtual void ExportToLinks(TArea* area, TMemMsg* msg, TLink* fromLink);
  // Its two steps: SEEN-BY and PATH completed (which also marks the links
  // the message goes to), then the packets written; false when a write to a
  // link's packet failed (reported with the link; added to failed when
  // given), the rest still written.
  void PrepareForLinks(TArea* area, TMemMsg* msg, TLink* fromLink);
  bool WriteToLinks(TArea* area, TMemMsg* msg, TLink* fromLink, std::vector<TLink*>* failed = nullptr);
  // Scanning for local messages (scan_area.cpp, scan_lists.cpp). New local
  // messages numbered first to last of the area are completed and exported;
  // each is marked Scanned once its export is on the disk. False when an
  // export could not be made durable, so a list naming the area is kept.
  virtual bool ScanArea(TArea* area, int32_t first, int32_t last);
  // Completes one new local message of the area and exports it by the area's
  // kind: echomail to the links, netmail into the netmail folder, local,
  // bad and duplicate areas not at all. True when it went out (to every
  // link that should have it). fromList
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
  // The export of local messages (local_export.h), with the settings of
  // this moment.
  TLocalExport LocalExport();
  // The scan of area bases, exporting through exporter.
  TAreaScan AreaScan(TLocalExport& exporter);
  // Runs that scan of the lists over the areas, with the settings of this
  // moment.
  void ScanWithLists(void (TListScan::*scan)());
  // The marks of one base's walk over the run's link packets (scan_marks.h).
  std::unique_ptr<TScanMarks> NewScanMarks(TScanMarks::TSyncFn sync = TScanMarks::SyncExports);
  // The scan of the Hudson base's boards, one after the other (scan_area.h);
  // stops when the run is aborted.
  void ScanHudsonBoards();

  // Whether the name is that of an ARCmail bundle.
  virtual bool IsArcmailName(const std::string& name);

  // Area requests to the links for all active areas; onlyUplinked limits
  // them to areas that have an uplink (relink_request.h). True when one
  // was written.
  virtual bool Relink(bool onlyUplinked);

  // The link through which a netmail to dest is sent, or null
  // (netmail_route.h), and whether the routing file failed it.
  virtual TLink* FindRouteLink(const TNodeAddr& dest, bool* routingFailed = nullptr);
  // Hands a netmail of the folder to a Binkley-style mailer: a netmail
  // packet in the outbound and its file attaches in the flow file. True
  // when the message went into a packet; it then carries Sent.
  virtual bool ConvertNetmail(TMemMsg* msg, TLink* link);

  // The toss tasks (toss_tasks.cpp). TOSS: the inbound directories in their
  // order of trust (toss/inbound_passes.h); TOSSII: the buffer packets of a
  // two-pass toss; the BAD task: the bad area through the toss again; the
  // list of written areas.
  virtual void Toss();
  virtual void TossII();
  void RetossBadArea();
  virtual void WriteImportLog();

  // Inbound packets (packet_sorting.cpp, toss_messages.cpp): a list of one
  // trust class (PktClass), the header test (PktCheck), the messages of one
  // open packet, which is erased or set aside afterwards.
  void TossPktList(std::vector<std::string>* list, PktClass pktClass);
  PktCheck CheckPktHeader(TPktBase* pkt, TLink* link);
  void TossPktMessages(std::unique_ptr<TPktBase>& pkt, TLink* link, PktClass pktClass);

  // Inbound netmail into the netmail folder (its file attaches as
  // attach_names.h takes them), receipts, alias copies of echomail
  // (netmail_processing.cpp).
  virtual void ProcessNetmail(TMemMsg* msg, TLink* link, PktClass pktClass);
  virtual void ReturnReceipt(TMemMsg* msg);
  virtual void AliasCopy(TMemMsg* msg, TArea* area);
  // Returns a netmail to its sender with a note why; queues the pack task.
  virtual void Bounce(TMemMsg* msg, TLink* link);

  // Admission and duplicates of inbound echomail (toss/admission.h,
  // toss/dupe_check.h). True when the message is bad; may create or
  // activate its area.
  virtual bool BadMsgCheck(TMemMsg* msg, TArea*& area, TLink* link);
  // DupeKind of the message, with the checksum key of a new one to record
  // once the message is done; counts the link's duplicates.
  virtual TDupeCheck::TResult DupeCheck(TArea* area, TMemMsg* msg, TLink* link);
  virtual bool LinkMayWrite(TLink* link, TArea* area);
  // Files a message in the duplicate or the bad area, marked with its area
  // (toss/bad_and_dupe_areas.h). A packet's message at packetAt may be
  // gathered by the area's base and wait for its batch like a tossed
  // echomail; without a packetAt (-1) it is written at once.
  virtual void MoveToDupe(TMemMsg* msg, int64_t packetAt = -1);
  virtual void MoveToBad(TMemMsg* msg, int64_t packetAt = -1);
  TArea* BadArea();
  TArea* DupeArea();
  // The area is about to be deleted: it is no longer kept as the bad or the
  // duplicate area.
  void ForgetCachedArea(const TArea* area);

  // Storing in areas (toss/area_writer.h); WriteToArea(nullptr, nullptr,
  // false) closes the open area bases (Failed: one failed to close). Within
  // a packet list they stay open from one packet to the next (an area
  // closed by the open-file budget is opened again on its next message).
  // With gather, the area's base may gather the message for a batch. A
  // message that cannot go into its base goes to the buffer packet for
  // TOSSII (KeepInTossBuffer).
  virtual TAreaWriter::TResult WriteToArea(TArea* area, TMemMsg* msg, bool gather);
  // False (a store failure is noted) when the buffer packet refused it.
  bool KeepInTossBuffer(TArea* area, TMemMsg* msg);
  // Gives a new area a base from its group's settings.
  virtual void CreateAreaBase(TArea* area);
  TArea* FindAreaByPath(const std::string& path);
  TArea* FindAreaByBoard(uint16_t board);

  // Areas created while mail flows (toss/area_autocreate.h): for echomail
  // of an unknown tag from a link that may create areas; ordered from an
  // uplink whose echo list has the tag, for the link's request to the area
  // manager.
  virtual TArea* AutoCreateArea(const std::string& tag, TLink* link);
  virtual TArea* ForwardToUplink(TLink* link, const std::string& tag);
  // Whether the echo list names the tag (true also without a list, or when
  // the list cannot be read); desc gets the description found.
  bool FindInAreaList(const std::string& listFile, const std::string& tag, std::string& desc);

  // The local buffer packet in WorkPath (toss/toss_buffer.h). Appends to
  // the buffer packet, null closes it; false when the message could not be
  // kept.
  bool WriteTossBuffer(TMemMsg* msg);
  // Closes the buffer packet for now, so what it holds is on the disk.
  void FlushTossBuffer();

  // Carries out a request to the area manager from the link at addr and
  // writes the replies into the netmail folder (areamgr_request.h).
  virtual void ProcessAreaMgrMsg(TMemMsg* msg, const TNodeAddr& addr);
  // Whether a netmail to this name is a request to the area manager.
  virtual bool IsAreaMgrName(const std::string& name);
  // Whether the name is one of the configured alias names; the alias file
  // is read when no alias is loaded yet.
  virtual bool IsAlias(const std::string& name);

  // The netmail folder, opened first when it is not open; null when it
  // cannot be opened.
  TMsgBase* NetmailFolder();
  // What was noted written since the last commit (NoteWrittenPath), once
  // each; the list is empty afterwards.
  std::vector<std::string> TakeWrittenPaths();

  // Where the status screen is drawn; the console unless a test sets another.
  void SetScreenOutput(std::unique_ptr<TScreenOutput> output);
  // How the toss syncs its batches; the file systems' own sync unless a test
  // sets another. Not while a batch is under way.
  void SetFileSync(TBatchSync::TSyncFn sync);

 protected:
  // A message of the packet in hand could not be stored (TStoreFailures).
  void NoteStoreFailure(const std::string& cause = "") override;
  // An area base closed since the last call failed to close: messages the
  // packet in hand gave it may be lost, so the packet is kept.
  void NoteAreaCloseFailures();
  // Renames the packet to a free ".BAD" name, with an error line naming the
  // cause of a failed store (when known) and the packet.
  void SetPacketAside(TPktBase& pkt, const std::string& cause);
  // Sets aside a packet of which a message was not stored, reported to the
  // sysop; cut: it keeps only the messages not done.
  void SetUnstoredPacketAside(TPktBase& pkt, bool cut, const std::string& cause);
  // The batch commit of the toss (TBatchCommit::Commit, Settle, ...); the
  // waiting echomail is settled first.
  bool CommitTossedPackets(bool force = false,
                           const std::optional<TTossProgress::TMark>& inHand = std::nullopt);
  bool BatchFull() const;
  // False when the sync of the batch under way failed.
  bool SettleCommittedBatch();
  void CloseDupeStore();
  void KeepUnsyncedPacket(const std::string& path);
  void NoteWrittenPath(const std::string& path) override;

  // The directories the run found it cannot write, each reported once.
  TWritableDirs WritableDirs;

  // What the toss is handed: the run's settings and this engine's notices.
  const TTossContext tossContext_{AreaList,  AkaList,        OutBound, TmpOutBound, HomeDir,  WorkPath,
                                  ImportLog, ProcessorFlags, Imported, MaxTime,     RunStart, MinDiskSpace,
                                  OpenFiles, MsgBufSize,     *this};
  // The toss's state of the run; the units below share its waiting echomail.
  TToss toss_;
  // The toss's units (toss/), over the configuration and the toss's state.
  TGroupsAndUplinks GroupsAndUplinks;
  TTossBuffer TossBuffer;
  TDupeCheck DupeChecker;
  TBadAndDupeAreas BadAndDupeAreas;
  TAreaWriter AreaWriter;
  TAreaAutoCreate AreaAutoCreate;
  TAdmission Admission;
  TExportToLinks LinkExport;

 private:
  void ReportLeftoverRuntimeError();
  // Frees file handles when the open-file budget has no room for that many
  // more: link packets first, then area bases but the one given.
  void MakeRoomForFiles(int handles, const TArea* except = nullptr);
  // The run's report for the sysop with the folder and the flag of this
  // moment.
  TSysopReportMail SysopReportMail();
  // The netmail handling with the folder and the settings of this moment.
  TNetmailProcessing NetmailProcessing();
  // What the wings tell the run (mail_engine.cpp).
  class TWingsRun;
  std::unique_ptr<TWingsRun> wingsRun_;

  // How reading a packet's messages ended, and where the messages not done
  // start when it was interrupted or a failure stopped it (0: none done).
  struct TPacketEnd {
    enum class Kind { Read, Untrusted, Damaged, Interrupted } kind = Kind::Read;
    int64_t restAt = 0;
  };
  struct TDamagedMsg {
    std::unique_ptr<TMemMsg> msg;
    uint16_t status;
  };
  // A packet of which a killed run got done a part (TTossProgress) keeps
  // only the rest, one done whole is erased; false when nothing of it is to
  // be tossed now (the packet is closed and reset then).
  bool SkipDonePart(std::unique_ptr<TPktBase>& pkt);
  void TossMessagesOf(TPktBase& pkt, TLink* link, PktClass pktClass, TPacketEnd& end);
  // packetAt: where the damaged messages start in the packet.
  void FileDamaged(std::vector<TDamagedMsg>& damaged, TPktBase& pkt, TLink* link, int64_t packetAt);
  // packetAt: where the messages not done start before this one.
  TossResult TossEchomail(TMemMsg& msg, TMemMsg& stored, TLink* link, PktClass pktClass,
                          int64_t packetAt);
  // Writes the batches the waiting echomail was gathered into, then forwards
  // each stored message, in the order tossed, flushes the link packets and
  // records as seen what is now stored and forwarded or held. A message of
  // a lost batch goes to the buffer packet as a single failed write does;
  // forwards a link packet lost wait with the held forwards (THeldForwards).
  // A message that cannot be kept in the buffer stays with its packet, and
  // all of that packet behind it: the packet in hand keeps them
  // (TStoreFailures::UnstoredAt), a packet read whole that waited is set
  // aside at once; the other packets go on. A forward that cannot be held
  // either stops every packet from there.
  void SettleTosses();
  // Holds the forwards each link lost (by their entries' numbers); the
  // number of the first that could not be held, or entries.size().
  size_t HoldLostForwards(const std::vector<TPendingTosses::Entry>& entries,
                          const std::map<TLink*, std::vector<size_t>>& lost);
  THeldForwards HeldForwards() const;
  // Whether a netmail with a MSGID was stored before (by the duplicate
  // check's store, when it is on); record: it is stored now.
  bool NetmailDupe(TMemMsg& msg, bool record);
  bool TimeLimitReached();
  bool DiskSpaceOk(const std::string& dir);
  std::unique_ptr<TLink> MakeLocalSender();
  const std::string& InboundOfClass(PktClass pktClass) const;

  TEngineStatus status_;
};

// Seconds since midnight, local time.
int32_t SecondsSinceMidnight();
