#pragma once
// A report that comes again right after itself is counted instead of shown
// again; the count is shown once, as "<report> (noch N mal)", before the
// next different report and when the reports end. A broken packet or a
// full base can give thousands of the same report; the log and the console
// off a terminal fold them this way.
#include <cstdint>
#include <string>

class TRepeatFold {
 public:
  // Whether report is the one shown last: it is counted then, and is not to
  // be shown again.
  bool Repeats(const std::string& report);
  // report was shown: it is the last one now.
  void Shown(const std::string& report);
  // Counts the report shown last once more, for a caller that knows it came
  // again without making it anew.
  void CountAgain() { ++repeats_; }
  // How often the last report came again since it was shown, as the line to
  // show: "<report> (noch N mal)", put before the report's closing '\n' when
  // it has one; "" when it did not come again. The count starts anew.
  std::string TakeCountLine();

 private:
  std::string last_;
  bool shown_ = false;
  uint32_t repeats_ = 0;
};
