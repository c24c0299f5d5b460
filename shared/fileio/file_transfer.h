#pragma once
// Erasing, renaming, moving, copying and backing up whole files. Names are
// found case-insensitively; a new file gets the spelling given.
#include <cstdint>
#include <string>

namespace fileutil {

// True when Name is gone afterwards (also when it never existed). In debug
// mode the erase is reported first ("Erase File: " + Name, level 4).
bool EraseFile(const std::string& Name);
// Renames only when Source exists and Target does not.
bool RenameFile(const std::string& Source, const std::string& Target);
// Moves Source to Target, replacing an existing Target; across file systems
// the data is copied (and flushed) before Source is erased. True only when
// Target holds the data and Source is gone.
bool MoveFile(const std::string& Source, const std::string& Target);
// Keeps Name's content under its ".bak" name, erasing an older backup first;
// Name stays as it is (the backup is a second name of the same file, so
// replacing Name atomically later leaves the backup the old content). 0 when
// done or when Name does not exist, else an OS error code. With Private the
// backup is made readable by its owner alone, whatever the file was: a store
// holding passwords may have been written by hand with the umask's bits.
int BackupFile(const std::string& Name, bool Private = false);
// Copies Source to Target (replaced atomically, with Source's permission
// bits). An empty Source gives an empty Target. False when Source cannot be
// read or any step fails; Target then stays as it was.
bool CopyFile(const std::string& Source, const std::string& Target);

}  // namespace fileutil
