#pragma once
// Forwards that a link's outbound packet could not take (a full outbound)
// wait in a folder of the work path, each link's in a packet of its own as
// it would have gone out; the next toss moves them into the outbound once
// there is room. The messages themselves are stored already, so nothing of
// them is kept in the inbound to be stored a second time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class TLink;
class TMemMsg;

class THeldForwards {
 public:
  // dir ends in '/'; it is made when the first packet is held.
  // msgBufSize: the buffer size of the run's messages.
  THeldForwards(std::string dir, int32_t msgBufSize) : dir_(std::move(dir)), msgBufSize_(msgBufSize) {}
  const std::string& Dir() const { return dir_; }

  // Writes the link's copy of each of count messages (fill puts the n-th
  // into the message) into a new packet for the link, on the disk before
  // this returns. The packet's path, or "" when any of them could not be
  // written: then none of them is held.
  std::string Hold(const TLink& link, size_t count, const std::function<void(size_t, TMemMsg&)>& fill) const;
  // Moves the held packets into outbound (ending in '/'); those that do not
  // fit stay for a later run. The number moved.
  int MoveTo(const std::string& outbound) const;

 private:
  std::string dir_;
  int32_t msgBufSize_;
};
