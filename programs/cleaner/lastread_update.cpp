/*
 * Each format's lastread bytes are decoded with bytes::Reader, their message numbers passed
 * through the renumber map, and encoded back with bytes::Writer. The output therefore holds as
 * many whole records as the input. JAM has its own record codec, while Hudson and *.MSG share
 * MapWordRecords.
 */
#include "programs/cleaner/lastread_update.h"

#include <algorithm>

#include "platform/byte_codec.h"
#include "programs/cleaner/renumber_map.h"
#include "shared/msgbase/hudson_format.h"
#include "shared/msgbase/jam_format.h"
#include "shared/msgbase/squish_format.h"

namespace {

// Zero and negative values pass unchanged.
int32_t MapPositive(int32_t n, const TRenumberMap& map) { return n > 0 ? map.MapNumber(n) : n; }

// Records of 16-bit words whose first `mapped` words are message numbers.
std::string MapWordRecords(const std::string& old, size_t recordSize, size_t mapped, const TRenumberMap& map) {
  // Whole records only: a 400-byte Hudson record holds 200 words, so an 850-byte file gives 2
  // records, 400 words, and its last 50 bytes are dropped.
  const size_t words = old.size() / recordSize * (recordSize / 2);
  bytes::Reader r(old);
  bytes::Writer w(words * 2);
  for (size_t i = 0; i < words; ++i) {
    const uint16_t stored = r.u16();
    if (i % (recordSize / 2) >= mapped) {
      w.u16(stored);
      continue;
    }
    // Mapped numbers above 65535 are clamped to 0xFFFF to fit the 16-bit field.
    w.u16(static_cast<uint16_t>(std::min<int32_t>(MapPositive(stored, map), 0xFFFF)));
  }
  return std::string(w.data().begin(), w.data().end());
}

// JAM pointers never go below 1.
uint32_t MapJam(uint32_t n, const TRenumberMap& map) {
  // Whatever MapNumber gives, the result is at least 1.
  return static_cast<uint32_t>(std::max(1, map.MapNumber(static_cast<int32_t>(n))));
}

}  // namespace

std::string MapJamLastread(const std::string& old, const TRenumberMap& map) {
  const size_t records = old.size() / jam::kLastReadSize;
  bytes::Reader r(old);
  bytes::Writer w(records * jam::kLastReadSize);
  for (size_t i = 0; i < records; ++i) {
    jam::LastReadRecord rec = jam::DecodeLastRead(r);
    rec.LastReadMsg = MapJam(rec.LastReadMsg, map);
    rec.HighReadMsg = MapJam(rec.HighReadMsg, map);
    jam::EncodeLastRead(rec, w);
  }
  return std::string(w.data().begin(), w.data().end());
}

std::string MapSquishLastread(const std::string& old, const TRenumberMap& map) {
  const size_t values = old.size() / squish::kLastReadSize;
  bytes::Reader r(old);
  bytes::Writer w(values * squish::kLastReadSize);
  for (size_t i = 0; i < values; ++i) w.i32(MapPositive(r.i32(), map));
  return std::string(w.data().begin(), w.data().end());
}

std::string MapHudsonLastread(const std::string& old, const TRenumberMap& map) {
  return MapWordRecords(old, hudson::kLastReadSize, hudson::kLastReadSize / 2, map);
}

std::string MapFidoMsgLastread(const std::string& old, const TRenumberMap& map) {
  // The first word of each 4-byte record is the number last read and is mapped; the second word is
  // copied as stored.
  constexpr size_t kRecordSize = 4;
  return MapWordRecords(old, kRecordSize, 1, map);
}
