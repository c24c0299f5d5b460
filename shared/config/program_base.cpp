/*
 * Implements TProgramBase: the constructor runs StartUp and the destructor runs ShutDown, and most
 * other methods pass the base's settings and lists to free functions of the helper units. StartUp
 * is a chain of checks (home, main configuration, write folders, lock, log, library versions,
 * stores, file handles, paths), and each failure sets InitStatus and returns early. Once the log
 * is open, a log sink bound to this object sends messages into it. ShutDown saves the changed
 * stores, then drops the lists, releases the lock and closes the log. TaskMask holds the pending
 * jobs, handed out lowest bit first.
 */
#include "shared/config/program_base.h"

#include <algorithm>
#include <utility>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/environment.h"
#include "shared/fileio/command_switch.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/process_util.h"
#include "shared/config/archiver_runs.h"
#include "shared/config/arcmail_notice.h"
#include "shared/config/area_exports.h"
#include "shared/config/best_aka.h"
#include "shared/config/compiled_store.h"
#include "shared/config/external_packer.h"
#include "shared/config/file_budget.h"
#include "shared/config/file_reclaim.h"
#include "shared/config/flow_file.h"
#include "shared/config/ini_file.h"
#include "shared/config/language_table.h"
#include "shared/config/mailer_types.h"
#include "shared/config/outbound_names.h"
#include "shared/config/path_check.h"
#include "shared/config/processor_flags.h"
#include "shared/config/own_addresses.h"
#include "shared/fileio/message_proc.h"
#include "shared/config/run_lock.h"
#include "shared/config/runtime_error_file.h"
#include "shared/config/unsafe_config.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgid_serial.h"
#include "support/txrlib/txrversion.h"
#include "support/znlib/znstring.h"
#include "support/znlib/znversion.h"

namespace {

// Each library must report at least this version, otherwise the start is Fatal.
constexpr int32_t MinLibraryVersion = 102;
// NextJob looks only at bits 0..30, so bit 31 is never handed out as a job.
constexpr uint32_t HighestTaskBit = 30;

// Adds '/' unless it is already the last character. For example "/home/x" becomes "/home/x/", and
// "/home/x/" stays the same.
std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The default message procedure logs through the base's log and stops the
// base's run when the user asks.
TLogSink LogSinkOf(TProgramBase& base) {
  // The lambdas hold a reference to the base, which is why ShutDown clears the sink before the
  // base goes away.
  TLogSink sink;
  sink.level = [&base] { return base.Loglevel; };
  sink.write = [&base](LogReport kind, const std::string& text) {
    // Error maps to Error and Debug to Debug; every other report kind is logged as a comment.
    const uint16_t logKind = kind == LogReport::Error   ? LogKind::Error
                             : kind == LogReport::Debug ? LogKind::Debug
                                                        : LogKind::Comment;
    base.WriteLog(logKind, nullptr, nullptr, text);
  };
  // Only the first stop succeeds: it marks the run aborted and drops every pending job. Later
  // calls return false.
  sink.stop = [&base] {
    if (base.Aborted) return false;
    base.Aborted = true;
    base.ClearJobs();
    return true;
  };
  return sink;
}

}  // namespace

// For "/opt/tavrix/txr" this cuts after the last '/' and gives "/opt/tavrix/". An unknown path
// gives ''.
std::string ProgramDirectory() {
  const std::string exe = platform::ExecutablePath();
  return exe.empty() ? "" : WithSlash(exe.substr(0, exe.rfind('/') + 1));
}

std::string StartHomeDir() {
  // The TAVRIX environment variable wins when it is set. For example "/srv/fido" becomes
  // "/srv/fido/".
  const std::string home = fileutil::GetEnv("TAVRIX");
  return home.empty() ? ProgramDirectory() : WithSlash(home);
}

TProgramBase::TProgramBase(uint16_t flags) { StartUp(flags); }

// Runs however far StartUp got, so the shutdown steps also have to handle a start that ended
// early.
TProgramBase::~TProgramBase() { ShutDown(); }

