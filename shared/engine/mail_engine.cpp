#include "shared/engine/mail_engine.h"

#include "platform/clock.h"
#include "platform/case_lookup.h"
#include "platform/file_system.h"
#include "platform/sync_fs.h"
#include "shared/config/language_table.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"

namespace {

constexpr int kBaseHandles = 5;

}  // namespace

int32_t SecondsSinceMidnight() {
  const platform::LocalTime now = platform::CurrentLocalTime();
  return now.Hour * 3600 + now.Min * 60 + now.Sec;
}

TMailEngine::TMailEngine(uint16_t flags)
    : TProgramBase(flags),
      GroupsAndUplinks(GroupList, UplinkList, [this] { ReadGroupIni(); }, [this] { ReadUplinkIni(); }),
      TossBuffer(WorkPath, OpenFiles, [this](int handles) { MakeRoomForFiles(handles); }, *this),
      DupeChecker(ProcessorFlags, AkaList, PendingTosses),
      BadAndDupeAreas(AreaList, ProcessorFlags, HMBPath, EzyMsgBase, Bad, Dupes, OpenFiles, PendingTosses, *this),
      AreaWriter(AreaList, ProcessorFlags, MaxFilesOpen, OpenFiles, HMBPath, EzyMsgBase, TossBuffer, GroupsAndUplinks,
                 [this](TArea* area) { return OpenAreaBase(area); }, *this),
      AreaAutoCreate(AreaList, LinkList, AkaList, HomeDir, NetmailBase, GroupsAndUplinks, AreaWriter, MsgBufSize,
                     MsgIdSerials, *this),
      Admission(DupeDays, LinkList, AreaAutoCreate, AreaWriter, *this),
      LinkExport(AkaList, ProcessorFlags, Exported,
                 [this](TLink& link, TMemMsg& msg) { return link.WritePacketMsg(&msg, TNodeAddr{}, *this); }),
      screenOutput_(std::make_unique<TConsoleOutput>()),
      toss_(tossContext_, [this] { FlushTossBuffer(); CloseLinkPackets(nullptr, 0); },
            platform::SyncFileSystems) {
  screen_ = std::make_unique<TStatusScreen>(*screenOutput_);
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
  ReleaseMessageProc();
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
  const char type = area->Rec.BaseTyp;
  if (type < 'A') return nullptr;
  const char upper = static_cast<char>(type >= 'a' && type <= 'z' ? type - 'a' + 'A' : type);
  const bool boardBase = upper == 'H' || upper == 'E';
  const std::string path = upper == 'H' ? HMBPath : upper == 'E' ? EzyMsgBase : area->Rec.Path;
  if (path.empty() || (boardBase && area->Rec.Nr == 0)) return nullptr;

  MakeRoomForFiles(kBaseHandles, area);
  std::unique_ptr<TMsgBase> base = OpenMsgBase(type, path, area->Rec.Nr);
  if (!base) return nullptr;
  if (area->Rec.MainAka.Zone != 0)
    base->SetDefaultZone(area->Rec.MainAka.Zone);
  else if (area->Rec.Uplink.Zone != 0)
    base->SetDefaultZone(area->Rec.Uplink.Zone);
  return base;
}

bool TMailEngine::CommitTossedPackets(bool force, const std::optional<TTossProgress::TMark>& inHand) {
  return toss_.Commit().Commit(force, inHand);
}
bool TMailEngine::BatchFull() const { return toss_.Commit().BatchFull(); }
bool TMailEngine::SettleCommittedBatch() { return toss_.Commit().Settle().onDisk; }
void TMailEngine::CloseDupeStore() { toss_.Commit().CloseDupeStore(); }
void TMailEngine::KeepUnsyncedPacket(const std::string& path) { toss_.Commit().KeepUnsyncedPacket(path); }
void TMailEngine::NoteWrittenPath(const std::string& path) { toss_.Commit().NoteWrittenPath(path); }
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

void TMailEngine::SetScreenOutput(std::unique_ptr<TScreenOutput> output) {
  screen_ = std::make_unique<TStatusScreen>(*output);
  screenOutput_ = std::move(output);
}

void TMailEngine::MakeRoomForFiles(int handles, const TArea* except) {
  if (OpenFiles.Held() + handles <= MaxFilesOpen) return;
  CloseLinkPackets(nullptr, handles);
  if (OpenFiles.Held() + handles > MaxFilesOpen) CloseAreaBases(except, handles);
}

void TMailEngine::WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text) {
  TProgramBase::WriteLog(kind, link, area, text);
}

void TMailEngine::SetPacketAside(TPktBase& pkt) {
  if (!StoreFailureCause.empty())
    MessageProc(-1, StoreFailureCause + ": Packet " + pkt.Path + " beiseitegelegt (.BAD)", 4);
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

void TMailEngine::MoveToBad(TMemMsg* msg) {
  if (msg) BadAndDupeAreas.MoveToBad(*msg);
}

// A gathered duplicate waits with the tossed echomail; a full batch of them
// is settled at once.
void TMailEngine::MoveToDupe(TMemMsg* msg, int64_t packetAt) {
  if (msg && BadAndDupeAreas.MoveToDupe(*msg, packetAt) == TBadAndDupeAreas::TFiling::Filed && PendingTosses.Full())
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
