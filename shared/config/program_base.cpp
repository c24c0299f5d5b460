#include "shared/config/program_base.h"

#include "shared/config/file_budget.h"

#include <algorithm>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/environment.h"
#include "shared/fileio/command_switch.h"
#include "shared/fileio/process_util.h"
#include "shared/config/language_table.h"
#include "shared/config/mailer_types.h"
#include "shared/fileio/message_proc.h"
#include "shared/config/runtime_error_file.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgid_serial.h"
#include "support/txrlib/txrversion.h"
#include "support/znlib/znstring.h"
#include "support/znlib/znversion.h"

namespace {

constexpr int32_t MinLibraryVersion = 102;
constexpr uint32_t HighestTaskBit = 30;

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The default message procedure logs through the base's log and stops the
// base's run when the user asks.
TLogSink LogSinkOf(TProgramBase& base) {
  TLogSink sink;
  sink.level = [&base] { return base.Loglevel; };
  sink.write = [&base](LogReport kind, const std::string& text) {
    const uint16_t logKind = kind == LogReport::Error   ? LogKind::Error
                             : kind == LogReport::Debug ? LogKind::Debug
                                                        : LogKind::Comment;
    base.WriteLog(logKind, nullptr, nullptr, text);
  };
  sink.stop = [&base] {
    if (base.Aborted) return false;
    base.Aborted = true;
    base.ClearJobs();
    return true;
  };
  return sink;
}

}  // namespace

TProgramBase::TProgramBase(uint16_t flags) { StartUp(flags); }

TProgramBase::~TProgramBase() { ShutDown(); }

