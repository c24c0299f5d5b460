/*
 * Maps each installer command to its input-box row and works out the text the box first offers,
 * read from that row's environment variable.
 */
#include "programs/installer/install_commands.h"

#include "platform/environment.h"
#include "shared/fileio/file_paths.h"

namespace {

using namespace InstallCommand;

constexpr InstallCommandRow kRows[] = {
    {Install, "TAVRIX", nullptr, "Install", "Tosser-Verzeichnis", 255},
    {RemoteAccess200, "RA", nullptr, "Import", "Verzeichnis", 128},
    {RemoteAccess250, "RA", nullptr, "Import", "Verzeichnis", 128},
    {Proboard, "PB", nullptr, "Import Proboard 2.12", "Verzeichnis", 128},
    {Ezycom110, "EZY", nullptr, "Ezycom-Import", "Ezycom-Verzeichnis", 128},
    {Ezycom120, "EZY", nullptr, "Ezycom 1.20-Import", "Ezycom-Verzeichnis", 128},
    {Ezycom148, "EZY", nullptr, "Ezycom 1.48-Import", "Ezycom-Verzeichnis", 128},
    {Frontdoor, "FD", nullptr, "Frontdoor Import", "Frontdoor-Verzeichnis", 128},
    {Binkley, "BINKLEY", "binkley.cfg", "Binkley Import", "Bink Configfile", 250},
    {Xenia, "XENIA", "xenia.cfg", "Xenia Import", "Xenia Configfile", 250},
    {FastEcho141, "FE", nullptr, "Fastecho 1.41 Import", "FE Verzeichnis", 128},
    {FastEcho145, "FE", nullptr, "Fastecho 1.45 Import", "FE Verzeichnis", 128},
    {FastEcho146, "FE", nullptr, "Fastecho 1.46 Import", "FE Verzeichnis", 128},
    {Imail, "IMAIL", nullptr, "Imail 1.60 Import", "Imail Verzeichnis", 128},
    {FMail100, "FMAIL", nullptr, "FMail 1.00 Import", "FMail-Verzeichnis", 128},
    {FMail122, "FMAIL", nullptr, "FMail 1.22 Import", "FMail-Verzeichnis", 128},
    {GEcho, "GECHO", nullptr, "GEcho 1.10 Import", "Gecho-Verzeichnis", 128},
    {TMail, "T-MAIL", "T-MAIL.CTL", "T-Mail Import", "T-Mail Ctl Datei", 250},
};

}  // namespace

// Linear search; commands without a row, such as 10008 or 10045, give nullptr.
const InstallCommandRow* FindInstallCommand(uint16_t command) {
  for (const InstallCommandRow& row : kRows)
    if (row.Command == command) return &row;
  return nullptr;
}

// An unset and an empty variable both give "". With BINKLEY=/etc/bink the binkley row offers
// "/etc/bink/binkley.cfg"; with it unset, AddBackslash gives "./binkley.cfg". Only the install row
// replaces an empty value with kDefaultInstallDir.
std::string DefaultInput(const InstallCommandRow& row) {
  const std::string value = platform::GetEnvironmentVariable(row.Variable);
  if (row.FileName) return fileutil::AddBackslash(value) + row.FileName;
  if (row.Command == Install && value.empty()) return kDefaultInstallDir;
  return value;
}
