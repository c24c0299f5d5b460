#pragma once
// An area stored as a Squish message base (base-type letter S). The byte
// layout of its three files is described in squish_format.h; they are found
// in any case and made in lower case. Messages are numbered by their unique
// identifier. A deleted message's frame goes onto the free chain and is
// reused best-fit by a later message.
//
// An open base holds the region lock of byte 0 of the ".sqd" until it is
// closed. While it is held, the base header and the index in memory are the
// authoritative ones; each appended message still reaches the index file and
// the base header at once, so a run killed in between loses nothing.
// Taking the lock reads the base header only: appends need no more than its
// message count, so the index is read on the first step that needs its
// records (navigation, reading, killing, trimming a full base).
// Gathered appends (GatherAppends) are written together at Flush: frames
// first, then the index records and the base header; the oldest messages a
// full base gives up for them go first, with one rewrite of the index.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/file.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/squish_format.h"
#include "shared/msgbase/squish_frame_runs.h"

class TSquishBase : public TMsgBase {
 public:
  // Status after Open when the base header declares more than 356 bytes.
  static constexpr uint16_t HeaderTooLong = 1001;
  // The most messages a base keeps: appending to a full base deletes the
  // oldest one first.
  static constexpr uint32_t MaxMessages = 5200;
  // A full base that takes a batch of gathered appends gives up at least
  // this many of its oldest messages at once: the index, which every kill
  // at its front rewrites whole, is then rewritten once per this many
  // appends instead of once per batch.
  static constexpr uint32_t TrimStep = MaxMessages / 10;
  // The most free frames remembered for reuse.
  static constexpr size_t MaxFreeFrames = 500;
  // AppendMsg's result when the base cannot be locked.
  static constexpr uint16_t AppendLockFailed = 5;

  TSquishBase() = default;
  ~TSquishBase() override;

  void SetPath(const std::string& path) override;
  void SetAreaName(const std::string& name) override;

  uint16_t Open() override;
  uint16_t Close() override;
  uint16_t Flush() override;
  size_t GatheredMsgs() const override { return gathered_.size(); }
  uint16_t EraseBase() override;
  uint16_t Create(uint16_t maxMsgs, uint16_t keepDays) override;
  bool Exists() override;

  int32_t GetReplyTo() override;
  int32_t GetFirstReply() override;

  int32_t CurrentMsgNum() override;
  void SeekMsg(int32_t n) override;
  void SeekNext() override;
  void SeekPrev() override;
  bool Found() override;
  int32_t HighMsgNum() override;
  // The identifier of the first message; 1 in an empty base.
  int32_t LowMsgNum() override;
  uint16_t GetBoard() override;

  void RewriteHeader(int32_t n, const TMsgHeader& header) override;
  bool HoldForChanges() override { return Lock(); }
  bool ReleaseChanges() override { return Unlock(); }
  bool DeleteMsg(int32_t n) override;
  bool WriteReplyLinks(int32_t n, int32_t replyTo, std::span<const int32_t> answers) override;
  uint16_t CopyStoredMsg(TMsgBase& source, const TMsgNumberMap& links) override;
  // Keeps the base header as stored (name, limits, reserved bytes), the
  // high-water mark through pointers; the message chain, counts and
  // identifiers stay this base's.
  bool CopyStoredBaseHeader(TMsgBase& source, const TMsgNumberMap& pointers) override;
  int32_t MsgCount() override;
  int32_t GetLastRead(uint16_t user) override;
  void SetLastRead(uint16_t user, int32_t n) override;
  MsgBaseType BaseType() override;

  void HeaderToMem(TMsgHeader& header) override;
  void MemToHeader(const TMsgHeader& header) override;
  void LoadText(TMemMsg& msg) override;
  uint16_t AppendMsg(TMemMsg& msg) override;
  void LoadCurrentHeader() override;

  uint32_t HighWater() const { return base_.HighWater; }
  int32_t CurrentUid() { return CurrentMsgNum(); }
  void SeekUid(int32_t uid) { SeekMsg(uid); }
  // 1-based position in the index; 0 before the first message.
  uint32_t CurrentPos() const { return pos_; }
  // Frame offset and name hash of the index entry under the position, 0 when
  // there is none.
  uint32_t CurrentFrameOfs();
  uint32_t CurrentHash();
  // Attribute 0x4000 of the loaded message header.
  bool HasAuditReq() const { return (xmsg_.Attr & squish::Attr::AuditReq) != 0; }
  const squish::BaseHeader& BaseHeader() const { return base_; }

  // Takes the region lock and reads the base header anew (the index too when
  // the index file does not hold one record per message); the result is
  // whether the base is locked now.
  bool Lock();
  // Writes the base header and the whole index back and drops the lock;
  // false when a write failed.
  bool Unlock();
  // Deletes the message with that identifier: its frame moves to the free
  // chain and its index entry goes. False when there is no such message or
  // the base could not be changed.
  bool KillMsg(uint32_t uid);
  // Deletes the oldest messages (sparing SkipMsg of them) while there are
  // more than the base header's maximum.
  void EnforceMaxMsgs();

 private:
  struct FreeFrame {
    uint32_t offset;
    uint32_t length;
  };

