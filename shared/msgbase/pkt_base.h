#pragma once
// One packet file handled as a message base (base-type letter K). The byte
// layout is described in pkt_format.h. A packet is read front to back; new
// messages are appended behind the last complete one.
//
// Reading an inbound packet: SetPath, Open (0 = header read), the header
// queries, then while Found: ReadMsgInto (or ReadMsg); finally DoneProcessed
// (erases the packet when all went well, else sets it aside as .BAD) or
// RenameExt with a reason extension.
//
// Writing: CreateNewPacket, WriteMsg per message, Close; or Open an existing
// packet, WriteMsg, Close. Each message goes to the file as it is written,
// unless the packet is buffered (SetBuffered): then messages gather in
// memory until FlushAppended, Close or a full buffer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/msgbase/buf_stream.h"
#include "shared/msgbase/fido_date.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/pkt_format.h"
#include "support/znlib/nodeaddr.h"
#include "support/znlib/zndate.h"

class TMsgIdSerials;

// How far a packet header was recognised.
namespace PktKind {
inline constexpr uint16_t Unknown = 0;  // not decoded, or not of type 2
inline constexpr uint16_t Type2 = 2;
inline constexpr uint16_t Type2Plus = 3;
}  // namespace PktKind

class TPktBase : public TMsgBase {
 public:
  TPktBase();
  ~TPktBase() override;

  uint16_t Open() override;
  uint16_t Close() override;
  uint16_t EraseBase() override;
  uint16_t Create(uint16_t maxMsgs, uint16_t keepDays) override;
  bool Exists() override;
  int32_t CurrentMsgNum() override { return MsgCounter; }
  bool Found() override;
  MsgBaseType BaseType() override { return MsgBaseType::Pkt; }
  void HeaderToMem(TMsgHeader& header) override;
  void MemToHeader(const TMsgHeader& header) override;
  void LoadMsg(TMemMsg& msg) override { ReadNextMsg(msg); }
  void LoadText(TMemMsg&) override {}
  uint16_t AppendMsg(TMemMsg& msg) override;

  // Finishes a processed packet and destroys the object: the file is erased
  // when reading went well, else set aside under the extension BAD.
  static void DoneProcessed(std::unique_ptr<TPktBase>& packet);
  // Closes the packet and renames it to the extension (at most 3 characters).
  // An existing file of the new name is kept: the packet steps to a free name.
  // A packet whose cut stopped part-way keeps its name.
  void RenameExt(const std::string& extension);
  void SetHeader(uint16_t kind, const TNodeAddr& orig, const TNodeAddr& dest,
                 const std::string& password, bool write);
  void WriteHeader();
  void DecodeHeader();
  uint16_t PacketKind();
  // The longest message text read whole from a packet (32 MB); a longer one
  // is returned cut with Status TextTooLong and the rest of it passed over,
  // so the messages behind it are read as they are.
  static constexpr std::size_t MaxText = 32u << 20;
  // Makes a new packet with a free name in `directory` (which ends in '/');
  // `name` gets its path, or stays empty on failure. With `serials` the
  // name's number is one they issue, so it never comes back in a later run
  // even when the earlier packet of that name is gone (packed and erased).
  // 0, or the OS error code (platform/os_error.h) of the failed creation,
  // which leaves no file behind.
  int CreateNewPacket(std::string& name, uint16_t kind, const std::string& directory,
                       const TNodeAddr& orig, const TNodeAddr& dest, const std::string& password,
                       TMsgIdSerials* serials = nullptr);
  // Gives the closed packet at `path` a new name in its directory whose
  // number the serials issue: the new path, '' when it could not be renamed.
  static std::string RenameWithSerial(const std::string& path, TMsgIdSerials& serials);
  // Mends an opened packet that a killed writer left without its
  // terminator: what follows the last complete message (half a message) is
  // cut and the terminator written. Ok when the packet now ends properly,
  // whether it needed mending or not (`mended` tells); an error status when
  // it is no packet or could not be written.
  uint16_t EnsureTerminated(bool& mended);
  // Closes the packet and replaces its file by its header and the bytes from
  // offset on (the messages not read yet), on the disk before the file takes
  // the packet's name; on a disk with no room for that copy, the messages
  // read are cut out where they lie instead (platform/cut_in_place.h). False
  // when that failed: the packet stays as it was, or, when the cut stopped
  // part-way, it keeps its name (RenameExt leaves it) for the next toss to
  // complete the cut.
  bool KeepFrom(int64_t offset);
  bool ReadNextMsg(TMemMsg& msg);
  // 0 when a message was read, 1 when not.
  uint16_t ReadMsgInto(TMemMsg& msg);
  std::string GetPassword() const;
  void GetOrig(TNodeAddr& addr) const { addr = Orig; }
  void GetDest(TNodeAddr& addr) const { addr = Dest; }
  void GetPacketDate(zndate::TDateTime16& dt) const;
  int32_t StreamPos() const;
  uint16_t ProductCode() const;
  uint16_t Revision() const;
  static void FormatDate(const zndate::TDateTime16& dt, TFidoDateField& field);
  static void ParseDate(const TFidoDateField& field, zndate::TDateTime16& dt);

