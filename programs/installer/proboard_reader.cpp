/*
 * Reads a mailbox program's first 2000-byte record from Config.PRO and up to 61 own addresses from
 * aka.pro, then answers path, sysop, AKA and multi-line queries from those bytes. A failure in the
 * constructor sets Error and leaves the reader empty.
 */
#include "programs/installer/proboard_reader.h"

#include "platform/byte_codec.h"
#include "programs/installer/console_line.h"
#include "programs/installer/foreign_path.h"
#include "programs/installer/record_file.h"
#include "shared/config/config_dir.h"

TProboardReader::TProboardReader(const std::string& typed) {
  const std::string given = GivenDirectory(typed, "PB");
  // A given directory shorter than three characters counts as not found.
  if (given.size() < 3) {
    ConsoleLine("** Fehler ** : Environment-Variable PB nicht gefunden");
    ConsoleLine("siehe Befehl export PB=/pfad/zu/pb");
    Error = MailboxReaderError::NoDirectory;
    return;
  }
  Dir = ConfigDir(given, 255);
  switch (ReadFirstRecord(Dir + "Config.PRO", kProboardConfigSize, Config)) {
    case 0:
      break;
    // Case 1, a short file, is reported by ReadFirstRecord itself, so only case 2 prints a message
    // here.
    case 2:
      ConsoleLine("*** Fehler *** : kann Datei " + Dir + "CONFIG.PRO nicht lesen");
      Error = MailboxReaderError::Unreadable;
      return;
    default:
      Error = MailboxReaderError::Unreadable;
      return;
  }
  TRecordFile akaFile;
  // A missing aka.pro is no error; the reader then offers no AKAs.
  if (!akaFile.Open(Dir + "aka.pro")) return;
  std::string record;
  // Stops after 61 records even though GetAka offers only the first 60.
  while (Akas.size() < kProboardAkasRead && akaFile.Next(kNodeAddrSize, record)) {
    bytes::Reader r(record);
    Akas.push_back(ReadNodeAddr(r));
  }
  akaFile.ReportIfCut();
}

std::string TProboardReader::HudsonPath() const {
  return ForeignDir(TextAt(Config, 239, 61), 79);
}

std::string TProboardReader::SysopName() const { return TextAt(Config, 81, 36); }

bool TProboardReader::GetAka(int Index, TNodeAddr& Address) const {
  // Index is 1-based, and must lie within both the offered count and the records actually read.
  if (Index < 1 || Index > kProboardAkasOffered || static_cast<size_t>(Index) > Akas.size())
    return false;
  Address = Akas[static_cast<size_t>(Index - 1)];
  // Zone 0 marks an empty slot.
  return Address.Zone != 0;
}

bool TProboardReader::IsMultiline() const { return ByteAt(Config, 1284) != 0; }
