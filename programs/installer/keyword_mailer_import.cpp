#include "programs/installer/keyword_mailer_import.h"

#include <initializer_list>

#include "programs/installer/foreign_path.h"
#include "shared/config/config_dir.h"
#include "shared/config/mailer_types.h"
#include "shared/config/option_list.h"
#include "shared/config/program_base.h"
#include "shared/fileio/file_util.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

constexpr size_t kPathCapacity = 79;
constexpr size_t kNetmailPathCapacity = 255;
constexpr uint8_t kMaxAliases = 100;

// A keyword that sets one directory of the configuration.
struct DirKeyword {
  const char* keyword;
  const char* report;
  std::string TProgramBase::*field;
};

void TakeDirs(TProgramBase& config, const TOptionList& options,
              std::initializer_list<DirKeyword> keywords) {
  for (const DirKeyword& k : keywords) {
    std::string value;
    if (!options.GetParam(k.keyword, value)) continue;
    MessageProc(0, k.report, 4);
    config.*k.field = ForeignDir(value, kPathCapacity);
  }
}

void TakeAddress(TProgramBase& config, const TNodeAddr& addr) {
  if (addr.Zone == 0) return;
  MessageProc(0, "add   Aka " + znstring::ADDRTOADDRSTR(addr), 4);
  config.AddAka(addr);
}

// Both sets of Binkley's outbound keywords name one directory here; a
// second directory cannot be kept apart, which the sysop is told.
void TakeSecureOutbound(TProgramBase& config, const TOptionList& options, const char* keyword,
                        const char* error, const char* hint) {
  std::string value;
  if (!options.GetParam(keyword, value)) return;
  const std::string dir = ForeignDir(value, kPathCapacity);
  if (znstring::STUPCASE(dir) != znstring::STUPCASE(config.OutBound)) {
    MessageProc(-1, error, 4);
    MessageProc(0, hint, 4);
  }
  config.OutBound = dir;
}

bool StartImport(TProgramBase& config, const std::string& fileName, const char* mailer,
                 uint16_t type) {
  if (!fileutil::FileExists(fileName)) {
    MessageProc(-1, fileName + " nicht gefunden", 4);
    return false;
  }
  MessageProc(0, std::string("setze Mailer \"") + mailer + "\"", 4);
  config.MailerType = type;
  config.MailerPath =
      ConfigDir(znstring::JUSTPATHNAME(znstring::FULLPATHNAME(fileName)), kPathCapacity);
  return true;
}

void TakeNetmailFolder(TProgramBase& config, const TOptionList& options, const char* keyword) {
  std::string value;
  if (!options.GetParam(keyword, value)) return;
  MessageProc(0, "setze Fido MSG-Style Netmail Directory", 4);
  config.NetmailPath = ForeignDir(value, kNetmailPathCapacity);
  config.NetmailBaseTyp = MsgBaseType::FidoMsg;
}

// The mailer's sysop name becomes an alias, so netmail to it reaches the
// sysop here. The alias file is written at once: nothing else saves it.
// A name already listed is not added again, so a rerun keeps the file.
void TakeSysopAlias(TProgramBase& config, const TOptionList& options) {
  std::string name;
  if (!options.GetParam("Sysop", name)) return;
  MessageProc(0, "insert Alias/Sysop Name", 4);
  if (config.AliasCount() == 0) config.ReadAliasCfg();
  const std::string upper = znstring::STUPCASE(name);
  for (int n = 1; n <= config.AliasCount(); ++n)
    if (config.GetAliasName(n) == upper) return;
  if (config.AliasCount() < kMaxAliases && config.AddAlias(name, "")) config.WriteAliasCfg();
}

}  // namespace

void ImportBinkley(TProgramBase& config, const std::string& fileName) {
  if (!StartImport(config, fileName, "Binkley", MailerKind::Binkley)) return;
  const TOptionList options(fileName);
  std::string value;
  if (options.GetParam("ADDRESS", value)) {
    TNodeAddr addr{};
    znstring::ADDRSTRTOADDR(value, addr);
    TakeAddress(config, addr);
  }
  TakeDirs(config, options,
           {{"NetFile", "setze unsecure Inbound", &TProgramBase::UnSecInBound},
            {"Knowninbound", "setze unsecure Inbound", &TProgramBase::UnSecInBound},
            {"Protinbound", "setze secure Inbound", &TProgramBase::InBound},
            {"Hold", "setze Outbound", &TProgramBase::OutBound}});
  TakeSecureOutbound(config, options, "KnownSec",
                     "Tavrix unterscheidet nicht zwischen HOLD und KNOWN Outbound",
                     "setze bitte HOLD und KNOWNSEC auf ein Verzeichnis");
  TakeSecureOutbound(config, options, "ProtSec",
                     "Tavrix unterscheidet nicht zwischen HOLD und PROT Outbound",
                     "setze bitte HOLD KNOWNSEC PROTSEC auf ein Verzeichnis");
  TakeDirs(config, options,
           {{"Flags", "setze Semaphore Directory", &TProgramBase::SemaphorePath}});
  TakeNetmailFolder(config, options, "Netmail");
  TakeSysopAlias(config, options);
  config.WriteIni();
}

void ImportXenia(TProgramBase& config, const std::string& fileName) {
  if (!StartImport(config, fileName, "Xenia", MailerKind::Xenia)) return;
  const TOptionList options(fileName);
  std::string value;
  if (options.GetParam("ADDRESS", value)) {
    TNodeAddr addr{};
    znstring::PARSEADDR(value, NullAddr, addr);
    TakeAddress(config, addr);
  }
  TakeDirs(config, options,
           {{"FLAGDIR", "setze Semaphore Directory", &TProgramBase::SemaphorePath},
            {"NETFILE", "setze unsecure Inbound", &TProgramBase::UnSecInBound},
            {"SAFENETFILE", "setze secure Inbound", &TProgramBase::InBound},
            {"HOLD", "setze Outbound", &TProgramBase::OutBound}});
  TakeSysopAlias(config, options);
  TakeDirs(config, options,
           {{"HUDSONPATH", "setze Hudson Message Base Directory", &TProgramBase::HMBPath}});
  config.WriteIni();
}
