#include "shared/config/log_file.h"

#include "platform/clock.h"
#include "platform/file_system.h"

bool TLogFile::Open(const std::string& name) {
  platform::FileInfo info;
  const bool existed = platform::GetFileInfo(name, info);
  if (file_.Open(name, platform::OpenMode::kAppend) != 0) return false;
  open_ = true;
  platform::LocalTime written;
  earlierDay_ = existed && platform::ToLocalTime(info.modifyTime, written) &&
                written.Day != platform::CurrentLocalTime().Day;
  return true;
}

void TLogFile::Append(const std::string& lines, bool fold) {
  if (!open_ || lines.empty()) return;
  if (fold && lines == last_) {
    ++repeats_;
    return;
  }
  FlushRepeats();
  file_.Write(lines);
  last_ = lines;
}

void TLogFile::FlushRepeats() {
  if (repeats_ == 0 || !open_) return;
  file_.Write(last_.substr(0, last_.size() - 1) + " (noch " + std::to_string(repeats_) + " mal)\n");
  repeats_ = 0;
}

void TLogFile::Close() {
  if (!open_) return;
  FlushRepeats();
  file_.Close();
  open_ = false;
}