void TProgramBase::StartUp(uint16_t flags) {
  // Until the log is open below, no sink that refers to it is installed.
  SetLogSink({});
  DebugMode = 0;
  InitStatus = InitState::Ok;
  // These defaults are set before ReadIni, which runs later.
  MaxPktSize = 1000000;
  MaxZipSize = 1000000;
  MinDiskSpace = 10000000;

  // Kept so that ShutDown can change back into it.
  StartDir = platform::CurrentDirectory();
  ProgramDir = ProgramDirectory();
  HomeDir = StartHomeDir();
  // Nothing is read from or written into a home another user may change.
  if (!HomeDir.empty() && !SafeHome()) return;
  // Armed only after the home has passed the safety check above.
  if (!HomeDir.empty()) ArmRuntimeErrorFile(HomeDir);
  SetLanguageDirectory(ProgramDir);
  // MSGID serials stay unique across runs only through their state file.
  if (!HomeDir.empty()) MsgIdSerials.SetStateDir(HomeDir);
  if (!HomeDir.empty()) PacketNameSerials.SetStateDir(HomeDir);

  // ReadIni can set Fatal without returning from here. In that case the checks below are skipped
  // because InitStatus is no longer Ok, and the return further down ends the start.
  ReadIni();
  // Stops when ReadIni refused a configuration file, or when any folder the configuration names is
  // unsafe to write into.
  if (!UnsafeConfig.empty() || !SafeWriteFolders()) return;
  // Without its configuration a run can only fail: it says where it looked
  // and ends before it writes anything there (without TAVRIX that is the
  // program's own directory).
  if (!(flags & InstallerMode) && !HomeDir.empty() && !MainConfigMissing().empty()) {
    // Code 255 marks the messages that end the start.
    MessageProc(-1, MainConfigMissing(), 255);
    InitStatus = InitState::Fatal;
    return;
  }
  // A home this user may not write would pass for a lock held by another
  // line, or for stores that another task holds.
  if (InitStatus == InitState::Ok && !HomeNotWritable().empty()) {
    MessageProc(-1, HomeNotWritable(), 255);
    InitStatus = InitState::Fatal;
  }
  // A lock held elsewhere is its own state, Locked, rather than Fatal.
  if (!(flags & InstallerMode) && InitStatus == InitState::Ok && !Lock(true))
    InitStatus = InitState::Locked;
  // Every failure above ends here, before the switches are read, the log is opened or the stores
  // are loaded.
  if (InitStatus != InitState::Ok) return;

  std::string value;
  if (fileutil::FindSwitch("Debug", value)) DebugMode = 1;
  // NoZip is set afresh on each start, while DebugMode can only be switched on here.
  NoZip = fileutil::FindSwitch("NoZip", value) ? 1 : 0;

  OpenLog();
  // The sink is installed only after OpenLog, so every message from here on can reach the log.
  SetLogSink(LogSinkOf(*this));

  if (!CheckLibraryVersions()) return;

  // A missing language file keeps its own state NoLanguageFile and ends the start. Any other store
  // failure is Fatal, except in installer mode, which goes on with whatever was loaded.
  if (LoadStores() != InitState::Ok) {
    if (InitStatus == InitState::NoLanguageFile) {
      MessageProc(-1, "Programm abgebrochen", 255);
      return;
    }
    if (!(flags & InstallerMode)) {
      MessageProc(-1, "Programm abgebrochen", 255);
      InitStatus = InitState::Fatal;
      return;
    }
  }

  // An unset budget (12 or less is not even written) would close every base
  // and packet after each message; the process's own limit tells what fits.
  if (MaxFilesOpen <= 12 && !(flags & InstallerMode))
    MaxFilesOpen = MaxFilesForLimit(platform::FileHandleLimit());
  // Above 15 handles, the process limit is raised to five more than the budget, so MaxFilesOpen
  // 100 asks for 105. A failure is reported, but the start goes on.
  if (MaxFilesOpen > 15 && !fileutil::RaiseFileHandles(MaxFilesOpen + 5))
    MessageProc(-1, "Dos-Fehler: bei MaxFiles Parameter", 4);

  if (!(flags & InstallerMode)) {
    // The work folders have to exist before the path check, which also opens the netmail folder.
    MakeWorkFolders(Paths());
    CheckPathSetup();
  }
}

