#include "shared/fileio/command_switch.h"

#include "shared/fileio/program_arguments.h"
#include "support/znlib/znstring.h"

namespace fileutil {
namespace {

// The switch name of an argument, upper-cased: the text between its leading
// '-' or '/' and the first ':'. Empty for an argument that is no switch form.
std::string SwitchName(const std::string& argument) {
  if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/')) return "";
  const std::string upper = znstring::STUPCASE(argument);
  return upper.substr(1, upper.find(':') - 1);
}

}  // namespace

bool FindSwitch(const std::vector<std::string>& arguments, const std::string& Name,
                std::string& Value) {
  Value.clear();
  const bool atSign = Name == "@";
  const std::string wanted = znstring::STUPCASE(Name);
  bool found = false;
  for (const std::string& argument : arguments) {
    const size_t colon = argument.find(':');
    bool matches;
    if (atSign) {
      matches = argument.substr(0, colon) == "@";
    } else {
      // A '/' argument names this switch only when its whole name part is
      // the switch name, so a path like "/nozip/file" never counts.
      matches = !wanted.empty() && SwitchName(argument) == wanted;
    }
    if (!matches) continue;
    found = true;
    if (colon == std::string::npos) continue;
    const std::string value = znstring::TRIM(std::string_view(argument).substr(colon + 1));
    if (!value.empty()) Value = value;
  }
  return found;
}

bool FindSwitch(const std::string& Name, std::string& Value) {
  return FindSwitch(ProgramArguments(), Name, Value);
}

bool IsSwitchArgument(const std::string& argument, const std::vector<std::string>& knownNames) {
  if (argument.size() >= 2 && argument[0] == '-') return true;
  return argument.starts_with("/") && IsKnownSwitch(argument, knownNames);
}

bool IsKnownSwitch(const std::string& argument, const std::vector<std::string>& knownNames) {
  const std::string name = SwitchName(argument);
  if (name.empty()) return false;
  for (const std::string& known : knownNames)
    if (znstring::STUPCASE(known) == name) return true;
  return false;
}

}  // namespace fileutil
