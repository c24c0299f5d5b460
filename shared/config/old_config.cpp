// The older configuration form "tavrix.cfg": one option per line, a name
// followed by a blank, '=' or ':' and the value ("-" or "/" before the name
// allowed, any case). It is converted once into "tavrix.ini" and kept as
// "txr_cfg.old". It holds no addresses; those come from the address file.
#include <array>
#include <string_view>

#include "shared/config/config_dir.h"
#include "shared/config/mailer_types.h"
#include "shared/config/option_list.h"
#include "shared/config/processor_flags.h"
#include "shared/config/main_config.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

// One entry of the table below: an old option name and the processor flag it switches on.
struct OldSwitch {
  std::string_view Name;
  uint32_t Bit;
};

// The names are matched case-insensitively by TOptionList::GetParam, so the mixed spelling in the
// table does not matter.
constexpr std::array<OldSwitch, 14> OldProcessorSwitches{{
    {"pathdupe", ProcessorFlag::PathDupeCheck},
    {"crcdupe", ProcessorFlag::CRCDupeCheck},
    {"seenbydupe", ProcessorFlag::SeenByDupeCheck},
    {"KillDupes", ProcessorFlag::KillDupes},
    {"twopasstoss", ProcessorFlag::TwoPassToss},
    {"kill0bytenm", ProcessorFlag::Kill0ByteNM},
    {"KillSentNM", ProcessorFlag::KillSentNM},
    {"BounceBadDestNM", ProcessorFlag::BounceBadDestNM},
    {"HandleFattachNM", ProcessorFlag::HandleFAttachNM},
    {"StrictAkaCheck", ProcessorFlag::StrictAkaCheck},
    {"PickAliasMsg", ProcessorFlag::PickAliasMsg},
    {"SayErrDirect", ProcessorFlag::SayErrDirect},
    {"NoInfoMsg", ProcessorFlag::NoInfoMsg},
    {"UseEchomailBBS", ProcessorFlag::UseEchoMailBBS},
}};

// Wraps a TOptionList. The options come from the program's arguments as well as the old file, so
// an argument can also supply an old option.
class OldConfig {
 public:
  explicit OldConfig(const std::string& fileName) : options_(fileName) {}

  // Only presence counts and the value is thrown away: "NoZip=0" still sets NoZip.
  bool Has(std::string_view name) {
    std::string value;
    return options_.GetParam(std::string(name), value);
  }
  bool Get(std::string_view name, std::string& value) {
    return options_.GetParam(std::string(name), value);
  }
  // A directory; `absent` when the option is missing.
  std::string Dir(std::string_view name, const std::string& absent) {
    std::string value;
    return Get(name, value) ? ConfigDir(value, 79) : absent;
  }
  // A number; 0 when it does not convert.
  bool Number(std::string_view name, int32_t& number) {
    std::string value;
    if (!Get(name, value)) return false;
    // Number is preset to 0 and true is still returned when the text does not convert. For
    // example, "MaxTime=abc" ends as 0 and is then raised to 5 below.
    number = 0;
    znstring::STR2LONG(value, number);
    return true;
  }

 private:
  TOptionList options_;
};

}  // namespace