void TProgramBase::StartUp(uint16_t flags) {
  SetLogSink({});
  DebugMode = 0;
  InitStatus = InitState::Ok;
  MaxPktSize = 1000000;
  MaxZipSize = 1000000;
  MinDiskSpace = 10000000;

  StartDir = platform::CurrentDirectory();
  const std::string exe = platform::ExecutablePath();
  if (!exe.empty()) ProgramDir = WithSlash(exe.substr(0, exe.rfind('/') + 1));
  const std::string home = fileutil::GetEnv("TAVRIX");
  HomeDir = home.empty() ? ProgramDir : WithSlash(home);
  if (!HomeDir.empty()) ArmRuntimeErrorFile(HomeDir);
  SetLanguageDirectory(ProgramDir);
  // MSGID serials stay unique across runs only through their state file.
  if (!HomeDir.empty()) MsgIdSerials.SetStateDir(HomeDir);
  if (!HomeDir.empty()) PacketNameSerials.SetStateDir(HomeDir);

  ReadIni();
  // Without its configuration a run can only fail: it says where it looked
  // and ends before it writes anything there (without TAVRIX that is the
  // program's own directory).
  if (!(flags & InstallerMode) && !HomeDir.empty() && !MainConfigMissing().empty()) {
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
  if (!(flags & InstallerMode) && InitStatus == InitState::Ok && !Lock(true))
    InitStatus = InitState::Locked;
  if (InitStatus != InitState::Ok) return;

  std::string value;
  if (fileutil::FindSwitch("Debug", value)) DebugMode = 1;
  NoZip = fileutil::FindSwitch("NoZip", value) ? 1 : 0;

  OpenLog();
  SetLogSink(LogSinkOf(*this));

  if (!CheckLibraryVersions()) return;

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
  if (MaxFilesOpen > 15 && !fileutil::RaiseFileHandles(MaxFilesOpen + 5))
    MessageProc(-1, "Dos-Fehler: bei MaxFiles Parameter", 4);

  if (!(flags & InstallerMode)) CheckPathSetup();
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

void TProgramBase::SaveChangedStores() {
  if (StoresIncomplete) return;
  if (AreaList && AreaList->IsModified()) {
    AreaList->SaveIni(HomeDir + "txrarea.ini");
    SaveAreaTxr();
    AutoExport();
  }
  if (LinkList && LinkList->IsModified()) {
    LinkList->SaveIni(HomeDir + "txrlink.ini");
    LinkList->SaveTxr(HomeDir + "txrlink.txr");
  }
}

void TProgramBase::ShutDown() {
  CloseMsgBase(NetmailBase);
  SaveChangedStores();
  AreaList.reset();
  LinkList.reset();
  AliasNames.clear();
  AliasAreas.clear();
  UplinkList.reset();
  GroupList.reset();
  AkaList.clear();
  Lock(false);
  if (!StartDir.empty()) platform::ChangeDirectory(StartDir);
  FreeLanguageTable();
  SetLogSink({});
  if (LogOpen) {
    FlushLogRepeats();
    LogFile.Close();
    OpenFiles.Release(1);
    LogOpen = false;
  }
}

uint16_t TProgramBase::MailerStyle() { return MailerType & (FrontdoorStyle | BinkleyStyle); }

void TProgramBase::SetJob(uint32_t bits) {
  if (bits & TaskBit::DebugSwitch) {
    DebugMode = 1;
    bits &= ~TaskBit::DebugSwitch;
  }
  TaskMask |= bits;
}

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

bool TProgramBase::TestFlag(uint32_t mask) { return (ProcessorFlags & mask) != 0; }

void TProgramBase::SetFlag(uint32_t mask, bool on) {
  ProcessorFlags = on ? (ProcessorFlags | mask) : (ProcessorFlags & ~mask);
}

bool TProgramBase::TestMgrFlag(uint32_t mask) { return (AreaMgrFlags & mask) != 0; }

void TProgramBase::SetMgrFlag(uint32_t mask, bool on) {
  AreaMgrFlags = on ? (AreaMgrFlags | mask) : (AreaMgrFlags & ~mask);
}

TArea* TProgramBase::FindArea(const std::string& tag) { return AreaList ? AreaList->Find(tag) : nullptr; }

TArea* TProgramBase::FindAreaByNr(uint16_t nr) {
  if (nr == 0 || !AreaList) return nullptr;
  for (const auto& area : AreaList->Items)
    if (area->Rec.Nr == nr) return area.get();
  return nullptr;
}

TLink* TProgramBase::FindLink(const TNodeAddr& addr) {
  return LinkList ? LinkList->FindLink(addr) : nullptr;
}

TLink* TProgramBase::ReservedLookup(const TNodeAddr&) { return nullptr; }

// Called when too many files are open: the newest links give back their
// open outbound packets first.
int TProgramBase::CloseLinkPackets(const TLink* except, int max) {
  if (!LinkList || LinkList->Items.empty()) return 0;
  if (max <= 0) max = static_cast<int>(LinkList->Items.size());
  int count = 0;
  for (auto it = LinkList->Items.rbegin(); it != LinkList->Items.rend() && count <= max; ++it) {
    if (it->get() != except && (*it)->ClosePacket(!BatchedLinkPackets)) ++count;
  }
  return count;
}

TLink::Loss TProgramBase::FlushLinkPackets() {
  TLink::Loss lost;
  if (LinkList)
    for (const auto& link : LinkList->Items) lost.Add(link->FlushPacket());
  return lost;
}

int TProgramBase::CloseAreaBases(const TArea* except, int max) {
  return AreaList ? AreaList->CloseBases(except, max, Boards()) : 0;
}

std::unique_ptr<std::vector<std::string>> FindPackets(
    const std::string& dir, std::unique_ptr<std::vector<std::string>> list) {
  if (dir.empty()) return list;
  for (const platform::FileInfo& entry : platform::ListDirectory(dir + "*.PKT")) {
    if (entry.name.size() <= 3) continue;
    if (!list) list = std::make_unique<std::vector<std::string>>();
    const std::string name = dir + entry.name;
    auto pos = std::lower_bound(list->begin(), list->end(), name);
    if (pos == list->end() || *pos != name) list->insert(pos, name);
  }
  return list;
}
