#include "shared/engine/mail_engine.h"

#include "platform/case_lookup.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/sync_fs.h"
#include "shared/config/arcmail_name.h"
#include "shared/config/language_table.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/areamgr/areamgr_parse.h"
#include "shared/engine/areamgr/areamgr_request.h"
#include "shared/engine/areamgr/relink_request.h"
#include "shared/engine/netmail/netmail_convert.h"
#include "shared/engine/report/error_notify.h"
#include "shared/engine/report/sysop_report_mail.h"
#include "shared/engine/scan/scan_area.h"
#include "shared/engine/scan/scan_lists.h"
#include "shared/engine/scan/scan_marks.h"
#include "shared/engine/scan/scan_outlet.h"
#include "shared/engine/task_bits.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"

namespace {

constexpr int kBaseHandles = 5;

}  // namespace

// What the wings tell the run, handed on to the engine.
class TMailEngine::TWingsRun final : public TNetmailProcessing::TRun,
                                     public TScanOutlet,
                                     public TScanMarks::TLinkPackets {
 public:
  explicit TWingsRun(TMailEngine& engine) : e_(engine) {}
  bool SendToLinks(TArea& area, TMemMsg& msg) override {
    e_.PrepareForLinks(&area, &msg, nullptr);
    return e_.WriteToLinks(&area, &msg, nullptr);
  }
  TMsgBase* NetmailFolder() override { return e_.NetmailFolder(); }
  std::unique_ptr<TMsgBase> OpenAreaBase(TArea& area) override { return e_.OpenAreaBase(&area); }
  void CloseLinkPackets() override { e_.CloseLinkPackets(nullptr, 0); }
  std::unique_ptr<TScanMarks> NewMarks() override { return e_.NewScanMarks(); }
  TLink::Loss Flush() override { return e_.FlushLinkPackets(); }
  TScanMarks::TExports Close(bool& whole) override {
    return CloseLinkPacketsUnsynced(e_.LinkList.get(), e_.OutBound, e_.TmpOutBound, e_.TakeWrittenPaths(), whole);
  }
  TArea* AreaOfTag(const std::string& tag) override { return e_.FindArea(tag); }
  void KeepForLater(TMemMsg& msg) override { e_.WriteTossBuffer(&msg); }
  void NoteWritten(const std::string& path) override { e_.NoteWrittenPath(path); }
  void NoteStoreFailure() override { e_.NoteStoreFailure(); }
  void Report(const std::string& text) override { e_.AddSysopReport(text); }
  void QueuePack() override { e_.SetJob(TaskBit::Pack); }
  TArea* AliasArea(const std::string& name) override {
    const std::string tag = e_.FindAlias(name);
    return tag.empty() ? nullptr : e_.FindArea(tag);
  }

 private:
  TMailEngine& e_;
};

int32_t SecondsSinceMidnight() {
  const platform::LocalTime now = platform::CurrentLocalTime();
  return now.Hour * 3600 + now.Min * 60 + now.Sec;
}

TMailEngine::TMailEngine(uint16_t flags)
    : TProgramBase(flags),
      toss_(tossContext_, [this] { FlushTossBuffer(); CloseLinkPackets(nullptr, 0); },
            platform::SyncFileSystems),
      GroupsAndUplinks(GroupList, UplinkList, [this] { ReadGroupIni(); }, [this] { ReadUplinkIni(); }),
      TossBuffer(WorkPath, OpenFiles, [this](int handles) { MakeRoomForFiles(handles); }, *this),
      DupeChecker(ProcessorFlags, AkaList, toss_.Pending()),
      BadAndDupeAreas(AreaList, ProcessorFlags, HMBPath, EzyMsgBase, Bad, Dupes, OpenFiles, toss_.Pending(), *this),
      AreaWriter(AreaList, ProcessorFlags, MaxFilesOpen, OpenFiles, HMBPath, EzyMsgBase, TossBuffer, GroupsAndUplinks,
                 [this](TArea* area) { return OpenAreaBase(area); }, *this),
      AreaAutoCreate(AreaList, LinkList, AkaList, HomeDir, NetmailBase, GroupsAndUplinks, AreaWriter, MsgBufSize,
                     MsgIdSerials, *this),
      Admission(DupeDays, LinkList, AreaAutoCreate, AreaWriter, *this),
      LinkExport(AkaList, ProcessorFlags, Exported,
                 [this](TLink& link, TMemMsg& msg) { return link.WritePacketMsg(&msg, TNodeAddr{}, PacketOut()); }),
      wingsRun_(std::make_unique<TWingsRun>(*this)),
      status_(std::make_unique<TConsoleOutput>(),
              [this](uint16_t kind, const std::string& text) { WriteLog(kind, nullptr, nullptr, text); },
              [this] {
                Aborted = true;
                ClearJobs();
              },
              [this](const TNodeAddr& addr) { return FindLink(addr); }, Loglevel, Aborted) {
  RunStart = SecondsSinceMidnight();
  if (InitStatus != InitState::Ok) return;
  if (!NetmailFolder()) {
    InitStatus = InitState::NoNetmailFolder;
    MessageProc(-1, LangText(11), 255);
    return;
  }
  ReportLeftoverRuntimeError();
}

