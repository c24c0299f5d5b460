#pragma once
// TArcmailOutlet: what the ARCmail wing asks of the run it works for: the
// archivers that unpack an inbound bundle, what a link needs to pack and
// hand over its bundles, and the report for the system operator. The task
// driver is the real one.
#include <cstdint>
#include <string>

#include "shared/config/link_outbound.h"

class TArcmailOutlet {
 public:
  // Unpacks the archive into dir with the archiver its first bytes show; 0
  // when it was unpacked, else a code of external_packer.h.
  virtual int16_t UnpackArchive(const std::string& dir, const std::string& archive) = 0;
  // What a link needs to pack and hand over its bundles, for one call.
  virtual LinkArcmailOut ArcmailOut() = 0;
  // A remark for the sysop report.
  virtual void Report(const std::string& text) = 0;

 protected:
  ~TArcmailOutlet() = default;
};
