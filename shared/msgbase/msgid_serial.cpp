#include "shared/msgbase/msgid_serial.h"

#include <algorithm>
#include <charconv>

#include "platform/atomic_file.h"
#include "platform/locks.h"
#include "shared/fileio/message_proc.h"

void TMsgIdSerials::SetStateDir(const std::string& dir) {
  stateFile_.clear();
  reserved_ = false;
  if (dir.empty()) return;
  stateFile_ = dir;
  if (stateFile_.back() != '/') stateFile_ += '/';
  stateFile_ += stateFileName_;
}

uint32_t TMsgIdSerials::Issue(int64_t atLeast) {
  int64_t serial = atLeast;
  if (issued_ && serial <= highest_) serial = highest_ + 1;
  if (!stateFile_.empty() && (!reserved_ || serial > reservedTo_)) serial = Reserve(serial);
  highest_ = serial;
  issued_ = true;
  ++issuedCount_;
  return static_cast<uint32_t>(serial);
}

namespace {

// The number is written over the old one in place and synced: one flush,
// where a new file renamed over it takes two (the file and its folder). The
// text is a few bytes at the start of the file, inside the first sector,
// which a disk writes whole or not at all; the numbers only grow, and a
// longer text left from before is cut after the write, where reading stops
// at the first line's end anyway.
int Rewrite(platform::File& file, const std::string& text, std::size_t oldSize) {
  int rc = file.WriteAt(0, text.data(), text.size());
  if (rc == 0 && oldSize > text.size()) rc = file.Truncate(static_cast<int64_t>(text.size()));
  return rc == 0 ? file.Sync() : rc;
}

}  // namespace

int64_t TMsgIdSerials::Reserve(int64_t serial) {
  platform::FileLock lock;
  int rc = lock.Acquire(stateFile_, platform::LockKind::kExclusive, platform::LockWait::kBlock);
  std::string text;
  if (rc == 0) rc = lock.LockedFile().ReadRest(text);
  if (rc == 0) {
    int64_t stored = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), stored);
    // An empty (new) file names nothing yet.
    if (ec == std::errc() && serial <= stored) serial = stored + 1;
    int64_t reserveTo = serial + std::max({leastBlock_, GrowthFactor * issuedCount_, expected_});
    rc = Rewrite(lock.LockedFile(), std::to_string(reserveTo) + "\n", text.size());
    // A file made by this lock has its name on the disk only once its
    // folder is.
    if (rc == 0 && text.empty()) rc = platform::SyncDirectoryOf(stateFile_);
    if (rc == 0) {
      reserved_ = true;
      reservedTo_ = reserveTo;
      return serial;
    }
  }
  // Reported once; the rest of the run keeps its serials unique in memory.
  MessageProc(-1, "Zähler nicht gespeichert: " + stateFile_, 2);
  stateFile_.clear();
  return serial;
}