TMailEngine::~TMailEngine() {
  EndRun();
  status_.Release();
}

void TMailEngine::EndRun() {
  // A toss waits for its last batch; should one still be under way, it ends
  // before the store is written back.
  SettleCommittedBatch();
  AddSysopReport("");
  WriteTossBuffer(nullptr);
  CloseDupeStore();
  SaveChangedStores();
}

TMsgBase* TMailEngine::NetmailFolder() {
  if (NetmailBase) return NetmailBase.get();
  if (NetmailPath.empty()) return nullptr;
  NetmailBase = OpenMsgBase(NetmailBaseTyp, NetmailPath, 0);
  if (NetmailBase) NetmailBase->SetDefaultZone(DefaultZone);
  return NetmailBase.get();
}

// The run-time error file is written into the home directory when a run
// dies; the next run hands its text to the sysop.
void TMailEngine::ReportLeftoverRuntimeError() {
  const std::string path = platform::ResolvePath(HomeDir + "tavrix.err");
  if (!platform::PathExists(path)) return;
  AddSysopReportFile(path);
}

std::unique_ptr<TMsgBase> TMailEngine::OpenAreaBase(TArea* area) {
  if (!area) return nullptr;
  // Below 'A' there is no letter to name: nothing to open, nothing to report.
  if (area->Rec.BaseTyp.Letter() < 'A') return nullptr;
  const MsgBaseType type = area->Rec.BaseTyp.Type();
  const bool boardBase = type == MsgBaseType::Hudson || type == MsgBaseType::Ezycom;
  const std::string path =
      type == MsgBaseType::Hudson ? HMBPath : type == MsgBaseType::Ezycom ? EzyMsgBase : area->Rec.Path;
  if (path.empty() || (boardBase && area->Rec.Nr == 0)) return nullptr;

  MakeRoomForFiles(kBaseHandles, area);
  std::unique_ptr<TMsgBase> base = OpenMsgBase(area->Rec.BaseTyp, path, area->Rec.Nr);
  if (!base) return nullptr;
  if (area->Rec.MainAka.Zone != 0)
    base->SetDefaultZone(area->Rec.MainAka.Zone);
  else if (area->Rec.Uplink.Zone != 0)
    base->SetDefaultZone(area->Rec.Uplink.Zone);
  return base;
}

