/*
 * Ties a mail run together. TMailEngine owns the link exporter, the toss and three context structs
 * built from its own lists, settings and counters. A single TWingsRun serves as the outlet for the
 * toss, scan, netmail and area-manager units, so their callbacks come back to the engine. The
 * constructor records the start time, opens the netmail folder and queues any leftover error file
 * for the sysop. EndRun, called from the destructor, finishes scan marking and the last toss
 * batch, then closes buffers and writes the stores back.
 */
#include "shared/engine/mail_engine.h"

#include "platform/case_lookup.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/sync_fs.h"
#include "shared/config/language_table.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/areamgr/areamgr_parse.h"
#include "shared/engine/areamgr/areamgr_request.h"
#include "shared/engine/areamgr/relink_request.h"
#include "shared/engine/netmail/netmail_processing.h"
#include "shared/engine/report/error_notify.h"
#include "shared/engine/report/sysop_report_mail.h"
#include "shared/engine/scan/scan_area.h"
#include "shared/engine/scan/scan_lists.h"
#include "shared/engine/scan/scan_marks.h"
#include "shared/engine/scan/scan_outlet.h"
#include "shared/engine/task_bits.h"
#include "shared/engine/toss/held_forwards.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"

namespace {

// File handles made room for before an area base is opened.
constexpr int kBaseHandles = 5;

}  // namespace

