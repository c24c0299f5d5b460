#pragma once
// TBadAndDupeAreas: the bad and the duplicate area of the toss and the
// filing of messages there. A filed message is marked with its area
// (ORIGAREA) so that the BAD task can toss it again. Both areas are looked
// up once and kept until Forget drops an area the owner deletes.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

class TArea;
class TAreaCollection;
class TMemMsg;
class TOpenFileBudget;
class TPendingTosses;
class TTossNotices;

class TBadAndDupeAreas {
 public:
  // What became of a message handed to MoveToBad or MoveToDupe.
  enum class TFiling {
    // In the area; a gathered message waits with the pending tosses.
    Filed,
    // Only counted: a flag kills such messages, the sender's duplicates are
    // beyond DupesKeptPerSender, or there is no duplicate area (confirmed
    // duplicates only).
    Dropped,
    // Not stored anywhere: a store failure is noted, so the packet stays.
    Failed,
  };

  // The duplicate area keeps only the first this many duplicates a sender
  // brings in one run, so a message repeated over and over cannot fill it,
  // in one packet or spread over the many packets of a bundle.
  static constexpr uint32_t DupesKeptPerSender = 1000;

  // All references are the owner's own, read at each call: the area list,
  // the ProcessorFlag bits, the board directories (BoardDirs), the run's
  // counters of bad and duplicate messages, the open-file budget the areas'
  // bases are held in; gathered messages join the pending tosses.
  TBadAndDupeAreas(std::unique_ptr<TAreaCollection>& areas, const uint32_t& processorFlags,
                   const std::string& hudsonDir, const std::string& ezycomDir, uint32_t& badCount,
                   uint32_t& dupeCount, TOpenFileBudget& openFiles, TPendingTosses& pending,
                   TTossNotices& notices);

  // The first area of that kind; null when there is none.
  TArea* BadArea();
  TArea* DupeArea();
  // The area is about to be deleted: it is no longer kept as either.
  void Forget(const TArea* area);

  // Files a copy of the message in the bad area; the message is not changed.
  // With a packetAt (where the messages not done of its packet start), the
  // area's base may gather it: it then waits for its batch like a tossed
  // echomail; without (-1) it is written at once.
  TFiling MoveToBad(TMemMsg& msg, int64_t packetAt = -1);
  // Files the message in the duplicate area; packetAt as for MoveToBad. A
  // duplicate not confirmed by its second key (DupeKeySeen::ChecksumOnly)
  // is never dropped: it is filed beyond DupesKeptPerSender and KillDupes,
  // and without a duplicate area in the bad area.
  TFiling MoveToDupe(TMemMsg& msg, int64_t packetAt, bool confirmed = true);

  // A new packet from `sender` (the link's address, else the packet's origin).
  void StartPacket(const std::string& sender);
  // The duplicates the sender of the packet in hand brought in this run.
  uint32_t DupesOfSender() const;
  // True once per sender and run: in the packet in hand the sender's
  // duplicates passed DupesKeptPerSender.
  bool TakeBoundPassed();

 private:
  TArea* FirstOfKind(char kind, TArea*& cache);
  // Writes or gathers the message in the area (packetAt as for MoveToBad).
  TFiling File(TArea& area, TMemMsg& msg, int64_t packetAt);

  std::unique_ptr<TAreaCollection>& areas_;
  const uint32_t& processorFlags_;
  const std::string& hudsonDir_;
  const std::string& ezycomDir_;
  uint32_t& badCount_;
  uint32_t& dupeCount_;
  TOpenFileBudget& openFiles_;
  TPendingTosses& pending_;
  TTossNotices& notices_;
  TArea* badArea_ = nullptr;
  TArea* dupeArea_ = nullptr;
  std::string sender_;
  std::map<std::string, uint32_t> dupesOfSender_;
  std::set<std::string> boundReported_;
};