bool TMailEngine::CommitTossedPackets(bool force, const std::optional<TTossProgress::TMark>& inHand) {
  // Everything the batch gathered is written before its sync.
  SettleTosses();
  return toss_.Commit().Commit(force, inHand);
}
bool TMailEngine::BatchFull() const { return toss_.Commit().BatchFull(toss_.Pending().WaitingPackets()); }
bool TMailEngine::SettleCommittedBatch() { return toss_.Commit().Settle().onDisk; }
void TMailEngine::CloseDupeStore() { toss_.Commit().CloseDupeStore(); }
void TMailEngine::KeepUnsyncedPacket(const std::string& path) { toss_.Commit().KeepUnsyncedPacket(path); }
void TMailEngine::NoteWrittenPath(const std::string& path) { toss_.Commit().NoteWrittenPath(path); }
void TMailEngine::NoteStoreFailure(const std::string& cause) { toss_.Failures().Note(cause); }
std::vector<std::string> TMailEngine::TakeWrittenPaths() { return toss_.Commit().TakeWrittenPaths(); }
void TMailEngine::SetFileSync(TBatchSync::TSyncFn sync) { toss_.Commit().SetFileSync(std::move(sync)); }
bool TMailEngine::TimeLimitReached() { return toss_.TimeLimitReached(); }
bool TMailEngine::DiskSpaceOk(const std::string& dir) { return toss_.DiskSpaceOk(dir); }
std::unique_ptr<TLink> TMailEngine::MakeLocalSender() { return toss_.MakeLocalSender(); }
void TMailEngine::WriteImportLog() { toss_.WriteImportLog(); }
PktCheck TMailEngine::CheckPktHeader(TPktBase* pkt, TLink* link) {
  return pkt ? toss_.Packets().CheckHeader(*pkt, link) : PktCheck::Accepted;
}
bool TMailEngine::SkipDonePart(std::unique_ptr<TPktBase>& pkt) { return toss_.Packets().SkipDonePart(pkt); }
THeldForwards TMailEngine::HeldForwards() const { return toss_.Echomail().HeldForwards(); }
size_t TMailEngine::HoldLostForwards(const std::vector<TPendingTosses::Entry>& entries,
                                     const std::map<TLink*, std::vector<size_t>>& lost) {
  return toss_.Echomail().HoldLostForwards(entries, lost);
}

void TMailEngine::MakeRoomForFiles(int handles, const TArea* except) {
  if (OpenFiles.Held() + handles <= MaxFilesOpen) return;
  CloseLinkPackets(nullptr, handles);
  if (OpenFiles.Held() + handles > MaxFilesOpen) CloseAreaBases(except, handles);
}

void TMailEngine::WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text) {
  TProgramBase::WriteLog(kind, link, area, text);
}

void TMailEngine::SetPacketAside(TPktBase& pkt, const std::string& cause) {
  if (!cause.empty())
    MessageProc(-1, cause + ": Packet " + pkt.Path + " beiseitegelegt (.BAD)", 4);
  pkt.RenameExt("BAD");
}

// The toss's operations, carried out by its units (toss/).

bool TMailEngine::BadMsgCheck(TMemMsg* msg, TArea*& area, TLink* link) {
  return !msg || Admission.BadMsgCheck(*msg, area, link);
}

bool TMailEngine::LinkMayWrite(TLink* link, TArea* area) { return Admission.LinkMayWrite(link, area); }

TDupeCheck::TResult TMailEngine::DupeCheck(TArea* area, TMemMsg* msg, TLink* link) {
  return msg ? DupeChecker.Check(area, *msg, link) : TDupeCheck::TResult{};
}

bool TMailEngine::NetmailDupe(TMemMsg& msg, bool record) { return DupeChecker.NetmailDupe(msg, record); }

TArea* TMailEngine::BadArea() { return BadAndDupeAreas.BadArea(); }

TArea* TMailEngine::DupeArea() { return BadAndDupeAreas.DupeArea(); }

void TMailEngine::ForgetCachedArea(const TArea* area) { BadAndDupeAreas.Forget(area); }

// A gathered bad message or duplicate waits with the tossed echomail; a full
// batch of them is settled at once.
void TMailEngine::MoveToBad(TMemMsg* msg, int64_t packetAt) {
  if (msg && BadAndDupeAreas.MoveToBad(*msg, packetAt) == TBadAndDupeAreas::TFiling::Filed && toss_.Pending().Full())
    SettleTosses();
}

void TMailEngine::MoveToDupe(TMemMsg* msg, int64_t packetAt) {
  if (msg && BadAndDupeAreas.MoveToDupe(*msg, packetAt) == TBadAndDupeAreas::TFiling::Filed && toss_.Pending().Full())
    SettleTosses();
}

TAreaWriter::TResult TMailEngine::WriteToArea(TArea* area, TMemMsg* msg, bool gather) {
  if (area && msg) return AreaWriter.Write(*area, *msg, gather);
  return {AreaWriter.CloseAll() ? TAreaWriter::TResult::Kind::Stored : TAreaWriter::TResult::Kind::Failed};
}

bool TMailEngine::KeepInTossBuffer(TArea* area, TMemMsg* msg) { return AreaWriter.KeepInTossBuffer(*area, *msg); }

