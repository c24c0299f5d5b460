#pragma once
// The abstract message base: one object stands for one stored area or one
// packet file. Every storage format derives from TMsgBase and overrides what
// it needs; callers see only this interface. No operation throws: each leaves
// a MsgBaseStatus code in `Status` and returns.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "shared/msgbase/file_mark.h"
#include "shared/msgbase/msg_base_type.h"

namespace platform {
class WorkerThread;
}  // namespace platform
class TMemMsg;
struct TMsgHeader;

// The longest message text a copy of a stored message takes: the longest
// the toss stores (a packet's text read whole).
inline constexpr size_t kMaxStoredText = 32u << 20;

// Maps a message number of one base to one of another; 0: none.
using TMsgNumberMap = std::function<int32_t(int32_t)>;

// The only codes a base sets in `Status`; every format uses the same meanings.
namespace MsgBaseStatus {
inline constexpr uint16_t Ok = 0;
inline constexpr uint16_t NoMemory = 100;      // no memory for a buffer or cache
inline constexpr uint16_t Locked = 101;        // locked by another process, access denied
inline constexpr uint16_t NotFound = 102;      // base does not exist
inline constexpr uint16_t OpenFailed = 103;
inline constexpr uint16_t CreateFailed = 104;
inline constexpr uint16_t CloseFailed = 105;   // packet terminator or flush failed
inline constexpr uint16_t ReadError = 106;
inline constexpr uint16_t WriteError = 107;    // also: not open for writing
inline constexpr uint16_t TrailingData = 109;  // packet: data behind the end, text too long
inline constexpr uint16_t BadFormat = 110;     // not a type-2 packet, JAM signature missing
inline constexpr uint16_t TooShort = 111;      // packet shorter than its header
inline constexpr uint16_t DamagedMsg = 112;    // packet: a name field without its NUL
inline constexpr uint16_t TextTooLong = 113;   // packet: text beyond TPktBase::MaxText, returned cut
}  // namespace MsgBaseStatus

class TMsgBase {
 public:
  TMsgBase() = default;
  virtual ~TMsgBase();
  TMsgBase(const TMsgBase&) = delete;
  TMsgBase& operator=(const TMsgBase&) = delete;

  uint16_t Status = MsgBaseStatus::Ok;
  std::string Path;  // area path or file stem, at most 255 characters
  uint16_t DefaultZone = 0;  // zone for addresses read with zone 0
  // With this set, a base may gather appended messages in memory and write
  // them at Flush or Close, each file with few calls, instead of message by
  // message; reads and changes through this object flush first. For a
  // caller that flushes before it makes a batch durable and bounds the
  // batch itself.
  bool GatherAppends = false;

  void ClearStatus() { Status = MsgBaseStatus::Ok; }
  virtual void SetPath(const std::string& path);
  virtual void SetAreaName(const std::string& name);
  virtual void SetBoard(uint16_t board);
  void SetDefaultZone(uint16_t zone) { DefaultZone = zone; }

  virtual uint16_t Open();
  virtual uint16_t Close();
  // Writes the appends gathered so far; Ok, or the status of the failure
  // (none of the failed batch's messages is then visible in the base).
  virtual uint16_t Flush();
  // Appended messages gathered and not yet written.
  virtual size_t GatheredMsgs() const;
  virtual uint16_t EraseBase();
  virtual uint16_t Create(uint16_t maxMsgs, uint16_t keepDays);
  virtual uint16_t CheckBase();
  virtual bool Exists();
  // Some of the base's files exist although the base is not complete, so
  // creating it anew would wipe them.
  virtual bool PartlyExists();

  virtual int32_t GetReplyTo();
  virtual int32_t GetFirstReply();
  virtual int32_t GetNextReply();
  virtual void SetNextReply(int32_t n);

  virtual int32_t CurrentMsgNum();
  virtual void SeekMsg(int32_t n);
  virtual uint16_t SeekToEnd();
  virtual void SeekNext();
  virtual void SeekPrev();
  // A walk is about to read every message from n on, one after the other
  // and marking them (a scan): a base that can read them ahead of the walk
  // does, on the threads of readers (kept by the caller from one walk to
  // the next), holding at most openFiles files open for that (fewer than 2,
  // or no readers: nothing is read ahead).
  virtual void ExpectWalkFrom(int32_t n, std::size_t openFiles, std::span<platform::WorkerThread> readers);
  // A walk that marks what it read (a scan) holds the base from here until
  // Close against programs that renumber or rebuild it (the cleaner),
  // waiting up to about a minute while one of them has it, so the files it
  // marks are those it read. False, with Status Locked, when the base stays
  // busy. Formats that lock each change of theirs need nothing here.
  virtual bool HoldForWalk();
  virtual bool Found();
  virtual int32_t HighMsgNum();
  virtual int32_t LowMsgNum();
  virtual uint16_t GetBoard();

