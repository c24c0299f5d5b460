/*
 * Reads the Binkley and Xenia mailers' keyword files into an import target. StartImport runs
 * first: it rejects a missing file and sets the mailer type and directory. TOptionList then
 * supplies keyword values, and each helper writes one or more settings. Directory values pass
 * through ForeignDir with a capacity: 79 for most paths, 255 for the netmail path. Keywords that
 * name the same field are taken in call order, so a later one overwrites an earlier one. The
 * outbound checks compare against the OutBound that Hold set before them. Each import ends with
 * WriteSettings, and the sysop alias is written to its own file as soon as it is added.
 */
#include "programs/installer/keyword_mailer_import.h"

#include <initializer_list>

#include "programs/installer/foreign_path.h"
#include "programs/installer/import_target.h"
#include "shared/config/alias_list.h"
#include "shared/config/config_dir.h"
#include "shared/config/mailer_types.h"
#include "shared/config/main_config.h"
#include "shared/config/option_list.h"
#include "shared/config/own_addresses.h"
#include "shared/fileio/file_util.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

// Capacities passed to ForeignDir and ConfigDir. The netmail path gets the larger one.
constexpr size_t kPathCapacity = 79;
constexpr size_t kNetmailPathCapacity = 255;
// TakeSysopAlias adds no alias once the list holds this many.
constexpr uint8_t kMaxAliases = 100;

// A keyword that sets one directory of the configuration.
struct DirKeyword {
  const char* keyword;
  const char* report;
  // A pointer to a TMainConfig member, so one table can set different fields through one loop.
  std::string TMainConfig::*field;
};

// Walks the list in order. An absent keyword leaves its field untouched, and a later keyword
// naming the same field overwrites the earlier one.
void TakeDirs(TImportTarget& config, const TOptionList& options,
              std::initializer_list<DirKeyword> keywords) {
  for (const DirKeyword& k : keywords) {
    std::string value;
    if (!options.GetParam(k.keyword, value)) continue;
    MessageProc(0, k.report, 4);
    config.Settings.*k.field = ForeignDir(value, kPathCapacity);
  }
}

void TakeAddress(TImportTarget& config, const TNodeAddr& addr) {
  // A zone of 0 is skipped. The callers start addr zero-initialized before parsing into it.
  if (addr.Zone == 0) return;
  MessageProc(0, "add   Aka " + znstring::ADDRTOADDRSTR(addr), 4);
  AddAka(config.Settings.AkaList, addr);
}

// Both sets of Binkley's outbound keywords name one directory here; a
// second directory cannot be kept apart, which the sysop is told.
void TakeSecureOutbound(TImportTarget& config, const TOptionList& options, const char* keyword,
                        const char* error, const char* hint) {
  std::string value;
  if (!options.GetParam(keyword, value)) return;
  const std::string dir = ForeignDir(value, kPathCapacity);
  // Compared case-insensitively. With Hold=/bink/out and KnownSec=/bink/sec, an error and the hint
  // are reported, and OutBound still becomes /bink/sec.
  if (znstring::STUPCASE(dir) != znstring::STUPCASE(config.Settings.OutBound)) {
    MessageProc(-1, error, 4);
    MessageProc(0, hint, 4);
  }
  config.Settings.OutBound = dir;
}

bool StartImport(TImportTarget& config, const std::string& fileName, const char* mailer,
                 uint16_t type) {
  // A missing file is reported as an error, and the import stops before any setting changes.
  if (!fileutil::FileExists(fileName)) {
    MessageProc(-1, fileName + " nicht gefunden", 4);
    return false;
  }
  MessageProc(0, std::string("setze Mailer \"") + mailer + "\"", 4);
  config.Settings.MailerType = type;
  // The mailer's directory is the directory part of the file's full path, so a relative fileName
  // is resolved first.
  config.Settings.MailerPath =
      ConfigDir(znstring::JUSTPATHNAME(znstring::FULLPATHNAME(fileName)), kPathCapacity);
  return true;
}

void TakeNetmailFolder(TImportTarget& config, const TOptionList& options, const char* keyword) {
  std::string value;
  if (!options.GetParam(keyword, value)) return;
  MessageProc(0, "setze Fido MSG-Style Netmail Directory", 4);
  // Setting a netmail directory also switches the netmail base type to Fido MSG.
  config.Settings.NetmailPath = ForeignDir(value, kNetmailPathCapacity);
  config.Settings.NetmailBaseTyp = MsgBaseType::FidoMsg;
}