// What the wings and the toss ask of the run, handed on to the engine.
class TMailEngine::TWingsRun final : public TNetmailOutlet,
                                     public TScanOutlet,
                                     public TScanMarks::TLinkPackets,
                                     public TTossOutlet,
                                     public TAreaMgrOutlet {
 public:
  explicit TWingsRun(TMailEngine& engine) : e_(engine) {}
  bool SendToLinks(TArea& area, TMemMsg& msg) override {
    // A message sent from here is local, so there is no sender link to exclude.
    e_.linkExport_.Prepare(area, msg, nullptr);
    std::vector<TLink*> failed;
    const bool written = e_.linkExport_.Write(area, msg, nullptr, &failed);
    // In a scan's batch, what a link's packet did not take is held for the
    // link when the batch ends.
    if (e_.ForwardMark < 0) return written;
    // In a batch, true is returned even when some links refused, because their copies are held for
    // the batch's end rather than lost.
    e_.scanHolds_.Keep(e_.ForwardMark, msg, failed, e_.LinkList.get());
    return true;
  }
  TMsgBase* NetmailFolder() override { return e_.NetmailFolder(); }
  void CopyingNetmail(TMsgBase& folder, TMemMsg& copy) override {
    if (e_.ExportWatcher) e_.ExportWatcher->CopyingNetmail(folder, copy);
  }
  std::unique_ptr<TMsgBase> OpenAreaBase(TArea& area) override { return e_.OpenAreaBase(&area); }
  void CloseLinkPackets() override { e_.CloseLinkPackets(nullptr, 0); }
  void ProcessNetmail(TMemMsg& msg, TLink* link, PktClass pktClass) override {
    // A fresh TNetmailProcessing is built for each call over the shared netmail context, so no
    // state is carried between calls.
    TNetmailProcessing(e_.netmailContext_).Process(msg, link, pktClass);
  }
  bool IsAlias(const std::string& name) override { return TNetmailProcessing(e_.netmailContext_).IsAlias(name); }
  void AliasCopy(TMemMsg& msg, TArea& area) override { TNetmailProcessing(e_.netmailContext_).AliasCopy(msg, area); }
  void MakeRoomForFiles(int handles, const TArea* except) override { e_.MakeRoomForFiles(handles, except); }
  void ReadGroups() override { e_.ReadGroupIni(); }
  void ReadUplinks() override { e_.ReadUplinkIni(); }
  std::unique_ptr<TScanMarks> NewMarks(std::size_t handleRoom) override { return e_.NewScanMarks(handleRoom); }
  void MarkOn(std::unique_ptr<TScanMarks> marks) override {
    // The current marking is finished before the new one takes its place, so at most one is
    // active.
    e_.FinishScanMarks();
    e_.scanMarkingOn_ = std::move(marks);
  }
  TLink::Loss Flush() override {
    // Held forwards are located from the run's work and home directories. Paths written while
    // flushing are noted, and texts for the sysop go into the report.
    const THeldForwards held = THeldForwards::OfRun(e_.WorkPath, e_.HomeDir, e_.MsgBufSize);
    return e_.scanHolds_.FlushHolding(
        e_.LinkList.get(), {held, e_.ExportWatcher, [this](const std::string& path) { e_.NoteWrittenPath(path); },
                            [this](const std::string& text) { e_.AddSysopReport(text); }});
  }
  TScanMarks::TExports Close(bool& whole) override {
    // Take hands over the written paths collected so far; whole is an out parameter filled by the
    // close.
    return CloseLinkPacketsUnsynced(e_.LinkList.get(), e_.OutBound, e_.TmpOutBound, e_.writtenPaths_.Take(), whole);
  }
  TArea* AreaOfTag(const std::string& tag) override { return e_.FindArea(tag); }
  TLink* LinkOfAddr(const TNodeAddr& addr) override { return e_.FindLink(addr); }
  bool TestMgrFlag(uint32_t mask) override { return e_.TestMgrFlag(mask); }
  void WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text) override {
    e_.WriteLog(kind, link, area, text);
  }
  bool OrderFromUplink(TLink& link, const std::string& tag) override {
    return e_.ForwardToUplink(&link, tag) != nullptr;
  }
  LinkPacketOut PacketOut() override { return e_.PacketOut(); }
  void KeepForLater(TMemMsg& msg) override { e_.toss_.Buffer().Write(msg); }
  void NoteWritten(const std::string& path) override { e_.NoteWrittenPath(path); }
  void NoteStoreFailure() override { e_.NoteStoreFailure(); }
  void Report(const std::string& text) override { e_.AddSysopReport(text); }
  void QueuePack() override { e_.SetJob(TaskBit::Pack); }
  void ReadAliases() override { e_.ReadAliasCfg(); }
  bool AppendToLinkPacket(TLink& link, TMemMsg& msg) override {
    // The message is written first. If the link has no open packet afterwards, the write closed it
    // at its size limit, and that counts as success.
    if (!link.WritePacketMsg(&msg, NullAddr, e_.PacketOut())) return false;
    if (!link.Packet) return true;  // closed at its size limit
    // An open packet is closed so the message reaches disk; the result depends on that close, and
    // ClosePacket is then given the negation of BatchedLinkPackets.
    const bool closed = link.Packet->Close() == MsgBaseStatus::Ok;
    link.ClosePacket(!e_.BatchedLinkPackets);
    return closed;
  }
  void MoveToBad(TMemMsg& msg) override { e_.toss_.MoveToBad(msg); }
  void SayErr(const TNodeAddr& addr, int16_t code, const std::string& text) override { e_.SayErr(addr, code, text); }

 private:
  TMailEngine& e_;
};

// Seconds since local midnight, e.g. 01:02:03 gives 3723.
int32_t SecondsSinceMidnight() {
  const platform::LocalTime now = platform::CurrentLocalTime();
  return now.Hour * 3600 + now.Min * 60 + now.Sec;
}

