/*
 * Loads one record of 6331 bytes from Config.RA and accepts it only when its leading version word
 * equals the version the caller asked for. Path, sysop, AKA and multi-line queries read fixed
 * offsets of that record.
 */
#include "programs/installer/remote_access_reader.h"

#include <cstdio>

#include "programs/installer/console_line.h"
#include "programs/installer/foreign_path.h"
#include "programs/installer/record_file.h"
#include "shared/config/config_dir.h"

namespace {

constexpr size_t kPathCapacity = 79;
constexpr int kAkaCount = 10;

// The version as the program shows it: its hexadecimal digits read as a
// decimal number of hundredths (0x250 is 2.50).
std::string VersionText(uint16_t version) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%X", version);
  double value = 0;
  for (const char* c = hex; *c; ++c) {
    if (*c < '0' || *c > '9') {
      value = 0;
      break;
    }
    value = value * 10 + (*c - '0');
  }
  char text[16];
  std::snprintf(text, sizeof text, "%4.2f", value / 100);
  return text;
}

}  // namespace

TRemoteAccessReader::TRemoteAccessReader(const std::string& typed, uint16_t version) {
  // Fewer than three characters counts as no directory.
  const std::string given = GivenDirectory(typed, "RA");
  if (given.size() < 3) {
    ConsoleLine("** Fehler ** : Environment-Variable RA nicht gefunden");
    ConsoleLine("siehe Befehl export RA=/pfad/zu/ra");
    Error = MailboxReaderError::NoDirectory;
    return;
  }
  const std::string dir = ConfigDir(given, 255);
  switch (ReadFirstRecord(dir + "Config.RA", kRaConfigSize, Config)) {
    case 0:
      break;
    case 2:
      ConsoleLine("*** Fehler *** : kann Datei " + dir + "CONFIG.RA nicht lesen");
      Error = MailboxReaderError::Unreadable;
      return;
    default:
      Error = MailboxReaderError::Unreadable;
      return;
  }
  const uint16_t found = WordAt(Config, 0);
  // On a version mismatch the record is kept but Error is set, and both versions are printed.
  if (found != version) {
    ConsoleLine(std::string("*** Fehler ***: das ist nicht RA ") +
                (version == kRa250Version ? "2.50" : "2.00"));
    ConsoleLine("                sondern RA " + VersionText(found));
    Error = MailboxReaderError::WrongVersion;
  }
}

std::string TRemoteAccessReader::MailboxPath() const {
  return ForeignDir(StringAt(Config, 1056), kPathCapacity);
}

std::string TRemoteAccessReader::HudsonPath() const {
  return ForeignDir(StringAt(Config, 995), kPathCapacity);
}

std::string TRemoteAccessReader::SysopName() const { return StringAt(Config, 1374); }

bool TRemoteAccessReader::GetAka(int Index, TNodeAddr& Address) const {
  if (Index < 1 || Index > kAkaCount) return false;
  // Ten 8-byte slots from offset 1178: Index 10 reads offset 1250.
  Address = AddrAt(Config, 1178 + 8 * static_cast<size_t>(Index - 1));
  return Address.Zone != 0;
}

bool TRemoteAccessReader::IsMultiline() const { return ByteAt(Config, 1538) != 0; }
