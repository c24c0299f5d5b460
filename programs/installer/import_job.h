#pragma once
// TImportJob: the base of the importers that read another program's files
// into the import target (import_target.h). It names the import file by its
// full path and, when it ends, writes the area and link stores that the
// import changed.
#include <cstdint>
#include <string>

class TLink;
class TImportTarget;
struct TNodeAddr;

// A group name of another program: it becomes the description of a new
// group of that letter; a group that exists keeps what the sysop gave it,
// and an empty name makes no group.
void TakeGroupName(TImportTarget& config, char letter, const std::string& name);

// The link of that address, added to the link list when
// there is none yet; the address goes in first so a sorted list keeps its order.
TLink& FindOrAddLink(TImportTarget& config, const TNodeAddr& addr);

class TImportJob {
 public:
  // A missing file is reported (Error -1); the job is built in either case.
  TImportJob(const std::string& fileName, TImportTarget& config);
  virtual ~TImportJob();
  TImportJob(const TImportJob&) = delete;
  TImportJob& operator=(const TImportJob&) = delete;

  TImportTarget& Config;
  int16_t Error = 0;  // 0 ok, -1 the file is missing
  std::string FileName;
};
