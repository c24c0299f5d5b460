#pragma once
// TGroupsAndUplinks: the area groups (group_record.h) and the uplinks
// (uplink.h) as the toss's area creation reads them: each list is read on
// its first use, and Reread has both read again as the sysop has them now.
#include <functional>
#include <memory>

#include "shared/config/group_record.h"
#include "shared/config/uplink.h"

class TGroupsAndUplinks {
 public:
  // groups and uplinks are the owner's lists; readGroups and readUplinks
  // create and fill them when they do not exist (or leave them so when there
  // is nothing to read).
  TGroupsAndUplinks(std::unique_ptr<TGroupList>& groups, std::unique_ptr<TUplinkList>& uplinks,
                    std::function<void()> readGroups, std::function<void()> readUplinks);

  // The groups, read when not read yet; null when they cannot be read.
  const TGroupList* Groups();
  // The group of that letter, any case; null when there is none.
  const GroupRecord* GroupOf(char letter);
  // The uplinks, read when not read yet; null when there are none.
  const TUplinkList* Uplinks();
  // Both lists are read again on their next use.
  void Reread();

 private:
  std::unique_ptr<TGroupList>& groups_;
  std::unique_ptr<TUplinkList>& uplinks_;
  std::function<void()> readGroups_;
  std::function<void()> readUplinks_;
};
