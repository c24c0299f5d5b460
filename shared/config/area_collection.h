#pragma once
// TAreaCollection: the program base's area list, which owns its areas. The
// areas are kept in the text store "txrarea.ini" (area_list_ini.cpp) and the
// compiled store "txrarea.txr" (area_store.cpp).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/config/area.h"
#include "shared/config/link_collection.h"
#include "shared/config/store_snapshot.h"

// Orders of the area list.
namespace AreaSortMode {
inline constexpr uint8_t None = 0;  // insertion order
inline constexpr uint8_t Tag = 1;
inline constexpr uint8_t Group = 2;       // group letter, then tag
inline constexpr uint8_t BaseLetter = 3;  // base-type letter as stored, then tag
inline constexpr uint8_t WriteLevel = 4;  // highest first
inline constexpr uint8_t BoardNr = 5;     // numbered areas first
}  // namespace AreaSortMode

class TAreaCollection {
 public:
  TAreaCollection() = default;
  virtual ~TAreaCollection() = default;
  TAreaCollection(const TAreaCollection&) = delete;
  TAreaCollection& operator=(const TAreaCollection&) = delete;

  std::vector<std::unique_ptr<TArea>> Items;
  uint8_t SortMode = AreaSortMode::None;
  // The list's own flag; IsModified also asks every area.
  bool Modified = false;

  size_t Count() const { return Items.size(); }
  TArea* At(size_t index) const { return index < Items.size() ? Items[index].get() : nullptr; }

  // Reads every section of the text store, in file order, as one area
  // connected to links of linkList. False when the file is not an INI
  // document.
  virtual bool LoadIni(const std::string& fileName, const TLinkCollection* linkList);
  // Backs the old text store up to ".bak" and writes every area. With a
  // snapshot in Known, what another program wrote to the file since (an
  // area created, a link connected) is kept (store_snapshot.h), reported,
  // and returned.
  virtual TOthersChanges SaveIni(const std::string& fileName);
  // The text store as this list knows it; none: no other writer is looked for.
  std::optional<TStoreSnapshot> Known;
  // Reading the compiled store: loaded when it was read whole and is of the
  // current data level; broken when it is not a store this program can use
  // (another signature, a newer data level, areas or trailer missing). A
  // store that cannot be read at all is neither. The areas read are kept
  // either way, connected to links of linkList.
  struct TxrRead {
    bool loaded = false;
    bool broken = false;
  };
  TxrRead LoadTxr(const std::string& fileName, const TLinkCollection* linkList);
  // Writes every area to the compiled store, replacing it; reported when
  // that fails.
  void SaveTxr(const std::string& fileName);

  // Takes ownership and inserts at the place the sort mode gives, unless that
  // very area is already in the list. Marks the list modified.
  virtual void Insert(std::unique_ptr<TArea> area);
  // The position of that very object; -1 when it is not in the list.
  int IndexOf(const TArea* area) const;
  // The area of that tag (any case); null when there is none or the tag is
  // empty.
  TArea* Find(const std::string& tag) const;
  virtual bool IsModified() const;
  // Re-inserts every area, in its current order, under the new mode; the
  // modified state stays as it was.
  virtual void SetSortMode(uint8_t mode);
  // Starts a new statistics period today for every area that counted
  // anything or has no valid start.
  virtual void ResetStatistics();
  // Writes out and closes every open area base but the one given, the last
  // areas first, until more than max handles' worth are closed (0 or less:
  // all). A base holds up to five files open, so each counts 5; returns the
  // handles freed. The debug line names each base where boards puts it.
  int CloseBases(const TArea* except, int max, BoardDirs boards);
  // True when the base of any area failed to close since the last call
  // (TArea::CloseFailed); the marks are cleared.
  bool TakeCloseFailures();
  // Writes fileName anew: the header line when there is one, then one line
  // per area from the template (FillAreaTemplate), in list order.
  virtual void ExportAreaList(const std::string& header, const std::string& templ,
                              const std::string& fileName, BoardDirs boards);

  // The key of an area under the current sort mode.
  std::string KeyOf(const TArea& area) const;
  // The areas in the order SetSortMode(mode) would give them, leaving the
  // list in the order it has (the sysop's order of the store).
  std::vector<TArea*> SortedView(uint8_t mode) const;

 private:
  void InsertSorted(std::unique_ptr<TArea> area);
};

// One line of the area-list export: templ with each "[NAME]" placeholder
// replaced by the area's value at exactly the placeholder's width
// (area_list_export.cpp); the path is the one boards gives.
std::string FillAreaTemplate(const std::string& templ, const TArea& area, BoardDirs boards);