TMailEngine::TMailEngine(uint16_t flags)
    : TProgramBase(flags),
      wingsRun_(std::make_unique<TWingsRun>(*this)),
      linkExport_(AkaList, ProcessorFlags, Exported,
                  [this](TLink& link, TMemMsg& msg) { return link.WritePacketMsg(&msg, TNodeAddr{}, PacketOut()); }),
      tossContext_{.settings = *this,
                   .areas = AreaList,
                   .links = LinkList,
                   .groups = GroupList,
                   .uplinks = UplinkList,
                   .netmailFolder = NetmailBase,
                   .msgIdSerials = MsgIdSerials,
                   .homeDir = HomeDir,
                   .runStart = RunStart,
                   .openFiles = OpenFiles,
                   .counters = {.imported = Imported,
                                .exported = Exported,
                                .netmails = Netmails,
                                .dupes = Dupes,
                                .bad = Bad},
                   .tossStart = TossStart,
                   .batchedLinkPackets = BatchedLinkPackets,
                   .writableDirs = WritableDirs,
                   .writtenPaths = writtenPaths_,
                   .forwardMark = ForwardMark,
                   .exportWatcher = ExportWatcher,
                   .aborted = Aborted,
                   .linkExport = linkExport_,
                   .notices = *this,
                   .outlet = *wingsRun_},
      areaMgrContext_{.settings = *this,
                      .areas = AreaList,
                      .links = LinkList,
                      .groups = GroupList,
                      .uplinks = UplinkList,
                      .replies = MgrReplies,
                      .foldedReplies = MgrFoldedReplies,
                      .msgIdSerials = MsgIdSerials,
                      .homeDir = HomeDir,
                      .programDir = ProgramDir,
                      .packerTable = PackerTable,
                      .openFiles = OpenFiles,
                      .outlet = *wingsRun_},
      netmailContext_{.settings = *this,
                      .folder = NetmailBase,
                      .areas = AreaList,
                      .links = LinkList,
                      .routeTable = RouteTable,
                      .aliases = Aliases,
                      .msgIdSerials = MsgIdSerials,
                      .homeDir = HomeDir,
                      .openFiles = OpenFiles,
                      .outlet = *wingsRun_},
      toss_(tossContext_, platform::SyncFileSystems),
      status_(std::make_unique<TConsoleOutput>(),
              [this](uint16_t kind, const std::string& text) { WriteLog(kind, nullptr, nullptr, text); },
              [this] {
                // An abort from the status screen marks the run as aborted and drops all queued
                // jobs.
                Aborted = true;
                ClearJobs();
              },
              [this](const TNodeAddr& addr) { return FindLink(addr); }, Loglevel, Aborted) {
  // The start time is recorded before the init check, so it is set even for a run that failed to
  // initialise.
  RunStart = SecondsSinceMidnight();
  if (InitStatus != InitState::Ok) return;
  // Without a netmail folder the init status records the failure, and the leftover error file
  // below is not picked up.
  if (!NetmailFolder()) {
    InitStatus = InitState::NoNetmailFolder;
    MessageProc(-1, LangText(11), 255);
    return;
  }
  // The run-time error file is written into the home directory when a run
  // dies; the next run hands its text to the sysop.
  const std::string leftover = platform::ResolvePath(HomeDir + "tavrix.err");
  // The leftover file is queued for the sysop report, which EndRun writes out.
  if (platform::PathExists(leftover)) SysopReportMail().AddFile(leftover);
}

TMailEngine::~TMailEngine() {
  // The run is ended before the status output is released, so messages from EndRun still have
  // somewhere to go.
  EndRun();
  status_.Release();
}

void TMailEngine::EndRun() {
  // Scan marking is finished first, so its held forwards are dealt with before the toss batch and
  // the stores are closed.
  FinishScanMarks();
  // A toss waits for its last batch; should one still be under way, it ends
  // before the store is written back.
  toss_.SettleCommittedBatch();
  AddSysopReport("");
  // The toss buffer is closed first, then the dupe store, then the changed stores are saved.
  toss_.Buffer().Close();
  toss_.Commit().CloseDupeStore();
  SaveChangedStores();
}

TMsgBase* TMailEngine::NetmailFolder() {
  // The folder is opened once and cached. An empty path gives null on every call; a failed open
  // leaves nothing cached, so the next call tries again.
  if (NetmailBase) return NetmailBase.get();
  if (NetmailPath.empty()) return nullptr;
  NetmailBase = OpenMsgBase(NetmailBaseTyp, NetmailPath, 0);
  if (NetmailBase) NetmailBase->SetDefaultZone(DefaultZone);
  return NetmailBase.get();
}

