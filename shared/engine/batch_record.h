#pragma once
// TBatchRecord: what a scan's or a toss's batches add to the links' packets
// (and the marks a scan's batch owes, the bases a toss's batch writes to),
// kept beside the stores while the task runs, so the next run can take back
// or finish a batch a kill cut short.
//
// Before a batch puts its first byte into a packet, the record names the
// packet and where the batch's messages begin in it (or that the batch made
// it), and each copy of a local netmail it puts into the netmail folder (by
// its MSGID and sender). Once the batch's exports are on the disk, the
// marks of its messages follow in the record, then are made; the batch's
// record goes when they are. So after a kill the next run (Recover) finds:
//  - a batch without its marks recorded whole: its bytes are cut from its
//    packets again (a packet it made is removed), its netmail copies not
//    sent yet leave the folder, and its messages stay unmarked and go out
//    with the next scan, once;
//  - a batch with its marks: those still due are made, where the message
//    is still as it was sent, and its packets stay as they are.
// A toss records no marks: its batch's record goes once the batch is on the
// disk, before its inbound packets are erased. What it notes besides (Note:
// where its bases stood before it wrote to them) is kept, for the batches
// cut back, in stem.sto for the toss that takes their packets again. What
// a batch hands on once it is on the disk (NoteSettled) goes into its
// record first, ended by a line saying it is settled, then into stem.sto,
// and only then does the record go: a kill in between has the next run
// keep that batch as it is and hand its lines on, once.
// The record is not synced: a killed process's writes are kept by the
// system. It names the start of the system it was written in: after a power
// loss (a record of an earlier start) nothing is cut (its marks may have
// reached the disk without the record), so messages may go out twice,
// never lost.
//
// Two files by the batch's parity (stem.0, stem.1): the batch being synced
// and the one in hand. Lines: "B n boot" (the batch, and platform::BootId),
// "P at path" (a packet; at -1: made by the batch), "N letter board key
// path" (a netmail copy in the folder at path, key its MSGID and sender in
// hex), "S line" (a line noted, Note), "C" (the marks begin), "F offset
// bytes length whole hash ranges path" (a mark in a message's own file,
// TFileMark), "M letter board number identity path" (a mark through a
// base), "E" (the marks are whole), "D line" (a line handed on once the
// batch is settled, NoteSettled), "X at" (the batch is settled; its D lines
// go to stem.sto from byte `at` on).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/file.h"
#include "shared/config/link_outbound.h"

struct TFileMark;
struct TMsgHeader;
class TMemMsg;
class TMsgBase;

class TBatchRecord final : public TExportWatcher {
 public:
  // The stems of the scan's and the toss's records, in the home directory.
  static constexpr const char* kScanStem = "txrscan";
  static constexpr const char* kTossStem = "txrtoss";

  // The files are stem.0 and stem.1; an empty stem records nothing.
  explicit TBatchRecord(std::string stem);
  // Drops what is left: a batch not marked then was reported unsent.
  ~TBatchRecord();
  TBatchRecord(const TBatchRecord&) = delete;
  TBatchRecord& operator=(const TBatchRecord&) = delete;

  // A link opened the packet at path for the batch in hand, or the batch
  // made it to hold a link's copies (each packet is recorded once per
  // batch, where the batch's first message goes).
  void Writing(const std::string& path, int64_t at, bool created) override;
  // A local netmail of the batch in hand goes into the netmail folder.
  void CopyingNetmail(TMsgBase& folder, TMemMsg& copy) override;
  // The batch in hand goes to the disk now: its number; the next one
  // begins. A batch's record stays until it is Settled, which comes before
  // the batch after next begins.
  int64_t NextBatch();
  // The batch in hand.
  int64_t InHand() const { return batch_; }
  // A line for the batch in hand, kept by Recover should it be cut back
  // (without a newline).
  void Note(const std::string& line);
  // A line for the batch in hand, appended to NotedFile once the batch is
  // Settled, and only then (without a newline); kept in memory till then.
  void NoteSettled(const std::string& line);
  // On the thread of the sync, once the batch is on the disk: records its
  // marks (lines of AppendFileMarkLine, BaseMarkLine). False when they could not
  // be recorded and the batch's record could not be dropped either: then
  // its marks must not be made, for the next run would cut its packets.
  // The lines are written as they are, framed, without a copy of their own.
  bool Committed(int64_t batch, std::string markLines);
  // The batch's marks are made or reported: its record goes.
  void Settled(int64_t batch);

  // What tells a message of a base from another taking its number: the
  // fields no reader, reply linker or reading of the base (which may fill
  // in a zone) changes, as text.
  static std::string IdentityText(const TMsgHeader& header);
  // Appends the line of a mark in a message's own file to lines.
  static void AppendFileMarkLine(const TFileMark& mark, std::string& lines);
  // The line of a mark through the base of message number, whose header was
  // read as header.
  static std::string BaseMarkLine(TMsgBase& base, int32_t number, const TMsgHeader& header);

  // Takes back or finishes what a killed task's record at stem names, then
  // removes it; the noted lines of the batches taken back are appended to
  // NotedFile(stem). Runs before anything else of the run touches the
  // links' packets.
  // The log names the task (the scan, the toss) whose record it was.
  static void Recover(const std::string& stem, const std::string& task);
  // Where Recover keeps the noted lines of batches taken back.
  static std::string NotedFile(const std::string& stem) { return stem + ".sto"; }

 private:
  struct Slot {
    platform::File file;
    std::string path;
    std::set<std::string> packets;  // recorded in the batch
    std::string settledNotes;       // NoteSettled lines
    bool failed = false;            // a write failed (reported)
  };
  Slot& Of(int64_t batch) { return slots_[batch % 2]; }
  // Appends to the slot's file (opened, with its batch line, at the first
  // line); false when that failed.
  bool Append(Slot& slot, int64_t batch, const std::string& lines);
  static void Drop(Slot& slot);

  const std::string stem_;
  int64_t batch_ = 0;  // the batch in hand
  Slot slots_[2];
};
