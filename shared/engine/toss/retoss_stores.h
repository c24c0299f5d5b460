#pragma once
// TRetossStores: the echomail a killed toss stored from batches it did not
// finish, so that tossing their packets again stores each message once.
// Before a batch first writes into an area's base, the toss notes in its
// record (TBatchRecord::Note) how far the base went; the run after a kill
// keeps those notes of the batches it cut back from the links' packets
// (TBatchRecord::NotedFile), and the next toss reads each base so noted
// from there on (Load). A message tossed again that is found there is not
// stored again (Take) but forwarded once more: the cut took its forwards
// back. The bad and the duplicate area are noted and read the same way, so
// what a killed batch filed there is not filed again. A message a kill left
// half written does not read back and is stored again; one others wrote
// there has another identity. The notes
// stay until a toss has gone through its inbound (Finish), since a kill of
// that toss too leaves its messages above the same marks.
//
// A note is a line "letter board high path": the base's type letter, its
// board number, its highest message number then, its path; or "done hash
// letter board path": a message the base got from a batch of a toss after
// a kill that reached the disk (Settling), by a hash of its identity.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "shared/config/area.h"

class TBatchRecord;
class TMemMsg;

class TRetossStores {
 public:
  // Reads the notes in file, when there is one, and the messages above the
  // marks in each base they name (the lowest mark of a base counts).
  void Load(const std::string& file);
  // Whether a toss killed before stored this message of the area (boards:
  // where board bases lie) and it was not taken yet.
  bool Holds(TArea& area, BoardDirs boards, TMemMsg& msg) const;
  // Takes the message the toss tosses again from those found, so that a
  // second copy of it is not taken for stored.
  void Take(TArea& area, BoardDirs boards, TMemMsg& msg);
  // Notes in the record how far the area's base goes, at the batch's first
  // write into it (boards: where board bases lie).
  void BeforeWrite(TArea& area, BoardDirs boards, TBatchRecord& record);
  // A message of the batch in hand is stored in the area, or was found
  // stored (Take, TTossNotices::FiledBefore): while a toss after a kill
  // runs, the record adds it to the notes once the batch is on the disk, so
  // that a later Load does not take for a killed batch's what a batch on
  // the disk stored (a duplicate of it would be forwarded as the message).
  void Settling(TArea& area, BoardDirs boards, TMemMsg& msg, TBatchRecord& record) const;
  bool Retossing() const { return retossing_; }
  // The toss went through its inbound: the notes of file go.
  void Finish(const std::string& file);

 private:
  // A base's letter, board and path, as a note names it.
  static std::string BaseOf(char letter, uint16_t board, const std::string& path);
  // What tells a stored message from another: the fields a base keeps as
  // the packet gave them.
  static std::string IdentityOf(TMemMsg& msg);
  static uint64_t HashOf(const std::string& identity);

  // By base, the identities of the messages found above its mark.
  std::map<std::string, std::multiset<std::string>> stored_;
  // Load found notes: this toss follows a kill.
  bool retossing_ = false;
  // The areas whose base was noted in the record's batch in hand.
  int64_t notedBatch_ = -1;
  std::set<const TArea*> noted_;
};
