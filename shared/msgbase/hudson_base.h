#pragma once
// One board of a Hudson message base (base-type letter H): the boards 1 to
// 200 of a directory share its files (layout in hudson_format.h), found in
// any case. An object set to board 0 sees the messages of every board, as
// the whole base is packed. Writers hold the region lock of the info record
// while they append or delete.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "shared/msgbase/hudson_format.h"
#include "shared/msgbase/msgbase.h"

class THudsonBase : public TMsgBase {
 public:
  // MSGTXT.BBS takes no further message once it holds more blocks than this.
  static constexpr int64_t MaxTextBlocks = 65280;
  // Index records read at a time.
  static constexpr int64_t IndexWindow = 250;

  THudsonBase() = default;
  ~THudsonBase() override;

  void SetPath(const std::string& path) override;
  void SetBoard(uint16_t board) override;
  // Points the object at the rebuilt files (".BB$") of the directory.
  void AssignTempFiles(const std::string& directory);

  uint16_t Open() override;
  uint16_t Close() override;
  // Makes the five files empty; CreateFailed when any of them is there
  // already, which is then left as it is.
  uint16_t Create(uint16_t maxMsgs, uint16_t keepDays) override;
  bool Exists() override;
  bool PartlyExists() override;

  int32_t GetReplyTo() override;
  int32_t GetFirstReply() override;

  int32_t CurrentMsgNum() override;
  void SeekMsg(int32_t n) override;
  uint16_t SeekToEnd() override;
  void SeekNext() override;
  void SeekPrev() override;
  bool Found() override;
  int32_t HighMsgNum() override;
  // The board set; for an object set to board 0, the board of the message
  // loaded last.
  uint16_t GetBoard() override;

  void RewriteHeader(int32_t n, const TMsgHeader& header) override;
  bool DeleteMsg(int32_t n) override;
  bool WriteReplyLinks(int32_t n, int32_t replyTo, std::span<const int32_t> answers) override;
  uint16_t CopyStoredMsg(TMsgBase& source, const TMsgNumberMap& links) override;
  int32_t MsgCount() override;
  int32_t GetLastRead(uint16_t user) override;
  void SetLastRead(uint16_t user, int32_t n) override;
  MsgBaseType BaseType() override;

  void HeaderToMem(TMsgHeader& header) override;
  void MemToHeader(const TMsgHeader& header) override;
  void LoadText(TMemMsg& msg) override;
  uint16_t AppendMsg(TMemMsg& msg) override;
  void LoadCurrentHeader() override;

  // Takes the region lock of the info record and reads it anew. False as
  // well when another program has moved a rebuilt base over the open files
  // meanwhile (a pack): what was read from them does not fit the new files,
  // which are opened for the next lock.
  bool Lock();
  // Writes the info record back and drops the lock; false on a write error.
  bool Unlock();
  int64_t IndexCount();
  uint16_t TotalMsgs() const { return info_.TotalMsgs; }
  uint16_t LowMsg() const { return info_.LowMsg; }
  int64_t CurrentRecord() const { return headerRecord_; }
  void SetCurrentRecord(int64_t record) { headerRecord_ = record; }
  // The user's 200 board words; false when the file does not hold the record.
  bool ReadLastReadRecord(std::array<uint16_t, hudson::kBoards>& record, uint16_t user);
  // The highest message number of each board (board b at b - 1), deleted
  // messages left out.
  void HighestPerBoard(std::array<uint16_t, hudson::kBoards>& highest);
  // Network attribute 0x20 of the loaded header.
  bool HasAuditReq() const { return (hdr_.NetAttr & hudson::NetBit::AuditReq) != 0; }

 private:
  enum FileSlot { kInfo, kIdx, kToIdx, kHdr, kTxt, kFileCount };

  void AssignNames(const std::string& directory, const char* extension);
  // Index record r, read through the window; false at the end or on an error.
  bool IndexRecord(int64_t r, hudson::IdxRecord& idx);
  // The text blocks the headers point to, from block 0 to the end of the
  // last text; read once per opening, which reports a text file cut short
  // below them. Appends go behind them, never into the text of another.
  int64_t TextBlocksInUse();
  bool ReadInfo();
  bool WriteInfo();
  bool ReadHeaderAt(int64_t record);
  // Writes the loaded header and its index and addressee records at record.
  bool WriteMessageRecords(int64_t record, const std::string& toName);
  // Appends the loaded header (its board set) with its text blocks, as
  // MSGTXT.BBS holds them, and its addressee record.
  uint16_t AppendPrepared(std::span<const uint8_t> textBlocks, const std::string& toName);
  // Finds message n of this board and loads its header.
  bool LoadMessage(int32_t n);
  bool BoardMatches(uint8_t board) const { return board_ == 0 || board == board_; }
  void CloseFiles();
  uint16_t Fail(uint16_t status);

  std::array<std::string, kFileCount> names_;
  std::array<platform::File, kFileCount> files_;
  std::string lastReadName_;
  bool open_ = false;
  bool locked_ = false;
  bool reopenedAfterReplace_ = false;  // the last Lock found the base replaced
  int64_t textBlocksInUse_ = -1;        // not read yet
  int lastIoError_ = 0;
  hudson::HdrRecord hdr_;
  int64_t loadedRecord_ = -1;
  hudson::InfoRecord info_;
  int64_t headerRecord_ = -1;
  std::vector<hudson::IdxRecord> window_;
  int64_t windowFirst_ = 0;
  bool atEnd_ = true;
  int32_t current_ = 0;
  uint16_t board_ = 0;
  uint8_t loadedBoard_ = 0;
};
