#pragma once
// The mailer and bulletin-board program in use, as codes with the names the
// configuration files know them by.
#include <cstdint>
#include <string>

namespace MailerKind {
inline constexpr uint16_t Frontdoor = 0x100;
inline constexpr uint16_t InterMail = 0x101;
inline constexpr uint16_t TMail = 0x102;
inline constexpr uint16_t Binkley = 0x202;
inline constexpr uint16_t McMail = 0x203;
inline constexpr uint16_t Xenia = 0x204;
inline constexpr uint16_t TMailBinkleyMode = 0x205;
}  // namespace MailerKind

// Outbound style of a mailer code: MailerType and $300.
inline constexpr uint16_t FrontdoorStyle = 0x100;
inline constexpr uint16_t BinkleyStyle = 0x200;

// Upper-cases the name and looks it up; false (code untouched) when unknown.
bool MailerTypeFromName(const std::string& name, uint16_t& code);
// The name written for a code; empty for a code without a name.
std::string MailerTypeName(uint16_t code);

// withTelegade: the older configuration form did not know TELEGADE310.
bool MailboxTypeFromName(const std::string& name, uint16_t& code, bool withTelegade = true);
// The name written for a code; empty for 0 and unknown codes.
std::string MailboxTypeName(uint16_t code);
