/*
 * Builds the German error line for a file that a guarded open refused, and reports it. The
 * platform classifies what lies at the path and who owns it, and PlantedFileText turns that into
 * the message with its remedy. ReportPlantedFile logs that text as an error and sets the failed
 * exit bit.
 */
#include "shared/fileio/planted_file.h"

#include "platform/foreign_write.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/filenames.h"

namespace fileutil {

std::string PlantedFileText(const std::string& path, const std::string& done, bool ownOnly) {
  const platform::PlantedFile found = platform::PlantedFileAt(path, ownOnly);
  const std::string owner = " von Benutzer " + platform::UserNameOrId(found.owner);
  std::string what;
  switch (found.kind) {
    // An empty text tells the caller that nothing was refused here, so the open failed for another
    // cause.
    case platform::PlantedFile::Kind::None: return "";
    case platform::PlantedFile::Kind::Link: what = "ein symbolischer Link" + owner + " auf " + found.target; break;
    case platform::PlantedFile::Kind::SeveralNames: what = "eine Datei mit mehreren Namen (harter Link)" + owner; break;
    case platform::PlantedFile::Kind::NotRegular: what = "keine gewöhnliche Datei, sondern eine" + owner; break;
    case platform::PlantedFile::Kind::OtherOwner: what = "eine Datei" + owner; break;
  }
  return "Datei " + path + " nicht " + done + ": dort liegt " + what +
         ", in einem Verzeichnis, das andere Benutzer beschreiben dürfen; Abhilfe: rm " + path + ", und " +
         znstring::JUSTPATHNAME(path) + " nur diesem Benutzer und dem Mailer beschreibbar machen";
}

bool ReportPlantedFile(const std::string& path, const std::string& done, bool ownOnly) {
  const std::string text = PlantedFileText(path, done, ownOnly);
  if (text.empty()) return false;
  MessageProc(-1, text, 4);
  // The bit is OR-ed in, so exit bits set earlier in the run stay set.
  ExitLevel |= ExitBit::Failed;
  return true;
}

}  // namespace fileutil