void TProgramBase::ReadIni() {
  // Without a home or a program directory nothing can be read, so the start is Fatal.
  if (HomeDir.empty() || ProgramDir.empty()) {
    InitStatus = InitState::Fatal;
    return;
  }
  const std::string iniName = HomeDir + "tavrix.ini";
  // Conversion of an older tavrix.cfg happens only while tavrix.ini is absent, and the file is
  // refused when it is unsafe to read.
  if (!fileutil::FileExists(iniName) && fileutil::FileExists(HomeDir + "tavrix.cfg")) {
    if (!SafeToRead(HomeDir + "tavrix.cfg")) return;
    ConvertOldCfg();
    WriteIni();
    return;
  }
  if (DebugMode) MessageProc(0, "read " + iniName, 1);
  TIniFile ini(iniName);
  // A tavrix.ini that cannot be read as a document is reported with the reader's own text.
  if (ini.Status() != TIniStatus::Ok) {
    MessageProc(-1, ini.ErrorText(), 255);
    InitStatus = InitState::Fatal;
    return;
  }
  if (!Read(ini, HomeDir)) InitStatus = InitState::Fatal;
}

void TProgramBase::WriteIni() { Write(HomeDir + "tavrix.ini"); }

void TProgramBase::ConvertOldCfg() {
  if (ConvertOld(HomeDir)) WriteIni();
}

// The :: prefix calls the free function of the same name with this home.
std::string TProgramBase::MainConfigMissing() const { return ::MainConfigMissing(HomeDir); }

std::string TProgramBase::HomeNotWritable() const { return ::HomeNotWritable(HomeDir); }

bool TProgramBase::SafeToRead(const std::string& configFile) { return Allowed(UnsafeConfigText(configFile)); }

bool TProgramBase::SafeHome() { return Allowed(UnsafeHomeText(HomeDir)); }

bool TProgramBase::SafeWriteFolders() {
  const std::pair<const char*, const std::string&> folders[] = {
      {"LogPath", LogPath},       {"OutBound", OutBound},     {"TmpOutBound", TmpOutBound},
      {"WorkPath", WorkPath},     {"TmpInbound", TmpInbound},
  };
  // Stops at the first refused folder, checked in the order listed, so only one refusal is kept.
  for (const auto& [key, dir] : folders)
    if (!Allowed(UnsafeWriteFolderText(key, dir))) return false;
  return true;
}

// This is the shared path for every refusal: the message is reported, the text is kept in
// UnsafeConfig, and the start is marked Fatal.
bool TProgramBase::Allowed(const std::string& refusal) {
  if (refusal.empty()) return true;
  MessageProc(-1, refusal, 255);
  UnsafeConfig = refusal;
  InitStatus = InitState::Fatal;
  return false;
}

bool TProgramBase::CheckLibraryVersions() {
  struct Library {
    int32_t version;
    const char* name;
    const char* shown;
  };
  const Library libraries[] = {
      {ZNGETDLLVERSION(), "ZNLIB.DLL", "ZNLIB.DLL  Version "},
      {TXRGETDLLVERSION(), "TXRLIB.DLL", "TXRLIB.DLL Version "},
  };
  // For example, ZNLIB reporting 101 stops the check with "Wrong library version ZNLIB.DLL", and
  // TXRLIB is not checked. The versions are shown only in debug mode.
  for (const Library& lib : libraries) {
    if (lib.version < MinLibraryVersion) {
      MessageProc(-1, std::string("Wrong library version ") + lib.name, 255);
      InitStatus = InitState::Fatal;
      return false;
    }
    if (DebugMode) MessageProc(0, lib.shown + std::to_string(lib.version), 1);
  }
  return true;
}

// The stores in the home directory; a compiled link store that cannot be
// read ends the start.
int TProgramBase::CompileCheck(const std::string& source, const std::string& compiled) {
  // Passes CompileAll along with the two file names.
  return ::CompileCheck(source, compiled, CompileAll);
}

bool TProgramBase::LoadLinkIni() {
  // Each load begins with a fresh, empty collection, so a failed load leaves that collection
  // rather than the previous one.
  LinkList = std::make_unique<TLinkCollection>();
  return LinkList->LoadIni(HomeDir + "txrlink.ini");
}

bool TProgramBase::LoadLinkTxr() {
  LinkList = std::make_unique<TLinkCollection>();
  const bool loaded = LinkList->LoadTxr(HomeDir + "txrlink.txr");
  // Only a failure of the compiled link store makes the start Fatal. LoadLinkIni only returns
  // false.
  if (!loaded) InitStatus = InitState::Fatal;
  return loaded;
}

