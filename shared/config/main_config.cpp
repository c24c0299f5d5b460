/*
 * Loads and saves the tavrix.ini settings of TMainConfig. Read goes through the parsed document
 * section by section and writes each value over the field already there. Some keys reset their
 * field when absent: the limits, Loglevel, Debug, and the path keys that default to the home
 * directory. Others keep it: KeepDir, KeepText, the switches, NoZip and DefaultZone. Own addresses
 * are read first by ReadOwnAddresses, which can fall back to TXRAKA.CFG. Write builds a fresh
 * document from the fields and leaves out most empty or zero values, so a later Read gives the
 * same values back. MainConfigMissing and HomeNotWritable return start-up error texts, empty when
 * nothing is wrong.
 */
#include "shared/config/main_config.h"

#include <algorithm>

#include "platform/file_permissions.h"
#include "platform/foreign_write.h"
#include "platform/file_system.h"
#include "shared/config/config_dir.h"
#include "shared/config/config_keys.h"
#include "shared/config/flag_value.h"
#include "shared/config/ini_file.h"
#include "shared/config/language_table.h"
#include "shared/config/mailer_types.h"
#include "shared/config/own_addresses.h"
#include "shared/config/processor_flags.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "shared/fileio/process_util.h"
#include "shared/msgbase/mem_msg.h"
#include "support/znlib/znstring.h"

namespace {

// A packet limit from 1 to 99999 is raised to this value, while 0 and below stay as read. For
// example, 99999 becomes 100000 and 100001 is kept.
constexpr int32_t MinPktSize = 100000;
// MaxZipSize follows the same rule: 1 becomes 64000, while 64000 and 0 stay.
constexpr int32_t MinZipSize = 64000;
// A MinDiskSpace above this is cut to it, so 300000000 becomes 200000000; smaller values stay as
// read.
constexpr int32_t MaxDiskSpaceLimit = 200000000;
// Bounds the Aka scan in ReadOwnAddresses, which looks at entries 1 to 31999 at most.
constexpr int32_t MaxAkaLines = 32000;

// Directory key that keeps the field when absent or empty.
void KeepDir(TIniFile& ini, const char* section, const char* key, std::string& field,
             size_t capacity) {
  // An absent key reads as empty, so in both cases the field keeps what the constructor, the
  // conversion or an earlier Read left. A set value passes through ConfigDir with the given
  // capacity.
  std::string value = ini.GetString(section, key, "");
  if (!value.empty()) field = ConfigDir(value, capacity);
}

// Works like KeepDir for plain text: a non-empty value is cut to its first capacity characters,
// and an empty one keeps the field.
void KeepText(TIniFile& ini, const char* section, const char* key, std::string& field,
              size_t capacity) {
  std::string value = ini.GetString(section, key, "");
  if (!value.empty()) field = value.substr(0, capacity);
}

// False when the value is no switch value; that is reported with its line.
bool ReadSwitch(TIniFile& ini, const char* section, std::string_view key, uint32_t bits,
                uint32_t& flags) {
  // The copy is made because GetString takes a std::string key. Invalid leaves flags untouched
  // just as Empty does, and Read turns the false result into a fatal start.
  const std::string name(key);
  const std::string value = ini.GetString(section, name, "");
  switch (ReadFlagValue(value)) {
    case FlagValue::Empty: break;
    case FlagValue::On: flags |= bits; break;
    case FlagValue::Off: flags &= ~bits; break;
    case FlagValue::Invalid:
      // The negative code marks this report as an error for the message handler.
      MessageProc(-1, ini.Location(section, name) + ": " + FlagValueSlip(name, value), 4);
      return false;
  }
  return true;
}

// Nothing is written for an empty directory, so Read's KeepDir keeps what the reader already
// holds. The capacity here is 255, while Read cuts most directories to 79.
void WriteDir(TIniFile& ini, const char* section, const char* key, const std::string& dir) {
  if (!dir.empty()) ini.SetString(section, key, ConfigDir(dir, 255));
}

// Empty text is left out for the same reason as in WriteDir.
void WriteText(TIniFile& ini, const char* section, const char* key, const std::string& text) {
  if (!text.empty()) ini.SetString(section, key, text);
}

}  // namespace

