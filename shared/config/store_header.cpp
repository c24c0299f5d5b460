#include "shared/config/store_header.h"

void WriteStoreHeader(bytes::Writer& w, const StoreHeader& header) {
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
