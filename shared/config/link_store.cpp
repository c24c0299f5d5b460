// The compiled link store "txrlink.txr":
//
//   StoreHeader   "TXRLINKCFG", level 14, number of links (14 bytes)
//   LinkRecord    174 bytes per link, in list order (link_record.h)
//   StoreHeader   the same 14 bytes again as trailer
//
// A reader that finds fewer records than announced, or no trailer behind
// them, keeps the complete records it read and reports the store as broken;
// the program base then rebuilds it from the text store.
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "shared/config/language_table.h"
#include "shared/config/link_collection.h"
#include "shared/config/store_header.h"
#include "shared/fileio/message_proc.h"

std::vector<uint8_t> TLinkCollection::EncodeTxr() {
  const StoreHeader header{kLinkStoreSignature, kStoreDataLevel,
                           static_cast<uint16_t>(Items.size())};
  bytes::Writer w(2 * kStoreHeaderSize + Items.size() * kLinkRecordSize);
  WriteStoreHeader(w, header);
  for (auto& link : Items) link->Store(w);
  WriteStoreHeader(w, header);
  return w.release();
}

bool TLinkCollection::DecodeTxr(const std::vector<uint8_t>& data) {
  Items.clear();
  Modified = false;
  bytes::Reader r(data);
  const StoreHeader header = ReadStoreHeader(r);
  if (!r.ok() || header.Signature != kLinkStoreSignature) return false;
  if (header.DataLevel != kStoreDataLevel) {
    MessageProc(0, "Link Datenstruktur Versionsfehler", 1);
    return false;
  }
  while (r.ok() && Items.size() < header.Count) {
    auto link = std::make_unique<TLink>();
    link->Load(r);
    if (r.ok()) Items.push_back(std::move(link));
  }
  bool complete = true;
  if (Items.size() != header.Count) {
    MessageProc(-1, "Link Count Fehler, gelesene und configurierte Anzahl ungleich", 255);
    complete = false;
  }
  const StoreHeader trailer = ReadStoreHeader(r);
  if (!r.ok() || trailer.Signature != kLinkStoreSignature) {
    MessageProc(-1, "txrlink.txr korrupt", 1);
    return false;
  }
  return complete && trailer.DataLevel == kStoreDataLevel;
}

bool TLinkCollection::LoadTxr(const std::string& fileName) {
  Items.clear();
  Modified = false;
  std::string content;
  if (platform::ReadWholeFile(fileName, content) != 0) {
    MessageProc(-1, "txrlink.txr " + LangText(10), 4);
    return false;
  }
  return DecodeTxr(std::vector<uint8_t>(content.begin(), content.end()));
}

void TLinkCollection::SaveTxr(const std::string& fileName) {
  MessageProc(0, LangText(1002) + " txrlink.txr", 1);
  const std::vector<uint8_t> data = EncodeTxr();
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  if (platform::ReplaceFileAtomically(fileName, bytes, platform::kPrivateFileMode) != 0)
    MessageProc(-1, "Error: beim schreiben von TXRLINK.TXR", 4);
}
