#pragma once
// TProgramBase: the object every program builds. Its constructor is the
// start-up sequence (home directory, tavrix.ini, lock, log, library check,
// stores, file-handle limit, path check); its destructor the orderly
// shutdown that saves what changed. In between it owns the configuration.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/locks.h"
#include "shared/fileio/base_globals.h"
#include "shared/config/area_collection.h"
#include "shared/config/board_dirs.h"
#include "shared/config/external_packer.h"
#include "shared/config/link_collection.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/packer_table.h"
#include "shared/config/group_record.h"
#include "shared/config/uplink.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgid_serial.h"
#include "support/znlib/nodeaddr.h"

// Constructor flag of the configuration and installation programs: no lock,
// no path check, and store errors do not end the start.
inline constexpr uint16_t InstallerMode = 0x10;

// Outcomes of the start-up sequence (InitStatus), numbered as the ENDE line
// of the log shows them.
enum class InitState : int16_t {
  Ok = 0,
  NoLanguageFile = -1,
  NoNetmailFolder = -5,
  // The cleaner's command line names no command.
  NoCommand = -9,
  MailerError = -16,
  PathError = -17,
  UnzipError = -19,
  Locked = -777,
  Fatal = -999,
};

// The name of a status as the ENDE line shows it; empty for other values.
std::string InitStatusName(InitState status);

// First argument of WriteLog.
namespace LogKind {
inline constexpr uint16_t Begin = 1;
inline constexpr uint16_t Ende = 2;
inline constexpr uint16_t Statistik = 4;
inline constexpr uint16_t Befehl = 6;
inline constexpr uint16_t PktPwdError = 7;
inline constexpr uint16_t Entpacke = 10;
inline constexpr uint16_t PktDestErr = 15;
inline constexpr uint16_t PktOrigErr = 16;
inline constexpr uint16_t DosError = 17;
inline constexpr uint16_t Duper = 19;
inline constexpr uint16_t OldArcm = 21;
inline constexpr uint16_t SendRule = 22;
inline constexpr uint16_t AreaMgr = 23;
inline constexpr uint16_t Debug = 98;
inline constexpr uint16_t Comment = 99;
inline constexpr uint16_t Error = 100;
}  // namespace LogKind

namespace TaskBit {
inline constexpr uint32_t DailyStatistics = 0x8000;
// Not a task: SetJob turns it into debug mode.
inline constexpr uint32_t DebugSwitch = 0x80000;
}  // namespace TaskBit

class TIniFile;

// The areas an area-list export writes, in the order given; the areas stay
// owned by their list.
using AreaRefs = std::vector<const TArea*>;

class TProgramBase {
 public:
  // The start-up sequence; read InitStatus afterwards.
  explicit TProgramBase(uint16_t flags = 0);
  virtual ~TProgramBase();
  TProgramBase(const TProgramBase&) = delete;
  TProgramBase& operator=(const TProgramBase&) = delete;

