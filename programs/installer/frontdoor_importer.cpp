/*
 * Imports the FrontDoor mailer's settings into the import target's settings and links. Run sets
 * the mailer kind, reads SETUP.FD as one record and checks its version. It then copies the
 * directories, the non-empty addresses and the multi-line flag, and writes the settings. Only
 * after that does it scan route.fd, which lies in the imported system directory, for nodes to
 * create links for. Any failure before the version check returns with the settings not written.
 */
#include "programs/installer/frontdoor_importer.h"


#include "platform/byte_codec.h"
#include "platform/file_system.h"
#include "programs/installer/foreign_path.h"
#include "programs/installer/import_target.h"
#include "programs/installer/record_file.h"
#include "shared/config/best_aka.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/mailer_types.h"
#include "shared/config/main_config.h"
#include "shared/config/own_addresses.h"
#include "shared/config/processor_flags.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/file_util.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

// The width of each directory field in the record. DirAt reads at most this many bytes up to the
// first zero.
constexpr size_t kDirWidth = 70;
// The capacity for converted directories. Netmail alone gets the larger capacity below.
constexpr size_t kPathCapacity = 79;
constexpr size_t kNetmailPathCapacity = 255;

std::string DirAt(bytes::Reader& r, size_t offset) {
  r.seek(offset);
  return r.zstring(kDirWidth);
}

// The first blank-separated word of text, and text behind it.
std::string FirstWord(const std::string& text, std::string* rest = nullptr) {
  const size_t end = text.find(' ');
  // With no blank, rest becomes "" and the whole text is the word. For "ROUTE-TO  2:240/100 X",
  // the word is "ROUTE-TO" and rest is "2:240/100 X", with its leading blanks trimmed.
  if (rest) *rest = end == std::string::npos ? "" : znstring::TRIM(text.substr(end));
  return text.substr(0, end);
}

}  // namespace

FrontdoorSetup DecodeFrontdoorSetup(const std::string& record) {
  bytes::Reader r(record);
  FrontdoorSetup setup;
  r.seek(5);
  setup.Version = r.u16();
  setup.SystemDir = DirAt(r, 9406);
  setup.NetmailDir = DirAt(r, 9477);
  setup.SemaphoreDir = DirAt(r, 9619);
  setup.SecureInbound = DirAt(r, 9690);
  setup.UnsecureInbound = DirAt(r, 9761);
  setup.Outbound = DirAt(r, 9832);
  r.seek(9976);
  // The 11 addresses are read one after another from 9976.
  for (TNodeAddr& addr : setup.Addresses) addr = ReadNodeAddr(r);
  r.seek(11538);
  setup.Multiline = r.u8() != 0;
  return setup;
}

TFrontdoorImporter::TFrontdoorImporter(TImportTarget& config, const std::string& dir)
    : Config(config), Dir(dir) {}

void TFrontdoorImporter::Run() {
  Config.Settings.MailerType = MailerKind::Frontdoor;
  // These are set before SETUP.FD is opened, so they stay set even when the setup is missing.
  // MailerPath is replaced by the system directory once the record decodes.
  Config.Settings.MailerPath = Dir;
  const std::string setupName = Dir + "SETUP.FD";
  if (!fileutil::FileExists(setupName)) {
    MessageProc(-1, "Frondoor Setup " + setupName + " nicht gefunden", 4);
    return;
  }
  std::string record;
  // ReadFirstRecord returns 0 when the record is complete and 1 when it is cut short; any other
  // result is a read error.
  switch (ReadFirstRecord(setupName, kFrontdoorSetupSize, record)) {
    case 0:
      break;
    case 1:
      return;  // reported as cut short
    default:
      MessageProc(-1, setupName + " kann nicht gelesen werden", 4);
      return;
  }
  const FrontdoorSetup setup = DecodeFrontdoorSetup(record);
  if (setup.Version != kFrontdoorSetupVersion) {
    MessageProc(-1, "False Frontdoor Version", 4);
    return;
  }

  MessageProc(0, "übernehme Verzeichnisse", 4);
  Config.Settings.MailerPath = ForeignDir(setup.SystemDir, kPathCapacity);
  Config.Settings.NetmailBaseTyp = MsgBaseType::FidoMsg;
  Config.Settings.NetmailPath = ForeignDir(setup.NetmailDir, kNetmailPathCapacity);
  Config.Settings.SemaphorePath = ForeignDir(setup.SemaphoreDir, kPathCapacity);
  Config.Settings.InBound = ForeignDir(setup.SecureInbound, kPathCapacity);
  Config.Settings.UnSecInBound = ForeignDir(setup.UnsecureInbound, kPathCapacity);
  Config.Settings.OutBound = ForeignDir(setup.Outbound, kPathCapacity);

  MessageProc(0, "übernehme Nodenummern AKAs", 4);
  for (const TNodeAddr& addr : setup.Addresses)
    if (addr.Zone != 0) AddAka(Config.Settings.AkaList, addr);
  if (setup.Multiline) Config.Settings.SetFlag(ProcessorFlag::Multiline, true);

  // The settings are written before route.fd is read, so a missing or unreadable route file leaves
  // them saved.
  Config.WriteSettings();

  // The route file is looked for in the system directory taken from the setup, not in the
  // directory passed in.
  const std::string routeName = Config.Settings.MailerPath + "route.fd";
  if (fileutil::FileExists(routeName)) ReadRouteFile(routeName);
}

void TFrontdoorImporter::ReadRouteFile(const std::string& fileName) {
  std::string text;
  if (platform::ReadWholeFile(fileName, text) != 0) return;
  MessageProc(0, "scanne Route.FD auf Netmail Routing Regeln", 4);
  for (const std::string& raw : TextLines(text)) {
    // The line is upper-cased, so "route-to" and "Poll" match too. Matching is by prefix, so any
    // keyword that begins with ROUTE-TO or POLL counts.
    const std::string line = znstring::STUPCASE(znstring::TRIM(raw));
    std::string rest;
    const std::string keyword = FirstWord(line, &rest);
    if (keyword.rfind("ROUTE-TO", 0) != 0 && keyword.rfind("POLL", 0) != 0) continue;
    const std::string word = FirstWord(rest);
    TNodeAddr addr{};
    znstring::ADDRSTRTOADDR(word, addr);
    // A line without a node, or a node without a zone, names no link.
    if (word.empty() || addr.Zone == 0) continue;
    // A node that FindLink already returns gets no new link.
    if (!Config.FindLink(addr)) AddLinkFor(addr);
  }
}

void TFrontdoorImporter::AddLinkFor(const TNodeAddr& addr) {
  MessageProc(0, "Erstelle Link " + znstring::ADDRTOADDRSTR(addr), 4);
  auto link = std::make_unique<TLink>();
  // The sysop name is unknown from route.fd, so a placeholder is stored.
  link->Rec.Sysop = "?????";
  link->Rec.Address = addr;
  // UseAka is the own address that FindBestAka picks for this node from the imported AKA list.
  FindBestAka(Config.Settings.AkaList, addr, link->Rec.UseAka);
  MessageProc(0, " set PKT-AbsenderAKA to " + znstring::ADDRTOADDRSTR(link->Rec.UseAka), 4);
  Config.Links.Insert(std::move(link));
}
