#include "shared/engine/arcmail/inbound_bundle.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/private_directory.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// Moves the file to dir + name when no file of that name (any case) exists;
// a name taken meanwhile by someone else is never replaced.
bool MoveUnderName(const std::string& from, const std::string& dir, const std::string& name,
                   std::string& to) {
  to = dir + name;
  if (platform::PathExists(to)) return false;
  return platform::RenameNoReplace(from, to) == 0;
}

// Renames path to the three-letter extension, or when that name is taken to
// its first two letters and a digit: the new path, '' when none is free or
// the rename fails.
std::string RenameAside(const std::string& path, const std::string& extension) {
  std::string stem = path;
  size_t slash = stem.find_last_of('/');
  size_t dot = stem.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
  std::vector<std::string> candidates = {stem + "." + extension};
  for (char d = '0'; d <= '9'; ++d) candidates.push_back(stem + "." + extension.substr(0, 2) + d);
  for (const auto& target : candidates) {
    if (platform::PathExists(target)) continue;
    return platform::RenameNoReplace(path, target) == 0 ? target : "";
  }
  return "";
}

// A link in a bundle points wherever its maker chose; it is never followed,
// and the sysop learns that the bundle held some.
void ReportDroppedLinks(const std::string& bundle, const std::vector<std::string>& links) {
  constexpr size_t kNamesShown = 5;
  if (links.empty()) return;
  std::string names;
  for (size_t i = 0; i < links.size() && i < kNamesShown; ++i) names += (i ? ", " : "") + links[i];
  if (links.size() > kNamesShown) names += ", ...";
  MessageProc(-1, "Fehler: " + bundle + " enthielt " + std::to_string(links.size()) +
                      " symbolische(n) Link(s), nicht übernommen: " + names, 4);
}

}  // namespace

std::string MakeBundleExtractDir(const std::string& parent) {
  std::string path;
  if (platform::MakePrivateDirectory(parent.empty() ? "." : parent, "txrunp", path) != 0) return "";
  return path;
}

int TakeExtractedPackets(const std::string& extractDir, const std::string& targetDir,
                         std::vector<std::string>& taken, const std::string& bundle) {
  std::string from = WithSlash(extractDir);
  std::string dir = WithSlash(targetDir);
  int moved = 0;
  // Names in the style of the packets we write ourselves, counted up from the
  // clock so that a run rarely has to try more than once.
  uint32_t serial = static_cast<uint32_t>(platform::SystemTime());
  for (const auto& entry : platform::ListDirectory(from + "*.pkt")) {
    std::string source = from + entry.name;
    if (!platform::IsPlainFile(source)) continue;
    std::string to;
    bool done = MoveUnderName(source, dir, entry.name, to);
    for (int tries = 0; !done && tries < 10000; ++tries)
      done = MoveUnderName(source, dir, znstring::HEXL(static_cast<int32_t>(serial++)) + ".PKT", to);
    if (!done) continue;
    taken.push_back(to);
    ++moved;
  }
  ReportDroppedLinks(bundle, platform::SymbolicLinksBelow(extractDir));
  platform::RemoveDirectoryTree(extractDir);
  return moved;
}

std::string SetBundleAside(const std::string& bundle) { return RenameAside(bundle, "ERR"); }

void SetInboundLinkAside(const std::string& path) {
  const std::string aside = RenameAside(path, "LNK");
  const std::string where = aside.empty() ? ", nicht umbenannt" : ", beiseitegelegt als " + aside;
  MessageProc(-1, "Fehler: " + path + " ist ein symbolischer Link, nicht gelesen" + where, 4);
}
