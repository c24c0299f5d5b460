#include "shared/config/external_packer.h"

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "platform/private_directory.h"
#include "platform/process.h"
#include "shared/config/packer_table.h"
#include "shared/config/unsafe_config.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/dos_error_text.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

void Debug(const std::string& text, int level) {
  if (DebugMode) MessageProc(0, text, level);
}

// The full name of the program `word` names, as it would be started in
// workingDirectory: a bare name found along the search path, a relative one
// taken in that directory; '' for a bare name found nowhere.
std::string ProgramPath(const std::string& word, const std::string& workingDirectory) {
  if (word.find('/') == std::string::npos) {
    const std::string found = FindProgram(word, platform::ProgramSearchPath());
    // A relative folder of the search path was looked up from here.
    return found.empty() ? found : znstring::FULLPATHNAME(found);
  }
  if (word[0] == '/') return word;
  const std::string base = workingDirectory.empty() ? platform::CurrentDirectory() : workingDirectory;
  return fileutil::AddBackslash(base) + word;
}

}  // namespace

int16_t RunCommand(const std::vector<std::string>& words, const std::string& workingDirectory,
                   int timeLimit, const std::function<bool()>& keepRunning, bool* notStarted) {
  // The program starts under the full name that was checked, so no other
  // file of the search path or the working directory takes its place; one
  // that another user may change or replace is not started at all (as
  // root it would run that user's code).
  std::vector<std::string> started = words;
  if (!started.empty() && !started[0].empty()) {
    started[0] = ProgramPath(words[0], workingDirectory);
    if (const std::string refusal = started[0].empty() ? "" : UnsafeProgramText(started[0]); !refusal.empty()) {
      MessageProc(-1, refusal, 4);
      if (notStarted) *notStarted = true;
      return static_cast<int16_t>(platform::kOsAccessDenied);
    }
  }
  platform::RunOptions options{workingDirectory, timeLimit};
  options.keepRunning = keepRunning;
  const platform::RunResult run = platform::RunProgram(started, options);
  if (notStarted) *notStarted = run.startError != 0;
  int result = run.startError + run.exitCode;
  if (run.signal != 0) result = 128 + run.signal;
  if (result == 0 || run.stopped) return static_cast<int16_t>(result);
  MessageProc(-1, "Error: Befehl " + CommandText(words), 4);
  if (run.startError != 0)
    MessageProc(-1,
                "  Dos-Error: " + std::to_string(run.startError) + " " +
                    fileutil::DosErrorText(run.startError),
                4);
  if (run.timedOut)
    MessageProc(-1,
                "  Zeitlimit von " + std::to_string(timeLimit) +
                    " Sekunden überschritten, Packer abgebrochen",
                4);
  else if (run.exitCode != 0 || run.signal != 0)
    MessageProc(-1, "  Program-ExitCode: " + std::to_string(result), 4);
  return static_cast<int16_t>(result);
}

int16_t PackFiles(const PackerCommand& command, bool isList, const std::string& archive,
                  const std::string& files, bool eraseInputs, int timeLimit) {
  Debug("Prepare call: external packer", 4);

  // The archiver runs in the directory of the files, so a single file is
  // packed without its directory; a list names its files in full.
  const std::string fullArchive = znstring::FULLPATHNAME(archive);
  const std::string fullFiles = znstring::FULLPATHNAME(files);
  const std::string dir = znstring::JUSTPATHNAME(fullFiles);
  const bool inDir = platform::DirectoryExists(dir);
  const std::string given = (inDir && !isList) ? znstring::JUSTFILENAME(fullFiles) : fullFiles;
  const std::vector<std::string> words = command(fullArchive, given);
  if (words.empty()) {
    MessageProc(-1, "kein Compression Programm konfiguriert", 255);
    return NoPackerCommand;
  }
  Debug("PKT start packing: " + CommandText(words), 2);

  const int16_t result = RunCommand(words, inDir ? dir : "", timeLimit);
  if (result != 0) return result;
  // Some archivers end with success when they found none of the files; the
  // files are erased only when there is an archive to hold them.
  if (platform::FileSize(fullArchive) <= 0) {
    MessageProc(-1, "Error: kein Archiv " + fullArchive + " erstellt", 4);
    return NoArchiveWritten;
  }
  if (eraseInputs && isList) {
    for (const std::string& name : NamesOfList(fullFiles)) fileutil::EraseFile(name);
  } else if (eraseInputs) {
    fileutil::EraseFile(fullFiles);
  }
  Debug("Packing successfull", 4);
  return 0;
}

int16_t UnpackArchive(const PackerCommand& command, const PackerLog& log,
                      const std::string& targetDir, const std::string& archive, int64_t maxBytes,
                      int timeLimit) {
  Debug("Prepare call: external un-packer", 4);

  const std::string fullArchive = znstring::FULLPATHNAME(archive);
  const std::string dir = targetDir.empty() ? znstring::JUSTPATHNAME(fullArchive) : targetDir;
  const bool inDir = platform::DirectoryExists(dir);
  const std::vector<std::string> words = command(fullArchive, inDir ? "" : dir);
  if (words.empty()) {
    MessageProc(-1, "unbekannter Packer fuer " + archive, 4);
    return NoPackerCommand;
  }
  if (DebugMode)
    MessageProc(0, CommandText(words), 4);
  else
    log(words[0] + " " + fullArchive);

  bool tooMuch = false;
  std::function<bool()> keepRunning;
  if (maxBytes > 0 && inDir)
    keepRunning = [&] { return !(tooMuch = platform::DirectoryTreeSize(dir) > maxBytes); };
  bool notStarted = false;
  int16_t result = RunCommand(words, inDir ? dir : "", timeLimit, keepRunning, &notStarted);
  if (notStarted) return ArchiverNotStarted;
  // The archiver may have ended on its own before the last look.
  if (maxBytes > 0 && inDir && (tooMuch || platform::DirectoryTreeSize(dir) > maxBytes))
    return UnpackedTooMuch;
  if (result == 0) {
    if (!fileutil::EraseFile(fullArchive)) result = ArchiveNotErased;
    else Debug("Unpacking successfull", 4);
  }
  return result;
}

bool ArchiverFailed(int16_t result) {
  return result != 0 && result != NoPackerCommand && result != UnpackedTooMuch;
}