bool TProgramBase::LoadAreaIni(TLinkCollection* links) {
  AreaList = std::make_unique<TAreaCollection>();
  return AreaList->LoadIni(HomeDir + "txrarea.ini", links);
}

bool TProgramBase::LoadAreaTxr(TLinkCollection* links) {
  AreaList = std::make_unique<TAreaCollection>();
  const TAreaCollection::TxrRead read = AreaList->LoadTxr(HomeDir + "txrarea.txr", links);
  // Only a broken compiled area store is Fatal. A read that merely did not load returns false and
  // leaves InitStatus alone.
  if (read.broken) InitStatus = InitState::Fatal;
  return read.loaded;
}

void TProgramBase::SaveAreaTxr() {
  if (AreaList) AreaList->SaveTxr(HomeDir + "txrarea.txr");
}

void TProgramBase::SaveChangedStores() {
  // A partial read must not overwrite the complete files on disk.
  if (StoresIncomplete) return;
  // A text store that took what another program wrote holds more than the
  // lists: its compiled store goes, so the next start compiles the text.
  if (AreaList && AreaList->IsModified()) {
    if (AreaList->SaveIni(HomeDir + "txrarea.ini").Empty())
      SaveAreaTxr();
    else
      platform::RemoveFile(HomeDir + "txrarea.txr");
    // Runs after every save of a changed area store, whichever branch was taken.
    AutoExport();
  }
  if (LinkList && LinkList->IsModified()) {
    if (LinkList->SaveIni(HomeDir + "txrlink.ini").Empty())
      LinkList->SaveTxr(HomeDir + "txrlink.txr");
    else
      platform::RemoveFile(HomeDir + "txrlink.txr");
  }
}

void TProgramBase::ShutDown() {
  // The netmail folder is closed first, and the stores are saved while the lists still exist. Only
  // then are the lists dropped.
  CloseMsgBase(NetmailBase);
  SaveChangedStores();
  AreaList.reset();
  LinkList.reset();
  Aliases.Clear();
  UplinkList.reset();
  GroupList.reset();
  AkaList.clear();
  // Lock(false) is true without Multiline, and otherwise only when a held lock was released.
  Lock(false);
  if (!StartDir.empty()) platform::ChangeDirectory(StartDir);
  FreeLanguageTable();
  // The sink is cleared before the log closes, so nothing tries to log through a closed file.
  SetLogSink({});
  if (Log.IsOpen()) {
    Log.Close();
    // Gives back the one file that OpenLog counted in the budget.
    OpenFiles.Release(1);
  }
}

void TProgramBase::OpenLog() {
  // Does nothing when the log is already open or cannot be opened, and the budget is not touched
  // in either case.
  if (Log.IsOpen() || !Log.Open(LogPath + "TAVRIX.LOG")) return;
  OpenFiles.Hold(1);
  // A log last written on an earlier day queues the daily statistics job.
  if (Log.WrittenOnEarlierDay()) SetJob(TaskBit::DailyStatistics);
  WriteLog(LogKind::Begin, nullptr, nullptr, "");
}

void TProgramBase::WriteLog(uint16_t kind, const TLink* link, const TArea* area,
                            const std::string& text) {
  if (!Log.IsOpen()) return;
  // A repeat is mostly known before its lines are made: a scan reports its
  // area once for every message.
  const bool byKindAndText = LinesFollowFromKindAndText(kind);
  // A repeat of a kind whose lines follow from kind and text alone is only counted, and its lines
  // are never built.
  if (byKindAndText && Log.CountsRepeatOf(kind, text)) return;
  // A snapshot of the counters and state that go into the lines.
  const LogFacts facts{InitStatus, Imported, Exported, Netmails, Dupes, Bad, Loglevel, LinkList.get(), OpenFiles.Held()};
  const std::string lines = LogLines(kind, link, area, text, facts);
  // AppendReport records the kind and text, so that a later identical report counts as a repeat.
  if (byKindAndText)
    Log.AppendReport(kind, text, lines);
  else
    Log.Append(lines, kind != LogKind::Begin && kind != LogKind::Ende);
}

// Without Multiline no lock is taken.
bool TProgramBase::Lock(bool on) {
  if (!TestFlag(ProcessorFlag::Multiline)) return true;
  if (!on) return LockHandle.IsHeld() && LockHandle.Release() == 0;
  // The run lock is the file tavrix.bsy in the home.
  return TakeRunLock(LockHandle, HomeDir + "tavrix.bsy");
}

