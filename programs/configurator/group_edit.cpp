/*
 * Maps between letter strings and per-group marks, and checks an edited group record, reporting
 * through the given prompt rather than opening a window.
 */
#include "programs/configurator/group_edit.h"

#include "ui/message_box.h"

std::vector<bool> GroupMarks(const TGroupList& groups, const std::string& letters) {
  const bool all = letters == "*";
  std::vector<bool> marks;
  for (const GroupRecord& group : groups)
    marks.push_back(all || (group.Letter != 0 && letters.find(group.Letter) != std::string::npos));
  return marks;
}

std::string ChosenGroups(const TGroupList& groups, const std::vector<bool>& marks, int focused) {
  std::string letters;
  int index = 0;
  for (const GroupRecord& group : groups) {
    // marks may be shorter than the list; groups past its end count as unmarked.
    if (static_cast<size_t>(index) < marks.size() && marks[static_cast<size_t>(index)])
      letters += group.Letter;
    ++index;
  }
  if (letters.empty()) {
    if (const GroupRecord* group = groups.At(focused)) letters = std::string(1, group->Letter);
  }
  return letters;
}

bool TGroupEditCheck::Check(const GroupRecord& copy, const TGroupList& groups,
                            const GroupRecord* original) {
  // Blanks and control characters count as no letter.
  if (copy.Letter <= ' ') {
    prompt_.Ask("keine Gruppe angegeben", ui::mfError | ui::mfOKButton);
    return false;
  }
  for (const GroupRecord& other : groups) {
    if (&other == original || other.Letter != copy.Letter) continue;
    // Groups are found by their letter: a second one would never be reached.
    prompt_.Ask(std::string("Gruppe ") + copy.Letter + " ist bereits vorhanden",
                ui::mfError | ui::mfOKButton);
    return false;
  }
  // Zone 0 means no uplink was given, and without a link list the notice is always shown. Notices
  // never refuse: the function still returns true.
  if (copy.UpLink.Zone != 0 && !(links_ && links_->FindLink(copy.UpLink)))
    prompt_.Ask("Group Uplink nicht vorhanden", ui::mfInformation | ui::mfOKButton);
  if (!copy.StatArea.empty() && !(areas_ && areas_->Find(copy.StatArea)))
    prompt_.Ask("Statistik Area <" + copy.StatArea + "> nicht vorhanden",
                ui::mfInformation | ui::mfOKButton);
  return true;
}
