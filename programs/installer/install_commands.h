#pragma once
// The installer's menu commands: for each, the input box that asks for its
// directory or configuration file, and where the offered default comes from
// (an environment variable the other program's own setup leaves behind).
#include <cstdint>
#include <string>

namespace InstallCommand {
inline constexpr uint16_t Install = 10001;
inline constexpr uint16_t RemoteAccess200 = 10002;
inline constexpr uint16_t RemoteAccess250 = 10003;
inline constexpr uint16_t Proboard = 10004;
inline constexpr uint16_t Ezycom110 = 10005;
inline constexpr uint16_t Ezycom120 = 10006;
inline constexpr uint16_t Ezycom148 = 10007;
inline constexpr uint16_t FMail100 = 10011;
inline constexpr uint16_t FMail122 = 10012;
inline constexpr uint16_t FastEcho141 = 10013;
inline constexpr uint16_t FastEcho145 = 10014;
inline constexpr uint16_t FastEcho146 = 10015;
inline constexpr uint16_t Imail = 10016;
inline constexpr uint16_t GEcho = 10021;
inline constexpr uint16_t TMail = 10031;
inline constexpr uint16_t Binkley = 10032;
inline constexpr uint16_t Frontdoor = 10033;
inline constexpr uint16_t Xenia = 10034;
// Commands in this range are the installer's; the rest go to the window layer.
inline constexpr uint16_t First = 10001;
inline constexpr uint16_t Last = 10045;
}  // namespace InstallCommand

// Where a new system goes when TAVRIX is not set.
inline constexpr const char* kDefaultInstallDir = "/opt/tavrix/";

struct InstallCommandRow {
  uint16_t Command;
  const char* Variable;  // environment variable of the default
  const char* FileName;  // nullptr: the input is a directory
  const char* Title;
  const char* Label;
  int Limit;
};

// The row of a command; nullptr for a command without one.
const InstallCommandRow* FindInstallCommand(uint16_t command);

// The input offered for a row: a directory row offers the variable's value
// as it is (the install row falls back to kDefaultInstallDir); a file row
// offers the file name in the variable's directory, "./" when it is unset.
std::string DefaultInput(const InstallCommandRow& row);
