#include "shared/config/outbound_names.h"

#include <map>

#include "platform/case_lookup.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/config/file_paths.h"
#include "shared/config/file_transfer.h"
#include "support/znlib/znstring.h"

namespace {

std::string Hex4(uint16_t value, bool lower) {
  const std::string hex = znstring::HEXW(value);
  return lower ? znstring::STLOCASE(hex) : hex;
}

std::string Name(const std::string& outBound, uint16_t mainZone, const TNodeAddr& addr,
                 std::string ext, bool lower) {
  if (ext.empty() || ext[0] != '.') ext = "." + ext;
  std::string dir = outBound;
  if (!outBound.empty()) {
    std::string base = outBound;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string zoneDir = base + "." + Hex4(addr.Zone, lower).substr(1) + "/";
    // A zone directory that exists takes the main zone's files too.
    if (platform::DirectoryExists(zoneDir) || mainZone == 0 || addr.Zone != mainZone)
      dir = zoneDir;
  }
  const std::string node = Hex4(addr.Net, lower) + Hex4(addr.Node, lower);
  if (addr.Point == 0) return dir + node + ext;
  return dir + node + (lower ? ".pnt/" : ".PNT/") + "0000" + Hex4(addr.Point, lower) + ext;
}

// Busy files held by this process, with their nesting depth.
std::map<std::string, int>& HeldBusyFiles() {
  static std::map<std::string, int> held;
  return held;
}

}  // namespace

std::string OutboundFileName(const std::string& outBound, uint16_t mainZone,
                             const TNodeAddr& addr, std::string ext, bool makeDirs) {
  if (makeDirs) {
    // New directories get the mailer's spelling; existing ones are found in any.
    const std::string dir = znstring::JUSTPATHNAME(Name(outBound, mainZone, addr, ext, true));
    if (!dir.empty() && !platform::DirectoryExists(dir)) fileutil::MakePath(dir);
  }
  return Name(outBound, mainZone, addr, std::move(ext), false);
}

std::string BusyFileName(const std::string& outBound, uint16_t mainZone, const TNodeAddr& addr) {
  return Name(outBound, mainZone, addr, ".bsy", true);
}

std::string FloExtension(uint8_t flavour) {
  switch (flavour) {
    case Flavour::Hold:
      return ".HLO";
    case Flavour::Direct:
      return ".DLO";
    case Flavour::Crash:
      return ".CLO";
    default:
      return ".FLO";
  }
}

bool FloListsFile(const std::string& floName, const std::string& fileName) {
  std::string text;
  if (platform::ReadWholeFile(floName, text) != 0) return false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '~') continue;
    if (line[0] == '#' || line[0] == '^' || line[0] == '-' || line[0] == '@') line.erase(0, 1);
    if (line == fileName) return true;
  }
  return false;
}

int TNodeBusyLock::Acquire(const std::string& outBound, uint16_t mainZone,
                           const TNodeAddr& addr) {
  Release();
  const std::string path = BusyFileName(outBound, mainZone, addr);
  auto& held = HeldBusyFiles();
  auto found = held.find(path);
  if (found != held.end()) {
    ++found->second;
    path_ = path;
    return 0;
  }
  // The directories must exist before the busy file can.
  OutboundFileName(outBound, mainZone, addr, ".bsy", true);
  platform::File file;
  const int rc = file.Open(path, platform::OpenMode::kCreateNew);
  if (rc != 0) return rc;
  file.Close();
  held[path] = 1;
  path_ = path;
  return 0;
}

void TNodeBusyLock::Release() {
  if (path_.empty()) return;
  auto& held = HeldBusyFiles();
  auto found = held.find(path_);
  if (found != held.end() && --found->second == 0) {
    held.erase(found);
    platform::RemoveFile(path_);
  }
  path_.clear();
}
