#pragma once
// The T-Mail mailer's settings from its control file: own addresses,
// inbound, outbound and semaphore directories, the mailer type, the netmail
// folder and its netmail switches. The control file is read as an option
// list, so a missing file still lets the program's own arguments match.
#include <string>

#include "programs/installer/import_job.h"

class TTMailImporter : public TImportJob {
 public:
  TTMailImporter(const std::string& fileName, TImportTarget& config)
      : TImportJob(fileName, config) {}
  // Takes the settings and writes the main configuration file.
  void Run();
};
