/*
 * Queues a file for a node by appending a line to the node's flow file while the node's busy lock
 * is held. Missing files and busy nodes are refused and reported, and a file already listed is not
 * added again.
 */
#include "shared/config/flow_file.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/config/language_table.h"
#include "shared/config/outbound_names.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

bool WriteFlo(const std::string& outBound, uint16_t mainZone, const std::string& fileName,
              const TNodeAddr& addr, uint8_t flavour, uint8_t action) {
  if (!fileutil::FileExists(fileName)) {
    MessageProc(-1, LangText(123) + " (" + fileName + ")", 4);
    return false;
  }
  // The lock covers both reading and writing the flow file; a nonzero Acquire means the node is
  // busy, and nothing is written.
  TNodeBusyLock busy;
  if (busy.Acquire(outBound, mainZone, addr) != 0) {
    MessageProc(0, "Node " + znstring::ADDRTOADDRSTR(addr) + " ist online", 2);
    return false;
  }
  const std::string flo = OutboundFileName(outBound, mainZone, addr, FloExtension(flavour), true);
  std::string line = fileName;
  // '#' for Truncate and '^' for Delete; any other action lists the bare name.
  if (action == FloAction::Truncate) line.insert(0, "#");
  if (action == FloAction::Delete) line.insert(0, "^");

  std::string before;
  const bool exists = platform::ReadWholeFile(flo, before) == 0;
  // An existing listing ends the call with success and no write, which keeps the file listed only
  // once.
  if (exists && FloListsFile(flo, fileName)) return true;
  // A last line without its newline gets one first, so the new entry does not run into it.
  if (!before.empty() && before.back() != '\n') line.insert(0, "\n");
  platform::File file;
  if (file.Open(flo, platform::OpenMode::kAppend) != 0 || file.Write(line + "\n") != 0 ||
      file.Sync() != 0) {
    MessageProc(-1, "kein *.FLO File generiert " + fileName, 1);
    return false;
  }
  return true;
}
