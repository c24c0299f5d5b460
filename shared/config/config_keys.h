#pragma once
// The sections and keys each configuration file of the home directory may
// hold, as the programs read them, and the check of a read document against
// them: any other section or key is a slip that would otherwise pass as no
// setting at all (a misspelt "InBund=" leaves the inbound unset). COMPILE
// reports each slip as an error, txr2's start as a warning, with its file
// and line. Sections named by the sysop (a link's address, an area's tag,
// "Group1", "UpLink1") are free; only their keys are checked.
#include <functional>
#include <string>
#include <vector>

#include "shared/config/ini_layout.h"

class TIniFile;

enum class ConfigFile { Main, Links, Areas, Groups, Uplinks, Packers };

inline constexpr ConfigFile kConfigFiles[] = {ConfigFile::Main,   ConfigFile::Links,   ConfigFile::Areas,
                                              ConfigFile::Groups, ConfigFile::Uplinks, ConfigFile::Packers};

// The file's name in the home directory ("tavrix.ini", ...).
const char* ConfigFileName(ConfigFile file);

// Whether the programs read that key (any case) in that section of the file.
bool IsKnownConfigSection(ConfigFile file, const std::string& section);
bool IsKnownConfigKey(ConfigFile file, const std::string& section, const std::string& key);
// The keys named in the file's lists, the switches of tavrix.ini among
// them; the option keys of links and areas come from their own tables.
std::vector<std::string> ListedConfigKeys(ConfigFile file);
// Whether that key is a switch, read by ReadFlagValue (flag_value.h).
bool IsSwitchKey(ConfigFile file, const std::string& section, const std::string& key);

// What a program writing that file speaks for: the sections and keys it
// reads. Lines of any other stay through its rewrites.
TIniVocabulary VocabularyOf(ConfigFile file);

struct TKeySlip {
  std::string where;  // "<file> Zeile N"
  std::string text;   // "unbekannter Abschnitt [X] ..." or "unbekannter Schluessel X in [S] ..."
};

// The slips of a document read from such a file, in file order. A key of
// an unknown section is not reported apart from its section; a "Remark="
// line, the sysop's own note, is no slip.
std::vector<TKeySlip> UnknownKeys(const TIniFile& ini, ConfigFile file);

// Reads each configuration file that exists in homeDir (with its '/') and
// hands every slip of each to report, file by file.
void ForEachKeySlip(const std::string& homeDir, const std::function<void(const TKeySlip&)>& report);
