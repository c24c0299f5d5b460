/*
 * Reads the owner's group and uplink lists only when needed: Groups and Uplinks call the read
 * callbacks while the list is still null, and Reread resets both so the next use reads them again.
 */
#include "shared/engine/toss/groups_and_uplinks.h"

#include <utility>

#include "shared/config/area_letters.h"

TGroupsAndUplinks::TGroupsAndUplinks(std::unique_ptr<TGroupList>& groups, std::unique_ptr<TUplinkList>& uplinks,
                                     std::function<void()> readGroups, std::function<void()> readUplinks)
    : groups_(groups), uplinks_(uplinks), readGroups_(std::move(readGroups)), readUplinks_(std::move(readUplinks)) {}

const TGroupList* TGroupsAndUplinks::Groups() {
  if (!groups_) readGroups_();
  return groups_.get();
}

const GroupRecord* TGroupsAndUplinks::GroupOf(char letter) {
  const TGroupList* groups = Groups();
  if (!groups) return nullptr;
  // Letters compare through Upper, so 'b' finds group 'B'; the first match in the list wins.
  for (int32_t i = 0; i < groups->Count(); ++i)
    if (Upper(groups->At(i)->Letter) == Upper(letter)) return groups->At(i);
  return nullptr;
}

const TUplinkList* TGroupsAndUplinks::Uplinks() {
  if (!uplinks_) readUplinks_();
  return uplinks_.get();
}

void TGroupsAndUplinks::Reread() {
  uplinks_.reset();
  groups_.reset();
}
