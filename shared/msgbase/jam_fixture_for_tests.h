#pragma once
// A JAM base laid out as other programs write it, for tests: every field of
// the base header and of each message header as given (TimesRead, the
// second attribute word, the reserved bytes), the subfields in the order
// given, and no subfield the message does not carry.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_codec.h"
#include "platform/file_system.h"
#include "shared/msgbase/jam_format.h"

namespace jam_fixture {

struct Msg {
  jam::MsgHeader header;  // number, offsets and lengths are set by WriteBase
  std::vector<std::pair<uint16_t, std::string>> subfields;
  std::string text;
  bool deleted = false;  // the index entry marks it missing
};

// Writes stem.jhr, stem.jdt, stem.jdx and an empty stem.jlr; messages get
// the numbers fixed.BaseMsgNum, ... True when all four were written.
inline bool WriteBase(const std::string& stem, jam::FixedHeader fixed, std::vector<Msg> msgs) {
  bytes::Writer headers, texts, index;
  jam::EncodeFixedHeader(fixed, headers);
  uint32_t active = 0;
  for (size_t i = 0; i < msgs.size(); ++i) {
    Msg& m = msgs[i];
    bytes::Writer block;
    for (const auto& [id, data] : m.subfields) jam::EncodeSubfield(id, data, block);
    m.header.SubfieldLen = static_cast<uint32_t>(block.size());
    m.header.MessageNumber = fixed.BaseMsgNum + static_cast<uint32_t>(i);
    m.header.TextOffset = static_cast<uint32_t>(texts.size());
    m.header.TextLength = static_cast<uint32_t>(m.text.size());
    jam::IndexEntry entry;
    if (!m.deleted) {
      std::string to;
      for (const auto& [id, data] : m.subfields)
        if (id == jam::Subfield::ReceiverName) to = data;
      entry.ToCrc = jam::NameCrc(to);
      entry.HeaderOffset = static_cast<uint32_t>(headers.size());
      ++active;
    }
    jam::EncodeMsgHeader(m.header, headers);
    headers.raw(block.data().data(), block.size());
    texts.raw(m.text);
    jam::EncodeIndexEntry(entry, index);
  }
  // The fixed header's count as the messages give it.
  bytes::Writer count(4);
  count.u32(active);
  std::vector<uint8_t> hdr = headers.data();
  std::copy(count.data().begin(), count.data().end(), hdr.begin() + 12);
  const auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
  return platform::WriteWholeFile(stem + ".jhr", text(hdr)) == 0 &&
         platform::WriteWholeFile(stem + ".jdt", text(texts.data())) == 0 &&
         platform::WriteWholeFile(stem + ".jdx", text(index.data())) == 0 &&
         platform::WriteWholeFile(stem + ".jlr", "") == 0;
}

}  // namespace jam_fixture
