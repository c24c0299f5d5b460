#pragma once
// The packer table: per archive type the command that extracts an archive and
// the command that adds files to one, as templates with placeholders, read
// from "txrzip.ini" or built from the archivers found on the search path.
//
// txrzip.ini (an INI document):
//   [GLOB_PACKERDEF]  PACKERPATH OS2PACKERPATH WINPACKERPATH (directories)
//   [ZIP] [ARJ] [ARC] [LHA] [RAR] [SQZ] [UC2] [HYP] [ZOO]
//                     EXTRACT ADD LISTSIGN   the commands this system runs
//   [OS2_<name>]      the same keys, of files written before: only read, each
//                     template set there takes the place of the one of
//                     [<name>] (ADD with its LISTSIGN), and the next write
//                     keeps the result in [<name>] alone
//   [WIN_<name>]      the same keys, only read and written
// Types 4 (LHA) and 5 (LZH) share the section LHA.
//
// Templates are split into words before any placeholder is filled, so a file
// name stays one argument whatever it contains; no shell ever sees them.
// Add commands: %A the archive, %F the file (or ListSign + the list file).
// Extract commands: %A the archive, %F "*.*", %P the target directory (".").
#include <array>
#include <cstddef>
#include <string>
#include <vector>

struct PackerEntry {
  std::string Add;       // template of the add command
  std::string Extract;   // template of the extract command
  std::string ListSign;  // put before the name of a list file, at most 8 characters
};

inline constexpr size_t PackerTypes = 10;
using PackerRow = std::array<PackerEntry, PackerTypes>;
// The table this system runs and the WIN_ variant.
using PackerTables = std::array<PackerRow, 2>;
enum PackerVariant : size_t { GenericPackers = 0, WinPackers = 1 };

inline constexpr const char* DefaultListSign = "@";
// List sign of archivers that take no list file: the names of the list are
// given as arguments of their own instead.
inline constexpr const char* NoListFileSign = "NOLIST";

// The directories that belong to the table; each ends in '/' when set.
struct PackerDirs {
  std::string PackerPath;  // put before relative templates, searched first for archivers
  std::string Os2PackerPath;
  std::string WinPackerPath;
};

// The section name of archive type N (1..10), '' for other numbers.
std::string PackerSection(int N);
// Every section txrzip.ini may hold: GLOB_PACKERDEF and each archive
// type's section with each prefix read ("", OS2_, WIN_).
std::vector<std::string> PackerFileSections();

// Reads the two tables (OS2_ sections folded into the first) and the
// directories; every entry is cleared first, an absent key reads as ''. A missing file gives empty tables; one that
// cannot be read or is no INI document is reported and gives false.
bool ReadPackerFile(const std::string& fileName, PackerTables& tables, PackerDirs& dirs);
// Writes the file anew (atomically); 0 or an OS error code.
int WritePackerFile(const std::string& fileName, const PackerTables& tables,
                    const PackerDirs& dirs);

// The packer store of a home directory (homeDir ends in '/'): its
// txrzip.ini when that exists (ReadPackerFile, false as there), else the
// tables of the archivers found (DefaultPackerTables with dirs.PackerPath).
bool LoadPackerStore(const std::string& homeDir, PackerTables& tables, PackerDirs& dirs);
// Writes homeDir's txrzip.ini (WritePackerFile).
int SavePackerStore(const std::string& homeDir, const PackerTables& tables, const PackerDirs& dirs);

// The full name of program `name` in the first directory of `searchList`
// (directories separated by ':' or ';') that holds it as an executable
// file under exactly that name; '' when none does.
std::string FindProgram(const std::string& name, const std::string& searchList);

// Tables from the archivers found in packerPath and then along PATH; every
// list sign is the default one unless the archiver takes no list file.
// Each missing archiver is reported.
PackerTables DefaultPackerTables(const std::string& packerPath);

// The names of a list file, one per non-empty line (a CR before the LF
// dropped); none when the file cannot be read.
std::vector<std::string> NamesOfList(const std::string& listFile);

// The command words for archive type N; empty when N is not 1..10 or the
// template is missing. With IsList and an archiver that takes no list file,
// the word holding %F is repeated for every name listed in FilesOrPath.
std::vector<std::string> BuildPackerCommand(const PackerTables& tables,
                                            const std::string& packerPath, int N,
                                            const std::string& Archive,
                                            const std::string& FilesOrPath, bool IsList,
                                            bool Add);

// BuildPackerCommand for the archive type that the file Archive shows by its
// first bytes; empty when it shows none.
std::vector<std::string> PackerFor(const PackerTables& tables, const std::string& packerPath,
                                   const std::string& Archive, const std::string& FilesOrPath,
                                   bool IsList, bool Add);

// The words as one line for reports; a word with blanks is quoted.
std::string CommandText(const std::vector<std::string>& words);