  const TPktHeader& Header() const { return PktHeader; }
  // True when reading met a packet that ends inside a message: such a packet
  // is never erased, only set aside.
  bool IsCutShort() const { return CutShort; }
  // Whether Close forces a written packet to the disk (the default). Off
  // only where the caller syncs the file system before anything depends on
  // the packet.
  void SetSyncOnClose(bool sync) { SyncOnClose = sync; }
  // Whether appended messages may wait in memory (a link packet that the
  // toss flushes per batch) instead of each going to the file at once.
  void SetBuffered(bool buffered) { Buffered = buffered; }
  // Hands the messages appended so far to the file. False when that failed:
  // the packet is cut back behind the last message that reached the file
  // whole, so it holds no part of a lost message, and the status is
  // WriteError. True when nothing was pending.
  bool FlushAppended();
  // Where the next message appended goes: behind the last complete message
  // of a packet opened to append to (over its terminator), else behind
  // the last one appended; -1 when none can be appended.
  int64_t AppendAt();
  // The bytes appended since the last message known to be in the file.
  int64_t UnflushedBytes() const { return Stream && FlushedEnd >= 0 ? Stream->GetPos() - FlushedEnd : 0; }
  // How many of the messages this object appended are known to be in the
  // file; those it lost to a failed write are the ones appended last.
  int64_t FlushedMsgCount() const { return FlushedMsgs; }
  // Where the terminator of the packet this object wrote and closed starts,
  // and the packet's size then; -1 when not known.
  int64_t ClosedEnd() const { return ClosedAt; }
  int64_t ClosedSize() const { return ClosedAt < 0 ? -1 : ClosedAt + 2; }
  // For a packet reopened to append to or to check before packing: when it
  // still has `size` bytes and its terminator at `end`, as its writer closed
  // it, the next message goes at `end`, and it counts as terminated, without
  // walking the messages to find their end.
  void ResumeAt(int64_t end, int64_t size) {
    ResumeEnd = end;
    ResumeSize = size;
  }
  // Whether the last complete message of the opened packet is damaged (a
  // name field without its NUL). A reader ends such a message at the first
  // NUL that a message header follows, which for a message appended behind
  // it may lie inside that message's own bytes: lost to every reader, so
  // AppendMsg refuses such a packet (WriteError) and leaves it as it is.
  bool EndsInDamagedMsg();

 private:
  // The three name fields; `damaged` when one lacks its NUL within its width.
  // A damaged message is read no further than its end (DamagedEnd).
  bool ReadStrings(bool& damaged);
  // Where the message whose field at `from` lacks its NUL ends: just behind
  // the first NUL from there that a packed message header or the packet's
  // terminator follows; -1 when none does.
  int64_t EndOfDamagedMsg(int64_t from);
  // Whether a packed message header or the terminator starts at `at`.
  bool MessageOrEndAt(int64_t at);
  // Whether the damage of the message in hand took up the rest of it.
  bool AtDamagedEnd() const { return DamagedEnd >= 0 && Stream->GetPos() >= DamagedEnd; }
  void ReadTrailingData(TMemMsg& msg);
  bool ReadText(TMemMsg& msg);
  void NoteCutShort();
  bool TailIsTerminator(int64_t from);
  // The offset behind the last complete message (where the terminator goes).
  int64_t FindLogicalEnd();
  // As FindLogicalEnd, without walking the messages when the packet is
  // still as its writer closed it (ResumeAt).
  int64_t LogicalEnd();
  // Passes over the message at the read position; `damaged` as ReadStrings.
  bool SkipPackedMsg(bool& damaged);
  void ReleaseStream();
  // After a failed write: keeps what reached the file whole and drops the
  // rest, so the next message or the terminator follows the last whole one.
  void CutBack();
  void RenameTo(const std::string& extension);

  std::unique_ptr<TBufStream> Stream;
  TPktHeader PktHeader;
  TNodeAddr Orig{};
  TNodeAddr Dest{};
  uint16_t Kind = PktKind::Unknown;
  TPackedMsgHeader Packed;
  std::string ToName;
  std::string FromName;
  std::string Subject;
  bool IsOpen = false;
  bool EndPending = true;
  bool CutShort = false;
  bool SyncOnClose = true;
  bool Buffered = false;
  int32_t MsgCounter = 0;
  int64_t ClosedAt = -1;
  int64_t ResumeEnd = -1, ResumeSize = -1;
  // What the last FindLogicalEnd of the opened packet found: its end and
  // whether the message before it is damaged; -1 before one ran.
  int64_t WalkedEnd = -1;
  bool WalkedEndDamaged = false;
  // The OS error code of the last Create that failed to make its file.
  int CreateOsError = 0;
  // The end of the damaged message in hand (EndOfDamagedMsg); -1 for a sound one.
  int64_t DamagedEnd = -1;
  // Where the last message known to be in the file ends: where a failed
  // write cuts the packet back to.
  int64_t FlushedEnd = -1;
  // Where each message appended behind FlushedEnd ends.
  std::vector<int64_t> PendingEnds;
  int64_t FlushedMsgs = 0;
};
