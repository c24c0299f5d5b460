#pragma once
// TAreaWriter: storing accepted echomail in its area's base, and giving new
// areas a base from their group's settings (named as area_base_name.h says).
// Area bases stay open from one message and one packet to the next, within
// the open-file budget; a message a base refuses goes to the toss buffer for
// TOSSII. A base that refused a message is not tried again for the messages
// after it until the next task: they go to the toss buffer at once, and
// ReportRefusals names each such area once, with the count of its
// messages kept and why.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class TArea;
class TAreaCollection;
class TGroupsAndUplinks;
class TMemMsg;
class TMsgBase;
class TOpenFileBudget;
class TTossBuffer;
class TTossNotices;

class TAreaWriter {
 public:
  // What became of a message handed to Write.
  struct TResult {
    enum class Kind {
      // Written into the area's base.
      Stored,
      // Gathered by the area's base for a batch: stored once
      // TArea::GatheredStored(ticket) says so.
      Gathered,
      // A passthrough area stores nothing: done.
      Passthrough,
      // Kept in the toss buffer for TOSSII (cause says why).
      InTossBuffer,
      // Not stored anywhere (cause says why the base did not take it): a
      // store failure is noted, so the packet stays.
      Failed,
    };
    enum class Cause { None, TwoPassToss, BaseRefused };
    Kind kind = Kind::Stored;
    Cause cause = Cause::None;
    // Gathered: TArea::GatherMsg's ticket; -1 otherwise.
    int64_t ticket = -1;
  };

  // Opens a base of the area (the owner counts it in the open-file budget);
  // null when it cannot.
  using TOpenBase = std::function<std::unique_ptr<TMsgBase>(TArea*)>;

  // The references are the owner's own, read at each call: the area list,
  // the ProcessorFlag bits, the open-file limit with the budget it holds
  // its bases in, and the board directories (BoardDirs).
  TAreaWriter(std::unique_ptr<TAreaCollection>& areas, const uint32_t& processorFlags,
              const uint16_t& maxFilesOpen, TOpenFileBudget& openFiles, const std::string& hudsonDir, const std::string& ezycomDir,
              TTossBuffer& tossBuffer, TGroupsAndUplinks& groups, TOpenBase openBase,
              TTossNotices& notices);

  // Stores an accepted echomail in its area: the AREA line goes, SEEN-BY and
  // PATH unless the area imports them, and the message is marked scanned and
  // unread. With gather, the area's base may gather it for a batch. Under a
  // two-pass toss it goes to the toss buffer instead, unless the toss
  // buffer's own messages are being stored (SetStoringTossBuffer).
  TResult Write(TArea& area, TMemMsg& msg, bool gather);
  // Set while TOSSII stores the toss buffer: its messages go into their
  // areas whatever a two-pass toss would do. Each area's base is tried
  // again, whatever it refused before: TOSSII names what it refuses.
  void SetStoringTossBuffer(bool storing) {
    storingTossBuffer_ = storing;
    if (storing) refused_.clear();
  }
  // Closes the open area bases; false when one failed to close (a store
  // failure is noted, NoteCloseFailures).
  bool CloseAll();
  // Whether an area base closed since the last call failed to close: the
  // messages the packet in hand gave it may be lost, so a store failure is
  // noted and the packet is kept.
  bool NoteCloseFailures();
  // Puts a message its base refused into the toss buffer, marked with its
  // area so TOSSII stores it there and does not take it for a netmail; false
  // (a store failure is noted) when the buffer refused it too. The area's
  // base is not tried again until ReportRefusals.
  bool KeepInTossBuffer(TArea& area, TMemMsg& msg);
  // One line per area whose base refused messages since the last call: how
  // many wait in the toss buffer in workPath and why; an error, unless the
  // cleaner held the base, which is a note. The run is marked as one that
  // left mail waiting; the next message of such an area tries its base
  // again. False when there was nothing to report.
  bool ReportRefusals(const std::string& workPath);
  // Gives a new area (number 0, with a group) a base from its group's
  // settings; a board area takes the group's first free number.
  void CreateAreaBase(TArea& area);
  // The *.MSG, JAM or Squish area whose base lies at path (any case); null
  // when none.
  TArea* FindAreaByPath(const std::string& path);
  // The Hudson or Ezycom area of that board number; null when none.
  TArea* FindAreaByBoard(uint16_t board);

 private:
  void CloseBases(const TArea* except);

  std::unique_ptr<TAreaCollection>& areas_;
  const uint32_t& processorFlags_;
  const uint16_t& maxFilesOpen_;
  TOpenFileBudget& openFiles_;
  const std::string& hudsonDir_;
  const std::string& ezycomDir_;
  TTossBuffer& tossBuffer_;
  TGroupsAndUplinks& groups_;
  TOpenBase openBase_;
  TTossNotices& notices_;
  bool storingTossBuffer_ = false;
  // The areas whose base refused a message, by tag: why, and how many of
  // their messages the toss buffer took since.
  struct TRefusal {
    std::string cause;
    bool whilePacked = false;  // the cleaner held the base: a note, no fault
    uint32_t kept = 0;
  };
  std::map<std::string, TRefusal> refused_;
};
