#include "shared/engine/toss/forward_room.h"

#include <algorithm>
#include <utility>

#include "platform/file_system.h"
#include "platform/os_error.h"
#include "platform/reserve_room.h"

namespace {

// The file grows by at least this much at a time: a batch's messages ask
// for their room one by one. Once a batch took more, each step is as large
// as that, so the next batch takes its room in one go.
constexpr int64_t kStep = 256 * 1024;

}  // namespace

TForwardRoom::TForwardRoom(std::string file) : file_(std::move(file)), step_(kStep) {}

bool TForwardRoom::Grow(int64_t bytes) {
  if (kept_ + bytes <= taken_) {
    kept_ += bytes;
    return true;
  }
  const size_t slash = file_.find_last_of('/');
  if (slash != std::string::npos) platform::MakeDirectories(file_.substr(0, slash + 1));
  // A file a killed run left is taken over: its room is this batch's. The
  // exact size when a step does not fit.
  for (const int64_t size : {std::max(kept_ + bytes, taken_ + step_), kept_ + bytes})
    if (platform::ReserveRoom(file_, size) == platform::kOsOk) {
      taken_ = size;
      kept_ += bytes;
      return true;
    }
  return false;
}

void TForwardRoom::PassOn() {
  step_ = std::max(step_, kept_);
  kept_ = 0;
}

void TForwardRoom::Release() {
  if (kept_ == 0 && taken_ == 0) return;
  PassOn();
  platform::RemoveFile(file_);
  taken_ = 0;
}