  // Directories end in '/'.
  std::string InBound, UnSecInBound, LocalInbound, TmpInbound, OutBound, TmpOutBound;
  std::string HMBPath, EzyMsgBase, WorkPath, LogPath, SemaphorePath;
  std::string EchoTossLog, JamLog, ImportLog;
  std::string MailerPath, MailBoxPath, PackerPath, Os2PackerPath, WinPackerPath;
  std::string AreasBbs, TimEdCfg, GoldEdCfg, SquishCfg;
  uint16_t HoldDays = 0, DupeDays = 0, MaxTime = 0;
  uint32_t ProcessorFlags = 0;
  uint32_t AreaMgrFlags = 0;
  uint16_t MailerType = 0, MailboxType = 0;
  uint8_t Debug = 0;
  uint16_t Loglevel = 0;
  uint8_t NoZip = 0;
  uint16_t MaxFilesOpen = 0;
  // The files this run holds open, counted against MaxFilesOpen; it comes
  // before the areas and links, whose open bases and packets hold files in it.
  TOpenFileBudget OpenFiles;
  int32_t MaxMsgSize = 0, MaxPktSize = 0, MaxZipSize = 0, MinDiskSpace = 0;
  // Buffer size of the messages the run makes: MsgBufSizeFor(MaxMsgSize)
  // once the main configuration is read.
  int32_t MsgBufSize = kDefaultMsgBufSize;
  // What an inbound bundle may unpack to (KB) and how many commands one
  // area-manager request may give; 0 takes the defaults below.
  int32_t MaxUnpackSize = 0, MaxMgrCommands = 0;
  // Real ARCmail bundles unpack to a few MB at most; tens of MB leave room.
  static constexpr int32_t DefaultMaxUnpackSize = 64 * 1024;  // 64 MB
  // What an inbound bundle may unpack to, in bytes.
  int64_t UnpackLimitBytes() const;
  // Seconds an archiver may run before it is killed as hung.
  int PackerTimeLimit = kPackerTimeLimit;
  static constexpr int32_t DefaultMaxMgrCommands = 100;
  char NetmailBaseTyp = 0;
  std::string NetmailPath;
  int32_t DupeMaxSaveDays = 0, DupeMaxSaveMsgs = 0;
  uint16_t DefaultZone = 0;
  std::string SentArea;
  // The system operator's name: sender of the relink requests.
  std::string SysopName;
  InitState InitStatus = InitState::Ok;
  std::string HomeDir, StartDir, ProgramDir;
  PackerTables PackerTable{};  // generic, OS2_ and WIN_ variants
  std::string AreaExportName, AreaExportFileName, AreaExportTemplate;
  std::vector<TNodeAddr> AkaList;  // the first is the main address
  std::unique_ptr<TAreaCollection> AreaList;
  std::unique_ptr<TLinkCollection> LinkList;
  std::unique_ptr<TUplinkList> UplinkList;
  std::unique_ptr<TGroupList> GroupList;
  std::unique_ptr<TMsgBase> NetmailBase;
  // The numbers the links' outbound packets are named with, kept across
  // runs in the home.
  TMsgIdSerials PacketNameSerials{"txrpktnr.dat"};
  // The serials of the MSGIDs the run writes, kept across runs in the home.
  TMsgIdSerials MsgIdSerials;
  bool CompileAll = false;
  // Set when a store failed to load: what was read is partial, so the
  // shutdown writes no store from it.
  bool StoresIncomplete = false;
  bool Aborted = false;
  // Set while a toss writes the link packets in batches: a forwarded message
  // waits in its link's buffer until the toss flushes the link packets at
  // the end of the batch (FlushLinkPackets), and the toss syncs the file
  // systems of the outbound before it erases any inbound packet, so closing
  // a link packet needs no fsync. ForwardMark numbers the message being
  // forwarded in its batch, so that a flush that failed tells from which
  // message on forwards were lost.
  bool BatchedLinkPackets = false;
  // Set while a scan buffers the link packets as a batched toss does; the
  // scan makes them durable by closing them, each with its fsync.
  bool BufferedLinkPackets = false;
  int64_t ForwardMark = -1;
  uint32_t Exported = 0, Imported = 0, Dupes = 0, Netmails = 0, Bad = 0;
  bool LogOpen = false;
  uint32_t TaskMask = 0;
  std::vector<std::string> AliasNames;  // upper case, at most 100
  std::vector<std::string> AliasAreas;  // tag of each alias, or empty

  // 1: the compiled store must be rebuilt from the text file; 0: current;
  // -1: the text file is missing.
  virtual int CompileCheck(const std::string& source, const std::string& compiled);
  virtual void OpenLog();
  virtual InitState LoadStores();
  // The language texts: txrlng.cfg where the shipped files lie, compiled
  // when its compiled form is not current; InitStatus NoLanguageFile when
  // there is none.
  void LoadLanguage();
  virtual void SetJob(uint32_t bits);
  virtual uint32_t NextJob();
  virtual void ClearJob(uint32_t bits);
  virtual void ClearJobs();
  virtual bool Lock(bool on);
  virtual void CheckPathSetup();
  virtual uint16_t MailerStyle();
  virtual void WriteIni();
  virtual void ReadIni();
  // When HomeDir holds no tavrix.ini: the text that says so, naming the
  // directory and where it came from (TAVRIX or the program directory);
  // '' when the file is there.
  std::string MainConfigMissing() const;
  // Why the home directory cannot take the log, the stores and the lock: it
  // exists but this user may not write it; '' when it can.
  std::string HomeNotWritable() const;
  virtual void DefaultPackers();
  virtual void ReadZipIni();
  virtual void WriteZipIni();
  virtual bool LoadLinkIni();
  virtual bool LoadLinkTxr();
  virtual bool LoadAreaIni(TLinkCollection* links);
  virtual bool LoadAreaTxr(TLinkCollection* links);
  virtual void SaveAreaTxr();
  // Writes the area and link stores that changed (text store, compiled
  // store, the area exports); the shutdown does it for what changes after.
  void SaveChangedStores();
  virtual void ReadAkaCfg();
  // The alias file (program_aliases.cpp); read only when it exists.
  virtual void ReadAliasCfg();
  virtual void WriteAliasCfg();
  // The uplinks (uplink.h) and groups (group_record.h); each read only while
  // its list does not exist.
  virtual void ReadOldUplinkCfg();
  virtual void ReadUplinkIni();
  virtual void WriteUplinkIni();
  virtual void ReadGroupIni();
  virtual void WriteGroupIni();
  // The area lists of other programs (area_exports.cpp): each writes FileName
  // anew from Areas and does nothing without a file name; AREAS.BBS also
  // nothing for no areas.
  virtual void ExportAreasBbs(const std::string& FileName, const AreaRefs& Areas);
  virtual void ExportTimEd(const std::string& FileName, const AreaRefs& Areas);
  virtual void ExportGoldEd(const std::string& FileName, const AreaRefs& Areas);
  virtual void ExportGoldEd25(const std::string& FileName, const AreaRefs& Areas);
  virtual void ExportSquish(const std::string& FileName, const AreaRefs& Areas);
  // The exports whose AutoExport switch is set and whose target is named,
  // from the whole area list; run after a changed area store was saved.
  virtual void AutoExport();
  virtual TLink* FindLink(const TNodeAddr& addr);
  virtual TLink* ReservedLookup(const TNodeAddr& addr);
  virtual int CloseLinkPackets(const TLink* except, int max);
  // Hands what waits in the links' packet buffers to the packet files;
  // gives what the links lost since the last flush (TLink::FlushPacket).
  TLink::Loss FlushLinkPackets();
  virtual int CloseAreaBases(const TArea* except, int max);
  virtual bool TestFlag(uint32_t mask);
  virtual void SetFlag(uint32_t mask, bool on);
  virtual bool TestMgrFlag(uint32_t mask);
  virtual void SetMgrFlag(uint32_t mask, bool on);
  // The description of the group with that letter; '' when there is none.
  virtual std::string GetGroupName(char Letter);
  // Aliases 1..AliasCount(); names upper case, areas '' when none.
  virtual uint8_t AliasCount() const;
  virtual std::string GetAliasName(int N) const;
  virtual std::string GetAliasArea(int N) const;
  // The area of the last alias with that name (any case); '' when none.
  virtual std::string FindAlias(const std::string& Name) const;
  // False for an empty name or when all 100 aliases are taken; an area the
  // area list does not know is reported and left out.
  virtual bool AddAlias(const std::string& Name, const std::string& Area);
  virtual void ConvertOldCfg();

