/*
 * Checks an area's two letters and words the message for one that is not known. Base types are
 * judged by StoredBaseType and area kinds by a lookup in a NUL-terminated list. Both messages come
 * from Slip, which lists the allowed letters.
 */
#include "shared/config/area_letters.h"

#include <cstring>

#include "shared/config/area_record.h"

namespace {

constexpr char kBaseTypes[] = "HJSNELRKP";
// The closing '\0' lets strchr and the loop in Slip treat the list as a C string. strchr would
// also match a '\0' letter against that terminator, so IsKnownAreaKind rejects blanks first.
constexpr char kAreaKinds[] = {AreaKind::Echomail, AreaKind::Netmail, AreaKind::Local, AreaKind::Bad,
                               AreaKind::Dupes,    AreaKind::Ordered, '\0'};

bool Blank(char letter) { return letter == '\0' || letter == ' '; }

std::string Slip(const char* key, char letter, const char* known) {
  std::string allowed;
  // Puts a blank between letters but not before the first, so "HJSNELRKP" becomes "H J S N E L R K
  // P".
  for (const char* c = known; *c; ++c) allowed += std::string(allowed.empty() ? "" : " ") + *c;
  // A NUL or blank letter counts as a missing key, so the message names only the key.
  if (Blank(letter)) return std::string(key) + " fehlt (erlaubt: " + allowed + ")";
  return std::string(key) + "=" + letter + " ist unbekannt (erlaubt: " + allowed + ")";
}

}  // namespace

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsKnownBaseType(StoredBaseType type) { return type.Type() != MsgBaseType::Unknown; }

bool IsKnownAreaKind(char letter) { return !Blank(letter) && std::strchr(kAreaKinds, letter) != nullptr; }

std::string BaseTypeSlip(StoredBaseType type) {
  return IsKnownBaseType(type) ? "" : Slip("Basetyp", type.Letter(), kBaseTypes);
}

std::string AreaKindSlip(char letter) { return IsKnownAreaKind(letter) ? "" : Slip("Typ", letter, kAreaKinds); }