// The mailer's sysop name becomes an alias, so netmail to it reaches the
// sysop here. The alias file is written at once: nothing else saves it.
// A name already listed is not added again, so a rerun keeps the file.
void TakeSysopAlias(TImportTarget& config, const TOptionList& options) {
  std::string name;
  if (!options.GetParam("Sysop", name)) return;
  MessageProc(0, "insert Alias/Sysop Name", 4);
  // Aliases are read only when the list is empty, so a list already loaded is not read twice.
  if (config.Aliases.Count() == 0) config.ReadAliases();
  // Listed names are compared with the upper-cased sysop name.
  const std::string upper = znstring::STUPCASE(name);
  for (const std::string& listed : config.Aliases.Names())
    if (listed == upper) return;
  // The file is rewritten only when an alias was actually added below the limit.
  if (config.Aliases.Count() < kMaxAliases && config.AddAlias(name, "")) config.WriteAliases();
}

}  // namespace

void ImportBinkley(TImportTarget& config, const std::string& fileName) {
  if (!StartImport(config, fileName, "Binkley", MailerKind::Binkley)) return;
  const TOptionList options(fileName);
  std::string value;
  if (options.GetParam("ADDRESS", value)) {
    TNodeAddr addr{};
    // Binkley's address goes through ADDRSTRTOADDR, while Xenia's goes through PARSEADDR with
    // NullAddr.
    znstring::ADDRSTRTOADDR(value, addr);
    TakeAddress(config, addr);
  }
  // NetFile and Knowninbound both set the unsecure inbound: when both are present, Knowninbound
  // wins.
  TakeDirs(config, options,
           {{"NetFile", "setze unsecure Inbound", &TMainConfig::UnSecInBound},
            {"Knowninbound", "setze unsecure Inbound", &TMainConfig::UnSecInBound},
            {"Protinbound", "setze secure Inbound", &TMainConfig::InBound},
            {"Hold", "setze Outbound", &TMainConfig::OutBound}});
  // KnownSec is compared with Hold's OutBound, and ProtSec with whatever KnownSec left, so this
  // order sets which mismatch is reported.
  TakeSecureOutbound(config, options, "KnownSec",
                     "Tavrix unterscheidet nicht zwischen HOLD und KNOWN Outbound",
                     "setze bitte HOLD und KNOWNSEC auf ein Verzeichnis");
  TakeSecureOutbound(config, options, "ProtSec",
                     "Tavrix unterscheidet nicht zwischen HOLD und PROT Outbound",
                     "setze bitte HOLD KNOWNSEC PROTSEC auf ein Verzeichnis");
  TakeDirs(config, options,
           {{"Flags", "setze Semaphore Directory", &TMainConfig::SemaphorePath}});
  TakeNetmailFolder(config, options, "Netmail");
  TakeSysopAlias(config, options);
  // Written however many keywords were found, once the file was present.
  config.WriteSettings();
}

void ImportXenia(TImportTarget& config, const std::string& fileName) {
  if (!StartImport(config, fileName, "Xenia", MailerKind::Xenia)) return;
  const TOptionList options(fileName);
  std::string value;
  if (options.GetParam("ADDRESS", value)) {
    TNodeAddr addr{};
    // PARSEADDR is given NullAddr as its second argument.
    znstring::PARSEADDR(value, NullAddr, addr);
    TakeAddress(config, addr);
  }
  // Unlike Binkley's, Xenia's semaphore directory comes first, before the inbound and outbound
  // keywords.
  TakeDirs(config, options,
           {{"FLAGDIR", "setze Semaphore Directory", &TMainConfig::SemaphorePath},
            {"NETFILE", "setze unsecure Inbound", &TMainConfig::UnSecInBound},
            {"SAFENETFILE", "setze secure Inbound", &TMainConfig::InBound},
            {"HOLD", "setze Outbound", &TMainConfig::OutBound}});
  TakeSysopAlias(config, options);
  // The Hudson directory is set last, after the alias.
  TakeDirs(config, options,
           {{"HUDSONPATH", "setze Hudson Message Base Directory", &TMainConfig::HMBPath}});
  config.WriteSettings();
}
