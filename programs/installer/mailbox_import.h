#pragma once
// Importing a bulletin-board program's configuration: its reader is asked
// for paths, sysop name, own addresses and multi-line operation, which go
// into the import target (import_target.h); Ezycom's links and boards follow.
#include <cstdint>
#include <string>

class TMailboxConfigReader;
class TImportTarget;

// The bulletin-board programs, by the configuration's MailboxType.
namespace MailboxKind {
inline constexpr uint16_t RemoteAccess200 = 1;
inline constexpr uint16_t Proboard = 3;
inline constexpr uint16_t Ezycom110 = 4;
inline constexpr uint16_t RemoteAccess250 = 6;
inline constexpr uint16_t Ezycom120 = 7;
inline constexpr uint16_t Ezycom148 = 8;
}  // namespace MailboxKind

// Imports the program of that kind from dir ('' takes its environment
// variable). The result is the reader's error text for the user, '' when
// the import ran.
std::string ImportMailbox(TImportTarget& config, uint16_t kind, const std::string& dir);

// The steps, in the order ImportMailbox takes them.
void TakePaths(TImportTarget& config, const TMailboxConfigReader& reader);
void TakeAlias(TImportTarget& config, const TMailboxConfigReader& reader);
void TakeAkas(TImportTarget& config, const TMailboxConfigReader& reader);
void TakeMultiline(TImportTarget& config, const TMailboxConfigReader& reader);
