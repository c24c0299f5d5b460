#pragma once
// English texts of the OS error codes that file operations return (codes
// mapped from errno by platform/os_error.h), for log lines such as
// "Fehler beim Öffnen: " + DosErrorText(LastIoError).
#include <string>

namespace fileutil {

// The text of a known code padded with blanks to 43 characters; any other
// code gives "DosFehler " and the decimal code.
std::string DosErrorText(int code);

}  // namespace fileutil