// homeDir is joined without a separator, so it must already end in one. The text names TAVRIX when
// that variable is set and the program directory when it is not; the result is empty when the file
// exists.
std::string MainConfigMissing(const std::string& homeDir) {
  const std::string name = homeDir + "tavrix.ini";
  if (fileutil::FileExists(name)) return "";
  const std::string env = fileutil::GetEnv("TAVRIX");
  return name + ": nicht gefunden; gesucht in " + homeDir +
         (env.empty() ? " (TAVRIX ist nicht gesetzt, daher im Programmverzeichnis)"
                      : " (aus TAVRIX=" + env + ")");
}

std::string HomeNotWritable(const std::string& homeDir) {
  // Only an existing directory that this user cannot write produces a text. An empty, missing or
  // writable homeDir gives an empty string.
  if (homeDir.empty() || !platform::DirectoryExists(homeDir) || platform::DirectoryWritable(homeDir)) return "";
  // Both mends give a node that runs: as the owner, or, handed over, as
  // the user the programs were started as (the one cron runs them as).
  const std::string owner = platform::UserNameOrId(platform::ForeignWriteOf(homeDir).owner);
  const std::string running = platform::UserNameOrId(platform::RunningUserId());
  return "Home-Verzeichnis " + homeDir + " ist nicht beschreibbar fuer Benutzer " + running +
         ": Log, Stores und Sperre koennen nicht geschrieben werden; Abhilfe: die Programme als " + owner +
         " starten (Eigentuemer) oder chown -R " + running + ": " + homeDir;
}