PathSetup TProgramBase::Paths() const {
  return {.HomeDir = HomeDir,
          .WorkPath = WorkPath,
          .InBound = InBound,
          .UnSecInBound = UnSecInBound,
          .LocalInbound = LocalInbound,
          .TmpInbound = TmpInbound,
          .OutBound = OutBound,
          .TmpOutBound = TmpOutBound,
          .NetmailPath = NetmailPath};
}

void TProgramBase::CheckPathSetup() {
  // The result of the path check replaces InitStatus. The callback opens the netmail folder and
  // replaces NetmailBase only when the folder opens.
  InitStatus = ::CheckPathSetup(Paths(), [this] {
    std::unique_ptr<TMsgBase> folder = OpenMsgBase(NetmailBaseTyp, NetmailPath, 0);
    if (!folder) return false;
    CloseMsgBase(NetmailBase);
    NetmailBase = std::move(folder);
    NetmailBase->SetDefaultZone(DefaultZone);
    return true;
  });
}

// For example SetJob(0x88000) switches on debug mode and adds only 0x8000 to TaskMask.
void TProgramBase::SetJob(uint32_t bits) {
  if (bits & TaskBit::DebugSwitch) {
    DebugMode = 1;
    bits &= ~TaskBit::DebugSwitch;
  }
  TaskMask |= bits;
}

// Hands out the lowest pending bit and clears it. With TaskMask 0x8004 the calls give 0x4, then
// 0x8000, then 0.
uint32_t TProgramBase::NextJob() {
  for (uint32_t bit = 0; bit <= HighestTaskBit; ++bit) {
    const uint32_t mask = uint32_t{1} << bit;
    if (TaskMask & mask) {
      ClearJob(mask);
      return mask;
    }
  }
  return 0;
}

void TProgramBase::ClearJob(uint32_t bits) { TaskMask &= ~bits; }

void TProgramBase::ClearJobs() { TaskMask = 0; }

// Gives null when no area list is loaded.
TArea* TProgramBase::FindArea(const std::string& tag) { return AreaList ? AreaList->Find(tag) : nullptr; }

TArea* TProgramBase::FindAreaByNr(uint16_t nr) {
  // Number 0 never matches. The scan returns the first area with that number.
  if (nr == 0 || !AreaList) return nullptr;
  for (const auto& area : AreaList->Items)
    if (area->Rec.Nr == nr) return area.get();
  return nullptr;
}

TLink* TProgramBase::FindLink(const TNodeAddr& addr) {
  return LinkList ? LinkList->FindLink(addr) : nullptr;
}

// Always null here.
TLink* TProgramBase::ReservedLookup(const TNodeAddr&) { return nullptr; }

// Called when too many files are open: the newest links give back their
// open outbound packets first.
int TProgramBase::CloseLinkPackets(const TLink* except, int max) {
  // The last argument is true whenever the link packets are not batched.
  return LinkList ? LinkList->ClosePackets(except, max, !BatchedLinkPackets) : 0;
}

TLink::Loss TProgramBase::FlushLinkPackets() {
  // The losses of every link are added together.
  TLink::Loss lost;
  if (LinkList)
    for (const auto& link : LinkList->Items) lost.Add(link->FlushPacket());
  return lost;
}

int TProgramBase::CloseAreaBases(const TArea* except, int max) {
  return AreaList ? AreaList->CloseBases(except, max, Boards()) : 0;
}

void TProgramBase::FreeFilesFor(const TLink& opening) {
  FreeFilesForPacket(opening, {AreaList.get(), Boards(), LinkList.get(), !BatchedLinkPackets},
                     MaxFilesOpen, OpenFiles);
}

LinkPacketOut TProgramBase::PacketOut() {
  // New packets go to TmpOutBound when it is set, otherwise to OutBound.
  return {TmpOutBound.empty() ? OutBound : TmpOutBound,
          MaxPktSize,
          MaxFilesOpen,
          OpenFiles,
          *this,
          BatchedLinkPackets,
          BufferedLinkPackets,
          ForwardMark,
          PacketNameSerials,
          Aborted,
          ExportWatcher};
}