// Reads every option while the old file is still in place, because the options are read in
// OldConfig's constructor. Only then is the file renamed. If the rename fails it returns false and
// no message is sent.
bool TMainConfig::ConvertOld(const std::string& homeDir) {
  OldConfig cfg(homeDir + "tavrix.cfg");
  std::string value;
  int32_t n = 0;

  if (cfg.Has("MultiLine")) SetFlag(ProcessorFlag::Multiline, true);
  // A missing mailer option sets a fixed kind. An unknown name is left to MailerTypeFromName.
  if (cfg.Get("mailer", value))
    MailerTypeFromName(value, MailerType);
  else
    MailerType = MailerKind::Binkley;
  if (cfg.Get("mailbox", value)) MailboxTypeFromName(value, MailboxType, false);

  // Each directory keeps the fallback shown when its option is missing. OutBound keeps its current
  // value, and the work, semaphore and log directories fall back to the home directory.
  MailBoxPath = cfg.Dir("Mailboxdir", "");
  MailerPath = cfg.Dir("Mailerdir", "");
  WorkPath = cfg.Dir("workdir", homeDir);
  InBound = cfg.Dir("inbounddir", "");
  TmpInbound = cfg.Dir("tmpinbounddir", "");
  OutBound = cfg.Dir("outbounddir", OutBound);
  TmpOutBound = cfg.Dir("tmpoutbounddir", "");
  UnSecInBound = cfg.Dir("unsecinbounddir", "");
  LocalInbound = cfg.Dir("secpktdir", "");
  // "localinbound" wins over "secpktdir". The earlier result is used as the fallback only when
  // "localinbound" is absent.
  LocalInbound = cfg.Dir("localinbound", LocalInbound);
  if (cfg.Get("msgdir", value)) {
    // The message directory goes through ConfigDir with 255 instead of the 79 that Dir uses, and
    // it switches the netmail base to the Fido message kind.
    NetmailPath = ConfigDir(value, 255);
    NetmailBaseTyp = MsgBaseType::FidoMsg;
  }
  HMBPath = cfg.Dir("hmbdir", "");
  EzyMsgBase = cfg.Dir("ezymsgbasedir", "");
  SemaphorePath = cfg.Dir("SemaphoreDir", homeDir);
  LogPath = cfg.Dir("Logpath", homeDir);
  EchoTossLog = cfg.Get("echotosslog", value) ? value : homeDir + "ECHOTOSS.LOG";
  // This must follow the line that sets HMBPath, because that path is its fallback.
  JamLog = cfg.Dir("jamlog", HMBPath);
  ImportLog = cfg.Get("importlog", value) ? value : homeDir + "import.log";

  for (const OldSwitch& s : OldProcessorSwitches)
    if (cfg.Has(s.Name)) SetFlag(s.Bit, true);
  if (cfg.Has("KillAreaMgrNM")) SetMgrFlag(AreaMgrFlag::KillAreaMgrReq, true);

  // A positive size below 100000 is raised to 100000. For example, 50000 becomes 100000, while 0
  // or a negative number is stored unchanged.
  if (cfg.Number("MaxPktSize", n)) MaxPktSize = (n > 0 && n < 100000) ? 100000 : n;
  // As above with 64000: 1000 becomes 64000, and 0 stays 0.
  if (cfg.Number("Maxzipsize", n)) MaxZipSize = (n > 0 && n < 64000) ? 64000 : n;
  // The value is capped, so 300000000 becomes 200000000.
  if (cfg.Number("MinDiskSpace", n)) MinDiskSpace = n > 200000000 ? 200000000 : n;
  if (cfg.Number("MaxFilesOpen", n)) MaxFilesOpen = static_cast<uint16_t>(n);
  if (cfg.Number("LogLevel", n)) Loglevel = static_cast<uint16_t>(n);
  // Debug sets both fields, but its absence clears only Debug and leaves DebugMode as it was.
  if (cfg.Has("Debug")) {
    Debug = 1;
    DebugMode = 1;
  } else {
    Debug = 0;
  }
  NoZip = cfg.Has("NoZip") ? 1 : 0;
  // Any value below 15 becomes 0; 10, for example, is stored as 0.
  if (cfg.Number("DupeDays", n)) DupeDays = n < 15 ? 0 : static_cast<uint16_t>(n);
  // These are lower bounds: MaxTime 2 becomes 5, and HoldDays 1 becomes 3.
  if (cfg.Number("MaxTime", n)) MaxTime = n < 5 ? 5 : static_cast<uint16_t>(n);
  if (cfg.Number("HoldDays", n)) HoldDays = n < 3 ? 3 : static_cast<uint16_t>(n);

  if (!fileutil::MoveFile(homeDir + "tavrix.cfg", homeDir + "txr_cfg.old")) return false;
  MessageProc(0, "convert tavrix.cfg -> tavrix.ini", 4);
  return true;
}
