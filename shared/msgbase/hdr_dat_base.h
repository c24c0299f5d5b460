#pragma once
// The system's own header and text base (base-type letter R): two files that
// share the base's path as their stem, "<path>.HDR" with one fixed record per
// message and "<path>.DAT" with the texts (layout in hdr_dat_base.cpp).
// Record 1 is message 1; messages are only ever appended, never removed or
// renumbered. No last-read numbers and no dates are kept.
#include <array>
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "shared/msgbase/msgbase.h"

class THdrDatBase : public TMsgBase {
 public:
  static constexpr size_t RecordSize = 325;
  // Results of AppendMsg that write nothing.
  static constexpr uint16_t NotOpenResult = 9;
  static constexpr uint16_t NoBufferResult = 8;
  // The last I/O result after a text offset outside the text file.
  static constexpr int BadOffsetResult = 400;

  THdrDatBase() = default;
  ~THdrDatBase() override;

  uint16_t Open() override;
  uint16_t Close() override;
  uint16_t EraseBase() override;
  uint16_t Create(uint16_t maxMsgs, uint16_t keepDays) override;
  bool Exists() override;

  int32_t GetReplyTo() override;
  int32_t GetFirstReply() override { return 0; }
  int32_t CurrentMsgNum() override { return current_; }
  void SeekMsg(int32_t n) override;
  void SeekNext() override;
  void SeekPrev() override;
  bool Found() override { return found_; }
  int32_t HighMsgNum() override { return RecordCount(); }
  int32_t MsgCount() override { return RecordCount(); }
  void RewriteHeader(int32_t n, const TMsgHeader& header) override;
  MsgBaseType BaseType() override { return MsgBaseType::HdrDat; }

  void HeaderToMem(TMsgHeader& header) override;
  void MemToHeader(const TMsgHeader& header) override;
  void LoadText(TMemMsg& msg) override;
  uint16_t AppendMsg(TMemMsg& msg) override;
  void LoadCurrentHeader() override;

  int32_t CurrentRecord() { return current_; }
  void SetCurrentRecord(int32_t n) { current_ = n; }
  // The record buffer carries Sent in either flag field.
  bool IsSent() const;
  int LastIoResult() const { return lastIoResult_; }

 private:
  void AssignNames();
  int32_t RecordCount();
  bool WriteRecord(int32_t index);

  std::string hdrName_;
  std::string datName_;
  platform::File hdrFile_;
  platform::File datFile_;
  bool open_ = false;
  int32_t current_ = 0;
  std::array<uint8_t, RecordSize> record_{};
  int lastIoResult_ = 0;
  bool found_ = false;
};
