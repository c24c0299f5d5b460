/*
 * Collects option lines from the arguments and a parameter file into one sorted set, then answers
 * lookups by name. AddFile reads the file, drops comments and follows INCLUDE lines one level
 * deep. GetParam brings each stored line into the "name:value" form before comparing names, and
 * the first matching line in byte order wins.
 */
#include "shared/config/option_list.h"

#include "platform/file_system.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/program_arguments.h"
#include "support/znlib/znstring.h"

TOptionList::TOptionList(const std::string& FileName) : TOptionList(ProgramArguments(), FileName) {}

// The arguments go in first. Because LineSet is a set, an argument and a file line with the same
// text end up as one entry.
TOptionList::TOptionList(const std::vector<std::string>& arguments, const std::string& FileName) {
  LineSet.insert(arguments.begin(), arguments.end());
  // The file's own name is the base for INCLUDE lookups in any file reached from it.
  AddFile(FileName, true, FileName);
}

void TOptionList::AddFile(const std::string& path, bool followIncludes,
                          const std::string& baseFile) {
  std::string text;
  // An empty path, a missing file or a failed read adds nothing, so the arguments stand alone.
  if (path.empty() || !platform::PathExists(path) || platform::ReadWholeFile(path, text) != 0)
    return;
  for (std::string& line : TextLines(text)) {
    const size_t semicolon = line.find(';');
    // Only lines with a ';' are cut and trimmed. Other lines are stored as they are, and GetParam
    // trims them.
    if (semicolon != std::string::npos) line = znstring::TRIM(line.substr(0, semicolon));
    if (line.empty()) continue;

    if (followIncludes && znstring::STUPCASE(line).starts_with("INCLUDE")) {
      const std::string include = znstring::EXTRACTWORD(2, line, znstring::CharSet(" "));
      if (include.empty()) continue;
      if (platform::PathExists(include)) {
        // Included files are read with followIncludes false, so their INCLUDE lines are stored as
        // ordinary lines and a file that includes its includer cannot recurse.
        AddFile(include, false, baseFile);
      } else {
        // A name that is not found as given is tried in the directory of the top parameter file.
        AddFile(fileutil::AddBackslash(znstring::JUSTPATHNAME(baseFile)) + include, false, baseFile);
      }
      // The INCLUDE line itself is never stored.
      continue;
    }
    LineSet.insert(line);
  }
}

bool TOptionList::GetParam(const std::string& Name, std::string& Value) const {
  // Clearing Value first gives an empty Value whenever false is returned.
  Value.clear();
  if (Name.empty()) return false;
  const std::string upperName = znstring::STUPCASE(Name);
  for (const std::string& original : LineSet) {
    std::string line = znstring::TRIM(original);
    if (line.size() > 1) {
      const size_t eq = line.find('=');
      // An '=' in the first position is left alone. "=x" therefore keeps its '=' in the name and
      // never matches "x".
      if (eq != std::string::npos && eq > 0) line[eq] = ':';
      if (line.starts_with('/')) line.erase(0, 1);
      if (line.starts_with('-')) line.erase(0, 1);
    }
    // The first ':' or blank ends the name. In "Address 2:240/100" that is the blank at index 7,
    // so the colon inside the value survives.
    size_t separator = line.find_first_of(": ");
    if (separator == std::string::npos) {
      separator = line.size();
      // A line without a separator, such as "h", becomes "h:" and gives its option with an empty
      // value.
      line += ':';
    } else {
      line[separator] = ':';
    }
    const std::string upperLine = znstring::STUPCASE(line);
    const size_t at = upperLine.find(upperName);
    // This is a quick rejection: the name must occur somewhere before the separator.
    if (at == std::string::npos || at >= separator) continue;
    // The whole first word must equal the name, so "HoldX" and "XHold" do not give "Hold".
    if (znstring::STUPCASE(znstring::EXTRACTWORD(1, line, znstring::CharSet(":"))) != upperName) continue;
    Value = znstring::TRIM(std::string_view(line).substr(separator + 1));
    return true;
  }
  return false;
}
