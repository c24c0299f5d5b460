#pragma once
// What the ARCmail wing is handed by the run it belongs to: the settings
// it reads (the inbound and outbound directories, the mailer and its
// semaphores, the unpack limit, the free disk space to keep), the links
// whose packets it packs, and where it asks for what lies outside it
// (TArcmailOutlet). All are the run's own, seen as they are at each use.
#include <memory>
#include <string>

#include "shared/engine/arcmail/arcmail_outlet.h"

class TLinkCollection;
class TMainConfig;
class TMsgIdSerials;
class TWritableDirs;

struct TArcmailContext {
  const TMainConfig& settings;
  // Where the run keeps its own files (the notices given today).
  const std::string& homeDir;
  // The links of the run; null before they are read.
  std::unique_ptr<TLinkCollection>& links;
  // The numbers the links' outbound packets are named with.
  TMsgIdSerials& packetNameSerials;
  // The directories the run found it cannot write, each reported once.
  TWritableDirs& writableDirs;
  // Set when the run is to end after the current bundle.
  const bool& aborted;
  TArcmailOutlet& outlet;
};