bool TMainConfig::Read(TIniFile& ini, const std::string& homeDir) {
  // The address result is kept and joined with the switch result at the end, so every section is
  // still read after a failure.
  const bool addressesRead = ReadOwnAddresses(ini, homeDir);
  KeepText(ini, "TXRAKA", "SysopName", SysopName, 40);

  const char* path = "TXRPATH";
  // Unlike KeepDir, an absent WorkPath resets the field to homeDir; SemaphorePath and LogPath
  // below do the same.
  WorkPath = ConfigDir(ini.GetString(path, "WorkPath", homeDir), 79);
  KeepDir(ini, path, "UnSecInBound", UnSecInBound, 79);
  KeepDir(ini, path, "InBound", InBound, 79);
  KeepDir(ini, path, "LocalInbound", LocalInbound, 79);
  KeepDir(ini, path, "TmpInbound", TmpInbound, 79);
  KeepDir(ini, path, "OutBound", OutBound, 79);
  KeepDir(ini, path, "TmpOutBound", TmpOutBound, 79);
  // MSGDIR sets the netmail path and a Fido message base. It must come before NETMAILFOLDER, whose
  // BaseTyp and Path override it when present. Write never emits MSGDIR.
  std::string msgDir = ini.GetString(path, "MSGDIR", "");
  if (!msgDir.empty()) {
    NetmailPath = ConfigDir(msgDir, 255);
    NetmailBaseTyp = MsgBaseType::FidoMsg;
  }
  KeepDir(ini, path, "HMBPath", HMBPath, 79);
  KeepDir(ini, path, "EzyMsgBase", EzyMsgBase, 79);
  SemaphorePath = ConfigDir(ini.GetString(path, "SemaphorePath", homeDir), 79);
  LogPath = ConfigDir(ini.GetString(path, "LogPath", homeDir), 79);
  KeepText(ini, path, "ECHOTOSSLOG", EchoTossLog, 255);
  KeepDir(ini, path, "JAMLOG", JamLog, 79);
  // An absent IMPORTLOG resets the field to homeDir + "import.log", and the result is cut to 255
  // characters.
  ImportLog = ini.GetString(path, "IMPORTLOG", homeDir + "import.log").substr(0, 255);
  KeepText(ini, path, "AreasBBS", AreasBbs, 255);
  KeepText(ini, path, "TimEdCfg", TimEdCfg, 255);
  KeepText(ini, path, "GoldEdCfg", GoldEdCfg, 255);
  KeepText(ini, path, "SquishCfg", SquishCfg, 255);

  const char* folder = "NETMAILFOLDER";
  // The current letter is the default, so an absent BaseTyp keeps the type, including one just set
  // by MSGDIR.
  NetmailBaseTyp = StoredBaseType::FromLetter(ini.GetChar(folder, "BaseTyp", NetmailBaseTyp.Letter()));
  KeepText(ini, folder, "Path", NetmailPath, 255);
  uint16_t zone = 0;
  // DefaultZone changes only when STR2WORD accepts the text; otherwise the old zone stays.
  if (znstring::STR2WORD(ini.GetString(folder, "DefaultZone", ""), zone)) DefaultZone = zone;
  std::string sentArea = ini.GetString(folder, "SentArea", "");
  // SentArea is stored upper-cased and cut to 60 characters.
  if (!sentArea.empty()) SentArea = znstring::STUPCASE(sentArea).substr(0, 60);

  MailerTypeFromName(ini.GetString("MAILER", "Mailer", ""), MailerType);
  KeepDir(ini, "MAILER", "MailerPath", MailerPath, 79);
  MailboxTypeFromName(ini.GetString("MAILBOX", "Mailbox", ""), MailboxType);
  KeepDir(ini, "MAILBOX", "MailBoxPath", MailBoxPath, 79);

  const char* flags = "TXRFLAGS";
  // Loglevel and every limit below reset to 0 when absent, unlike the switches.
  Loglevel = static_cast<uint16_t>(ini.GetLong(flags, "Loglevel", 0));
  bool switchesRead = true;
  for (const FlagKey& f : ProcessorFlagKeys)
    switchesRead = ReadSwitch(ini, flags, f.Key, f.Bit, ProcessorFlags) && switchesRead;
  // The combined key sets or clears both area-manager kill bits at once. The AREAMGR keys read
  // later can still change either bit.
  switchesRead = ReadSwitch(ini, flags, "KILLAREAMGRNM",
                            AreaMgrFlag::KillAreaMgrReq | AreaMgrFlag::KillAreaMgrMsg, AreaMgrFlags) &&
                 switchesRead;
  // Debug starts from 0, so an absent key turns it off. A set Debug switches the global DebugMode
  // on, and nothing here switches it off again.
  uint32_t debug = 0;
  switchesRead = ReadSwitch(ini, flags, "Debug", 1, debug) && switchesRead;
  Debug = static_cast<uint8_t>(debug);
  if (Debug) DebugMode = 1;
  // NoZip starts from its present value, so an absent key keeps it.
  uint32_t noZip = NoZip;
  switchesRead = ReadSwitch(ini, flags, "NoZip", 1, noZip) && switchesRead;
  NoZip = static_cast<uint8_t>(noZip);

  const char* limits = "TXRLIMITS";
  DupeDays = static_cast<uint16_t>(ini.GetLong(limits, "DupeDays", 0));
  DupeMaxSaveDays = ini.GetLong(limits, "DupeMaxSaveDays", 0);
  DupeMaxSaveMsgs = ini.GetLong(limits, "DupeMaxSaveMsgs", 0);
  MaxTime = static_cast<uint16_t>(ini.GetLong(limits, "MaxTime", 0));
  MaxMsgSize = ini.GetLong(limits, "MaxMsgSize", 0);
  // The buffer size is derived only after MaxMsgSize is read, so it follows the new limit.
  MsgBufSize = MsgBufSizeFor(MaxMsgSize);
  MaxPktSize = ini.GetLong(limits, "MaxPktSize", 0);
  // Only positive values below the minimum are raised.
  if (MaxPktSize > 0 && MaxPktSize < MinPktSize) MaxPktSize = MinPktSize;
  MaxZipSize = ini.GetLong(limits, "MaxZipSize", 0);
  if (MaxZipSize > 0 && MaxZipSize < MinZipSize) MaxZipSize = MinZipSize;
  MinDiskSpace = ini.GetLong(limits, "MinDiskSpace", 0);
  if (MinDiskSpace > MaxDiskSpaceLimit) MinDiskSpace = MaxDiskSpaceLimit;
  MaxFilesOpen = static_cast<uint16_t>(ini.GetLong(limits, "MaxFilesOpen", 0));
  HoldDays = static_cast<uint16_t>(ini.GetLong(limits, "HoldDays", 0));
  // Negative values become 0, which UnpackLimitBytes turns into the default of 64 * 1024 KB.
  MaxUnpackSize = std::max<int32_t>(0, ini.GetLong(limits, "MaxUnpackSize", 0));
  MaxMgrCommands = std::max<int32_t>(0, ini.GetLong(limits, "MaxMgrCommands", 0));

  // These keys are read after KILLAREAMGRNM, so the single-bit keys win.
  for (const FlagKey& f : AreaMgrFlagKeys)
    switchesRead = ReadSwitch(ini, "AREAMGR", f.Key, f.Bit, AreaMgrFlags) && switchesRead;

  const char* exportDef = "AREAEXPORTDEF1";
  // The export definition is taken only with a non-empty Template. In that case Name and FileName
  // are set even when absent, to empty text. Without a Template, all three keep their values.
  std::string tmpl = ini.GetString(exportDef, "Template", "");
  if (!tmpl.empty()) {
    AreaExportTemplate = tmpl;
    AreaExportName = ini.GetString(exportDef, "Name", "");
    AreaExportFileName = ini.GetString(exportDef, "FileName", "");
  }
  // A switch that reads as neither on nor off must not run the system.
  return addressesRead && switchesRead;
}

