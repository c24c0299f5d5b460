#pragma once
// Frame of every compiled store (txrarea.txr, txrlink.txr, txrlng.txr) and of
// the duplicate-check file txrdupe.txr:
//
//   offset 0   10 bytes  signature, ASCII, no length byte
//   offset 10   2 bytes  data level, unsigned little-endian (14)
//   offset 12   2 bytes  record count, unsigned little-endian
//                        (txrdupe.txr: 15, the checksums per block)
//
// A store is the header, the records in list order, and the same 14 bytes
// again as trailer, so a reader can tell a complete file from one cut off
// while it was written. No other data, no padding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_codec.h"
#include "platform/file.h"

constexpr size_t kStoreHeaderSize = 14;
constexpr size_t kStoreSignatureSize = 10;
constexpr uint16_t kStoreDataLevel = 14;

inline constexpr const char* kAreaStoreSignature = "TXRAREACFG";
inline constexpr const char* kLinkStoreSignature = "TXRLINKCFG";
inline constexpr const char* kLanguageStoreSignature = "TAVRIXLANG";
inline constexpr const char* kDupeStoreSignature = "TXRDUPEREC";

struct StoreHeader {
  std::string Signature;
  uint16_t DataLevel = kStoreDataLevel;
  uint16_t Count = 0;

  bool operator==(const StoreHeader&) const = default;
};

// Appends the 14 header bytes. A signature shorter than 10 characters is
// padded with zero bytes, a longer one cut.
void WriteStoreHeader(bytes::Writer& w, const StoreHeader& header);

// Reads 14 header bytes; a short read leaves r.ok() false and the missing
// fields empty or zero.
StoreHeader ReadStoreHeader(bytes::Reader& r);

// Writes a whole store: header, the encoded records, trailer. The file is
// replaced atomically, so a reader finds the old store or the new one, never
// a mix; stores holding passwords pass platform::kPrivateFileMode. Returns an
// OS error code, 0 on success.
int WriteStoreFile(const std::string& path, const StoreHeader& header,
                   const std::vector<uint8_t>& records,
                   unsigned permissions = platform::kDefaultFileMode);
