#pragma once
// A folder of numbered message files, "1.msg", "2.msg" ... (base-type
// letter N): the netmail folder and *.MSG areas. The file layout is
// described in fido_msg_base.cpp. Names are found in any case; new files
// are written as lower-case "N.msg", as other Linux mail programs expect.
#include <array>
#include <cstdint>
#include <string>

#include "shared/msgbase/fido_date.h"
#include "shared/msgbase/msg_folder.h"
#include "shared/msgbase/msgbase.h"

// The 190-byte header of a message file.
struct TFidoMsgHeader {
  std::array<uint8_t, 36> FromName{};
  std::array<uint8_t, 36> ToName{};
  std::array<uint8_t, 72> Subject{};
  TFidoDateField DateTime{};
  uint16_t TimesRead = 0;
  uint16_t DestNode = 0;
  uint16_t OrigNode = 0;
  uint16_t Cost = 0;
  uint16_t OrigNet = 0;
  uint16_t DestNet = 0;
  uint16_t DestZone = 0;
  uint16_t OrigZone = 0;
  uint16_t DestPoint = 0;
  uint16_t OrigPoint = 0;
  uint16_t ReplyTo = 0;
  uint16_t Attr = 0;
  uint16_t NextReply = 0;

  static constexpr size_t kSize = 190;
  std::array<uint8_t, kSize> Encode() const;
  static TFidoMsgHeader Decode(const std::array<uint8_t, kSize>& bytes);
};

class TFidoMsgBase : public TMsgBase {
 public:
  TFidoMsgBase() : Folder("msg", 0) {}

  void SetPath(const std::string& path) override;
  uint16_t Open() override;
  uint16_t EraseBase() override;
  uint16_t Create(uint16_t maxMsgs, uint16_t keepDays) override;
  bool Exists() override;
  int32_t CurrentMsgNum() override { return Current; }
  void SeekMsg(int32_t n) override;
  void SeekNext() override;
  void SeekPrev() override;
  bool Found() override { return IsFound && Current != 0; }
  int32_t HighMsgNum() override;
  int32_t LowMsgNum() override;
  int32_t MsgCount() override;
  void RewriteHeader(int32_t n, const TMsgHeader& header) override;
  bool DeleteMsg(int32_t n) override;
  int32_t GetLastRead(uint16_t user) override;
  void SetLastRead(uint16_t user, int32_t n) override;
  char BaseType() override { return 'N'; }
  void HeaderToMem(TMsgHeader& header) override;
  void MemToHeader(const TMsgHeader& header) override;
  void LoadMsg(TMemMsg& msg) override;
  uint16_t AppendMsg(TMemMsg& msg) override;

  void SetCost(uint16_t cost) { Header.Cost = cost; }
  bool MsgExists(int32_t n) { return Folder.Exists(n); }
  void Rescan() { Folder.Rescan(); }
  bool HasAuditReq() const { return (Header.Attr & 0x4000) != 0; }

 private:
  void SetCurrent(int32_t n);

  TFidoMsgHeader Header;
  TMsgFolder Folder;
  int32_t Current = 0;
  std::string CurrentFile;
  bool IsFound = false;
};
