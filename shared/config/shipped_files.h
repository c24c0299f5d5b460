#pragma once
// Where the files shipped with the programs lie (the language file and the
// help files): beside the program in a build tree or a copied set, or in the
// data directory of an installed system, share/tavrix beside its bin/.
// What a program compiles from such a file goes beside the source when that
// directory is writable, else into the home directory (an installed data
// directory usually belongs to root).
#include <string>
#include <vector>

// The places a shipped file `name` is looked for, in order: `programDir` +
// name, then programDir/../share/tavrix/ + name. `programDir` ends in '/'.
std::vector<std::string> ShippedFilePlaces(const std::string& programDir, const std::string& name);

// The first of ShippedFilePlaces that exists; empty when none does.
std::string FindShippedFile(const std::string& programDir, const std::string& name);

// The directory (ending in '/') that takes what is compiled from `source`:
// the source's own directory when writable, else `homeDir`.
std::string CompiledFileDir(const std::string& source, const std::string& homeDir);
