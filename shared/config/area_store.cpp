// The compiled area store "txrarea.txr" in the common store frame:
//
//   StoreHeader   "TXRAREACFG", level 14, number of areas (14 bytes)
//   one image per area, in list order (TArea::Store)
//   StoreHeader   the same 14 bytes again as trailer
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "shared/config/area_collection.h"
#include "shared/config/language_table.h"
#include "shared/config/store_header.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"

TAreaCollection::TxrRead TAreaCollection::LoadTxr(const std::string& fileName,
                                                  const TLinkCollection* linkList) {
  if (DebugMode) MessageProc(0, "read " + fileName, 1);
  Items.clear();
  TxrRead read;
  std::string data;
  if (platform::ReadWholeFile(fileName, data) != 0) return read;
  bytes::Reader in(data);

  const StoreHeader header = ReadStoreHeader(in);
  if (header.Signature != kAreaStoreSignature) {
    MessageProc(0, "Area Sign-error", 1);
    read.broken = true;
  }
  if (header.DataLevel > kStoreDataLevel) {
    MessageProc(0, "DatenStruktur-Versions-Fehler", 1);
    read.broken = true;
    return read;
  }
  // An area that cannot be read is dropped; the count check below tells.
  for (uint16_t i = 0; i < header.Count && in.ok(); ++i) {
    auto area = std::make_unique<TArea>();
    area->Load(linkList, in);
    if (in.ok()) Items.push_back(std::move(area));
  }
  if (Items.size() != header.Count) {
    MessageProc(0, "Area Count-Fehler", 1);
    read.broken = true;
  }
  const StoreHeader trailer = ReadStoreHeader(in);
  if (!in.ok() || !(trailer == header)) {
    read.broken = true;
    return read;
  }
  Modified = false;
  read.loaded = trailer.Signature == kAreaStoreSignature && trailer.DataLevel == kStoreDataLevel;
  return read;
}

void TAreaCollection::SaveTxr(const std::string& fileName) {
  if (DebugMode) MessageProc(0, LangText(1002) + "txrarea.txr", 1);
  const StoreHeader header{kAreaStoreSignature, kStoreDataLevel, static_cast<uint16_t>(Items.size())};
  bytes::Writer out;
  WriteStoreHeader(out, header);
  for (const auto& area : Items) area->Store(out);
  WriteStoreHeader(out, header);
  const std::vector<uint8_t>& bytes = out.data();
  if (platform::ReplaceFileAtomically(
          fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) != 0)
    MessageProc(-1, "Error: beim schreiben von TXRAREA.TXR", 4);
}
