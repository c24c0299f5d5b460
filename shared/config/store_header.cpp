/*
 * Writes and reads the 14-byte store header, and writes a complete store as header, records and an
 * identical trailer, built in memory and then replaced in one atomic step.
 */
#include "shared/config/store_header.h"

#include "platform/atomic_file.h"

void WriteStoreHeader(bytes::Writer& w, const StoreHeader& header) {
  // Cut, then resized, so exactly 10 bytes go out: "ABC" gets seven zero bytes after it.
  std::string signature = header.Signature.substr(0, kStoreSignatureSize);
  signature.resize(kStoreSignatureSize, '\0');
  w.raw(signature);
  w.u16(header.DataLevel);
  w.u16(header.Count);
}

StoreHeader ReadStoreHeader(bytes::Reader& r) {
  StoreHeader header;
  header.Signature = r.raw(kStoreSignatureSize);
  header.DataLevel = r.u16();
  header.Count = r.u16();
  return header;
}

int WriteStoreFile(const std::string& path, const StoreHeader& header,
                   const std::vector<uint8_t>& records, unsigned permissions) {
  // Capacity for header, records and trailer together.
  bytes::Writer w(2 * kStoreHeaderSize + records.size());
  WriteStoreHeader(w, header);
  w.raw(records.data(), records.size());
  WriteStoreHeader(w, header);
  const std::vector<uint8_t>& data = w.data();
  return platform::ReplaceFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), permissions);
}
