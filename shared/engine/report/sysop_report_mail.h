#pragma once
// The report for the system operator on its way out: remarks and files go
// into the run's TSysopReport, and the report goes as one netmail to
// "Sysop" at the first own address into the netmail folder when it holds
// TSysopReport::kMaxEntries, when an empty remark asks for it, and at the
// end of the run. Without a netmail folder nothing is kept; with the
// processor flag NoInfoMsg nothing is collected or sent.
#include <string>
#include <vector>

#include "support/znlib/nodeaddr.h"

class TMsgBase;
class TMsgIdSerials;
class TSysopReport;

class TSysopReportMail {
 public:
  // folder: the netmail folder, null when it is not open; akas: the own
  // addresses, the first being the report's sender and receiver; serials:
  // the run's MSGID serials.
  TSysopReportMail(TSysopReport& report, TMsgBase* folder, bool noInfoMsg,
                   const std::vector<TNodeAddr>& akas, TMsgIdSerials& serials)
      : report_(report), folder_(folder), noInfoMsg_(noInfoMsg), akas_(akas), serials_(serials) {}

  // A remark taken as it is; an empty one sends what was collected.
  void Add(const std::string& text);
  // The file's lines go into the report, the file is erased once the report
  // is written. Only the engine's own files go here.
  void AddFile(const std::string& path);
  // Writes the report into the folder and empties it; a report that could
  // not be written is dropped all the same, its files stay.
  void Send();

 private:
  TSysopReport& report_;
  TMsgBase* folder_;
  bool noInfoMsg_;
  const std::vector<TNodeAddr>& akas_;
  TMsgIdSerials& serials_;
};
