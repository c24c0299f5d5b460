#pragma once
// The text store of a record list (links, areas, groups, uplinks): an INI
// file with one section per record, read whole and written anew.
#include <functional>
#include <optional>
#include <string>

#include "shared/config/config_keys.h"
#include "shared/config/ini_file.h"
#include "shared/config/store_snapshot.h"

namespace inistore {

// Reads fileName ("read <file>" in debug mode) and hands readSection each
// section number in file order (1-based). A file that is no INI document is
// reported with its offending line and gives false, no section read; a
// missing file reads as one without sections.
bool LoadIni(const std::string& fileName, const std::function<void(TIniFile&, int section)>& readSection);

// What a list without records leaves: only the backup of the old file, or
// an empty store as well, so a later start does not take the backup's place.
enum class EmptyList { BackupOnly, Written };

// Writes fileName anew from writeSections after keeping the old file as its
// backup; the lines of the old file that are no part of the store's
// vocabulary (a store of that kind) stay. Private stores (passwords) and
// their backups are readable by their owner alone. A failed write (a full
// disk) is reported, naming the file, and leaves the old file in its place.
//
// With a snapshot of the store as this program knows it (known holds one),
// what another program wrote to the file since is taken in first
// (store_snapshot.h) and returned; after the write the snapshot is what
// this program wrote of its own.
TOthersChanges SaveIni(const std::string& fileName, ConfigFile kind, bool isPrivate, EmptyList empty,
                       const std::function<void(TIniFile&)>& writeSections,
                       std::optional<TStoreSnapshot>* known = nullptr, const TStoreList& list = {});

// The line that tells the sysop what was taken from fileName; '' for nothing.
std::string OthersChangesText(const std::string& fileName, const TOthersChanges& taken);

}  // namespace inistore
