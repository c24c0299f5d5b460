#pragma once
// Command-line switches: "-Name" or "/Name" in any case, optionally with a
// value after ':' ("-subj:Hallo_Welt", "/PACKONE:AREA"). Because absolute
// paths start with '/' on this system, '/' introduces a switch only when the
// word behind it is the name of a switch; "/tmp/x" stays a path.
#include <string>
#include <vector>

namespace fileutil {

// True when one of the program's arguments is the switch Name (key "-NAME",
// or "@" for the Name "@"). Value receives the trimmed text behind the ':'
// of the last matching argument that has a non-empty one, else ''.
bool FindSwitch(const std::string& Name, std::string& Value);
bool FindSwitch(const std::vector<std::string>& arguments, const std::string& Name,
                std::string& Value);

// True when the argument is a switch: it starts with '-', or with '/'
// followed by one of the known switch names (any case), ending there or at a
// ':'. Positional arguments (file names, command words) are the others.
bool IsSwitchArgument(const std::string& argument, const std::vector<std::string>& knownNames);

// True when the argument is one of the known switches, written with '-' or
// '/' (any case, optionally with ':' and a value). A word in switch form
// that names none of them is a typing error ("-TOSS", "/Sqush").
bool IsKnownSwitch(const std::string& argument, const std::vector<std::string>& knownNames);

}  // namespace fileutil
