#pragma once
// Running the archivers of the packer table: packing outbound packets into
// an ARCmail bundle and unpacking an inbound bundle. The archiver runs
// without a shell in the directory of the files; a hung archiver is killed
// after PackerTimeLimit seconds. Every failure is reported, keeps the input
// files and sets the program base's InitStatus to -19, so the run's end
// line shows it; the run itself goes on.
#include <cstdint>
#include <string>
#include <vector>

// Seconds an archiver may run before it is killed as hung (600).
extern int PackerTimeLimit;

// Runs the command words in workingDirectory ('' keeps ours): 0 on success,
// else the OS error of the start plus the exit code (128 + the signal for an
// archiver that was killed). Failures are reported.
int16_t RunCommand(const std::vector<std::string>& words, const std::string& workingDirectory);

// Result of PackFiles when the archiver reported success but left no archive.
inline constexpr int16_t NoArchiveWritten = -3;

// Packs the file `files`, or with isList every file named in the list file
// `files` (one per line), into `archive` with archive type `packer`; the
// packed files are erased, the list file is kept. 0 on success, -1 when
// nothing could be started, else the RunCommand result (or NoArchiveWritten).
// Without eraseInputs the packed files stay for the caller to erase once the
// archive is safely handed on.
int16_t PackFiles(bool isList, const std::string& archive, const std::string& files,
                  int16_t packer, bool eraseInputs = true);

// Extracts `archive` into targetDir (the archive's directory when '') with
// the archiver its first bytes call for and erases it. 0 on success, -1
// without program base, -19 when no packer fits, -2 when the archive could
// not be erased afterwards, else the RunCommand result.
int16_t UnpackArchive(const std::string& targetDir, const std::string& archive);
