#pragma once
// A configuration file that names programs to run (tavrix.ini with the
// mailer's semaphores, txrzip.ini with the archivers' commands) is read only
// when no one but the running user and root can change it or the folder it
// lies in: run as root from a home another user may write, a program would
// otherwise run that user's commands as root. A careful daemon refuses such
// a configuration instead of reading it, and so do the programs here.
#include <string>

// The text that refuses `path`: it names the file or its folder, who else
// may change it and what to change; '' when it may be read (a missing file
// in a sound folder may).
std::string UnsafeConfigText(const std::string& path);
