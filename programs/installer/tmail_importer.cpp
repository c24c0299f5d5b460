/*
 * Reads the mailer's control file as a keyword list and copies the matching values into the import
 * target's main settings, then always writes them. Addresses become AKAs, directories are
 * converted to local form, and a few yes or no switches set the mailer type and netmail flags.
 * Keywords that are absent leave the existing setting as it was.
 */
#include "programs/installer/tmail_importer.h"

#include "programs/installer/foreign_path.h"
#include "programs/installer/import_target.h"
#include "shared/config/mailer_types.h"
#include "shared/config/main_config.h"
#include "shared/config/option_list.h"
#include "shared/config/own_addresses.h"
#include "shared/config/processor_flags.h"
#include "support/znlib/znstring.h"

namespace {

constexpr size_t kPathCapacity = 79;
constexpr size_t kNetmailPathCapacity = 255;

// Compares without regard to case, so "Yes" and "YES" both count.
bool IsYes(const std::string& value) { return znstring::STUPCASE(value) == "YES"; }

}  // namespace

void TTMailImporter::Run() {
  const TOptionList options(FileName);
  std::string value;

  // Remembered so that an AKA written without a zone can borrow it; it stays 0 when there is no
  // Address line.
  uint16_t mainZone = 0;
  if (options.GetParam("Address", value)) {
    TNodeAddr addr{};
    znstring::ADDRSTRTOADDR(value, addr);
    mainZone = addr.Zone;
    AddAka(Config.Settings.AkaList, addr);
  }
  if (options.GetParam("AKA", value)) {
    TNodeAddr addr{};
    znstring::ADDRSTRTOADDR(value, addr);
    // Example: with Address 2:240/5, "AKA 240/6" becomes 2:240/6.
    if (addr.Zone == 0) addr.Zone = mainZone;
    AddAka(Config.Settings.AkaList, addr);
  }

  // Maps each directory keyword to the TMainConfig field it fills, through a pointer to member.
  const struct {
    const char* keyword;
    std::string TMainConfig::*field;
  } dirs[] = {{"Files", &TMainConfig::InBound},
              {"UnSecured", &TMainConfig::UnSecInBound},
              {"Flag_Dir", &TMainConfig::SemaphorePath},
              {"Packets", &TMainConfig::OutBound}};
  for (const auto& d : dirs)
    if (options.GetParam(d.keyword, value)) Config.Settings.*d.field = ForeignDir(value, kPathCapacity);

  if (options.GetParam("Bink_Mode", value))
    Config.Settings.MailerType = IsYes(value) ? MailerKind::TMailBinkleyMode : MailerKind::TMail;
  if (options.GetParam("Mail_In", value)) {
    Config.Settings.NetmailPath = ForeignDir(value, kNetmailPathCapacity);
    Config.Settings.NetmailBaseTyp = MsgBaseType::FidoMsg;
  }
  // These switches are only ever turned on here; "No" does not clear a flag that is already set.
  if (options.GetParam("Kill_Empty", value) && IsYes(value))
    Config.Settings.SetFlag(ProcessorFlag::Kill0ByteNM, true);
  if (options.GetParam("Kill_Transit", value) && IsYes(value))
    Config.Settings.SetFlag(ProcessorFlag::KillSentNM, true);

  // Runs even when the control file was missing, so the settings are written in every case.
  Config.WriteSettings();
}
