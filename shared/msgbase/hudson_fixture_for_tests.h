#pragma once
// A Hudson base laid out as other programs write it, for tests: the five
// ".BBS" files with the messages of several boards in the order they
// arrived, numbered 1, 2, ... across the boards, each text in blocks of 255
// characters, the info record counting every board.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_codec.h"
#include "platform/file_system.h"
#include "shared/msgbase/hudson_format.h"

namespace hudson_fixture {

struct Msg {
  uint8_t board = 1;
  std::string subject;
  std::string text;      // lines ended by CR
  std::string postDate;  // "MM-DD-YY"
};

// Writes MSGINFO, MSGIDX, MSGTOIDX, MSGHDR and MSGTXT ".BBS" into dir (with
// its trailing '/'). True when all five were written.
inline bool WriteBase(const std::string& dir, const std::vector<Msg>& msgs) {
  hudson::InfoRecord info;
  bytes::Writer idx, toIdx, hdr, txt;
  uint16_t block = 0;
  for (size_t i = 0; i < msgs.size(); ++i) {
    const Msg& m = msgs[i];
    hudson::HdrRecord h;
    h.MsgNum = static_cast<uint16_t>(i + 1);
    h.Board = m.board;
    h.StartBlock = block;
    for (size_t at = 0; at < m.text.size() || at == 0; at += hudson::kBlockText, ++block, ++h.NumBlocks)
      txt.pstring(m.text.substr(at, hudson::kBlockText), hudson::kBlockText);
    h.OrigNet = 240;
    h.OrigNode = 5;
    h.MsgAttr = hudson::MsgBit::UnmovedEcho;
    h.PostTime = "12:00";
    h.PostDate = m.postDate;
    h.WhoTo = "Alle";
    h.WhoFrom = "Fremder Leser";
    h.Subject = m.subject;
    hudson::EncodeHdr(h, hdr);
    hudson::EncodeIdx({h.MsgNum, m.board}, idx);
    toIdx.pstring(h.WhoTo, 35);
    ++info.BoardMsgs[m.board - 1];
  }
  info.HighMsg = info.TotalMsgs = static_cast<uint16_t>(msgs.size());
  bytes::Writer infoBytes;
  hudson::EncodeInfo(info, infoBytes);
  const auto text = [](const bytes::Writer& w) { return std::string(w.data().begin(), w.data().end()); };
  return platform::WriteWholeFile(dir + "MSGINFO.BBS", text(infoBytes)) == 0 &&
         platform::WriteWholeFile(dir + "MSGIDX.BBS", text(idx)) == 0 &&
         platform::WriteWholeFile(dir + "MSGTOIDX.BBS", text(toIdx)) == 0 &&
         platform::WriteWholeFile(dir + "MSGHDR.BBS", text(hdr)) == 0 &&
         platform::WriteWholeFile(dir + "MSGTXT.BBS", text(txt)) == 0;
}

}  // namespace hudson_fixture
