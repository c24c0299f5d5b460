/*
 * Shown starts a new last report, Repeats counts the same report coming again, and TakeCountLine
 * hands out and resets the count.
 */
#include "shared/fileio/repeat_fold.h"

bool TRepeatFold::Repeats(const std::string& report) {
  if (!shown_ || report != last_) return false;
  ++repeats_;
  return true;
}

void TRepeatFold::Shown(const std::string& report) {
  last_ = report;
  shown_ = true;
  repeats_ = 0;
}

std::string TRepeatFold::TakeCountLine() {
  if (repeats_ == 0) return {};
  // For example, "Fehler\n" after three repeats gives "Fehler (noch 3 mal)\n", with the count put
  // before the newline.
  const bool closed = !last_.empty() && last_.back() == '\n';
  std::string line = closed ? last_.substr(0, last_.size() - 1) : last_;
  line += " (noch " + std::to_string(repeats_) + " mal)";
  if (closed) line += '\n';
  repeats_ = 0;
  return line;
}
