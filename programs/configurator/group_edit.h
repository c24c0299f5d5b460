#pragma once
// The group dialog and group editor without their windows: which groups
// the dialog marks for the letters of a field, which letters it answers,
// and the checks of an edited group record.
#include <string>
#include <vector>

#include "programs/configurator/user_prompt.h"
#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/link_collection.h"

// One mark per group of the list: the groups whose letter occurs in
// letters, every group for "*".
std::vector<bool> GroupMarks(const TGroupList& groups, const std::string& letters);
// The letters of the marked groups in list order; with none marked the
// focused group's letter ('' for an empty list or no focus).
std::string ChosenGroups(const TGroupList& groups, const std::vector<bool>& marks, int focused);

class TGroupEditCheck {
 public:
  // links, areas: what the uplink and the statistics area are looked up in;
  // nullptr when there is no such list.
  TGroupEditCheck(const TLinkCollection* links, const TAreaCollection* areas, TUserPrompt& prompt)
      : links_(links), areas_(areas), prompt_(prompt) {}

  // After OK: a group without a letter, or with the letter of another group
  // of the list, is refused (the dialog opens again). An uplink that is no
  // link and a statistics area that does not exist are only noticed; the
  // values are kept as typed.
  bool Check(const GroupRecord& copy, const TGroupList& groups, const GroupRecord* original);

 private:
  const TLinkCollection* links_;
  const TAreaCollection* areas_;
  TUserPrompt& prompt_;
};
