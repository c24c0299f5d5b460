/*
 * Manages the owned area list: sort keys, sorted insertion, lookup by tag, closing open bases, and
 * statistics resets. SortKey builds the key for each mode, and both InsertSorted and SortedView
 * place areas by that key through SortedInsertPosition. Insert and SetSortMode go through
 * InsertSorted, so the list stays in the order of the current mode.
 */
#include "shared/config/area_collection.h"

#include "shared/config/sorted_insert.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Every key is cut to kSortKeyLength, so areas whose keys differ only after that point compare as
// equal. Mode None, and any unknown mode, gives an empty key.
std::string SortKey(const TArea& area, uint8_t mode) {
  const AreaRecord& rec = area.Rec;
  std::string key;
  switch (mode) {
    case AreaSortMode::Tag:
      key = rec.Tag;
      break;
    case AreaSortMode::Group:
      key = rec.Group + rec.Tag;
      break;
    case AreaSortMode::BaseLetter:
      key = rec.BaseTyp.Letter() + rec.Tag;
      break;
    case AreaSortMode::WriteLevel:
      // Subtracting from 0xFFFF turns a higher level into a lower number: level 200 gives 65335,
      // which lies before level 100's 65435.
      key = NumberSortKey(static_cast<uint16_t>(0xFFFF - rec.WriteLevel));
      break;
    case AreaSortMode::BoardNr:
      // '~' sorts behind every digit: unnumbered areas come last.
      key = rec.Nr == 0 ? "~" : NumberSortKey(rec.Nr);
      break;
    default:
      break;
  }
  return key.substr(0, kSortKeyLength);
}

}  // namespace

std::string TAreaCollection::KeyOf(const TArea& area) const { return SortKey(area, SortMode); }

std::vector<TArea*> TAreaCollection::SortedView(uint8_t mode) const {
  std::vector<TArea*> view;
  std::vector<std::string> keys;
  for (const auto& area : Items) {
    std::string key = SortKey(*area, mode);
    // Under None each area is appended, so the view keeps the list's order. keys runs parallel to
    // view, so each key is computed only once.
    const size_t at = mode == AreaSortMode::None
                          ? view.size()
                          : SortedInsertPosition(keys, key, [](const std::string& k) { return k; });
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), std::move(key));
    view.insert(view.begin() + static_cast<std::ptrdiff_t>(at), area.get());
  }
  return view;
}

void TAreaCollection::InsertSorted(std::unique_ptr<TArea> area) {
  size_t at = Items.size();
  if (SortMode != AreaSortMode::None)
    at = SortedInsertPosition(Items, KeyOf(*area),
                              [this](const std::unique_ptr<TArea>& a) { return KeyOf(*a); });
  Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(at), std::move(area));
}

void TAreaCollection::Insert(std::unique_ptr<TArea> area) {
  if (!area) return;
  // When the area is already in the list, Items owns the same pointer, so release() keeps it from
  // being deleted twice. The list is marked modified either way.
  if (IndexOf(area.get()) < 0)
    InsertSorted(std::move(area));
  else
    area.release();  // the list owns it already
  Modified = true;
}

int TAreaCollection::IndexOf(const TArea* area) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].get() == area) return static_cast<int>(i);
  return -1;
}

TArea* TAreaCollection::Find(const std::string& tag) const {
  if (tag.empty()) return nullptr;
  // Only the search tag is upper-cased, so an area is found only if its stored tag is already in
  // upper case.
  const std::string upper = znstring::STUPCASE(tag);
  // Called for every tossed message: compared in place, without a copy of
  // each area's tag.
  for (const auto& area : Items)
    if (area->Rec.Tag == upper) return area.get();
  return nullptr;
}

bool TAreaCollection::IsModified() const {
  if (Modified) return true;
  for (const auto& area : Items)
    if (area->Modified) return true;
  return false;
}

void TAreaCollection::SetSortMode(uint8_t mode) {
  SortMode = mode;
  // The areas are reinserted in their old order, and Modified is not touched.
  std::vector<std::unique_ptr<TArea>> old = std::move(Items);
  Items.clear();
  for (auto& area : old) InsertSorted(std::move(area));
}

int TAreaCollection::CloseBases(const TArea* except, int max, BoardDirs boards) {
  if (Items.empty()) return 0;
  // count can never exceed 5 times the number of areas, so this limit lets every base be closed.
  if (max <= 0) max = 5 * static_cast<int>(Items.size());
  int count = 0;
  // The limit is checked before each area, so the last close may go past max. With max 7, the
  // first close gives 5 and the second gives 10, and the loop stops there.
  for (auto it = Items.rbegin(); it != Items.rend() && count <= max; ++it) {
    TArea* area = it->get();
    if (area == except || !area->Base) continue;
    if (DebugMode) MessageProc(0, "Close Area " + area->GetTag() + " " + area->GetPath(boards), 1);
    area->CloseBase();
    count += 5;
  }
  return count;
}

bool TAreaCollection::TakeCloseFailures() {
  bool failed = false;
  for (auto& area : Items) {
    // Every area's flag is cleared, including the areas after the first failure is found.
    failed = failed || area->CloseFailed;
    area->CloseFailed = false;
  }
  return failed;
}

void TAreaCollection::ResetStatistics() {
  MessageProc(0, "Reset Area Statistic", 4);
  const int32_t today = zndate::TODAY();
  for (auto& area : Items) {
    AreaRecord& rec = area->Rec;
    // Areas with no flow and a valid start date keep their current period and stay unmodified.
    if (rec.Flow > 0 || rec.StatDate == 0 || rec.StatDate == -1) {
      rec.Flow = 0;
      rec.TodayFlow = 0;
      rec.StatDate = today;
      area->Modified = true;
    }
  }
}
