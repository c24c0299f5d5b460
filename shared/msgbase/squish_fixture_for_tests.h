#pragma once
// A Squish base laid out as other programs write it, for tests: each
// message's control lines run together in front of its text, counted by the
// frame's control length exactly, without a closing 0 byte.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_codec.h"
#include "platform/file_system.h"
#include "shared/msgbase/squish_format.h"

namespace squish_fixture {

struct Msg {
  std::string control;  // "\x01MSGID: ...\x01PID: ...", no line breaks
  std::string text;     // lines ended by CR
  std::string subject;
  uint32_t uid = 0;  // 0: its place in the list, from 1 (a killed message leaves a gap)
};

// Writes stem.sqd, stem.sqi and an empty stem.sql; messages get the unique
// identifiers given, else 1, 2, ... True when all three files were written.
inline bool WriteBase(const std::string& stem, const std::vector<Msg>& msgs) {
  squish::BaseHeader base;
  base.NumMsg = base.HighMsg = static_cast<uint32_t>(msgs.size());
  base.NextUid = 1;
  for (size_t i = 0; i < msgs.size(); ++i)
    base.NextUid = std::max(base.NextUid, (msgs[i].uid != 0 ? msgs[i].uid : static_cast<uint32_t>(i + 1)) + 1);
  bytes::Writer frames;
  bytes::Writer index;
  uint32_t offset = squish::kBaseHeaderSize;
  uint32_t previous = 0;
  for (size_t i = 0; i < msgs.size(); ++i) {
    const Msg& m = msgs[i];
    const uint32_t length = static_cast<uint32_t>(squish::kMsgHeaderSize + m.control.size() + m.text.size());
    squish::FrameHeader frame;
    frame.PrevFrame = previous;
    frame.NextFrame = i + 1 < msgs.size() ? offset + squish::kFrameHeaderSize + length : 0;
    frame.FrameLength = frame.MsgLength = length;
    frame.ControlLength = static_cast<uint32_t>(m.control.size());
    squish::MsgHeader header;
    header.Attr = squish::Attr::Local;
    header.From = "Fremder Leser";
    header.To = "Alle";
    header.Subject = m.subject;
    header.Orig = {2, 240, 5, 0};
    header.WrittenDate = header.ArrivedDate = 0x5865;
    header.WrittenTime = header.ArrivedTime = 0x63C7;
    header.Uid = m.uid != 0 ? m.uid : static_cast<uint32_t>(i + 1);
    squish::EncodeFrameHeader(frame, frames);
    squish::EncodeMsgHeader(header, frames);
    frames.raw(m.control);
    frames.raw(m.text);
    squish::EncodeIndexEntry({offset, header.Uid, squish::SquishHash(header.To)}, index);
    if (i == 0) base.BeginFrame = offset;
    base.LastFrame = offset;
    previous = offset;
    offset += static_cast<uint32_t>(squish::kFrameHeaderSize + length);
  }
  base.EndFrame = offset;
  bytes::Writer sqd;
  squish::EncodeBaseHeader(base, sqd);
  sqd.raw(frames.data().data(), frames.size());
  const auto text = [](const bytes::Writer& w) { return std::string(w.data().begin(), w.data().end()); };
  return platform::WriteWholeFile(stem + ".sqd", text(sqd)) == 0 &&
         platform::WriteWholeFile(stem + ".sqi", text(index)) == 0 &&
         platform::WriteWholeFile(stem + ".sql", "") == 0;
}

}  // namespace squish_fixture