std::unique_ptr<TMsgBase> TMailEngine::OpenAreaBase(TArea* area) {
  if (!area) return nullptr;
  // Below 'A' there is no letter to name: nothing to open, nothing to report.
  if (area->Rec.BaseTyp.Letter() < 'A') return nullptr;
  const MsgBaseType type = area->Rec.BaseTyp.Type();
  // Hudson and Ezycom bases use the system-wide base path and need a non-zero area number; any
  // other type uses the area's own path. E.g. a Hudson area with Nr 0 opens nothing.
  const bool boardBase = type == MsgBaseType::Hudson || type == MsgBaseType::Ezycom;
  const std::string path =
      type == MsgBaseType::Hudson ? HMBPath : type == MsgBaseType::Ezycom ? EzyMsgBase : area->Rec.Path;
  if (path.empty() || (boardBase && area->Rec.Nr == 0)) return nullptr;

  // Handles are freed before the open, and this area's own base is passed as the one to keep.
  MakeRoomForFiles(kBaseHandles, area);
  std::unique_ptr<TMsgBase> base = OpenMsgBase(area->Rec.BaseTyp, path, area->Rec.Nr);
  if (!base) return nullptr;
  // The default zone comes from the area's main address, else from its uplink; if both zones are
  // 0, the base keeps its own default.
  if (area->Rec.MainAka.Zone != 0)
    base->SetDefaultZone(area->Rec.MainAka.Zone);
  else if (area->Rec.Uplink.Zone != 0)
    base->SetDefaultZone(area->Rec.Uplink.Zone);
  return base;
}

void TMailEngine::NoteWrittenPath(const std::string& path) { writtenPaths_.Note(path); }
void TMailEngine::NoteStoreFailure(const std::string& cause) { toss_.Failures().Note(cause); }
void TMailEngine::SetFileSync(TBatchSync::TSyncFn sync) { toss_.Commit().SetFileSync(std::move(sync)); }

void TMailEngine::MakeRoomForFiles(int handles, const TArea* except) {
  // E.g. 18 held, 5 wanted and a limit of 20 gives 23 > 20. Link packets are closed first, and
  // area bases only if the count is still over the limit.
  if (OpenFiles.Held() + handles <= MaxFilesOpen) return;
  CloseLinkPackets(nullptr, handles);
  if (OpenFiles.Held() + handles > MaxFilesOpen) CloseAreaBases(except, handles);
}

void TMailEngine::WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text) {
  TProgramBase::WriteLog(kind, link, area, text);
}

// The toss's units the other tasks and the area manager use.

TArea* TMailEngine::BadArea() { return toss_.BadAndDupeAreas().BadArea(); }
void TMailEngine::ForgetCachedArea(const TArea* area) { toss_.BadAndDupeAreas().Forget(area); }
TArea* TMailEngine::ForwardToUplink(TLink* link, const std::string& tag) {
  return toss_.AutoCreate().ForwardToUplink(link, tag);
}

// The wings: scan, netmail, area manager, ARCmail and reports, each a unit
// handed what it needs.

TSysopReportMail TMailEngine::SysopReportMail() {
  // Built anew on each call, so it uses the current netmail folder, flag and akas; the folder
  // pointer may be null.
  return TSysopReportMail(SysopReport, NetmailBase.get(), TestFlag(ProcessorFlag::NoInfoMsg), AkaList, MsgIdSerials);
}
void TMailEngine::AddSysopReport(const std::string& text) { SysopReportMail().Add(text); }

void TMailEngine::ShowStatusScreen() { status_.Show(ProgName + " v" + ProgVersion + " Linux"); }
void TMailEngine::UpdateStatus(uint8_t code, const TStatusData& data) {
  status_.Update(code, data, {Imported, Exported, TossStart});
}
void TMailEngine::SetScreenOutput(std::unique_ptr<TScreenOutput> output) { status_.SetOutput(std::move(output)); }

