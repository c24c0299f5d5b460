#pragma once
// An area stored as a JAM message base (base-type letter J). The byte layout
// of its four files is described in jam_format.h. Files are found in any
// case; new ones are made in lower case, as the other Linux JAM programs
// expect. Writers take an open-file-description lock on byte 0 of the ".jhr",
// which those programs respect. Reads and writes are tried again while access
// is denied, as in the other bases (fileutil's retry counts). A message with
// more control lines than a header holds is stored without those that do not
// fit, and the log says so: refused, it would never be stored.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "shared/msgbase/jam_format.h"
#include "shared/msgbase/msgbase.h"
#include "support/znlib/nodeaddr.h"

class TJamBase : public TMsgBase {
 public:
  TJamBase() = default;
  ~TJamBase() override;

  void SetPath(const std::string& path) override;

  uint16_t Open() override;
  uint16_t Close() override;
  uint16_t Flush() override;
  size_t GatheredMsgs() const override { return gathered_.size(); }
  uint16_t EraseBase() override;
  uint16_t Create(uint16_t maxMsgs, uint16_t keepDays) override;
  // 0 sound, 1 suspect (header file size does not fit the index), 2 damaged
  // (a file missing, or fewer index entries than active messages).
  uint16_t CheckBase() override;
  bool Exists() override;

  int32_t GetReplyTo() override;
  int32_t GetFirstReply() override;
  int32_t GetNextReply() override;
  void SetNextReply(int32_t n) override;

  int32_t CurrentMsgNum() override;
  void SeekMsg(int32_t n) override;
  void SeekNext() override;
  void SeekPrev() override;
  bool Found() override;
  int32_t HighMsgNum() override;
  int32_t LowMsgNum() override;
  uint16_t GetBoard() override;

  void RewriteHeader(int32_t n, const TMsgHeader& header) override;
  bool HoldForChanges() override { return Lock(); }
  bool ReleaseChanges() override { return Unlock(); }
  bool DeleteMsg(int32_t n) override;
  bool WriteReplyLinks(int32_t n, int32_t replyTo, std::span<const int32_t> answers) override;
  uint16_t CopyStoredMsg(TMsgBase& source, const TMsgNumberMap& links) override;
  // Keeps DateCreated, the password CRC and the 1000 reserved bytes; the
  // change counter moves on from the source's.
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

  // Takes the region lock and reads the fixed header anew; false (Status
  // 101) when another program holds the lock or the header cannot be read.
  // False as well when another program has moved a rebuilt base over the
  // open files meanwhile (a pack): what was read from them does not fit the
  // new files, which are opened for the next lock.
  bool Lock();
  // Writes the fixed header back and drops the lock; false on a write error.
  bool Unlock();
  // Puts the stored control lines of the current message at the start of
  // its (empty) text.
  void SubfieldsToKludges(TMemMsg& msg);
  // Applies a message header to the header buffer: kind, attributes, dates
  // and reply links.
  void FillJamHeader(const TMsgHeader& header);
  // The subfields of names, addresses and subject.
  void AddStdSubfields(const TMsgHeader& header);
  bool HasReceiptReq() const;
  bool HasConfirmReq() const;
  bool HasFileRequest() const;

 private:
  // Reads the 76-byte header at offset and its subfield block into buf;
  // false (Status set) when they cannot be read whole.
  bool ReadStoredHeader(uint32_t offset, jam::MsgHeader& h, std::vector<uint8_t>& buf);
  // Appends the header buffer with newSubfields_ and the text; toCrc is the
  // index entry's addressee CRC.
  uint16_t AppendPrepared(std::string_view text, uint32_t toCrc, bool deleted);
  // Writes one 32-bit field of message n's stored header (at offset `at`
  // of the 76 bytes) unless it holds that value already; false when n is
  // not there or the write failed. The lock is held.
  bool WriteHeaderField(int32_t n, size_t at, uint32_t value);
  // Index entry of message number n; a read error is kept for Found.
  jam::IndexEntry IndexEntryOf(int64_t n);
  void DropIndexCache() { cache_.clear(); }
  int64_t IndexEntryCount() const;
  int64_t LowNumber() const { return fixed_.BaseMsgNum; }
  int64_t HighNumber() const { return IndexEntryCount() + LowNumber() - 1; }
  bool ReadFixedHeader();
  // Open without the header buffer: the files and their fixed header.
  uint16_t OpenFiles();
  // The open files are still the ones the paths name; their sizes are kept
  // in lockedSizes_.
  bool FilesAtPaths();
  bool LockAppending() {
    return LockFollowingReplace([this] { return Lock(); }, reopenedAfterReplace_);
  }
  // Writes the 76-byte header of the current message at its offset.
  bool WriteMsgHeaderAt(uint32_t offset);
  bool WriteIndexEntry(int64_t n, const jam::IndexEntry& entry);
  // Keeps the message in the header buffer and its stored text for Flush.
  uint16_t GatherMsg(std::string_view text, uint32_t toCrc, bool deleted);
  // Turns the control lines of the text into subfields; returns the range of
  // the text that is stored.
  void SplitText(TMemMsg& msg, size_t& textStart, size_t& textEnd);
  void AddSubfield(uint16_t id, std::string_view data);
  void ClearCurrentHeader();
  void CloseFiles();
  uint16_t Fail(uint16_t status);

  std::string hdrPath_, txtPath_, idxPath_, lrdPath_;
  platform::File hdr_, txt_, idx_;
  bool open_ = false;
  bool locked_ = false;
  // The sizes of the files as the lock found them: no other program writes
  // them while it is held, so a batch written under it need not ask again.
  // Only while locked_.
  struct FileSizes {
    int64_t hdr = -1, txt = -1, idx = -1;
  };
  FileSizes lockedSizes_;
  bool reopenedAfterReplace_ = false;  // the last Lock found the base replaced
  jam::FixedHeader fixed_;
  int64_t current_ = 0;  // 64 bits: numbers near the top of 32 bits must not wrap
  int lastIoError_ = 0;

  // A window of index entries, the first at cacheFirst_ (entry number from 0).
  std::vector<jam::IndexEntry> cache_;
  int64_t cacheFirst_ = 0;
  bool indexError_ = false;

  // The header buffer: the message header of the current (or the new)
  // message, its subfields encoded, and what was taken from them.
  jam::MsgHeader header_;
  uint32_t headerOffset_ = jam::kNoOffset;
  std::vector<jam::SubfieldEntry> subfields_;
  bytes::Writer newSubfields_;
  // Subfields of the new message left out because the header had no room
  // for them (jam::kMaxSubfieldLen).
  size_t subfieldsCut_ = 0;
  std::string fromName_, toName_, subject_;
  TNodeAddr origAddr_{}, destAddr_{};

  // Appends gathered for Flush: their headers with the subfields encoded
  // behind each, and their texts, one after the other. Offsets and numbers
  // are given when they are written, under the lock.
  struct GatheredMsg {
    jam::MsgHeader header;
    size_t subfieldsAt = 0;  // in gatheredSubfields_
    uint32_t toCrc = 0;
    bool deleted = false;
  };
  std::vector<GatheredMsg> gathered_;
  std::vector<uint8_t> gatheredSubfields_;
  std::vector<uint8_t> gatheredText_;
};
