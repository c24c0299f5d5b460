#pragma once
// Serial numbers of the MSGIDs this system writes. Peers drop a message whose
// MSGID they have seen, so no serial may ever be issued twice for one origin.
//
// A serial is the UnixTime of the message's date, or one more than the
// highest serial issued so far when that time is not above it.
#include <cstdint>

class TMsgIdSerials {
 public:
  // The serial for a message written at unixTime.
  uint32_t Issue(int32_t unixTime);

 private:
  bool issued_ = false;
  int64_t highest_ = 0;
};

// The serials of this program run.
extern TMsgIdSerials MsgIdSerials;
