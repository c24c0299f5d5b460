#include "shared/engine/report/daily_notice.h"

#include <sstream>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "support/znlib/datetext.h"

bool FirstNoticeOfDay(const std::string& StateFile, const std::string& Key, int32_t Today) {
  const std::string given = Key + " " + zndate::DATETOSTRING(Today);
  std::string content;
  if (platform::ReadWholeFile(StateFile, content) != 0) content.clear();
  std::istringstream lines(content);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line == given) return false;
    if (line.starts_with(Key + " ")) continue;
    kept += line + "\n";
  }
  kept += given + "\n";
  // Not flushed: a crash that loses the record only gives the notice once
  // more, which is cheaper than flushing it on the first run of every day.
  platform::AtomicFileWriter writer;
  int rc = writer.Open(StateFile);
  if (rc == 0) rc = writer.Write(kept);
  if (rc == 0) rc = writer.Commit(platform::AtomicFileWriter::Flush::kNone);
  return rc == 0;
}
