#pragma once
// The group dialog and group editor without their windows: which groups
// the dialog marks for the letters of a field, which letters it answers,
// and the checks of an edited group record.
#include <string>
#include <vector>

#include "programs/configurator/user_prompt.h"
#include "shared/config/program_base.h"

// One mark per group of the list: the groups whose letter occurs in
// letters, every group for "*".
std::vector<bool> GroupMarks(const TGroupList& groups, const std::string& letters);
// The letters of the marked groups in list order; with none marked the
// focused group's letter ('' for an empty list or no focus).
std::string ChosenGroups(const TGroupList& groups, const std::vector<bool>& marks, int focused);

class TGroupEditCheck {
 public:
  TGroupEditCheck(TProgramBase& config, TUserPrompt& prompt) : config_(config), prompt_(prompt) {}

  // After OK: a group without a letter, or with the letter of another group
  // of the list, is refused (the dialog opens again). An uplink that is no
  // link and a statistics area that does not exist are only noticed; the
  // values are kept as typed.
  bool Check(const GroupRecord& copy, const TGroupList& groups, const GroupRecord* original);

 private:
  TProgramBase& config_;
  TUserPrompt& prompt_;
};
