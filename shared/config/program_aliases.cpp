// The program base's aliases: up to 100 names under which netmail reaches
// the system operator, each optionally tied to an area. They live in
// "txralias.cfg", one alias a line:
//
//   ; comment
//   JOHN DOE
//   J. DOE, PRIVATE.MAIL       name, then the tag of its area
//
// Read in upper case; ';' starts a comment; names of fewer than 3
// characters are skipped.
#include <string>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "shared/config/program_base.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {
constexpr size_t kMaxAliases = 100;
constexpr size_t kMinAliasNameLength = 3;
}  // namespace

void TProgramBase::ReadAliasCfg() {
  const std::string fileName = HomeDir + "txralias.cfg";
  if (DebugMode) MessageProc(0, "read " + fileName, 1);
  if (!platform::PathExists(fileName)) return;
  AliasNames.clear();
  AliasAreas.clear();
  std::string text;
  if (platform::ReadWholeFile(fileName, text) != 0) return;
  const znstring::CharSet comma(",");
  for (const std::string& raw : TextLines(text)) {
    if (AliasCount() >= kMaxAliases) break;
    const std::string line = znstring::STUPCASE(raw.substr(0, raw.find(';')));
    const std::string name = znstring::TRIM(znstring::EXTRACTWORD(1, line, comma));
    const std::string area = znstring::TRIM(znstring::EXTRACTWORD(2, line, comma));
    if (name.size() >= kMinAliasNameLength) AddAlias(name, area);
  }
}

void TProgramBase::WriteAliasCfg() {
  const std::string fileName = HomeDir + "txralias.cfg";
  std::string text;
  for (size_t i = 0; i < AliasNames.size(); ++i) {
    if (AliasNames[i].empty()) continue;
    text += AliasNames[i];
    if (!AliasAreas[i].empty()) text += ", " + AliasAreas[i];
    text += "\n";
  }
  if (platform::ReplaceFileAtomically(fileName, text) != 0)
    MessageProc(-1, "Error: beim schreiben von " + fileName, 4);
}

uint8_t TProgramBase::AliasCount() const { return static_cast<uint8_t>(AliasNames.size()); }

std::string TProgramBase::GetAliasName(int N) const {
  if (N < 1 || N > AliasCount()) return "";
  return AliasNames[static_cast<size_t>(N - 1)];
}

std::string TProgramBase::GetAliasArea(int N) const {
  if (N < 1 || N > AliasCount()) return "";
  return AliasAreas[static_cast<size_t>(N - 1)];
}

std::string TProgramBase::FindAlias(const std::string& Name) const {
  const std::string name = znstring::STUPCASE(Name);
  std::string area;
  for (size_t i = 0; i < AliasNames.size(); ++i)
    if (AliasNames[i] == name) area = AliasAreas[i];
  return area;
}

bool TProgramBase::AddAlias(const std::string& Name, const std::string& Area) {
  if (Name.empty() || AliasNames.size() >= kMaxAliases) return false;
  std::string area;
  if (!Area.empty()) {
    if (FindArea(Area) != nullptr)
      area = Area;
    else
      MessageProc(-1, "Alias-Area nicht vorhanden :" + Area, 4);
  }
  AliasNames.push_back(znstring::STUPCASE(Name));
  AliasAreas.push_back(area);
  return true;
}