LinkArcmailOut TProgramBase::ArcmailOut() {
  return {MailerStyle() == BinkleyStyle,
          OutBound,
          MainZone(),
          MaxZipSize,
          HoldDays,
          AkaList,
          NetmailBase.get(),
          MsgIdSerials,
          HomeDir + "packlst.txr",
          [this](int16_t type, bool isList, const std::string& archive, const std::string& files) {
            // Bundles made for a link keep their input files (false).
            return PackFiles(type, isList, archive, files, false);
          },
          [this](const std::string& archive, const std::string& toName, const TNodeAddr& dest,
                 const TNodeAddr& orig, uint8_t flavour) {
            return ArcmailNotice(archive, toName, dest, orig, flavour);
          },
          [this](const TLink& held) { WriteLog(LogKind::OldArcm, &held, nullptr, ""); }};
}

std::string TProgramBase::OutboundName(const TNodeAddr& Addr, const std::string& Ext,
                                       bool MakeDirs) {
  return OutboundFileName(OutBound, MainZone(), Addr, Ext, MakeDirs);
}

bool TProgramBase::FileContainsText(const std::string& FileName, const std::string& Text) {
  return FloListsFile(FileName, Text);
}

bool TProgramBase::WriteFlo(const std::string& FileName, const TNodeAddr& Addr, uint8_t Flavour,
                            uint8_t Action) {
  return ::WriteFlo(OutBound, MainZone(), FileName, Addr, Flavour, Action);
}

bool TProgramBase::ArcmailNotice(const std::string& FileName, const std::string& ToName,
                                 const TNodeAddr& Dest, const TNodeAddr& Orig, uint8_t Flavour) {
  return AnnounceBundle(NetmailBase, *this, MsgIdSerials, FileName, ToName, Dest, Orig, Flavour);
}

bool TProgramBase::GetAka(int N, TNodeAddr& Addr) const { return ::GetAka(AkaList, N, Addr); }

bool TProgramBase::AddAka(const TNodeAddr& Addr) { return ::AddAka(AkaList, Addr); }

uint16_t TProgramBase::AkaCount() const { return static_cast<uint16_t>(AkaList.size()); }

bool TProgramBase::IsOwnAka(const TNodeAddr& Addr) const { return ::IsOwnAka(AkaList, Addr); }

bool TProgramBase::FindBestAka(const TNodeAddr& Addr, TNodeAddr& Aka) const {
  return ::FindBestAka(AkaList, Addr, Aka);
}

void TProgramBase::ReadZipIni() {
  const std::string fileName = HomeDir + "txrzip.ini";
  // An unsafe txrzip.ini leaves an empty packer table. SafeToRead has already made the start
  // Fatal.
  if (platform::PathExists(fileName) && !SafeToRead(fileName)) {
    PackerTable = PackerTables{};
    return;
  }
  PackerDirs dirs{PackerPath, Os2PackerPath, WinPackerPath};
  if (!LoadPackerStore(HomeDir, PackerTable, dirs)) InitStatus = InitState::Fatal;
  // The directories from the store are taken even when the load failed.
  PackerPath = dirs.PackerPath;
  Os2PackerPath = dirs.Os2PackerPath;
  WinPackerPath = dirs.WinPackerPath;
}

void TProgramBase::WriteZipIni() {
  SavePackerStore(HomeDir, PackerTable, {PackerPath, Os2PackerPath, WinPackerPath});
}

void TProgramBase::DefaultPackers() { PackerTable = DefaultPackerTables(PackerPath); }

std::vector<std::string> TProgramBase::BuildPackerCommand(int N, const std::string& Archive,
                                                          const std::string& FilesOrPath,
                                                          bool IsList, bool Add) const {
  return ::BuildPackerCommand(PackerTable, PackerPath, N, Archive, FilesOrPath, IsList, Add);
}

std::vector<std::string> TProgramBase::PackerFor(const std::string& Archive,
                                                 const std::string& FilesOrPath, bool IsList,
                                                 bool Add) const {
  return ::PackerFor(PackerTable, PackerPath, Archive, FilesOrPath, IsList, Add);
}

int16_t TProgramBase::PackFiles(int16_t Packer, bool IsList, const std::string& Archive,
                                const std::string& Files, bool EraseInputs) {
  return PackWithArchiver(Archivers(), Packer, IsList, Archive, Files, EraseInputs);
}

int16_t TProgramBase::UnpackArchive(const std::string& TargetDir, const std::string& Archive) {
  return UnpackWithArchiver(Archivers(), TargetDir, Archive);
}

