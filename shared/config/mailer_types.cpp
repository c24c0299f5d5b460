/*
 * Maps mailer and mailbox program names from the configuration to their codes and back. Lookups
 * upper-case the given name and search a table of upper-case names, where several spellings can
 * share one code; the writers return one spelling per code, which the same lookup reads back.
 */
#include "shared/config/mailer_types.h"

#include <array>
#include <string_view>

#include "support/znlib/znstring.h"

namespace {

struct TypeName {
  std::string_view Name;  // upper case, as compared
  uint16_t Code;
};

constexpr std::array<TypeName, 12> MailerNames{{
    {"FD", MailerKind::Frontdoor},
    {"FRONTDOOR", MailerKind::Frontdoor},
    {"IM", MailerKind::InterMail},
    {"INTERMAIL", MailerKind::InterMail},
    {"TMAIL", MailerKind::TMail},
    {"BT", MailerKind::Binkley},
    {"BINKLEY", MailerKind::Binkley},
    {"MC", MailerKind::McMail},
    {"MCMAIL", MailerKind::McMail},
    {"XEN", MailerKind::Xenia},
    {"XENIA", MailerKind::Xenia},
    {"TMAIL_BINKLEYMODE", MailerKind::TMailBinkleyMode},
}};

constexpr std::array<TypeName, 15> MailboxNames{{
    {"REMOTE_ACCESS", 1},
    {"RA", 1},
    {"PROBOARD", 2},
    {"PB", 2},
    {"PB_212", 3},
    {"EZYCOM", 4},
    {"MAXIMUS", 5},
    {"RA250", 6},
    {"RA_250", 6},
    {"EZY_120", 7},
    {"EZY_148", 8},
    {"PB_215", 9},
    {"CONCORD", 10},
    {"TELEGADE310", 11},
    {"DMS40", 12},
}};

// Named because the lookup and the writer below refer to them.
constexpr uint16_t TelegadeCode = 11;
constexpr uint16_t Dms40Code = 12;

}  // namespace

bool MailerTypeFromName(const std::string& name, uint16_t& code) {
  const std::string upper = znstring::STUPCASE(name);
  for (const TypeName& t : MailerNames) {
    if (upper == t.Name) {
      // code is assigned only on a match, so an unknown name leaves the caller's value.
      code = t.Code;
      return true;
    }
  }
  return false;
}

std::string MailerTypeName(uint16_t code) {
  switch (code) {
    case MailerKind::Frontdoor: return "Frontdoor";
    case MailerKind::InterMail: return "InterMail";
    case MailerKind::TMail: return "TMail";
    case MailerKind::Binkley: return "BINKLEY";
    case MailerKind::McMail: return "McMail";
    case MailerKind::Xenia: return "Xenia";
    case MailerKind::TMailBinkleyMode: return "TMail_Binkleymode";
    default: return "";
  }
}

bool MailboxTypeFromName(const std::string& name, uint16_t& code, bool withTelegade) {
  const std::string upper = znstring::STUPCASE(name);
  for (const TypeName& t : MailboxNames) {
    if (upper != t.Name) continue;
    // With withTelegade false the name is refused as unknown, returning before code is set.
    if (t.Code == TelegadeCode && !withTelegade) return false;
    code = t.Code;
    return true;
  }
  return false;
}

// Codes with two spellings get the one listed first in the table, e.g. 1 as "REMOTE_ACCESS", which
// MailboxTypeFromName reads back to 1.
std::string MailboxTypeName(uint16_t code) {
  switch (code) {
    case 1: return "REMOTE_ACCESS";
    case 2: return "PROBOARD";
    case 3: return "PB_212";
    case 4: return "EZYCOM";
    case 5: return "MAXIMUS";
    case 6: return "RA250";
    case 7: return "EZY_120";
    case 8: return "EZY_148";
    case 9: return "PB_215";
    case 10: return "CONCORD";
    case TelegadeCode: return "TELEGADE310";
    case Dms40Code: return "DMS40";
    default: return "";
  }
}
