#include "shared/msgbase/msgid_serial.h"

TMsgIdSerials MsgIdSerials;

uint32_t TMsgIdSerials::Issue(int32_t unixTime) {
  int64_t serial = unixTime;
  if (issued_ && serial <= highest_) serial = highest_ + 1;
  highest_ = serial;
  issued_ = true;
  return static_cast<uint32_t>(serial);
}
