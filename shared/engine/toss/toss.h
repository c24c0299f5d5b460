#pragma once
// TToss: the toss of inbound packets, from a list of packet files to their
// messages stored, forwarded, filed as bad or duplicate, and the packets
// erased or set aside. It owns its units (the batch commit with its record
// of packets done, TBatchCommit; the echomail waiting for its store,
// TPendingTosses; what of the packet in hand could not be stored,
// TStoreFailures; the header checks, the held forwards, the buffer packet,
// admission, duplicate check, bad and duplicate areas, area writing and
// creation, the BAD re-toss, the export to links) and is handed the run's context
// (TTossContext): its settings, stores and counters, the notices it tells
// what happened and the outlet for what lies outside it. The run decides
// when a toss happens; all of the toss happens here.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/engine/toss/admission.h"
#include "shared/engine/toss/area_autocreate.h"
#include "shared/engine/toss/area_writer.h"
#include "shared/engine/toss/bad_and_dupe_areas.h"
#include "shared/engine/toss/bad_retoss.h"
#include "shared/engine/toss/batch_commit.h"
#include "shared/engine/toss/batch_sync.h"
#include "shared/engine/toss/dupe_check.h"
#include "shared/engine/toss/lost_forwards.h"
#include "shared/engine/toss/netmail_ledger.h"
#include "shared/engine/toss/groups_and_uplinks.h"
#include "shared/engine/toss/packet_checks.h"
#include "shared/engine/toss/pending_tosses.h"
#include "shared/engine/toss/retoss_stores.h"
#include "shared/engine/toss/store_failures.h"
#include "shared/engine/toss/toss_buffer.h"
#include "shared/engine/toss/toss_codes.h"
#include "shared/engine/toss/toss_context.h"
#include "shared/engine/toss/toss_progress.h"

class TLink;
class TMemMsg;
class TPktBase;

class TToss {
 public:
  // sync: as TBatchCommit takes it.
  TToss(const TTossContext& context, TBatchSync::TSyncFn sync);
  TToss(const TToss&) = delete;
  TToss& operator=(const TToss&) = delete;

  // The TOSS task: the inbound directories in their order of trust
  // (inbound_passes.h), with the duplicate-check store, the held forwards
  // put into the outbound first, and the statistics and reports of the
  // run. True when echomail a base could not take waits in buffer packets
  // for a TOSSII.
  bool TossInbound();
  // The TOSSII task: the buffer packets in the work path stored into their
  // areas, under a two-pass toss as well, each erased once on the disk or set aside when not all of it
  // could be stored.
  void TossBufferPackets();
  // The BAD task (TBadRetoss::Run): the bad area's messages that can now be
  // placed go into packets of the links that sent them, for the TOSS to
  // take; true when such a packet was written.
  bool RetossBadArea();

  // Tosses the packet files of the list, all of one trust class, in their
  // order: each is erased once what it gave is on the disk, or set aside
  // (".BAD", ".PWD", ".DST", ".XXX") or cut to what is not done. The list is
  // emptied when the run is aborted or its time is up (Aborted is set).
  // When it returns, the areas are closed and no packet waits for a sync.
  void TossPacketList(std::vector<std::string>& list, PktClass pktClass);

  // Files a message in the duplicate or the bad area, marked with its area.
  // A packet's message at packetAt may be gathered by the area's base and
  // wait for its batch like a tossed echomail; without a packetAt (-1) it is
  // written at once.
  void MoveToBad(TMemMsg& msg, int64_t packetAt = -1);
  // A duplicate not confirmed by its second key is kept whatever the bounds.
  void MoveToDupe(TMemMsg& msg, int64_t packetAt = -1, bool confirmed = true);
  // Stores a message in its area (TAreaWriter::Write, without gathering); no
  // area and no message: closes the open area bases (Failed: one failed to
  // close).
  TAreaWriter::TResult WriteToArea(TArea* area, TMemMsg* msg);

  // Writes what waits, then the batch commit (TBatchCommit::Commit); true
  // when the packets done are on the disk.
  bool CommitTossedPackets(bool force = false,
                           const std::optional<TTossProgress::TMark>& inHand = std::nullopt);
  // Waits for the batch under way; false when its sync failed.
  bool SettleCommittedBatch();
  // Renames the packet to a free ".BAD" name, with an error line naming the
  // cause of a failed store (when known) and the packet.
  static void SetPacketAside(TPktBase& pkt, const std::string& cause);

  // Whether the run's time is up (maxTime minutes from the run's start).
  bool TimeLimitReached() const;
  // Whether the directory has the free space the toss needs; an error line
  // names it when not. No directory: nothing to check.
  bool DiskSpaceOk(const std::string& dir) const;
  // The sender of local packets, which may write to and create any area:
  // the main address until a packet's origin is set.
  std::unique_ptr<TLink> MakeLocalSender() const;
  // Writes the tags of the areas written in this run, one a line, into the
  // import list; false when it could not be written. No list: nothing to do.
  bool WriteImportLog() const;

  // The units the rest of the run uses: the batch commit (the written files
  // and the dupe store at the end of the run), what the packet in hand
  // failed to store, the buffer packet, the bad and duplicate areas, area
  // bases and areas ordered from uplinks.
  TBatchCommit& Commit() { return commit_; }
  TStoreFailures& Failures() { return failures_; }
  TTossBuffer& Buffer() { return buffer_; }
  TBadAndDupeAreas& BadAndDupeAreas() { return badAndDupe_; }
  TAreaWriter& Writer() { return writer_; }
  TAreaAutoCreate& AutoCreate() { return autoCreate_; }

