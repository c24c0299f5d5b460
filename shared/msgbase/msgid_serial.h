#pragma once
// Serial numbers that may never be issued twice, neither within a run nor
// across runs nor by two programs running at once: the MSGIDs this system
// writes (peers drop a message whose MSGID they have seen) and the names of
// the outbound packets (a packet erased once it is in a bundle leaves no
// file to tell that its name was used, and a second packet of that name
// would replace it in the bundle).
//
// A serial is the number asked for (the UnixTime of the message's date, the
// time-made number of a packet name), or one more than the highest serial
// issued so far when that number is not above it. The highest serial that
// may have been issued is kept in a state file (one decimal number) in the
// home directory: "txrmsgid.dat" for the MSGIDs. A run reserves a block ahead,
// so the file is rewritten (and synced) once per block and not per message;
// the block is GrowthFactor times what the run issued so far (at least the
// store's least block: ReserveBlock, or more for numbers that run ahead
// with the clock faster than MSGIDs), so a run writing 10,000 messages
// rewrites it five times while a run ending early leaves at most
// GrowthFactor times as many serials unused as it issued. A run that knows how many serials it will take next
// (a scan the messages it has yet to export) says so, and the block covers
// them with one rewrite. The file is locked while it is read and rewritten
// (in place: one flush).
#include <cstdint>
#include <string>
#include <utility>

class TMsgIdSerials {
 public:
  static constexpr int64_t ReserveBlock = 64;
  static constexpr int64_t GrowthFactor = 4;
  static constexpr const char* StateFileName = "txrmsgid.dat";

  explicit TMsgIdSerials(std::string stateFileName = StateFileName, int64_t leastBlock = ReserveBlock)
      : stateFileName_(std::move(stateFileName)), leastBlock_(leastBlock) {}

  // The directory of the state file; without one the serials are unique only
  // within the run.
  void SetStateDir(const std::string& dir);
  // The serial for a message written at unixTime, or for whatever asks for
  // a number of at least `atLeast`.
  uint32_t Issue(int64_t atLeast);
  // At most about `count` serials are issued next, one after the other (0:
  // not known): a block reserved from now on holds at least that many.
  void ExpectIssues(int64_t count) { expected_ = count; }

 private:
  // Takes the block from serial on, above every serial the state file
  // names; the serial to use.
  int64_t Reserve(int64_t serial);

  std::string stateFileName_;
  int64_t leastBlock_;
  std::string stateFile_;
  bool issued_ = false;
  int64_t highest_ = 0;
  int64_t issuedCount_ = 0;
  int64_t expected_ = 0;
  bool reserved_ = false;
  int64_t reservedTo_ = 0;
};
