#pragma once
// One board of an Ezycom message base (base-type letter E): the board's
// header and text files in its AREA subdirectory, and the files shared by all
// boards in the base directory (layout in ezycom_format.h), found in any case.
// Message n is header record n - 1; deleted messages keep their numbers and
// are visited like all others.
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "shared/msgbase/ezycom_format.h"
#include "shared/msgbase/hudson_format.h"
#include "shared/msgbase/msgbase.h"

class TEzycomBase : public TMsgBase {
 public:
  // Body lines are stored in pieces of at most this many characters, each
  // wrapped piece ended by a soft CR.
  static constexpr size_t StoredLineWidth = 79;
  // Result of appending to board 0.
  static constexpr uint16_t NoBoardResult = 10;

  TEzycomBase() = default;
  ~TEzycomBase() override;

  void SetPath(const std::string& path) override;
  // Boards 1 to 1536; another number leaves the board as it is.
  void SetBoard(uint16_t board) override;
  uint16_t GetBoard() override { return board_; }

  uint16_t Open() override;
  uint16_t Close() override;
  uint16_t EraseBase() override;
  uint16_t Create(uint16_t maxMsgs, uint16_t keepDays) override;
  bool Exists() override;

  int32_t GetReplyTo() override { return hdr_.ReplyTo; }
  int32_t GetFirstReply() override { return hdr_.SeeAlso; }

  int32_t CurrentMsgNum() override { return current_; }
  void SeekMsg(int32_t n) override;
  void SeekNext() override;
  void SeekPrev() override;
  bool Found() override { return found_; }
  int32_t HighMsgNum() override { return RecordCount(); }
  int32_t MsgCount() override { return RecordCount(); }

  void RewriteHeader(int32_t n, const TMsgHeader& header) override;
  int32_t GetLastRead(uint16_t user) override;
  void SetLastRead(uint16_t user, int32_t n) override;
  MsgBaseType BaseType() override { return MsgBaseType::Ezycom; }

  void HeaderToMem(TMsgHeader& header) override;
  void MemToHeader(const TMsgHeader& header) override;
  void LoadText(TMemMsg& msg) override;
  uint16_t AppendMsg(TMemMsg& msg) override;
  void LoadCurrentHeader() override;

  int32_t CurrentUid() { return current_; }
  void SetCurrent(int32_t n) { current_ = n; }
  bool HasReceiptReq() const { return (hdr_.NetAttr & ezycom::NetBit::ReceiptReq) != 0; }
  bool HasConfirmReq() const { return (hdr_.NetAttr & ezycom::NetBit::ConfirmReq) != 0; }
  bool HasFileRequest() const { return (hdr_.NetAttr & ezycom::NetBit::FileRequest) != 0; }
  bool IsReceived() const { return (hdr_.MsgAttr & hudson::MsgBit::Received) != 0; }
  bool IsMovedOrDeleted() const;

 private:
  void AssignNames();
  int32_t RecordCount();
  // The stored form of the text: leading control lines as they are, body
  // lines wrapped, a 0 byte at the end.
  static std::string StoredText(TMemMsg& msg);
  // The board's marks in the shared files; their errors do not stop an append.
  void UpdateSharedFiles(int32_t number);
  uint16_t Fail(uint16_t status);

  std::string boardDir_;
  std::string hdrName_;
  std::string txtName_;
  platform::File hdrFile_;
  platform::File txtFile_;
  bool open_ = false;
  ezycom::HdrRecord hdr_;
  uint16_t board_ = 0;
  int lastIoError_ = 0;
  int32_t current_ = 0;
  bool found_ = false;
};
