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

class TExportWatcher;
class TLink;
class TMemMsg;

class THeldForwards {
 public:
  // dir and spare end in '/'; a folder is made when the first packet is
  // held in it. spare: empty, or the same as dir, for none.
  // msgBufSize: the buffer size of the run's messages. watcher: told of
  // each packet made before a message goes in (null: no one is), so a
  // killed toss's unfinished batch takes its held forwards back.
  THeldForwards(std::string dir, const std::string& spare, int32_t msgBufSize, TExportWatcher* watcher);
  // The folders, for texts: "dir" or "dir und spare".
  std::string Dirs() const;
  // The folder forwards are held in first.
  const std::string& FirstDir() const { return dirs_.front(); }

  // Writes the link's copy of each of count messages (fill puts the n-th
  // into the message) into a new packet for the link, in the folder or
  // else in the spare one, on the disk before this returns. The packet's
  // path, or "" when any of them could not be written in either: then none
  // of them is held.
  std::string Hold(const TLink& link, size_t count, const std::function<void(size_t, TMemMsg&)>& fill) const;
  // Moves the packets held in both folders into outbound (ending in '/');
  // those that do not fit stay for a later run. The number moved.
  int MoveTo(const std::string& outbound) const;

 private:
  std::string HoldIn(const std::string& dir, const TLink& link, size_t count,
                     const std::function<void(size_t, TMemMsg&)>& fill) const;

  std::vector<std::string> dirs_;
  int32_t msgBufSize_;
  TExportWatcher* watcher_;
};