  virtual void RewriteHeader(int32_t n, const TMsgHeader& header);
  // Marks message n exported (Scanned and Sent); `read` is its header as it
  // was read. Nothing else of the stored message changes where the format
  // allows; the others rewrite the header read with the two attributes set.
  virtual void MarkScanned(int32_t n, const TMsgHeader& read);
  // The same mark as a write into message n's own file, which needs no base
  // object and may be made on another thread while this one goes on; none
  // where the format keeps marks in files shared by all messages, or when
  // message n is not there (MarkScanned then does what is due). A mark of
  // the message just read may carry the handle it was read through.
  virtual std::optional<TFileMark> ScannedFileMark(int32_t n, const TMsgHeader& read);
  // Marks each (number, header as read) as MarkScanned does, under one lock
  // of the base where the format takes one per change; the number of marks
  // that could not be written.
  size_t MarkScannedAll(const std::vector<std::pair<int32_t, TMsgHeader>>& messages);
  virtual bool DeleteMsg(int32_t n);
  // Writes the reply links of message n as the format keeps them, nothing
  // else of it: replyTo (0: left as stored) and its answers in ascending
  // order (none: left as stored), all of them. JAM names the first answer
  // and chains each answer to the next, the last ending the chain; Squish
  // keeps the first nine; the other formats the first. Values already
  // stored are not written again. False when n is not there or a link could
  // not be written.
  virtual bool WriteReplyLinks(int32_t n, int32_t replyTo, std::span<const int32_t> answers);
  // Appends the current message of source, an open base of the same
  // format, as it is stored: header fields, control information and text
  // byte for byte; only its number is new, and its reply links go through
  // links (numbers of source to numbers of this base; 0 clears a link).
  // Ok, or the status of the failure: a message that cannot be read whole
  // (damaged, or a text beyond kMaxStoredText) is not copied. Formats
  // without a stored copy return WriteError.
  virtual uint16_t CopyStoredMsg(TMsgBase& source, const TMsgNumberMap& links);
  // Takes the base-wide fields of source, an open base of the same format
  // whose messages were copied here: what other programs keep in the base
  // header (reserved bytes, limits, name) as stored, a message pointer in it
  // through pointers. False when it could not be written.
  virtual bool CopyStoredBaseHeader(TMsgBase& source, const TMsgNumberMap& pointers);
  virtual int32_t MsgCount();
  virtual int32_t GetLastRead(uint16_t user);
  virtual void SetLastRead(uint16_t user, int32_t n);
  int32_t LastMsgNum();
  // The kind of base this object is (Passthrough for the bare base).
  virtual MsgBaseType BaseType();

  // Reads the message at the current position without moving; a null
  // message returns 1 and changes nothing.
  uint16_t ReadMsg(TMemMsg* msg);
  // Appends the message behind the highest one; nothing happens for a null
  // message or one without a text buffer.
  uint16_t WriteMsg(TMemMsg* msg);

  // Conversion between the format's own header buffer and a message header.
  // The abstract base has no header buffer: calling these on it is a
  // programming error that stops the program.
  virtual void HeaderToMem(TMsgHeader& header);
  virtual void MemToHeader(const TMsgHeader& header);
  virtual void LoadMsg(TMemMsg& msg);
  virtual void LoadText(TMemMsg& msg);
  virtual uint16_t AppendMsg(TMemMsg& msg);
  virtual void LoadCurrentHeader();

 protected:
  // Takes the lock the format takes for each change, to be held over many
  // until ReleaseChanges; false (the default) when each takes its own.
  virtual bool HoldForChanges();
  // Lets go of what HoldForChanges took; false when what it writes then
  // could not be written.
  virtual bool ReleaseChanges();
  // The write lock for an append, whose offsets are all taken under the
  // lock: `lock` takes it, or finds that another program (a pack) moved a
  // rebuilt base over the open files, opens the files now at the paths and
  // sets `reopened`; the lock is then taken there. A base replaced again
  // and again meanwhile is taken as busy.
  template <class LockFn>
  static bool LockFollowingReplace(LockFn lock, const bool& reopened) {
    for (int replaced = 0; replaced < 3; ++replaced) {
      if (lock()) return true;
      if (!reopened) return false;
    }
    return false;
  }
};