void TMailEngine::SayErr(const TNodeAddr& addr, int16_t code, const std::string& text) {
  // The SayErr job is queued only when NoteLinkError returns true and SayErrDirect is set.
  if (NoteLinkError(HomeDir, FindLink(addr), addr, code, text) && TestFlag(ProcessorFlag::SayErrDirect))
    SetJob(TaskBit::SayErr);
}


TLink* TMailEngine::FindRouteLink(const TNodeAddr& dest, bool* routingFailed) {
  return ::FindRouteLink(netmailContext_, dest, routingFailed);
}

void TMailEngine::ProcessAreaMgrMsg(TMemMsg* msg, const TNodeAddr& addr) {
  // A null message is ignored.
  if (msg) TAreaMgrRequest(areaMgrContext_, *msg, addr).Process();
}
bool TMailEngine::IsAreaMgrName(const std::string& name) { return IsAreaMgrNameOf(name, LangText(1)); }

TLocalExport TMailEngine::LocalExport() {
  // Built on each call from the current settings, so a changed KillSentNM or netmail path applies
  // to the next export.
  return TLocalExport(*wingsRun_, AkaList, NetmailPath, TestFlag(ProcessorFlag::KillSentNM),
                      Netmails, MsgIdSerials);
}
TAreaScan TMailEngine::AreaScan(TLocalExport& exporter) {
  return TAreaScan(*wingsRun_, exporter, NetmailPath, NetmailBaseTyp.Type(), OpenFiles, MaxFilesOpen, MsgBufSize);
}
bool TMailEngine::ScanArea(TArea* area, int32_t first, int32_t last) {
  TLocalExport exporter = LocalExport();
  // A null area counts as a successful scan.
  return !area || AreaScan(exporter).Scan(*area, first, last);
}
bool TMailEngine::ScanAreas(const std::vector<TArea*>& areas) {
  TLocalExport exporter = LocalExport();
  return AreaScan(exporter).ScanAreas(areas, Aborted);
}
void TMailEngine::FinishScanMarks() {
  // Nothing to do when no marking is active; otherwise it is finished and dropped.
  if (!scanMarkingOn_) return;
  scanMarkingOn_->Finish();
  scanMarkingOn_.reset();
}
std::unique_ptr<TScanMarks> TMailEngine::NewScanMarks(std::size_t handleRoom, TScanMarks::TSyncFn sync) {
  // Each marking records its state under the home directory and works on the engine's ForwardMark
  // and ExportWatcher.
  return std::make_unique<TScanMarks>(*wingsRun_, BufferedLinkPackets, ForwardMark, ExportWatcher,
                                      HomeDir + TBatchRecord::kScanStem, handleRoom, std::move(sync));
}
bool TMailEngine::ExportLocalMsg(TArea* area, TMemMsg* msg, bool fromList) {
  // A null area or message is refused with false, without building an exporter.
  return area && msg && LocalExport().Export(*area, *msg, fromList);
}
bool TMailEngine::IsNetmailFolderArea(const TArea& area) const {
  return ::IsNetmailFolderArea(area, NetmailBaseTyp.Type(), NetmailPath);
}
void TMailEngine::ScanByLists() {
  TLocalExport exporter = LocalExport();
  // The list scan is built on the area scan and the exporter, so both are created first and live
  // until the scan ends.
  TAreaScan areaScan = AreaScan(exporter);
  TListScan lists(*wingsRun_, areaScan, exporter, AreaList.get(), {JamLog, EchoTossLog, EzyMsgBase, HMBPath},
                  OpenFiles, MsgBufSize);
  lists.ScanByLists();
}

bool TMailEngine::Relink(bool onlyUplinked) {
  // Returns false when the link list, the area list or the netmail folder is missing, or when
  // writing the requests fails.
  if (!LinkList || !AreaList || !NetmailBase) return false;
  if (!WriteRelinkRequests(*LinkList, *AreaList, *NetmailBase, SysopName, onlyUplinked, MsgIdSerials)) return false;
  // The netmail folder's path is noted only after the requests were written.
  NoteWrittenPath(NetmailBase->Path);
  return true;
}