ArchiverSetup TProgramBase::Archivers() {
  return {PackerTable, PackerPath, PackerTimeLimit, UnpackLimitBytes(),
          [this](const std::string& line) { WriteLog(LogKind::Entpacke, nullptr, nullptr, line); },
          InitStatus};
}

// The alias file, read only when it exists.
void TProgramBase::ReadAliasCfg() {
  // An alias keeps its area only when FindArea knows the tag, so the area list must be loaded
  // first or every area is dropped.
  Aliases.Read(HomeDir + "txralias.cfg", [this](const std::string& tag) { return FindArea(tag) != nullptr; });
}

void TProgramBase::WriteAliasCfg() { Aliases.Write(HomeDir + "txralias.cfg"); }

uint8_t TProgramBase::AliasCount() const { return static_cast<uint8_t>(Aliases.Count()); }

std::string TProgramBase::GetAliasName(int N) const { return Aliases.Name(N); }

std::string TProgramBase::GetAliasArea(int N) const { return Aliases.Area(N); }

std::string TProgramBase::FindAlias(const std::string& Name) const { return Aliases.Find(Name); }

bool TProgramBase::AddAlias(const std::string& Name, const std::string& Area) {
  return Aliases.Add(Name, Area, [this](const std::string& tag) { return FindArea(tag) != nullptr; });
}

// A store file that is no INI document ends the start.
void TProgramBase::ReadGroupIni() {
  if (!LoadGroupStore(GroupList, HomeDir)) InitStatus = InitState::Fatal;
}

void TProgramBase::WriteGroupIni() { SaveGroupStore(GroupList.get(), HomeDir); }

std::string TProgramBase::GetGroupName(char Letter) {
  // Calls ReadGroupIni on every call, and that call reads only while no group list exists yet.
  ReadGroupIni();
  return GroupList->NameOf(Letter);
}

void TProgramBase::ReadUplinkIni() {
  if (!LoadUplinkStore(UplinkList, HomeDir)) InitStatus = InitState::Fatal;
}

void TProgramBase::WriteUplinkIni() { SaveUplinkStore(UplinkList.get(), HomeDir); }

AreaListPlaces TProgramBase::ListPlaces() const { return ListPlacesOf(*this, NetmailBase.get()); }

void TProgramBase::ExportAreasBbs(const std::string& FileName, const AreaRefs& Areas) {
  WriteAreasBbs(FileName, Areas);
}

void TProgramBase::ExportTimEd(const std::string& FileName, const AreaRefs& Areas) {
  WriteTimEdAreas(FileName, Areas, ListPlaces());
}

void TProgramBase::ExportGoldEd(const std::string& FileName, const AreaRefs& Areas) {
  WriteGoldEdAreas(FileName, Areas, ListPlaces());
}

void TProgramBase::ExportGoldEd25(const std::string& FileName, const AreaRefs& Areas) {
  WriteGoldEd25Areas(FileName, Areas, ListPlaces());
}

void TProgramBase::ExportSquish(const std::string& FileName, const AreaRefs& Areas) {
  WriteSquishAreas(FileName, Areas);
}

void TProgramBase::AutoExport() {
  // The pointers collected here stay valid only while AreaList holds its items.
  if (!AreaList) return;
  AreaRefs areas;
  for (const auto& area : AreaList->Items) areas.push_back(area.get());
  AutoExportAreaLists(*this, areas, ListPlaces());
}

std::unique_ptr<std::vector<std::string>> FindPackets(
    const std::string& dir, std::unique_ptr<std::vector<std::string>> list) {
  // An empty dir gives back list unchanged, even when list is null.
  if (dir.empty()) return list;
  for (const platform::FileInfo& entry : platform::ListDirectory(dir + "*.PKT")) {
    // Names of 3 characters or fewer are skipped.
    if (entry.name.size() <= 3) continue;
    // The list is created only for the first name, so null comes back when nothing was found and
    // no list was given.
    if (!list) list = std::make_unique<std::vector<std::string>>();
    const std::string name = dir + entry.name;
    // The sorted insert keeps the order and skips a name that is already there. For example,
    // adding B.PKT to {A.PKT, C.PKT} puts it between them, and a second A.PKT is not added.
    auto pos = std::lower_bound(list->begin(), list->end(), name);
    if (pos == list->end() || *pos != name) list->insert(pos, name);
  }
  return list;
}