void TMailEngine::NoteAreaCloseFailures() { AreaWriter.NoteCloseFailures(); }

void TMailEngine::CreateAreaBase(TArea* area) {
  if (area) AreaWriter.CreateAreaBase(*area);
}

TArea* TMailEngine::FindAreaByPath(const std::string& path) { return AreaWriter.FindAreaByPath(path); }

TArea* TMailEngine::FindAreaByBoard(uint16_t board) { return AreaWriter.FindAreaByBoard(board); }

TArea* TMailEngine::AutoCreateArea(const std::string& tag, TLink* link) {
  return AreaAutoCreate.AutoCreateArea(tag, link);
}

TArea* TMailEngine::ForwardToUplink(TLink* link, const std::string& tag) {
  return AreaAutoCreate.ForwardToUplink(link, tag);
}

bool TMailEngine::FindInAreaList(const std::string& listFile, const std::string& tag, std::string& desc) {
  return AreaAutoCreate.FindInAreaList(listFile, tag, desc);
}

void TMailEngine::ExportToLinks(TArea* area, TMemMsg* msg, TLink* fromLink) {
  if (area && msg) LinkExport.Export(*area, *msg, fromLink);
}

void TMailEngine::PrepareForLinks(TArea* area, TMemMsg* msg, TLink* fromLink) {
  if (area && msg) LinkExport.Prepare(*area, *msg, fromLink);
}

bool TMailEngine::WriteToLinks(TArea* area, TMemMsg* msg, TLink* fromLink, std::vector<TLink*>* failed) {
  return !area || !msg || LinkExport.Write(*area, *msg, fromLink, failed);
}

bool TMailEngine::WriteTossBuffer(TMemMsg* msg) {
  if (msg) return TossBuffer.Write(*msg);
  TossBuffer.Close();
  return false;
}

void TMailEngine::FlushTossBuffer() { TossBuffer.Flush(); }

// The wings: scan, netmail, area manager, ARCmail and reports, each a unit
// handed what it needs.

TSysopReportMail TMailEngine::SysopReportMail() {
  return TSysopReportMail(SysopReport, NetmailBase.get(), TestFlag(ProcessorFlag::NoInfoMsg), AkaList, MsgIdSerials);
}
void TMailEngine::AddSysopReport(const std::string& text) { SysopReportMail().Add(text); }
void TMailEngine::AddSysopReportFile(const std::string& path) { SysopReportMail().AddFile(path); }
void TMailEngine::SendSysopReport() { SysopReportMail().Send(); }

void TMailEngine::ShowStatusScreen() { status_.Show(ProgName + " v" + ProgVersion + " Linux"); }
void TMailEngine::UpdateStatus(uint8_t code, const TStatusData& data) {
  status_.Update(code, data, {Imported, Exported, TossStart});
}
void TMailEngine::SetScreenOutput(std::unique_ptr<TScreenOutput> output) { status_.SetOutput(std::move(output)); }

void TMailEngine::SayErr(const TNodeAddr& addr, int16_t code, const std::string& text) {
  if (NoteLinkError(HomeDir, FindLink(addr), addr, code, text) && TestFlag(ProcessorFlag::SayErrDirect))
    SetJob(TaskBit::SayErr);
}

bool TMailEngine::IsArcmailName(const std::string& name) { return ::IsArcmailName(name); }

TLink* TMailEngine::FindRouteLink(const TNodeAddr& dest, bool* routingFailed) {
  return ::FindRouteLink(*this, RouteTable, dest, routingFailed);
}

void TMailEngine::ProcessAreaMgrMsg(TMemMsg* msg, const TNodeAddr& addr) {
  if (msg) TAreaMgrRequest(*this, *msg, addr).Process();
}
bool TMailEngine::IsAreaMgrName(const std::string& name) { return IsAreaMgrNameOf(name, LangText(1)); }

