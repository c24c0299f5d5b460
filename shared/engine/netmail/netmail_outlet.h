#pragma once
// TNetmailOutlet: what the netmail wing asks of the run it works for: a
// netmail kept for a later toss when there is no folder, the files it wrote
// (to go to the disk with the run's batch), a netmail it could not store,
// remarks for the sysop report, the PACK task for a bounce, the alias
// file read on demand, and for the PACK task itself the links' packets,
// the bad area and the links' error notices. The engine is the
// real one.
#include <cstdint>
#include <string>

class TLink;
class TMemMsg;
struct TNodeAddr;

class TNetmailOutlet {
 public:
  // A netmail that finds no netmail folder is kept for a later toss.
  virtual void KeepForLater(TMemMsg& msg) = 0;
  // Files written, to go to the disk with the toss's batch.
  virtual void NoteWritten(const std::string& path) = 0;
  // A netmail of the packet in hand could not be stored: the packet stays.
  virtual void NoteStoreFailure() = 0;
  // A remark for the sysop report.
  virtual void Report(const std::string& text) = 0;
  // A bounce waits in the folder for the PACK task.
  virtual void QueuePack() = 0;
  // Reads the alias names and their areas from the alias file.
  virtual void ReadAliases() = 0;
  // Appends a netmail to the link's outbound packet and closes the packet,
  // so the message is on the disk; false when it could not be written.
  virtual bool AppendToLinkPacket(TLink& link, TMemMsg& msg) = 0;
  // Closes the links' packets the run holds open.
  virtual void CloseLinkPackets() = 0;
  // A netmail that cannot go on goes into the bad area.
  virtual void MoveToBad(TMemMsg& msg) = 0;
  // A problem caused by a link, to be mailed to its sysop (SayErrCode).
  virtual void SayErr(const TNodeAddr& addr, int16_t code, const std::string& text) = 0;

 protected:
  ~TNetmailOutlet() = default;
};
