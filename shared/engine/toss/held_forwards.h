#pragma once
// Forwards that a link's outbound packet could not take (a full outbound)
// wait in a folder of the work path, each link's in a packet of its own as
// it would have gone out; the next toss moves them into the outbound once
// there is room. The messages themselves are stored already, so nothing of
// them is kept in the inbound to be stored a second time. When the work
// path's file system is the full one, they wait in a spare folder (in the
// home directory) instead: a packet kept in the inbound would store them
// a second time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TLink;
class TMemMsg;

class THeldForwards {
 public:
  // dir and spare end in '/'; a folder is made when the first packet is
  // held in it. spare: empty, or the same as dir, for none.
  // msgBufSize: the buffer size of the run's messages.
  THeldForwards(std::string dir, const std::string& spare, int32_t msgBufSize);
  // Where the run's forwards wait: "held/" in the work path, or in the home
  // directory without one, the home directory's "held/" the spare (both
  // ending in '/').
  static THeldForwards OfRun(const std::string& workPath, const std::string& homeDir, int32_t msgBufSize);
  // The folders, for texts: "dir" or "dir und spare".
  std::string Dirs() const;
  // The folder forwards are held in first.
  const std::string& FirstDir() const { return dirs_.front(); }

  // Writes the link's copy of each of count messages (fill puts the n-th
  // into the message) into a new packet for the link, in the folder or
  // else in the spare one, on the disk before this returns. The packet's
  // path, or "" when any of them could not be written in either: then none
  // of them is held. made, when given, is told each packet's path once it
  // is made, before a message goes in (one that then fails is removed).
  std::string Hold(const TLink& link, size_t count, const std::function<void(size_t, TMemMsg&)>& fill,
                   const std::function<void(const std::string&)>& made = {}) const;
  // Moves the packets held in both folders into outbound (ending in '/');
  // those that do not fit stay for a later run. The number moved.
  int MoveTo(const std::string& outbound) const;
  // MoveTo, and tells the sysop how many went out.
  void SendOut(const std::string& outbound) const;

 private:
  std::string HoldIn(const std::string& dir, const TLink& link, size_t count,
                     const std::function<void(size_t, TMemMsg&)>& fill,
                     const std::function<void(const std::string&)>& made) const;

  std::vector<std::string> dirs_;
  int32_t msgBufSize_;
};
