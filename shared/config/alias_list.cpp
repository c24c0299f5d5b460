/*
 * Loads, saves and looks up the alias list, which is held as two parallel vectors, names_ and
 * areas_. Only Add and Clear change the vectors, and they keep both the same length. Read feeds
 * each line through Add, which upper-cases the name and drops an area that the callback does not
 * know. Write produces the same "NAME, AREA" form that Read accepts. Lookup works by 1-based index
 * or by name.
 */
#include "shared/config/alias_list.h"

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {
constexpr size_t kMinAliasNameLength = 3;
}  // namespace

void TAliasList::Read(const std::string& fileName, const AreaKnown& areaKnown) {
  if (DebugMode) MessageProc(0, "read " + fileName, 1);
  // A missing file returns before Clear, so the aliases held so far stay; a read failure after
  // Clear leaves the list empty.
  if (!platform::PathExists(fileName)) return;
  Clear();
  std::string text;
  if (platform::ReadWholeFile(fileName, text) != 0) return;
  const znstring::CharSet comma(",");
  for (const std::string& raw : TextLines(text)) {
    // The loop ends at MaxAliases; Add would refuse the extra lines in any case.
    if (Count() >= MaxAliases) break;
    // Everything from the first ';' on is dropped before upper-casing, so "j. doe, private.mail ;
    // note" becomes "J. DOE, PRIVATE.MAIL ".
    const std::string line = znstring::STUPCASE(raw.substr(0, raw.find(';')));
    const std::string name = znstring::TRIM(znstring::EXTRACTWORD(1, line, comma));
    const std::string area = znstring::TRIM(znstring::EXTRACTWORD(2, line, comma));
    // The length is checked after trimming, so "Jo" and a blank line both add nothing.
    if (name.size() >= kMinAliasNameLength) Add(name, area, areaKnown);
  }
}

void TAliasList::Write(const std::string& fileName) const {
  std::string text;
  for (size_t i = 0; i < names_.size(); ++i) {
    // Empty names are skipped; the area of such an entry is never written.
    if (names_[i].empty()) continue;
    text += names_[i];
    if (!areas_[i].empty()) text += ", " + areas_[i];
    text += "\n";
  }
  if (platform::ReplaceFileAtomically(fileName, text) != 0)
    MessageProc(-1, "Error: beim schreiben von " + fileName, 4);
}

std::string TAliasList::Name(int n) const {
  // n is 1-based: 0, negative numbers and anything above Count() give "".
  if (n < 1 || static_cast<size_t>(n) > Count()) return "";
  return names_[static_cast<size_t>(n - 1)];
}

std::string TAliasList::Area(int n) const {
  if (n < 1 || static_cast<size_t>(n) > Count()) return "";
  return areas_[static_cast<size_t>(n - 1)];
}

// The scan runs over every entry and keeps the last match, so a later alias of the same name
// overrides an earlier one's area, even when it has none.
std::string TAliasList::Find(const std::string& name) const {
  const std::string wanted = znstring::STUPCASE(name);
  std::string area;
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == wanted) area = areas_[i];
  return area;
}

bool TAliasList::Add(const std::string& name, const std::string& area, const AreaKnown& areaKnown) {
  if (name.empty() || names_.size() >= MaxAliases) return false;
  std::string kept;
  // An unknown area is reported, but the alias is still added, without an area.
  if (!area.empty()) {
    if (areaKnown(area))
      kept = area;
    else
      MessageProc(-1, "Alias-Area nicht vorhanden :" + area, 4);
  }
  names_.push_back(znstring::STUPCASE(name));
  areas_.push_back(kept);
  return true;
}

void TAliasList::Clear() {
  names_.clear();
  areas_.clear();
}