  // One or more log lines of the given LogKind; nothing while the log is closed.
  void WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text);
  TArea* FindArea(const std::string& tag);
  TArea* FindAreaByNr(uint16_t nr);
  // The outbound file name of Addr with extension Ext (outbound_names.h).
  std::string OutboundName(const TNodeAddr& Addr, const std::string& Ext, bool MakeDirs);
  // Lists FileName in the node's flow file of that flavour, once, under the
  // node's busy file; false when FileName is missing or the node is busy.
  bool WriteFlo(const std::string& FileName, const TNodeAddr& Addr, uint8_t Flavour,
                uint8_t Action);
  // Whether the flow file FileName lists the file Text (FloListsFile).
  bool FileContainsText(const std::string& FileName, const std::string& Text);
  // A file-attach netmail from "ARCmail" for FileName in the netmail folder.
  bool ArcmailNotice(const std::string& FileName, const std::string& ToName,
                     const TNodeAddr& Dest, const TNodeAddr& Orig, uint8_t Flavour);
  // The own addresses (own_addresses.h, best_aka.h).
  bool GetAka(int N, TNodeAddr& Addr) const;
  bool AddAka(const TNodeAddr& Addr);
  uint16_t AkaCount() const;
  bool IsOwnAka(const TNodeAddr& Addr) const;
  bool FindBestAka(const TNodeAddr& Addr, TNodeAddr& Aka) const;
  // The zone of the main address, 0 without own addresses.
  uint16_t MainZone() const;
  // The board directories (HMBPath, EzyMsgBase), valid while they are unchanged.
  BoardDirs Boards() const { return {HMBPath, EzyMsgBase}; }
  // The command words for archive type N from the packer table (packer_table.h).
  std::vector<std::string> BuildPackerCommand(int N, const std::string& Archive,
                                              const std::string& FilesOrPath, bool IsList,
                                              bool Add) const;
  // The same for the type that the archive's first bytes show.
  std::vector<std::string> PackerFor(const std::string& Archive, const std::string& FilesOrPath,
                                     bool IsList, bool Add) const;
  // The archivers of the packer table run (external_packer.h): PackFiles
  // with archive type Packer (below 1 starts nothing), UnpackArchive with
  // the type the archive shows, logged as ENTPACKE. An archiver that fails
  // sets InitStatus UnzipError, so the run's end line shows it.
  int16_t PackFiles(int16_t Packer, bool IsList, const std::string& Archive,
                    const std::string& Files, bool EraseInputs = true);
  int16_t UnpackArchive(const std::string& TargetDir, const std::string& Archive);

  platform::File LogFile;
  // The lines last written to the log and how often they came again since.
  std::string LastLogLines;
  uint32_t LogRepeats = 0;
  // The lock file while this process holds it.
  platform::LockFile LockHandle;

 private:
  void StartUp(uint16_t flags);
  void ShutDown();
  bool CheckLibraryVersions();
  void ReadOwnAddresses(TIniFile& ini);
  // Writes the last log lines once more with the number of times they came
  // again since, if they did.
  void FlushLogRepeats();
  std::string LogTag(const std::string& tag) const;
};

// The names of every "*.PKT" file of dir, as dir + name, added to list (a
// sorted list without doubles, created when needed). An empty dir leaves
// list as it is.
std::unique_ptr<std::vector<std::string>> FindPackets(
    const std::string& dir, std::unique_ptr<std::vector<std::string>> list);
