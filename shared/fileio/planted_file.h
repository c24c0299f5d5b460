#pragma once
// The error line for a file that a guarded open (platform/file.h,
// File::OpenGuarded) refused in a folder other users may write as well:
// a link or a file another user may have put there, so that what the run
// reads or writes would be a file of their choosing.
#include <string>

namespace fileutil {

// "Datei <path> nicht <done>: ..." with what lies there and what to do;
// '' when nothing there is refused (the open failed for another cause).
// ownOnly as platform::PlantedFileAt has it: the open would have created
// or written the file.
std::string PlantedFileText(const std::string& path, const std::string& done, bool ownOnly);

// Logs PlantedFileText as an ERROR and marks the run as failed (exit code
// 8): a file it should have read or written was not. False, and nothing
// logged, when nothing there is refused.
bool ReportPlantedFile(const std::string& path, const std::string& done, bool ownOnly);

}  // namespace fileutil