// The main address and the further own addresses of section TXRAKA; without
// a main address those of the older address file, which ends the start
// when it exists but cannot be read (false). An address that does not parse
// is refused: taking it would leave parts of it undefined.
bool TMainConfig::ReadOwnAddresses(TIniFile& ini, const std::string& homeDir) {
  const char* section = "TXRAKA";
  // Without MainAka, the first Aka stands in as the main address and this is reported. The loop
  // below reads that same entry again, so it appears twice in AkaList.
  std::string main = ini.GetString(section, "MainAka", "");
  if (main.empty() && ini.GetNth(section, "Aka", 1, main) && !main.empty())
    MessageProc(-1, "No Mainaka Statement in TAVRIX.INI", 4);
  // With neither key, the older address file fills AkaList, and the result is true only when
  // ReadAkaFile returns 0.
  if (main.empty()) return ReadAkaFile(homeDir + "TXRAKA.CFG", AkaList) == 0;
  // Without a main address no packet is known as ours; the toss leaves
  // them waiting and says so.
  TNodeAddr mainAddr;
  // A zone of 0 counts as unparsed. Returning true here keeps AkaList as it was and lets the start
  // go on.
  if (!ParseFullAddress(main, mainAddr) || mainAddr.Zone == 0) {
    MessageProc(-1, ini.Location(section, "MainAka") + ": MainAka=" + main +
                        " ist keine Nodenummer (Zone:Netz/Node, z.B. 2:240/100)", 4);
    return true;
  }

  // The list is cleared only after the main address is valid, so a bad MainAka cannot empty it.
  AkaList.clear();
  AkaList.push_back(mainAddr);
  std::string value;
  // Entries are fetched from 1 upward until GetNth finds none or MaxAkaLines is reached.
  for (int n = 1; n < MaxAkaLines && ini.GetNth(section, "Aka", n, value); ++n) {
    TNodeAddr aka;
    // A bad or zone-0 Aka such as 2:24x/1 or 0:1/2 is reported and skipped, and the scan goes on
    // with the next entry.
    if (!znstring::PARSEADDR(value, NullAddr, aka) || aka.Zone == 0) {
      MessageProc(-1, "Fehler in tavrix.ini Line: " + value, 4);
      continue;
    }
    AkaList.push_back(aka);
  }
  return true;
}

