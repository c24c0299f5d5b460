/*
 * Turns an OS error code into a fixed-width English text for log lines. The table is a map keyed
 * by code; gaps such as 40 to 49, 73 to 79, 81 and 89 have no entry. DosErrorText looks a code up,
 * pads a found text with blanks to 43 characters, and otherwise names the number.
 */
#include "shared/fileio/dos_error_text.h"

#include <map>

namespace fileutil {
namespace {

// Texts shorter than this are padded to it; a text of this length or longer is returned unchanged.
constexpr size_t kTextWidth = 43;

const std::map<int, const char*>& ErrorTexts() {
  // A function-local static: it is built once on the first call, with initialisation that C++
  // makes thread-safe, and returned by reference.
  static const std::map<int, const char*> texts = {
      {1, "Invalid function number"},
      {2, "File not found"},
      {3, "Path not found"},
      {4, "Too many open files, no file handles left"},
      {5, "Access denied"},
      {6, "Invalid handle"},
      {7, "Memory control blocks destroyed"},
      {8, "Insufficient memory"},
      {9, "Invalid memory block address"},
      {10, "Invalid environment"},
      {11, "Invalid format"},
      {12, "Invalid access code"},
      {13, "Invalid data"},
      {14, "Reserved"},
      {15, "Invalid drive was specified"},
      {16, "Attempt to remove the current directory"},
      {17, "Not same device"},
      {18, "No more files"},
      {19, "Tried to access write-protected diskette"},
      {20, "Unknown unit"},
      {21, "Drive not ready"},
      {22, "Unknown command"},
      {23, "Bad CRC check"},
      {24, "Bad request structure length"},
      {25, "Seek error"},
      {26, "Unknown media type"},
      {27, "Sector not found"},
      {28, "Printer out of paper"},
      {29, "Write fault"},
      {30, "Read fault"},
      {31, "General failure"},
      {32, "Sharing violation"},
      {33, "Lock violation"},
      {34, "Invalid disk change"},
      {35, "FCB unavailable"},
      {36, "Sharing buffer overflow"},
      {37, "Bad code page"},
      {38, "Handle EOF"},
      {39, "Handle disk full"},
      {50, "Network: request not supported"},
      {51, "Network: remote computer not listening"},
      {52, "Network: duplicate name on network"},
      {53, "Network: name not found"},
      {54, "Network: busy"},
      {55, "Network: device no longer exists"},
      {56, "Network: NETBIOS command limit exceeded"},
      {57, "Network: adapter hardware error"},
      {58, "Network: incorrect response from network"},
      {59, "Network: unexpected network error"},
      {60, "Network: incompatible remote adapter"},
      {61, "Network: print queue full"},
      {62, "Network: not enough space for print file"},
      {63, "Network: print file was deleted"},
      {64, "Network: name was deleted"},
      {65, "Network: access denied"},
      {66, "Network: device type incorrect"},
      {67, "Network: name not found"},
      {68, "Network: name limit exceeded"},
      {69, "Network: NETBIOS session limit exceeded"},
      {70, "Network: sharing temporarily paused"},
      {71, "Network: request not accepted"},
      {72, "Network: print or disk redirection paused"},
      {80, "File exists"},
      {82, "Cannot make directory entry"},
      {83, "Fail on interrupt 24h"},
      {84, "Network: too many redirections"},
      {85, "Network: duplicate redirection"},
      {86, "Invalid password"},
      {87, "Invalid parameter"},
      {88, "Network: data fault (write error)"},
      {90, "Comp not loaded"},
  };
  return texts;
}

}  // namespace

std::string DosErrorText(int code) {
  const auto it = ErrorTexts().find(code);
  // Unknown codes, including 0 and negative ones, come back unpadded: 99 gives "DosFehler 99",
  // which is 12 characters.
  if (it == ErrorTexts().end()) return "DosFehler " + std::to_string(code);
  std::string text = it->second;
  // "File not found" has 14 characters and gains 29 blanks; the 41-character text for code 4 gains
  // two.
  if (text.size() < kTextWidth) text.resize(kTextWidth, ' ');
  return text;
}

}  // namespace fileutil
