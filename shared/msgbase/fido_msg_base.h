#pragma once
// A folder of numbered message files, "1.msg", "2.msg" ... (base-type
// letter N): the netmail folder and *.MSG areas. The file layout is
// described in fido_msg_base.cpp. Names are found in any case; new files
// are written as lower-case "N.msg", as other Linux mail programs expect.
#include <array>
#include <cstdint>
#include <string>

#include "shared/msgbase/fido_date.h"
#include "shared/msgbase/folder_base.h"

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

class TFidoMsgBase : public TFolderBase {
 public:
  TFidoMsgBase();

  void SetPath(const std::string& path) override;
  void RewriteHeader(int32_t n, const TMsgHeader& header) override;
  void MarkScanned(int32_t n, const TMsgHeader& read) override;
  std::optional<TFileMark> ScannedFileMark(int32_t n, const TMsgHeader& read) override;
  MsgBaseType BaseType() override { return MsgBaseType::FidoMsg; }
  void HeaderToMem(TMsgHeader& header) override;
  void MemToHeader(const TMsgHeader& header) override;
  void LoadMsg(TMemMsg& msg) override;
  uint16_t AppendMsg(TMemMsg& msg) override;

  void SetCost(uint16_t cost) { Header.Cost = cost; }
  bool HasAuditReq() const { return (Header.Attr & 0x4000) != 0; }

 private:
  TFidoMsgHeader Header;
};
