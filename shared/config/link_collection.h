#pragma once
// TLinkCollection: the program base's link list. It owns its links; areas
// hold plain pointers to them. Links are kept in the text store
// "txrlink.ini" (link_ini.cpp) and the compiled store "txrlink.txr"
// (link_store.cpp), both in the home directory. Both files hold passwords and
// are created readable by the owner only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/config/link.h"
#include "shared/config/store_snapshot.h"
#include "support/znlib/nodeaddr.h"

// Orders of the link list.
namespace LinkSortMode {
inline constexpr uint8_t None = 0;       // insertion order
inline constexpr uint8_t Surname = 1;    // second word of the sysop name
inline constexpr uint8_t Address = 2;
inline constexpr uint8_t Level = 3;      // highest first
inline constexpr uint8_t SysopName = 4;
}  // namespace LinkSortMode

class TLinkCollection {
 public:
  TLinkCollection() = default;
  virtual ~TLinkCollection() = default;
  TLinkCollection(const TLinkCollection&) = delete;
  TLinkCollection& operator=(const TLinkCollection&) = delete;

  std::vector<std::unique_ptr<TLink>> Items;
  uint8_t SortMode = LinkSortMode::None;
  // The list's own flag; IsModified also asks every link.
  bool Modified = false;

  size_t Count() const { return Items.size(); }
  TLink* At(size_t index) const { return index < Items.size() ? Items[index].get() : nullptr; }

  // Reads every section of the text store, in file order, as one link. A
  // second link with an address already in the list is reported and dropped.
  // False when the file is not an INI document.
  virtual bool LoadIni(const std::string& fileName);
  // Starts the list anew from the compiled store; true only for a complete
  // store of the current data level.
  virtual bool LoadTxr(const std::string& fileName);
  virtual void SaveTxr(const std::string& fileName);
  // Backs the old text store up to ".bak" and writes every link. With a
  // snapshot in Known, what another program wrote to the file since is
  // kept (store_snapshot.h), reported, and returned.
  virtual TOthersChanges SaveIni(const std::string& fileName);
  // The text store as this list knows it; none: no other writer is looked for.
  std::optional<TStoreSnapshot> Known;

  // Takes ownership and inserts at the place the sort mode gives, unless that
  // very link is already in the list. Marks the list modified.
  virtual void Insert(std::unique_ptr<TLink> link);
  // The position of that very object; -1 when it is not in the list.
  int IndexOf(const TLink* link) const;
  // The first link whose four address words equal addr.
  virtual TLink* FindLink(const TNodeAddr& addr) const;
  // Where the outbound packet `path` ended when a link closed it in this
  // run; null when none did.
  const TLink::TClosedPacket* FindClosedPacket(const std::string& path) const;
  // Closes the open packets of every link but except, the last links first,
  // until more than max are closed (0 or less: all), each synced when sync
  // is set; the number closed.
  int ClosePackets(const TLink* except, int max, bool sync);
  virtual bool IsModified() const;
  // Re-inserts every link, in its current order, under the new mode; the
  // modified state stays as it was.
  virtual void SetSortMode(uint8_t mode);
  // Raises a known link's capability to cap.
  virtual void UpdateCapability(uint16_t cap, const TNodeAddr& addr);
  // Moves a known link's last-packet day forward to date.
  virtual void UpdateLastIn(int32_t date, const TNodeAddr& addr);

  // The key of a link under the current sort mode.
  std::string KeyOf(const TLink& link) const;

  // The compiled store as bytes, and the reading of it (link_store.cpp).
  std::vector<uint8_t> EncodeTxr();
  bool DecodeTxr(const std::vector<uint8_t>& data);

 private:
  void InsertSorted(std::unique_ptr<TLink> link);
};
