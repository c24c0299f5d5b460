#pragma once
// TProgramBase: the object every program builds. Its constructor is the
// start-up sequence (home directory, tavrix.ini, lock, log, library check,
// stores, file-handle limit, path check; store_loading.cpp); its destructor
// the orderly shutdown that saves what changed. In between it holds the
// settings (TMainConfig) and the stores, and its methods hand the work to
// the units that do it:
//   tavrix.ini, tavrix.cfg        main_config.h
//   log                           log_file.h, log_lines.h
//   lock, path check              run_lock.h, path_check.h
//   compiled stores               compiled_store.h, area_collection.h,
//                                 link_collection.h
//   own addresses                 own_addresses.h, best_aka.h
//   aliases, groups, uplinks      alias_list.h, group_record.h, uplink.h
//   archivers                     packer_table.h, external_packer.h,
//                                 archiver_runs.h
//   outbound, flow files, notice  outbound_names.h, flow_file.h,
//                                 arcmail_notice.h
//   area lists of other programs  area_exports.h
//   what a link needs             link_outbound.h (PacketOut, ArcmailOut),
//                                 file_reclaim.h (FreeFilesFor)
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/locks.h"
#include "shared/fileio/base_globals.h"
#include "shared/config/alias_list.h"
#include "shared/config/archiver_runs.h"
#include "shared/config/area_exports.h"
#include "shared/config/area_collection.h"
#include "shared/config/board_dirs.h"
#include "shared/config/external_packer.h"
#include "shared/config/link_collection.h"
#include "shared/config/link_outbound.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/packer_table.h"
#include "shared/config/path_check.h"
#include "shared/config/group_record.h"
#include "shared/config/init_state.h"
#include "shared/config/log_file.h"
#include "shared/config/log_lines.h"
#include "shared/config/main_config.h"
#include "shared/config/uplink.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgid_serial.h"
#include "support/znlib/nodeaddr.h"

// Constructor flag of the configuration and installation programs: no lock,
// no path check, and store errors do not end the start.
inline constexpr uint16_t InstallerMode = 0x10;

// The directory of the running program, with its '/'; '' when unknown.
std::string ProgramDirectory();
// The home a program starts in: TAVRIX, without it the program's own
// directory; with its '/', '' when neither is known.
std::string StartHomeDir();

namespace TaskBit {
inline constexpr uint32_t DailyStatistics = 0x8000;
// Not a task: SetJob turns it into debug mode.
inline constexpr uint32_t DebugSwitch = 0x80000;
}  // namespace TaskBit

class TProgramBase : public TMainConfig, private TFileReclaimer {
 public:
  // The start-up sequence; read InitStatus afterwards.
  explicit TProgramBase(uint16_t flags = 0);
  virtual ~TProgramBase();
  TProgramBase(const TProgramBase&) = delete;
  TProgramBase& operator=(const TProgramBase&) = delete;