 private:
  // How reading a packet's messages ended, and where the messages not done
  // start when it was interrupted or a failure stopped it (0: none done).
  struct TPacketEnd {
    enum class Kind { Read, Untrusted, Damaged, Interrupted } kind = Kind::Read;
    int64_t restAt = 0;
  };
  struct TDamagedMsg {
    std::unique_ptr<TMemMsg> msg;
    uint16_t status;
  };

  // The messages of one open packet, which is erased or set aside
  // afterwards (or waits with its batch).
  void TossPacket(std::unique_ptr<TPktBase>& pkt, TLink* link, PktClass pktClass);
  // An inbound packet of the list, opened and held in the open-file budget;
  // null when it is too short, unreadable or of another type, then set
  // aside as .BAD and reported.
  std::unique_ptr<TPktBase> OpenInboundPacket(const std::string& name);
  // The opened packet by the trust of its list: its sender's link found and
  // its header checked, then tossed, or set aside as .DST (not for us) or
  // .PWD (a wrong password). localSender: the link a local packet is
  // tossed as, null for the other lists.
  void TossOpenedPacket(std::unique_ptr<TPktBase>& pkt, const std::string& name, PktClass pktClass,
                        TLink* localSender);
  void TossMessagesOf(TPktBase& pkt, TLink* link, PktClass pktClass, TPacketEnd& end);
  // packetAt: where the damaged messages start in the packet.
  void FileDamaged(std::vector<TDamagedMsg>& damaged, TPktBase& pkt, TLink* link, int64_t packetAt);
  // packetAt: where the messages not done start before this one. Nothing
  // when the batch before the netmail could not be written.
  std::optional<TossResult> TossNetmail(TMemMsg& msg, const std::string& packet, TLink* link, PktClass pktClass,
                                        int64_t packetAt);
  TossResult TossEchomail(TMemMsg& msg, TMemMsg& stored, TLink* link, PktClass pktClass, int64_t packetAt);
  // Writes the batches the waiting echomail was gathered into, then forwards
  // each stored message, in the order tossed, flushes the link packets and
  // records as seen what is now stored and forwarded or held. A message of
  // a lost batch goes to the buffer packet as a single failed write does;
  // forwards a link packet lost wait with the held forwards (THeldForwards).
  // A message that cannot be kept in the buffer stays with its packet, and
  // all of that packet behind it: the packet in hand keeps them
  // (TStoreFailures::UnstoredAt), a packet read whole that waited is set
  // aside at once; the other packets go on. A forward that cannot be held
  // either stops every packet from there.
  void SettleTosses();
  // Sets aside a packet of which a message was not stored, reported to the
  // sysop; cut: it keeps only the messages not done.
  void SetUnstoredPacketAside(TPktBase& pkt, bool cut, const std::string& cause);
  // TOSSII: stores the messages of a buffer packet in order, up to the
  // first one that could not be stored or kept; where that one starts in
  // the packet, or -1 when every message was.
  int64_t StoreBufferMessages(TPktBase& pkt, TMemMsg& msg);
  // An area base closed since the last call failed to close: messages the
  // packet in hand gave it may be lost, so the packet is kept.
  void NoteAreaCloseFailures();
  bool BatchFull(TBatchCommit::TAt at) const;
  // From here on records what each batch adds to the links' packets and
  // where it began in the bases (TBatchCommit::StartRecord), and reads what
  // a killed toss stored (TRetossStores), so a kill costs no message stored
  // or sent twice.
  void StartRecord();
  // Every batch is settled: the record goes. A toss that went through its
  // inbound drops what killed tosses stored as well.
  void EndRecord();
  // Where the Hudson and Ezycom boards lie.
  BoardDirs Boards() const;
  // Whether the ProcessorFlag bit is set.
  bool Flag(uint32_t bit) const;
  // The link of the packet's origin, or null.
  TLink* FindLink(const TNodeAddr& addr) const;

  // What the units tell: the packet in hand's failures and written files
  // stay with this toss, the rest goes to the context's notices.
  class TUnitNotices final : public TTossNotices {
   public:
    explicit TUnitNotices(TToss& toss) : toss_(toss) {}
    void UpdateStatus(uint8_t code, const TStatusData& data) override;
    void AddSysopReport(const std::string& text) override;
    void SayErr(const TNodeAddr& addr, int16_t code, const std::string& text) override;
    void WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text) override;
    void NoteWrittenPath(const std::string& path) override;
    void NoteStoreFailure(const std::string& cause) override;
    bool FiledBefore(TArea& area, TMemMsg& msg) override;

   private:
    TToss& toss_;
  };

  const TTossContext& context_;
  TUnitNotices unitNotices_;
  TBatchCommit commit_;
  TPendingTosses pending_;
  TStoreFailures failures_;
  TPacketChecks packetChecks_;
  TLostForwards lostForwards_;
  TGroupsAndUplinks groups_;
  TTossBuffer buffer_;
  TDupeCheck dupes_;
  TNetmailLedger netmailLedger_;
  TRetossStores retossStores_;
  TBadAndDupeAreas badAndDupe_;
  TAreaWriter writer_;
  TAreaAutoCreate autoCreate_;
  TAdmission admission_;
  TBadRetoss badRetoss_;
};