void TMainConfig::Write(const std::string& iniName) const {
  MessageProc(0, LangText(1002) + "tavrix.ini", 1);
  // This is a new document, so keys not written below are dropped from the file rather than
  // carried over.
  std::unique_ptr<TIniFile> doc = TIniFile::NewFile(iniName);
  TIniFile& ini = *doc;
  ini.Vocabulary = VocabularyOf(ConfigFile::Main);

  const char* aka = "TXRAKA";
  // MainAka is always written, as the text of NullAddr when there are no addresses. Entries from
  // index 1 become Aka lines, so Read rebuilds the list in the same order.
  ini.SetString(aka, "MainAka", znstring::ADDRTOADDRSTR(AkaList.empty() ? NullAddr : AkaList[0]));
  for (size_t i = 1; i < AkaList.size(); ++i)
    ini.AddEntry(aka, "Aka", znstring::ADDRTOADDRSTR(AkaList[i]));
  WriteText(ini, aka, "SysopName", SysopName);

  const char* path = "TXRPATH";
  WriteDir(ini, path, "WorkPath", WorkPath);
  WriteDir(ini, path, "UnSecInBound", UnSecInBound);
  WriteDir(ini, path, "InBound", InBound);
  WriteDir(ini, path, "LocalInbound", LocalInbound);
  WriteDir(ini, path, "TmpInbound", TmpInbound);
  WriteDir(ini, path, "OutBound", OutBound);
  WriteDir(ini, path, "TmpOutBound", TmpOutBound);
  WriteDir(ini, path, "HMBPath", HMBPath);
  WriteDir(ini, path, "EzyMsgBase", EzyMsgBase);
  WriteDir(ini, path, "JAMLOG", JamLog);
  WriteText(ini, path, "ECHOTOSSLOG", EchoTossLog);
  WriteText(ini, path, "IMPORTLOG", ImportLog);
  WriteDir(ini, path, "SemaphorePath", SemaphorePath);
  WriteDir(ini, path, "LogPath", LogPath);
  WriteText(ini, path, "AreasBBS", AreasBbs);
  WriteText(ini, path, "TimEdCfg", TimEdCfg);
  WriteText(ini, path, "GoldEdCfg", GoldEdCfg);
  WriteText(ini, path, "SquishCfg", SquishCfg);

  // The folder section appears only with a type or a path. Inside it, Path and SentArea are
  // written even when empty.
  if (!NetmailBaseTyp.IsBlank() || !NetmailPath.empty()) {
    const char* folder = "NETMAILFOLDER";
    ini.SetChar(folder, "BaseTyp", NetmailBaseTyp.Letter());
    ini.SetString(folder, "Path", NetmailPath);
    if (DefaultZone != 0) ini.SetLong(folder, "DefaultZone", DefaultZone);
    ini.SetString(folder, "SentArea", SentArea);
  }

  std::string mailer = MailerTypeName(MailerType);
  // MAILER is written only for a type that has a name. MAILBOX is always written, and is empty
  // when the type has no name.
  if (!mailer.empty()) ini.SetString("MAILER", "MAILER", mailer);
  WriteDir(ini, "MAILER", "MailerPath", MailerPath);
  ini.SetString("MAILBOX", "MAILBOX", MailboxTypeName(MailboxType));
  WriteDir(ini, "MAILBOX", "MailBoxPath", MailBoxPath);

  const char* flags = "TXRFLAGS";
  // Zero values are skipped because an absent key reads back as 0.
  if (Loglevel != 0) ini.SetLong(flags, "Loglevel", Loglevel);
  // Only set bits are written, as "1". A clear bit leaves no key, which a fresh reader starting
  // from ProcessorFlags 0 reads as off. NoZip and KILLAREAMGRNM are never written.
  for (const FlagKey& f : ProcessorFlagKeys)
    if (TestFlag(f.Bit)) ini.SetString(flags, std::string(f.Key), "1");
  if (Debug) ini.SetString(flags, "Debug", "1");

  const char* limits = "TXRLIMITS";
  if (DupeDays != 0) ini.SetLong(limits, "DupeDays", DupeDays);
  if (DupeMaxSaveDays > 0) ini.SetLong(limits, "DupeMaxSaveDays", DupeMaxSaveDays);
  if (DupeMaxSaveMsgs > 0) ini.SetLong(limits, "DupeMaxSaveMsgs", DupeMaxSaveMsgs);
  if (MaxTime != 0) ini.SetLong(limits, "MaxTime", MaxTime);
  // These four limits are written even when they are 0.
  ini.SetLong(limits, "MaxMsgSize", MaxMsgSize);
  ini.SetLong(limits, "MaxPktSize", MaxPktSize);
  ini.SetLong(limits, "MaxZipSize", MaxZipSize);
  ini.SetLong(limits, "MinDiskSpace", MinDiskSpace);
  // A value of 12 or less is left out and reads back as 0.
  if (MaxFilesOpen > 12) ini.SetLong(limits, "MaxFilesOpen", MaxFilesOpen);
  if (HoldDays != 0) ini.SetLong(limits, "HoldDays", HoldDays);
  if (MaxUnpackSize > 0) ini.SetLong(limits, "MaxUnpackSize", MaxUnpackSize);
  if (MaxMgrCommands > 0) ini.SetLong(limits, "MaxMgrCommands", MaxMgrCommands);

  for (const FlagKey& f : AreaMgrFlagKeys)
    if (TestMgrFlag(f.Bit)) ini.SetString("AREAMGR", std::string(f.Key), "1");

  // Template is the key Read checks for, so the section is written only when a template is set.
  if (!AreaExportTemplate.empty()) {
    const char* exportDef = "AREAEXPORTDEF1";
    ini.SetString(exportDef, "Name", AreaExportName);
    ini.SetString(exportDef, "FileName", AreaExportFileName);
    ini.SetString(exportDef, "Template", AreaExportTemplate);
  }

  // A failed write is reported as an error, and the caller gets no result.
  if (ini.Write() != 0) MessageProc(-1, "Fehler beim Schreiben von " + iniName, 4);
}
