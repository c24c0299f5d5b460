#pragma once
// Running the archivers: packing outbound packets into an ARCmail bundle and
// unpacking an inbound bundle. The archiver runs without a shell in the
// directory of the files; a hung archiver is killed after the time limit
// the caller hands in (kPackerTimeLimit seconds by default). Every failure
// is reported and keeps the input files; the caller hands in the command
// words and takes the results (ArchiverFailed tells those its run should
// show).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Seconds an archiver may run before it is killed as hung.
inline constexpr int kPackerTimeLimit = 600;

// Runs the command words in workingDirectory ('' keeps ours) for at most
// timeLimit seconds: 0 on success,
// else the OS error of the start plus the exit code (128 + the signal for an
// archiver that was killed). Failures are reported.
// With `keepRunning`, the archiver is stopped as soon as that says false
// (the result is then 128 + SIGKILL, and nothing is reported here).
// notStarted, when given, tells whether the program could not be started.
int16_t RunCommand(const std::vector<std::string>& words, const std::string& workingDirectory,
                   int timeLimit, const std::function<bool()>& keepRunning = {}, bool* notStarted = nullptr);

// The archiver's command words for the archive and what it works on: the
// files to pack, or the directory to extract to ('' for the one it runs in).
// Empty when no archiver is configured for it.
using PackerCommand = std::function<std::vector<std::string>(const std::string& archive,
                                                             const std::string& filesOrDir)>;
// Takes the log line that names an unpack: the archiver and the archive.
using PackerLog = std::function<void(const std::string& line)>;

// Result when no archiver command was there to start.
inline constexpr int16_t NoPackerCommand = -1;
// Result of PackFiles when the archiver reported success but left no archive.
inline constexpr int16_t NoArchiveWritten = -3;
// Result of UnpackArchive when the archive was extracted but not erased.
inline constexpr int16_t ArchiveNotErased = -2;
// Result of UnpackArchive when what it extracted grew past its bound and
// the archiver was stopped.
inline constexpr int16_t UnpackedTooMuch = -4;
// Result of UnpackArchive when its archiver could not be started (a typo in
// its command, an archiver not installed): the archive is kept.
inline constexpr int16_t ArchiverNotStarted = -5;
// Result of unpacking an archive of a kind the packer table has no extract
// command for (a misspelt key, an archiver missing when the table was
// built): the archive is kept.
inline constexpr int16_t NoExtractCommand = -6;

// Packs the file `files`, or with isList every file named in the list file
// `files` (one per line), into `archive`; the packed files are erased, the
// list file is kept. 0 on success, NoPackerCommand, NoArchiveWritten, else
// the RunCommand result. Without eraseInputs the packed files stay for the
// caller to erase once the archive is safely handed on.
int16_t PackFiles(const PackerCommand& command, bool isList, const std::string& archive,
                  const std::string& files, bool eraseInputs = true,
                  int timeLimit = kPackerTimeLimit);

// Extracts `archive` into targetDir (the archive's directory when '') with
// the command for it and erases it; without debug mode the unpack is logged.
// With maxBytes above 0 the archiver is stopped once targetDir holds more
// than that: an archive's headers may understate what it unpacks to.
// 0 on success, NoPackerCommand when no archiver fits, ArchiveNotErased,
// UnpackedTooMuch or ArchiverNotStarted (the archive is kept), else the
// RunCommand result.
int16_t UnpackArchive(const PackerCommand& command, const PackerLog& log,
                      const std::string& targetDir, const std::string& archive,
                      int64_t maxBytes = 0, int timeLimit = kPackerTimeLimit);

// Whether a PackFiles or UnpackArchive result is an archiver that failed
// (not an archive that unpacked to too much).
bool ArchiverFailed(int16_t result);
