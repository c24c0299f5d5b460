#pragma once
// What another user may not change when the programs run as root: a
// configuration file (tavrix.ini with the mailer's semaphores, txrzip.ini
// with the archivers' commands, the link and area stores with the paths of
// the bases) or the home it lies in, a folder the programs write into (a
// link of theirs there would take what root writes anywhere), and the
// folder an archiver is started from. A careful daemon refuses such a
// setup instead of using it, and so do the programs here.
#include <string>

// The text that refuses `path`: it names the file or its folder, who else
// may change it and what to change; '' when it may be read (a missing file
// in a sound folder may).
std::string UnsafeConfigText(const std::string& path);

// UnsafeConfigText of the home (homeDir ends in '/') and of each
// configuration file and compiled store in it that exists, the first one
// refused; '' when all may be read.
std::string UnsafeHomeText(const std::string& homeDir);

// The text that refuses to write into the folder `dir` that tavrix.ini
// names under `key` (LogPath, OutBound, ...); '' when only the running user
// and root may change it, or when it is not set or missing.
std::string UnsafeWriteFolderText(const std::string& key, const std::string& dir);

// The text that refuses to start the program at the full path `program`:
// it names the folder (or the file) another user may change and what to
// change; '' when the program file, its folder and each folder above it,
// as named and where symbolic links lead, belong to root or the running
// user and no one else may write them. A folder above may be writable by
// everyone when its sticky bit keeps others from renaming what is not
// theirs (as /tmp).
std::string UnsafeProgramText(const std::string& program);
