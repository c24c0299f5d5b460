/*
 * Turns archive types into argument lists for archivers. The tables of add and extract templates
 * are either read from txrzip.ini, with old OS2_ sections folded into the plain ones, or built by
 * searching the packer path and then the program search path for known archivers. Writing puts
 * back only the plain and WIN_ sections. BuildPackerCommand takes an entry of the generic row,
 * splits its template into words, fills %A, %F and %P word by word, repeats the file word per
 * listed name for archivers without list files, and prefixes the packer path to a relative
 * program. PackerFor picks the type from the archive's contents, and CommandText joins the words
 * for reports.
 */
#include "shared/config/packer_table.h"

#include <map>
#include <memory>

#include "platform/case_lookup.h"
#include "platform/environment.h"
#include "platform/file_permissions.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "shared/config/config_dir.h"
#include "shared/config/config_keys.h"
#include "shared/config/ini_file.h"
#include "shared/config/language_table.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/archive_type.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"

namespace {

// List signs read from the file are cut to this length, e.g. "123456789" becomes "12345678".
constexpr size_t MaxListSign = 8;
// Section prefix per table row, indexed by PackerVariant: the generic row has none and the second
// row uses WIN_.
const char* const VariantPrefix[2] = {"", "WIN_"};
// Files written before kept this system's own commands apart, in sections
// of this prefix that overrode the plain ones.
const char* const OldOwnPrefix = "OS2_";

// What the defaults need of one archive type: the programs that extract and
// add and their arguments. A type whose archivers are not all found keeps
// an empty entry.
struct DefaultArchiver {
  const char* extractProgram;  // nullptr: no extractor known
  // The argument parts follow the program word directly, so each one begins with a blank.
  const char* extractArgs;
  const char* addProgram;      // nullptr: no archiver that adds
  const char* addArgs;
  // Copied into the entry only when the extractor was found.
  const char* listSign;
  const char* missing;         // report when an archiver is not found
};

// The Debian archivers. Info-ZIP zip, arc and zoo read no list files;
// Debian has no LHA archiver that adds (lhasa only extracts) and rar only
// where the sysop installed it.
const DefaultArchiver Defaults[PackerTypes] = {
    {"unzip", " -o -j -qq %a -d %p", "zip", " -j -q %a %f", NoListFileSign,
     "Packer zip oder unzip nicht gefunden"},
    {"arj", " e -y %a %p/", "arj", " a -e -y %a %f", "!", "Packer arj nicht gefunden"},
    {"arc", " eo %a", "arc", " aw %a %f", NoListFileSign, "Packer arc nicht gefunden"},
    {"lha", " -eiqw=%p %a", nullptr, nullptr, DefaultListSign, "Packer lha nicht gefunden"},
    {"lha", " -eiqw=%p %a", nullptr, nullptr, DefaultListSign, "Packer lha nicht gefunden"},
    {"unrar-free", " -x -f --extract-no-paths %a", "rar", " a -ep -y -cfg- %a %f",
     DefaultListSign, "Packer unrar-free nicht gefunden"},
    {"sqz", " e /o1 %a %f %p", "sqz", " a %a %f", DefaultListSign, "Packer sqz nicht gefunden"},
    {"uuc", " e -bf %a %f #%p", "uuc", " a -bf %a %f", DefaultListSign,
     "Packer uuc nicht gefunden"},
    {nullptr, nullptr, nullptr, nullptr, DefaultListSign, nullptr},
    {"zoo", " -extract %a", "zoo", " -add %a %f", NoListFileSign, "Packer zoo nicht gefunden"},
};

// A program name as the first word of a template: quoted when it has blanks.
std::string ProgramWord(const std::string& path) {
  // The quotes let the later word split give the path back as one program word, e.g. a directory
  // "my packers".
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

}  // namespace

std::vector<std::string> NamesOfList(const std::string& listFile) {
  std::vector<std::string> names;
  std::string text;
  // An unreadable list yields no names, so the file word of a no-list-file archiver then expands
  // to nothing.
  if (platform::ReadWholeFile(listFile, text) != 0) return names;
  for (std::string& line : TextLines(text))
    if (!line.empty()) names.push_back(std::move(line));
  return names;
}

std::string PackerSection(int N) {
  // LZH and LHA share one section. Writing both types sets the same [LHA] keys twice, the later
  // write staying, and reading fills both types from it.
  if (N == arcLZH) return ArcTypeToName(arcLHA);
  // Numbers outside 1..10 are mapped to type 0 before the cast, so no out-of-range enum value is
  // formed.
  return ArcTypeToName(static_cast<ArchiveType>(N >= 1 && N <= 10 ? N : 0));
}

std::vector<std::string> PackerFileSections() {
  // The order is the global section, then every plain section, every OS2_ section and every WIN_
  // section, each by type 1..10. LHA appears twice per prefix because types 4 and 5 share it.
  std::vector<std::string> sections{"GLOB_PACKERDEF"};
  for (const char* prefix : {VariantPrefix[GenericPackers], OldOwnPrefix, VariantPrefix[WinPackers]})
    for (size_t i = 1; i <= PackerTypes; ++i) sections.push_back(prefix + PackerSection(static_cast<int>(i)));
  return sections;
}

bool ReadPackerFile(const std::string& fileName, PackerTables& tables, PackerDirs& dirs) {
  if (DebugMode) MessageProc(0, "Read " + fileName, 1);
  TIniFile ini(fileName);
  // A file that cannot be opened or parsed leaves both tables and dirs untouched.
  if (ini.Status() != TIniStatus::Ok) {
    MessageProc(-1, ini.ErrorText(), 255);
    return false;
  }
  const char* glob = "GLOB_PACKERDEF";
  // Binds each key to the directory field it fills, so one loop reads all three.
  struct {
    const char* key;
    std::string& dir;
  } dirKeys[] = {{"PACKERPATH", dirs.PackerPath},
                 {"OS2PACKERPATH", dirs.Os2PackerPath},
                 {"WINPACKERPATH", dirs.WinPackerPath}};
  for (auto& d : dirKeys) {
    const std::string value = ini.GetString(glob, d.key, "");
    // An absent or empty key keeps the directory the caller held.
    if (!value.empty()) d.dir = ConfigDir(value, 79);
  }
  // Absent keys read as empty strings, so every entry of both rows is overwritten and no stale
  // template survives a read.
  const auto entryOf = [&ini](const char* prefix, size_t index) {
    const std::string section = prefix + PackerSection(static_cast<int>(index + 1));
    return PackerEntry{ini.GetString(section, "ADD", ""), ini.GetString(section, "EXTRACT", ""),
                       ini.GetString(section, "LISTSIGN", "").substr(0, MaxListSign)};
  };
  // One prefix per row: the plain sections fill the generic row and the WIN_ sections fill the
  // second.
  for (size_t variant = 0; variant < tables.size(); ++variant)
    for (size_t i = 0; i < PackerTypes; ++i) tables[variant][i] = entryOf(VariantPrefix[variant], i);
  // What an old file's own section set is what ran, so it stays what runs.
  for (size_t i = 0; i < PackerTypes; ++i) {
    const PackerEntry own = entryOf(OldOwnPrefix, i);
    PackerEntry& entry = tables[GenericPackers][i];
    // Extract and Add override independently. A set Add carries its list sign even when that sign
    // is empty, while a section with only LISTSIGN changes nothing.
    if (!own.Extract.empty()) entry.Extract = own.Extract;
    if (!own.Add.empty()) {
      entry.Add = own.Add;
      entry.ListSign = own.ListSign;
    }
  }
  return true;
}

int WritePackerFile(const std::string& fileName, const PackerTables& tables,
                    const PackerDirs& dirs) {
  MessageProc(0, LangText(1002) + fileName, 1);
  // The file starts as an empty document, so any section not set below, every OS2_ section
  // included, disappears from it.
  std::unique_ptr<TIniFile> ini = TIniFile::NewFile(fileName);
  ini->Vocabulary = VocabularyOf(ConfigFile::Packers);
  const char* glob = "GLOB_PACKERDEF";
  // Empty directories are left out; a later read then keeps whatever the caller held for them.
  if (!dirs.PackerPath.empty()) ini->SetString(glob, "PACKERPATH", dirs.PackerPath);
  if (!dirs.WinPackerPath.empty()) ini->SetString(glob, "WINPACKERPATH", dirs.WinPackerPath);
  if (!dirs.Os2PackerPath.empty()) ini->SetString(glob, "OS2PACKERPATH", dirs.Os2PackerPath);
  for (size_t variant = 0; variant < tables.size(); ++variant) {
    for (size_t i = 0; i < PackerTypes; ++i) {
      const PackerEntry& entry = tables[variant][i];
      // An entry with neither template gets no section, whatever its list sign.
      if (entry.Add.empty() && entry.Extract.empty()) continue;
      const std::string section = VariantPrefix[variant] + PackerSection(static_cast<int>(i + 1));
      // All three keys are written even when a template is empty, e.g. an entry with only Add
      // still gets "Extract=".
      ini->SetString(section, "Extract", entry.Extract);
      ini->SetString(section, "Add", entry.Add);
      ini->SetString(section, "ListSign", entry.ListSign);
    }
  }
  return ini->Write();
}

std::string FindProgram(const std::string& name, const std::string& searchList) {
  if (name.empty()) return "";
  size_t start = 0;
  // Each pass takes the text up to the next ':' or ';' and moves start just past it. start ends at
  // size()+1, which stops the loop, e.g. "a:" visits "a" and then an empty entry that is skipped.
  while (start <= searchList.size()) {
    size_t end = searchList.find_first_of(":;", start);
    if (end == std::string::npos) end = searchList.size();
    const std::string dir = searchList.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;
    // A configured directory may be spelt otherwise, the program not.
    const std::string candidate = platform::ResolveDirectoryPart(fileutil::AddBackslash(dir) + name);
    // Directories and files without execute permission are passed over, and the search moves on to
    // the next directory.
    if (platform::IsExecutableFile(candidate)) return candidate;
  }
  return "";
}

PackerTables DefaultPackerTables(const std::string& packerPath) {
  // No braces: clang 14 (used for the fuzz build) crashes on them here.
  PackerTables tables;
  // Both rows start with empty templates and the sign "@". Types that are never filled, and the
  // whole WIN_ row, keep that sign.
  for (PackerRow& row : tables)
    for (PackerEntry& entry : row) entry.ListSign = DefaultListSign;
  // The packer path comes first, so an archiver there wins over one on the search path. An empty
  // packer path makes an empty entry, which FindProgram skips.
  const std::string searchList = packerPath + ";" + platform::ProgramSearchPath();
  for (size_t i = 0; i < PackerTypes; ++i) {
    const DefaultArchiver& d = Defaults[i];
    // Type 9 names no programs; it stays empty and is not reported.
    if (!d.extractProgram) continue;
    const std::string extract = FindProgram(d.extractProgram, searchList);
    const std::string add = d.addProgram ? FindProgram(d.addProgram, searchList) : "";
    // A type is reported once when either program is missing. If the adder alone is missing, as
    // with rar, the entry still gets its extract template.
    if (extract.empty() || (d.addProgram && add.empty())) {
      MessageProc(-1, d.missing, 4);
      // An extractor alone still opens incoming bundles.
      if (extract.empty()) continue;
    }
    PackerEntry& entry = tables[GenericPackers][i];
    entry.Extract = ProgramWord(extract) + d.extractArgs;
    if (!add.empty()) entry.Add = ProgramWord(add) + d.addArgs;
    // Replaces the "@" set above only for types whose extractor was found.
    entry.ListSign = d.listSign;
  }
  return tables;
}

std::vector<std::string> BuildPackerCommand(const PackerTables& tables,
                                            const std::string& packerPath, int N,
                                            const std::string& Archive,
                                            const std::string& FilesOrPath, bool IsList,
                                            bool Add) {
  // Only the generic row is used to build commands.
  if (N < 1 || N > static_cast<int>(PackerTypes)) return {};
  const PackerEntry& entry = tables[GenericPackers][static_cast<size_t>(N - 1)];
  const std::string& commandTemplate = Add ? entry.Add : entry.Extract;
  // Templates of three characters or fewer count as missing, e.g. "a%f".
  if (commandTemplate.size() <= 3) return {};

  // Values are keyed by upper-case letter, yet lower-case %a, %f and %p are filled too. A
  // placeholder without a value, like %p in an add template, stays as written.
  std::map<char, std::string> values = {{'A', Archive}};
  std::vector<std::string> listedNames;
  bool namesAsArguments = false;
  if (Add) {
    if (!IsList) {
      values['F'] = FilesOrPath;
    } else if (entry.ListSign == NoListFileSign) {
      namesAsArguments = true;
      listedNames = NamesOfList(FilesOrPath);
    } else {
      // Without a sign the archiver would pack the list file itself, and the
      // packets it names would then be erased unpacked.
      values['F'] = (entry.ListSign.empty() ? DefaultListSign : entry.ListSign) + FilesOrPath;
    }
  } else {
    // Extract always asks for all files. An empty target means the current directory, e.g. arj's
    // "%p/" becomes "./".
    values['F'] = "*.*";
    values['P'] = FilesOrPath.empty() ? "." : FilesOrPath;
  }

  std::vector<std::string> words;
  // Each word is filled on its own, so a word like "-eiqw=%p" keeps its prefix and becomes
  // "-eiqw=/in".
  for (const std::string& word : platform::SplitCommandWords(commandTemplate)) {
    const bool holdsFiles = word.find("%F") != std::string::npos ||
                            word.find("%f") != std::string::npos;
    if (namesAsArguments && holdsFiles) {
      for (const std::string& name : listedNames) {
        // A copy per name leaves values unchanged for the next name, e.g. names "/o/a.pkt" and
        // "/o/b c.pkt" turn "%f" into two words.
        std::map<char, std::string> one = values;
        one['F'] = name;
        words.push_back(platform::FillPlaceholders(word, one));
      }
    } else {
      words.push_back(platform::FillPlaceholders(word, values));
    }
  }
  // An empty word list, or a first word that fills to nothing, gives no command.
  if (words.empty() || words[0].empty()) return {};
  // A relative program gets the packer path in front only when that path is longer than two
  // characters: with "/opt/pack/", "arj" becomes "/opt/pack/arj", while "/p" is ignored.
  if (words[0][0] != '/' && packerPath.size() > 2)
    words[0] = fileutil::AddBackslash(packerPath) + words[0];
  return words;
}

std::vector<std::string> PackerFor(const PackerTables& tables, const std::string& packerPath,
                                   const std::string& Archive, const std::string& FilesOrPath,
                                   bool IsList, bool Add) {
  // The type comes from the file's contents, not its name; anything outside 1..PackerTypes gives
  // no command.
  const ArchiveType type = DetectArchive(Archive);
  if (type < 1 || type > PackerTypes) return {};
  return BuildPackerCommand(tables, packerPath, type, Archive, FilesOrPath, IsList, Add);
}

std::string CommandText(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    // An empty word is quoted as well, so it stays visible in the report, e.g. as "".
    text += word.find(' ') == std::string::npos && !word.empty() ? word : "\"" + word + "\"";
  }
  return text;
}

bool LoadPackerStore(const std::string& homeDir, PackerTables& tables, PackerDirs& dirs) {
  const std::string fileName = homeDir + "txrzip.ini";
  // An existing file is taken as it is, even when it names no archivers; the archivers are
  // searched for only when there is no file.
  if (platform::PathExists(fileName)) return ReadPackerFile(fileName, tables, dirs);
  // dirs is kept as the caller set it, and its PackerPath is searched first.
  tables = DefaultPackerTables(dirs.PackerPath);
  return true;
}

int SavePackerStore(const std::string& homeDir, const PackerTables& tables, const PackerDirs& dirs) {
  return WritePackerFile(homeDir + "txrzip.ini", tables, dirs);
}
