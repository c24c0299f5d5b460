#pragma once
// The export of the message areas to the configured bulletin-board program:
// picks the exporter by MailboxType, runs it and reports the outcome.
#include <cstdint>
#include <memory>

#include "programs/configurator/mailbox_exporter.h"

class TAreaCollection;
class TMainConfig;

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

// The whole export of areas (nullptr: none) to the mailbox that settings
// name (nullptr: the one its environment variable names); type 0 does nothing.
void ExportToMailbox(uint16_t type, const TMainConfig* settings, const TAreaCollection* areas);
void ShowExportHeader(uint16_t type);
// The exporter ready to export, or null (its failure already reported).
std::unique_ptr<TMailboxExporter> CreateMailboxExporter(uint16_t type, const TMainConfig* settings);
// The text reported for an exporter's status.
std::string MailboxStatusText(int16_t status);