const std::string& TMailEngine::InboundOfClass(PktClass pktClass) const {
  if (pktClass == PktClass::Insecure) return UnSecInBound;
  return pktClass == PktClass::Local ? LocalInbound : InBound;
}
// Built for each netmail: the flags are read as they are, without a call.
TNetmailProcessing TMailEngine::NetmailProcessing() {
  return TNetmailProcessing(NetmailBase.get(), AkaList, LinkList.get(),
                            {(ProcessorFlags & ProcessorFlag::Kill0ByteNM) != 0,
                             (ProcessorFlags & ProcessorFlag::KillSentNM) != 0,
                             (ProcessorFlags & ProcessorFlag::ReturnReceipt) != 0, DefaultZone, Boards()},
                            MsgIdSerials, OpenFiles, *wingsRun_);
}
void TMailEngine::ProcessNetmail(TMemMsg* msg, TLink* link, PktClass pktClass) {
  if (msg) NetmailProcessing().Process(*msg, link, pktClass == PktClass::Insecure, InboundOfClass(pktClass));
}
void TMailEngine::ReturnReceipt(TMemMsg* msg) {
  if (msg) NetmailProcessing().ReturnReceipt(*msg);
}
void TMailEngine::AliasCopy(TMemMsg* msg, TArea* area) {
  if (msg && area) NetmailProcessing().AliasCopy(*msg, *area);
}
void TMailEngine::Bounce(TMemMsg* msg, TLink* link) {
  if (msg) NetmailProcessing().Bounce(*msg, link);
}

TLocalExport TMailEngine::LocalExport() {
  return TLocalExport(*wingsRun_, AkaList, NetmailPath, (ProcessorFlags & ProcessorFlag::KillSentNM) != 0,
                      Netmails, MsgIdSerials);
}
TAreaScan TMailEngine::AreaScan(TLocalExport& exporter) {
  return TAreaScan(*wingsRun_, exporter, NetmailPath, NetmailBaseTyp.Type(), OpenFiles, MsgBufSize);
}
bool TMailEngine::ScanArea(TArea* area, int32_t first, int32_t last) {
  TLocalExport exporter = LocalExport();
  return !area || AreaScan(exporter).Scan(*area, first, last);
}
std::unique_ptr<TScanMarks> TMailEngine::NewScanMarks(TScanMarks::TSyncFn sync) {
  return std::make_unique<TScanMarks>(*wingsRun_, BufferedLinkPackets, ForwardMark, std::move(sync));
}
void TMailEngine::ScanHudsonBoards() {
  TLocalExport exporter = LocalExport();
  if (AreaList) AreaScan(exporter).ScanHudsonBoards(*AreaList, HMBPath, Aborted);
}
bool TMailEngine::ExportLocalMsg(TArea* area, TMemMsg* msg, bool fromList) {
  return area && msg && LocalExport().Export(*area, *msg, fromList);
}
bool TMailEngine::ExportNetmail(TArea* area, TMemMsg* msg) {
  return area && msg && LocalExport().ExportNetmail(*area, *msg);
}
bool TMailEngine::IsNetmailFolderArea(const TArea& area) const {
  return ::IsNetmailFolderArea(area, NetmailBaseTyp.Type(), NetmailPath);
}
void TMailEngine::ScanWithLists(void (TListScan::*scan)()) {
  TLocalExport exporter = LocalExport();
  TAreaScan areaScan = AreaScan(exporter);
  TListScan lists(*wingsRun_, areaScan, exporter, AreaList.get(), {JamLog, EchoTossLog, EzyMsgBase, HMBPath},
                  OpenFiles, MsgBufSize);
  (lists.*scan)();
}
void TMailEngine::ScanByLists() { ScanWithLists(&TListScan::ScanByLists); }
void TMailEngine::ScanHudsonLists() { ScanWithLists(&TListScan::ScanHudsonLists); }

bool TMailEngine::IsAlias(const std::string& name) {
  if (AliasCount() == 0) ReadAliasCfg();
  return IsAliasName(Aliases.Names(), name);
}
bool TMailEngine::Relink(bool onlyUplinked) {
  if (!LinkList || !AreaList || !NetmailBase) return false;
  if (!WriteRelinkRequests(*LinkList, *AreaList, *NetmailBase, SysopName, onlyUplinked, MsgIdSerials)) return false;
  NoteWrittenPath(NetmailBase->Path);
  return true;
}
bool TMailEngine::ConvertNetmail(TMemMsg* msg, TLink* link) { return msg && ::ConvertNetmail(*this, *msg, link); }
