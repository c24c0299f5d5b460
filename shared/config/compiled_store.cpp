/*
 * Decides whether a compiled store must be rebuilt from its text source by checking, in order,
 * compileAll, the existence and modify times of both files, and finally the data level in the
 * store's header; in debug mode each reason for a rebuild is written as a debug line.
 */
#include "shared/config/compiled_store.h"

#include <cstdint>

#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/config/store_header.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"

namespace {

void DebugLine(const std::string& text) {
  if (DebugMode) MessageProc(0, text, 1);
}

}  // namespace

int CompileCheck(const std::string& source, const std::string& compiled, bool compileAll) {
  if (compileAll) {
    DebugLine("compile (all) " + source);
    return 1;
  }
  const int64_t sourceTime = platform::FileModifyTimeNs(source);
  if (sourceTime < 0) {
    DebugLine("compile source file not found: " + source);
    return -1;
  }
  const int64_t compiledTime = platform::FileModifyTimeNs(compiled);
  if (compiledTime < 0) {
    DebugLine("compiled data file not found " + compiled);
    return 1;
  }
  // The times are compared in nanoseconds, so only a source strictly later than the store forces a
  // rebuild, and equal times count as current.
  if (sourceTime > compiledTime) {
    DebugLine("compile (file date) " + source);
    return 1;
  }
  platform::File file;
  uint8_t head[kStoreHeaderSize];
  size_t got = 0;
  // A store that cannot be opened or reads shorter than kStoreHeaderSize is rebuilt without a
  // debug line.
  if (file.Open(compiled, platform::OpenMode::kRead) != 0 ||
      file.Read(head, sizeof head, got) != 0 || got != sizeof head)
    return 1;
  bytes::Reader reader(head, sizeof head);
  if (ReadStoreHeader(reader).DataLevel != kStoreDataLevel) {
    DebugLine("compile (datalevel) " + source);
    return 1;
  }
  return 0;
}
