#include "programs/cleaner/base_hold.h"

#include "shared/fileio/file_retry.h"
#include "shared/msgbase/fido_msg_base.h"
#include "shared/msgbase/hudson_base.h"
#include "shared/msgbase/jam_base.h"
#include "shared/msgbase/squish_base.h"

namespace {

// Each try waits for the lock as the bases do (retry count times delay,
// half a second by default).
constexpr int kTries = 120;

bool TakeLock(TMsgBase& base) {
  switch (base.BaseType()) {
    case MsgBaseType::Jam: return static_cast<TJamBase&>(base).Lock();
    case MsgBaseType::Squish: return static_cast<TSquishBase&>(base).Lock();
    case MsgBaseType::Hudson: return static_cast<THudsonBase&>(base).Lock();
    // Its files are renamed, not rebuilt: the folder is held instead.
    case MsgBaseType::FidoMsg: return static_cast<TFidoMsgBase&>(base).HoldFolder(fileutil::kRetryCount);
    default: return true;
  }
}

}  // namespace

bool OpenAndHold(TMsgBase& base) {
  for (int tries = 0; tries < kTries; ++tries) {
    // A Squish base takes its lock when it opens.
    if (base.Open() != MsgBaseStatus::Ok) {
      if (base.Status != MsgBaseStatus::Locked) return false;
    } else if (TakeLock(base)) {
      return true;
    }
  }
  return false;
}