  bool DataOpen() const { return data_.IsOpen(); }
  uint16_t OpenData();
  uint16_t OpenIndex();
  void CloseFiles();
  // Reads the base header with the length the file declares; 0 or an OS
  // error code.
  int ReadBaseHeader();
  bool WriteBaseHeader();
  // Reads the index file into memory; false (Status 100) without memory.
  bool LoadIndex();
  // Reads the records of the index file that the table does not hold yet
  // (those before the appended ones); false when they cannot be read.
  bool WholeIndex();
  // The index entry of record `at` (0-based), read first when needed;
  // nullptr when there is none or it cannot be read.
  squish::IndexEntry* Entry(size_t at);
  // Writes record `record` of the index file from the table.
  bool WriteIndexEntry(size_t record);
  // Writes the records from record on to the end of the table.
  bool WriteIndexTail(size_t record);
  // Writes the table over the index file, then cuts the file behind it
  // unless told not to.
  bool RewriteIndexFile(bool cut = true);
  // Entries beyond the base header's count leave the table, which is then
  // written whole at the unlock.
  void DropUncountedRecords();
  // Messages that the index and the base header both know of.
  size_t IndexedCount() const;
  // A frame header read at offset must carry the frame signature and lie
  // within the used file.
  bool ReadFrame(uint32_t offset, squish::FrameHeader& frame);
  bool WriteFrame(uint32_t offset, const squish::FrameHeader& frame);
  // Sets the next or the previous link of the frame at offset.
  bool RelinkFrame(uint32_t offset, bool next, uint32_t target);
  // Takes a message frame out of the message chain.
  bool UnlinkFrame(const squish::FrameHeader& frame);
  // Marks the frame free and puts it at the end of the free chain.
  bool AppendFreeFrame(uint32_t offset, squish::FrameHeader frame);
  // Deletes the indexed messages at places at .. at + n - 1 of the table;
  // the result is how many went (fewer when a frame could not be changed,
  // Status says why). The index and the base header are the caller's to
  // write.
  size_t KillEntries(size_t at, size_t n);
  // Writes the frame headers held back while holdFrames_ was set.
  bool WriteHeldFrames();
  // Writes the base header and, when the table changed otherwise than by
  // records written, the whole index.
  bool WriteHeaderAndIndex();
  void LoadFreeList();
  // The smallest remembered free frame longer than needed, or end(); the
  // table is sorted by length.
  static std::vector<FreeFrame>::iterator BestFreeFrame(std::vector<FreeFrame>& table, uint32_t needed);
  // The smallest remembered free frame longer than needed, taken off the free
  // chain; length 0 and the end of the file when there is none.
  bool FindFreeFrame(uint32_t needed, uint32_t& offset, uint32_t& length);
  // Where a frame goes that reuses none: the end of the used file.
  uint32_t EndOfFrames() const;
  // Appends the message; the base is locked.
  uint16_t WriteNewMessage(TMemMsg& msg);
  // The message data of a frame: the message header, the control
  // information taken from the start of the text, the rest of the text and
  // a 0 byte.
  static std::string MessageData(const squish::MsgHeader& header, std::string_view text, uint32_t& controlLength);
  // Appends a message frame holding data (message data as MessageData
  // gives it; its identifier is set here); the base is locked.
  uint16_t WriteNewFrame(std::string& data, uint32_t controlLength, uint32_t nameHash);
  // Reads the message data of the current message whole (at most
  // kMaxStoredText of text); false (Status set) when it cannot.
  bool ReadStoredData(std::string& data);
  uint16_t Fail(uint16_t status);

  std::string dataPath_, indexPath_, lastReadPath_;
  platform::File data_, index_;
  bool locked_ = false;
  squish::BaseHeader base_;
  std::vector<squish::IndexEntry> entries_;
  // Records of the index file before the table's first entry: the base's
  // messages when it was locked, while only appends were made.
  size_t entriesFrom_ = 0;
  // The index file differs from entries_ by more than records written one
  // by one: Unlock writes it whole.
  bool indexRewrite_ = false;
  // By length; frames of one length in the order of the free chain.
  std::vector<FreeFrame> freeFrames_;
  // While set, frame headers written go to heldFrames_ (and are read from
  // there) until WriteHeldFrames.
  bool holdFrames_ = false;
  std::map<uint32_t, squish::FrameHeader> heldFrames_;
  // The frames a batch's kills or reuses touch, read a run at a time.
  TSquishFrameRuns frameRuns_;
  bool freeListLoaded_ = false;
  squish::FrameHeader frame_;
  squish::MsgHeader xmsg_;
  uint32_t pos_ = 0;
  uint32_t loadedOffset_ = 0;
  uint32_t loadedUid_ = 0;
  int lastIoError_ = 0;
  uint16_t headerLen_ = squish::kBaseHeaderSize;  // as the open base declares it

  // Appends gathered for Flush: each message's header and where its
  // control information and text lie in gatheredText_, the control
  // information first.
  struct GatheredMsg {
    squish::MsgHeader header;
    size_t textAt = 0, textLength = 0, controlLength = 0;
  };
  std::vector<GatheredMsg> gathered_;
  std::string gatheredText_;

  // Where each message of a batch goes: a reused free frame or the end of
  // the file (`end`, which moves; `grown` when it did). The frames are
  // linked to each other in memory; the free-chain changes are written
  // before the result is returned.
  struct Placed {
    uint32_t offset;
    squish::FrameHeader frame;
  };
  bool PlaceFrames(const std::vector<GatheredMsg>& batch, std::vector<Placed>& placed, uint32_t& end, bool& grown);
};
