#pragma once
// Serial numbers of the MSGIDs this system writes. Peers drop a message whose
// MSGID they have seen, so no serial may ever be issued twice for one origin,
// neither within a run nor across runs nor by two programs running at once.
//
// A serial is the UnixTime of the message's date, or one more than the
// highest serial issued so far when that time is not above it. The highest
// serial that may have been issued is kept in the state file "txrmsgid.dat"
// (one decimal number) in the home directory. A run reserves a block ahead,
// so the file is rewritten (and synced) once per block and not per message;
// the block is GrowthFactor times what the run issued so far (at least
// ReserveBlock), so a run writing 10,000 messages rewrites it five times
// while a run ending early leaves at most GrowthFactor times as many serials
// unused as it issued. The file is locked while it is read and replaced.
#include <cstdint>
#include <string>

class TMsgIdSerials {
 public:
  static constexpr int64_t ReserveBlock = 64;
  static constexpr int64_t GrowthFactor = 4;
  static constexpr const char* StateFileName = "txrmsgid.dat";

  // The directory of the state file; without one the serials are unique only
  // within the run.
  void SetStateDir(const std::string& dir);
  // The serial for a message written at unixTime.
  uint32_t Issue(int32_t unixTime);

 private:
  // Takes the block from serial on, above every serial the state file
  // names; the serial to use.
  int64_t Reserve(int64_t serial);

  std::string stateFile_;
  bool issued_ = false;
  int64_t highest_ = 0;
  int64_t issuedCount_ = 0;
  bool reserved_ = false;
  int64_t reservedTo_ = 0;
};

// The serials of this program run.
extern TMsgIdSerials MsgIdSerials;
