/*
 * Turns report entries into lines. A remark is cut to 255 characters when it is added. A file
 * entry keeps only its path; the file is read line by line on each Lines call, and its lines are
 * cut the same way. EraseInsertedFiles removes every file entry's path.
 */
#include "shared/engine/report/sysop_report.h"

#include "platform/file_system.h"
#include "shared/config/text_lines.h"

namespace {

constexpr std::size_t kMaxLine = 255;

void AppendFileLines(const std::string& path, std::vector<std::string>& lines) {
  std::string content;
  // A file that cannot be read adds no lines, but its entry still counts.
  if (platform::ReadWholeFile(path, content) != 0) return;
  for (const std::string& line : TextLines(content)) lines.push_back(line.substr(0, kMaxLine));
}

}  // namespace

void TSysopReport::AddLine(const std::string& text) {
  entries_.push_back({text.substr(0, kMaxLine), false});
}

void TSysopReport::AddFileContents(const std::string& path) { entries_.push_back({path, true}); }

std::vector<std::string> TSysopReport::Lines() const {
  std::vector<std::string> lines;
  for (const Entry& entry : entries_) {
    if (entry.IsFile)
      AppendFileLines(entry.Text, lines);
    else
      lines.push_back(entry.Text);
  }
  return lines;
}

void TSysopReport::EraseInsertedFiles() const {
  for (const Entry& entry : entries_)
    if (entry.IsFile) platform::RemoveFile(entry.Text);
}
