/*
 * Appends report lines to the log and folds runs of identical lines into one line plus a count
 * line, which TRepeatFold holds until other lines come or the log closes. A report whose lines
 * follow from kind and text alone can be counted through CountsRepeatOf before its lines are
 * built, as long as AppendReport recorded that kind and text last.
 */
#include "shared/config/log_file.h"

#include "platform/clock.h"
#include "platform/file_system.h"

bool TLogFile::Open(const std::string& name) {
  platform::FileInfo info;
  // Checked before opening, because opening for append creates a missing file.
  const bool existed = platform::GetFileInfo(name, info);
  if (file_.Open(name, platform::OpenMode::kAppend) != 0) return false;
  open_ = true;
  platform::LocalTime written;
  earlierDay_ = existed && platform::ToLocalTime(info.modifyTime, written) &&
                written.Day != platform::CurrentLocalTime().Day;
  return true;
}

void TLogFile::Append(const std::string& lines, bool fold) {
  if (!open_ || lines.empty()) return;
  if (fold && repeats_.Repeats(lines)) return;
  FlushRepeats();
  file_.Write(lines);
  repeats_.Shown(lines);
  // Lines written by plain Append do not follow from a kind and text, so CountsRepeatOf fails
  // until the next AppendReport; a folded repeat returned above and keeps the known kind and text.
  lastReportKnown_ = false;
}

bool TLogFile::CountsRepeatOf(uint16_t kind, const std::string& text) {
  if (!open_ || !lastReportKnown_ || kind != lastReportKind_ || text != lastReportText_) return false;
  repeats_.CountAgain();
  return true;
}

void TLogFile::AppendReport(uint16_t kind, const std::string& text, const std::string& lines) {
  Append(lines, true);
  // Written or counted, these are the last lines now.
  if (!open_ || lines.empty()) return;
  lastReportKnown_ = true;
  lastReportKind_ = kind;
  lastReportText_ = text;
}

void TLogFile::FlushRepeats() {
  if (!open_) return;
  if (const std::string count = repeats_.TakeCountLine(); !count.empty()) file_.Write(count);
}

void TLogFile::Close() {
  if (!open_) return;
  FlushRepeats();
  file_.Close();
  open_ = false;
}
