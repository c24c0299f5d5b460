#pragma once
// The fixed part of every message, whatever base it came from. Each storage
// format converts its own header to and from this one.
#include <cstdint>
#include <string>

#include "support/znlib/nodeaddr.h"
#include "support/znlib/zndate.h"

// Attribute bits. They are the JAM values, so the JAM base copies them
// straight; every other format maps its own flags onto them.
using TMsgAttr = uint32_t;
namespace MsgAttr {
inline constexpr TMsgAttr Local = 0x1;
inline constexpr TMsgAttr InTransit = 0x2;
inline constexpr TMsgAttr Private = 0x4;
inline constexpr TMsgAttr Read = 0x8;  // received
inline constexpr TMsgAttr Sent = 0x10;
inline constexpr TMsgAttr KillSent = 0x20;
inline constexpr TMsgAttr Hold = 0x80;
inline constexpr TMsgAttr Crash = 0x100;
inline constexpr TMsgAttr Immediate = 0x200;
inline constexpr TMsgAttr Direct = 0x400;
inline constexpr TMsgAttr FileRequest = 0x1000;
inline constexpr TMsgAttr FileAttach = 0x2000;
inline constexpr TMsgAttr TruncFile = 0x4000;
inline constexpr TMsgAttr KillFile = 0x8000;
inline constexpr TMsgAttr ReceiptReq = 0x10000;
inline constexpr TMsgAttr ConfirmReq = 0x20000;
inline constexpr TMsgAttr Orphan = 0x40000;
// Our own bit: the message was already exported by this system.
inline constexpr TMsgAttr Scanned = 0x80000;
inline constexpr TMsgAttr Deleted = 0x80000000;
}  // namespace MsgAttr

// Kinds of message (the MsgType field).
namespace MsgType {
inline constexpr uint8_t Local = 0;
inline constexpr uint8_t Echomail = 1;
inline constexpr uint8_t Netmail = 2;
}  // namespace MsgType

struct TMsgHeader {
  TNodeAddr OrigAddr{};
  TNodeAddr DestAddr{};
  std::string FromName;  // at most 255 characters, as all three texts
  std::string ToName;
  std::string Subject;
  zndate::TDateTime16 DateWritten{};
  zndate::TDateTime16 DateArrived{};
  TMsgAttr Attr = 0;
  uint8_t MsgType = 0;     // MsgType::Local, Echomail or Netmail
  int32_t ReplyTo = 0;     // number of the message this one answers, 0 none
  int32_t FirstReply = 0;  // number of the first answer, 0 none
};
