#pragma once
// The export of the message areas to the configured bulletin-board program:
// picks the exporter by MailboxType, runs it and reports the outcome.
#include <cstdint>
#include <memory>

#include "programs/configurator/mailbox_exporter.h"

class TProgramBase;

// Mailbox types of the main configuration.
namespace MailboxType {
inline constexpr uint16_t None = 0;
inline constexpr uint16_t RemoteAccess200 = 1;
inline constexpr uint16_t Proboard200 = 2;
inline constexpr uint16_t Proboard212 = 3;
inline constexpr uint16_t Ezycom110 = 4;
inline constexpr uint16_t Maximus = 5;
inline constexpr uint16_t RemoteAccess250 = 6;
inline constexpr uint16_t Ezycom120 = 7;
inline constexpr uint16_t Ezycom148 = 8;
inline constexpr uint16_t Proboard215 = 9;
inline constexpr uint16_t Concord = 10;
inline constexpr uint16_t Telegade = 11;
}  // namespace MailboxType

// The whole export; type 0 does nothing.
void ExportToMailbox(uint16_t type, const TProgramBase* config);
void ShowExportHeader(uint16_t type);
// The exporter ready to export, or null (its failure already reported).
std::unique_ptr<TMailboxExporter> CreateMailboxExporter(uint16_t type, const TProgramBase* config);
// The text reported for an exporter's status.
std::string MailboxStatusText(int16_t status);