  // The archivers' directories (txrzip.ini); they end in '/'.
  std::string PackerPath, Os2PackerPath, WinPackerPath;
  // Seconds an archiver may run before it is killed as hung.
  int PackerTimeLimit = kPackerTimeLimit;
  // The files this run holds open, counted against MaxFilesOpen; it comes
  // before the areas and links, whose open bases and packets hold files in it.
  TOpenFileBudget OpenFiles;
  InitState InitStatus = InitState::Ok;
  // Why a configuration file was refused as unsafe (SafeToRead); '' when none was.
  std::string UnsafeConfig;
  std::string HomeDir, StartDir, ProgramDir;
  PackerTables PackerTable{};  // generic, OS2_ and WIN_ variants
  std::unique_ptr<TAreaCollection> AreaList;
  std::unique_ptr<TLinkCollection> LinkList;
  std::unique_ptr<TUplinkList> UplinkList;
  std::unique_ptr<TGroupList> GroupList;
  std::unique_ptr<TMsgBase> NetmailBase;
  // The numbers the links' outbound packets are named with, kept across
  // runs in the home. They run with the time of day in hundredths of a
  // second: a minute of them is reserved at once, so a run that names
  // packets for a while rewrites and flushes the file once a minute, not
  // with each new packet.
  TMsgIdSerials PacketNameSerials{"txrpktnr.dat", 60 * 100};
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
  // Told of each message before it goes into a link's packet or the
  // netmail folder while a scan records what its batch adds there; null
  // otherwise.
  TExportWatcher* ExportWatcher = nullptr;
  uint32_t Exported = 0, Imported = 0, Dupes = 0, Netmails = 0, Bad = 0;
  uint32_t TaskMask = 0;
  TAliasList Aliases;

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
  // The configured folders, for the path check.
  PathSetup Paths() const;
  // tavrix.ini in HomeDir (main_config.h); without it an older tavrix.cfg
  // is converted and tavrix.ini written. A document that cannot be read or
  // a setting that ends the start sets InitStatus Fatal.
  virtual void WriteIni();
  virtual void ReadIni();
  // When HomeDir holds no tavrix.ini: the text that says so (main_config.h);
  // '' when the file is there.
  std::string MainConfigMissing() const;
  // Why HomeDir cannot take the log, the stores and the lock (main_config.h);
  // '' when it can.
  std::string HomeNotWritable() const;
  // False, with the refusal reported, kept in UnsafeConfig and InitStatus
  // Fatal, when another user may change the configuration file or its
  // folder (unsafe_config.h).
  bool SafeToRead(const std::string& configFile);
  // As SafeToRead, for the home and every configuration file in it.
  bool SafeHome();
  // As SafeToRead, for the folders the programs write into without another
  // user's part: the log's, the outbounds and the work folders (a link of
  // another user there would take what is written anywhere).
  bool SafeWriteFolders();
  // The packer table of the archivers found.
  virtual void DefaultPackers();
  // The packer table: txrzip.ini in HomeDir, or without that file the one
  // of the archivers found (packer_table.h).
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
  // The alias file (alias_list.h); read only when it exists.
  virtual void ReadAliasCfg();
  virtual void WriteAliasCfg();
  // The uplinks (uplink.h) and groups (group_record.h); each read only while
  // its list does not exist.
  virtual void ReadUplinkIni();
  virtual void WriteUplinkIni();
  virtual void ReadGroupIni();
  virtual void WriteGroupIni();
  // The area lists of other programs (area_exports.h): each writes FileName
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
  // The board directories (HMBPath, EzyMsgBase), valid while they are unchanged.
  BoardDirs Boards() const { return {HMBPath, EzyMsgBase}; }
  // What a link needs to write its packet (new packets in TmpOutBound, else
  // OutBound; MaxPktSize; the file budget, freed from the area bases first;
  // the batch state; the packet serials; Aborted), for one call.
  LinkPacketOut PacketOut();
  // What a link needs to pack and hand over its bundles (the mailer style,
  // OutBound, MaxZipSize, HoldDays, AkaList, the netmail folder, PackFiles,
  // ArcmailNotice, the OLDARCM log line), for one call.
  LinkArcmailOut ArcmailOut();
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

  // The log (LogPath + "TAVRIX.LOG") while it is open.
  TLogFile Log;
  // The lock file while this process holds it.
  platform::LockFile LockHandle;

 private:
  void StartUp(uint16_t flags);
  void ShutDown();
  bool CheckLibraryVersions();
  // True when `refusal` is ''; else it is reported, kept in UnsafeConfig
  // and the start is Fatal.
  bool Allowed(const std::string& refusal);
  // The places the area-list exports name besides the areas.
  AreaListPlaces ListPlaces() const;
  // What the archivers of the packer table run with, for one call.
  ArchiverSetup Archivers();
  // Area bases first, then the other links' packets.
  void FreeFilesFor(const TLink& opening) override;
};

// The names of every "*.PKT" file of dir, as dir + name, added to list (a
// sorted list without doubles, created when needed). An empty dir leaves
// list as it is.
std::unique_ptr<std::vector<std::string>> FindPackets(
    const std::string& dir, std::unique_ptr<std::vector<std::string>> list);
