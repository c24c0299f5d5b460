#pragma once
// TLogFile: the log "TAVRIX.LOG" in the log directory, appended to. Each
// report's lines go out in one append, so the lines of several processes
// sharing the log interleave whole (log_lines.h makes the lines).
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "shared/fileio/repeat_fold.h"

class TLogFile {
 public:
  // Opens name for appending; false when it cannot be opened.
  bool Open(const std::string& name);
  bool IsOpen() const { return open_; }
  // Whether the log existed when it was opened and was last written on
  // another day than today.
  bool WrittenOnEarlierDay() const { return earlierDay_; }
  // Appends the lines of one report (each ending in '\n'). With fold, the
  // same lines as the last ones (a broken packet can give thousands) are
  // counted, and written once with the count when something else comes.
  void Append(const std::string& lines, bool fold);
  // For a report whose lines follow from its kind and text alone: whether it
  // has the kind and text of the last report appended through AppendReport,
  // and is counted as a repeat so, before its lines are made.
  bool CountsRepeatOf(uint16_t kind, const std::string& text);
  // Append with fold of such a report's lines, remembering its kind and text.
  void AppendReport(uint16_t kind, const std::string& text, const std::string& lines);
  // Writes a count still owed, then closes the log.
  void Close();

 private:
  void FlushRepeats();

  platform::File file_;
  bool open_ = false;
  bool earlierDay_ = false;
  // The lines last written and how often they came again since.
  TRepeatFold repeats_;
  // The kind and text the lines last written follow from, while they are
  // known (lastReportKnown_).
  bool lastReportKnown_ = false;
  uint16_t lastReportKind_ = 0;
  std::string lastReportText_;
};
