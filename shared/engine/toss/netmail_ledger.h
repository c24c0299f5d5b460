#pragma once
// TNetmailLedger: the netmails the toss hands to the netmail folder from
// packets it has not erased yet, each recorded before it is stored. A run
// killed after storing a netmail and before erasing its packet leaves the
// entry behind; the next toss of that packet looks for the netmail in the
// folder by its MSGID and sender and does not store it a second time. A
// netmail without a MSGID is not recorded. The record only says which
// netmails to look for; the folder decides, so a record lost or stale costs
// a netmail stored twice, never one lost.
//
// The record is a text file beside the stores, one line per netmail: the
// checksum of its MSGID and sender (8 hex digits), a blank, the packet's path.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"

class TMemMsg;
class TMsgBase;

class TNetmailLedger {
 public:
  // Where the record lives (empty: none is kept); the entries of packets
  // still there are what runs before may have stored.
  void Load(const std::string& file);
  // Whether a run before may have stored this netmail of the packet and the
  // folder holds one of the same MSGID and sender. The folder is read once,
  // at the first netmail of the record met.
  bool StoredBefore(const std::string& packet, TMemMsg& msg, TMsgBase* folder);
  // Records that the packet's netmail is about to be stored. A record that
  // cannot be written is reported once: a kill may then store a netmail twice.
  void NoteStoring(const std::string& packet, TMemMsg& msg);
  // The toss has ended: only the entries of packets still there stay, and
  // the record goes when none is left. 0 or an OS error code.
  int Prune();

 private:
  using TEntry = std::pair<int32_t, std::string>;  // checksum, packet
  // The checksum of the netmail's MSGID and sender; false without a MSGID.
  static bool KeyOf(TMemMsg& msg, int32_t& key);
  void ReadFolder(TMsgBase& folder);

  std::string file_;
  platform::File appender_;
  bool failureReported_ = false;
  // The entries as loaded; those of this run.
  std::set<TEntry> before_;
  std::vector<TEntry> added_;
  // The folder's MSGIDs with their senders, once read.
  bool folderRead_ = false;
  std::set<std::pair<std::string, std::string>> inFolder_;
};
