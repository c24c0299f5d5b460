#pragma once
// The main configuration file "tavrix.ini" in the home directory: own
// addresses, directories, netmail folder, mailer and bulletin-board program,
// switches, limits and the area-list export definition.
//
//   [TXRAKA]          MainAka, Aka (repeated), SysopName (sender of the
//                     relink requests; "Sysop" when not set)
//   [TXRPATH]         WorkPath UnSecInBound InBound LocalInbound TmpInbound
//                     OutBound TmpOutBound HMBPath EzyMsgBase JAMLOG ECHOTOSSLOG
//                     IMPORTLOG SemaphorePath LogPath AreasBBS TimEdCfg
//                     GoldEdCfg SquishCfg (MSGDIR is only read)
//   [NETMAILFOLDER]   BaseTyp Path DefaultZone SentArea
//   [MAILER]          MAILER MailerPath
//   [MAILBOX]         MAILBOX MailBoxPath
//   [TXRFLAGS]        Loglevel, one switch per ProcessorFlags bit, Debug
//                     (KILLAREAMGRNM and NoZip are only read)
//   [TXRLIMITS]       DupeDays DupeMaxSaveDays DupeMaxSaveMsgs MaxTime MaxMsgSize
//                     MaxPktSize MaxZipSize MinDiskSpace MaxFilesOpen HoldDays
//                     MaxUnpackSize MaxMgrCommands
//   [AREAMGR]         KillAreaMgrMsg KillAreaMgrReq SendStartMsg
//   [AREAEXPORTDEF1]  Name FileName Template
//
// A switch is read by ReadFlagValue (flag_value.h); an absent or empty one
// leaves the switch as it was, a value that is neither on nor off ends the
// start.
//
// The older form "tavrix.cfg" (old_config.cpp) is converted once.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/config/mailer_types.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msg_base_type.h"
#include "support/znlib/nodeaddr.h"

class TIniFile;

// TMainConfig: the settings of tavrix.ini.
class TMainConfig {
 public:
  // Directories end in '/'.
  std::string InBound, UnSecInBound, LocalInbound, TmpInbound, OutBound, TmpOutBound;
  std::string HMBPath, EzyMsgBase, WorkPath, LogPath, SemaphorePath;
  std::string EchoTossLog, JamLog, ImportLog;
  std::string MailerPath, MailBoxPath;
  std::string AreasBbs, TimEdCfg, GoldEdCfg, SquishCfg;
  uint16_t HoldDays = 0, DupeDays = 0, MaxTime = 0;
  uint32_t ProcessorFlags = 0;
  uint32_t AreaMgrFlags = 0;
  // binkd, the mailer beside this system, reads a Binkley-style outbound;
  // a FrontDoor-style one (file-attach netmails) it would never send.
  uint16_t MailerType = MailerKind::Binkley, MailboxType = 0;
  uint8_t Debug = 0;
  uint16_t Loglevel = 0;
  uint8_t NoZip = 0;
  uint16_t MaxFilesOpen = 0;
  int32_t MaxMsgSize = 0, MaxPktSize = 0, MaxZipSize = 0, MinDiskSpace = 0;
  // Buffer size of the messages the run makes: MsgBufSizeFor(MaxMsgSize)
  // once the settings are read.
  int32_t MsgBufSize = kDefaultMsgBufSize;
  // What an inbound bundle may unpack to (KB) and how many commands one
  // area-manager request may give; 0 takes the defaults below.
  int32_t MaxUnpackSize = 0, MaxMgrCommands = 0;
  // Real ARCmail bundles unpack to a few MB at most; tens of MB leave room.
  static constexpr int32_t DefaultMaxUnpackSize = 64 * 1024;  // 64 MB
  static constexpr int32_t DefaultMaxMgrCommands = 100;
  // What an inbound bundle may unpack to, in bytes.
  int64_t UnpackLimitBytes() const {
    return int64_t{MaxUnpackSize > 0 ? MaxUnpackSize : DefaultMaxUnpackSize} * 1024;
  }
  StoredBaseType NetmailBaseTyp;
  std::string NetmailPath;
  int32_t DupeMaxSaveDays = 0, DupeMaxSaveMsgs = 0;
  uint16_t DefaultZone = 0;
  std::string SentArea;
  // The system operator's name: sender of the relink requests.
  std::string SysopName;
  std::string AreaExportName, AreaExportFileName, AreaExportTemplate;
  std::vector<TNodeAddr> AkaList;  // the first is the main address

  // How the mailer takes netmail: BinkleyStyle, FrontdoorStyle or 0.
  uint16_t MailerStyle() const { return MailerType & (FrontdoorStyle | BinkleyStyle); }
  // The zone of the main address, 0 without own addresses.
  uint16_t MainZone() const { return AkaList.empty() ? 0 : AkaList[0].Zone; }

  // The switches (processor_flags.h): TestFlag is true when any bit of mask
  // is set in ProcessorFlags, SetFlag sets (on) or clears every bit of mask
  // there; TestMgrFlag and SetMgrFlag do the same on AreaMgrFlags.
  bool TestFlag(uint32_t mask) const { return (ProcessorFlags & mask) != 0; }
  void SetFlag(uint32_t mask, bool on) { ProcessorFlags = on ? (ProcessorFlags | mask) : (ProcessorFlags & ~mask); }
  bool TestMgrFlag(uint32_t mask) const { return (AreaMgrFlags & mask) != 0; }
  void SetMgrFlag(uint32_t mask, bool on) { AreaMgrFlags = on ? (AreaMgrFlags | mask) : (AreaMgrFlags & ~mask); }

  // Reads the settings of ini, the document of homeDir's tavrix.ini, over
  // the present ones; without a main address the own addresses come from
  // homeDir's older address file TXRAKA.CFG. False when the start must end:
  // a switch holds no switch value, or that address file exists but cannot
  // be read (each reported); the other settings are read all the same.
  bool Read(TIniFile& ini, const std::string& homeDir);
  // Writes every setting to iniName as a new document; reported when that
  // fails.
  void Write(const std::string& iniName) const;
  // Reads the older form homeDir + "tavrix.cfg" over the present settings
  // and moves it aside as "txr_cfg.old"; true when it was moved, and the
  // caller writes tavrix.ini.
  bool ConvertOld(const std::string& homeDir);

 private:
  bool ReadOwnAddresses(TIniFile& ini, const std::string& homeDir);
};

// When homeDir holds no tavrix.ini: the text that says so, naming the
// directory and where it came from (TAVRIX or the program directory); ''
// when the file is there.
std::string MainConfigMissing(const std::string& homeDir);
// Why homeDir cannot take the log, the stores and the lock: it exists but
// this user may not write it; '' when it can.
std::string HomeNotWritable(const std::string& homeDir);
